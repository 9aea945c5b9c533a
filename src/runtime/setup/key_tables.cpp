#include "runtime/setup/key_tables.h"

#include <algorithm>
#include <map>

#include <kov/system.h>

#include "runtime/boundary.h"
#include "runtime/bytes.h"
#include "runtime/memory.h"
#include "runtime/qz/memory_images.h"
#include "runtime/qz/search.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr size_t default_sequence_length = 6;
constexpr uint32_t most_entries = INT16_MAX;

std::string up_to_zero(std::string_view bytes) { return std::string(bytes.substr(0, bytes.find('\0'))); }

// A sequence fills its stated length but for the zeros that pad it. A key without a character has one that begins
// with a zero.
std::string without_padding(std::string_view bytes) {
    const size_t last = bytes.find_last_not_of('\0');
    return std::string(bytes.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

bool read_translations(key_table_rec& table, const BlockHeader& header, std::string_view body) {
    const size_t length = header.subtag == 0 ? default_sequence_length : static_cast<size_t>(header.subtag);
    if (length > max_key_sequence || header.count > most_entries) return false;
    std::vector<KeyEntry> entries(header.count);
    ByteReader bytes(body);
    for (KeyEntry& entry : entries) {
        entry.key = bytes.u16();
        entry.sequence = without_padding(bytes.bytes(length));
    }
    // A block that is continued adds to the table.
    if (!bytes.ok()) return false;
    table.entries.insert(table.entries.end(), entries.begin(), entries.end());
    // Sequences are looked up by halving; of equal ones the first read still comes first.
    std::ranges::stable_sort(table.entries, std::ranges::less{}, &KeyEntry::sequence);
    return true;
}

bool read_labels(key_table_rec& table, const BlockHeader& header, std::string_view body) {
    constexpr size_t pair_size = 4;
    if (header.count > most_entries || header.count * pair_size > body.size()) return false;
    const std::string_view texts = body.substr(header.count * pair_size);

    std::multimap<int, KeyEntry*> unlabelled;
    for (KeyEntry& entry : table.entries) {
        if (!entry.label) unlabelled.emplace(entry.key, &entry);
    }
    ByteReader pairs(body);
    for (uint32_t i = 0; i < header.count; ++i) {
        const int key = pairs.u16();
        ByteReader text(texts);
        text.skip(pairs.u16());
        const std::string_view label = text.terminated();
        if (!text.ok()) return false;
        if (const auto first = unlabelled.lower_bound(key); first != unlabelled.end() && first->first == key) {
            first->second->label = label;
            unlabelled.erase(first);
        }
    }
    return true;
}

}  // namespace

std::list<key_table_rec>& key_tables() { return immortal<std::list<key_table_rec>>(); }

key_table_rec& key_table_new() { return key_tables().emplace_front(); }

key_table_rec* key_table_find(std::string_view name) {
    const auto found = std::ranges::find(key_tables(), name, &key_table_rec::name);
    return found == key_tables().end() ? nullptr : &*found;
}

void key_table_free_all() { key_tables().clear(); }

std::optional<bool> key_table_enable(std::string_view name, bool active) {
    const key_table_rec* const first = key_table_find(name);
    if (!first) return std::nullopt;
    const bool was_active = first->active;
    for (key_table_rec& table : key_tables()) {
        if (table.name == name) table.active = active;
    }
    return was_active;
}

std::optional<std::string_view> key_table_label(int key) {
    for (const key_table_rec& table : key_tables()) {
        const auto entry = std::ranges::find(table.entries, key, &KeyEntry::key);
        if (table.active && entry != table.entries.end()) return entry->label;
    }
    return std::nullopt;
}

int key_file_read(KFILE& stream) {
    key_table_free_all();
    qz_ident_rec ident;
    if (qz_read_ident(stream, ident) != 0 || ident.kind != FileKind::keys) return -1;

    key_table_rec* table = &key_table_new();
    bool fresh = true;
    for (BlockHeader header; qz_read_block_header(stream, header) == 0 && header.tag != qz_end_tag;) {
        const std::optional<std::string> body = qz_read_block_body(stream, header);
        if (!body) return -1;
        if (header.tag == key_translations_tag && header.count > 0) {
            if (!read_translations(*table, header, *body)) return -1;
        } else if (header.tag == key_labels_tag) {
            if (!read_labels(*table, header, *body)) return -1;
        } else if (header.tag == key_table_name_tag) {
            if (body->find('\0') == std::string::npos) return -1;
            if (!fresh) table = &key_table_new();
            table->name = up_to_zero(*body);
        } else {
            continue;
        }
        fresh = false;
    }
    return qz_error(stream) ? -1 : 0;
}

int key_file_load_image(const void* image) { return qz_with_memory_image(key_file_read, image); }

}  // namespace kov

int sm_n_keyinit(const char* name) try {
    using namespace kov;
    return qz_with_found_file(key_file_read, text_view(name), FileKind::keys);
}
KOV_BOUNDARY(-1)
