// The tables that translate a keyboard's character sequences into logical keys, and label the keys.
#pragma once

#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/qz/stream.h"

namespace kov {

inline constexpr size_t max_key_sequence = 8;

// The blocks of a key file. The subtag of translations is the length to which each sequence is padded.
enum KeyFileTag : int { key_translations_tag = 11, key_labels_tag = 12, key_table_name_tag = 13 };

struct KeyEntry {
    std::string sequence;  // at most max_key_sequence bytes, the last of them not zero
    int key = 0;
    std::optional<std::string> label = std::nullopt;
};

struct key_table_rec {
    std::string name;
    bool active = true;
    std::vector<KeyEntry> entries;  // sorted by sequence
};

// In the order in which they are consulted. Reading a key file replaces them all: keep names, not pointers.
std::list<key_table_rec>& key_tables();
// A new, active table at the head of the list.
key_table_rec& key_table_new();
key_table_rec* key_table_find(std::string_view name);
void key_table_free_all();
// Switches every table of that name (the key file and the window system may each have one). Answers whether the first
// was active, or nothing when there is none.
std::optional<bool> key_table_enable(std::string_view name, bool active);

// The label that the first active table with an entry for the key gives it.
std::optional<std::string_view> key_table_label(int key);

// Replaces all tables. 0, or -1 when the stream is no key file or is damaged; the tables read until then stay.
int key_file_read(KFILE& stream);
int key_file_load_image(const void* image);

}  // namespace kov
