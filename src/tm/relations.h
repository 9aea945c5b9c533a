// The relations of a link: "parent-side child-column operator", where the parent side is a quoted literal, a number,
// a field reference ("::name" with an optional "[n]") or a column of the parent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kov {

enum class ParentSide : std::uint8_t { column, quoted, number, field_reference };

struct Relation {
    std::string parent;  // as written; a quoted literal keeps its quotes
    ParentSide parent_kind = ParentSide::column;
    std::string child;
    std::string op;  // the rest of the text after the child column
};

// Nothing when the text does not have the three parts.
std::optional<Relation> tm_split_relation(std::string_view text);
// The field name of a field reference, without "::" and its subscript, and the occurrence that its subscript names
// (0 without one, or for a relative one).
std::string tm_reference_field_name(std::string_view reference);
int tm_reference_subscript(std::string_view reference);
bool tm_is_literal(std::string_view text);  // quoted, or a number (a sign or a point may come first)

// Token 0, 1 or 2 of a relation read as blank-separated tokens; nothing when it has none.
std::optional<std::string> link_relation_token(std::string_view relation, int position);

}  // namespace kov
