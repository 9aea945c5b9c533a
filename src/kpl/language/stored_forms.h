// The two stored forms of a compiled module: a library member, and an index over the source lines in an item list.
// docs/file-formats.md gives the bytes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kpl/language/statement.h"

namespace kov {

class ItemList;
struct KFILE;

enum class MemberTag { procedure = 10, statements = 20, no_source = 30 };

// A number below `stored_number_escape` is one byte. A greater one is two, big-endian, with that bit set in the first.
inline constexpr unsigned stored_number_escape = 0x80;
inline constexpr unsigned max_stored_number = 0x7FFF;

struct StoredModule {
    Procedures procedures{};
    SourceForm source_form = SourceForm::with_source;
};

// Reads from the identification block on. Nothing when the member is damaged.
std::optional<StoredModule> kpl_read_module_member(KFILE& stream);

// The procedures that the index items describe. Nothing when the index does not fit the lines.
std::optional<Procedures> kpl_read_item_index(const ItemList& items, std::span<const std::string_view> lines);

}  // namespace kov
