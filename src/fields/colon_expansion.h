// Colon expansion puts values into a text before it is interpreted:
//
//     :name  :(name)  the value of a reference; for a whole array, its occurrences separated by blanks
//     :*name          the same, expanded in turn
//     :+name  :=name  the value as an SQL literal, and as a comparison with it
//     ::  \:          a colon
//
// A colon that no reference can follow stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace kov {

struct reference_rec;

struct ColonExpansion {
    int error = 0;                   // a message number
    const char* position = nullptr;  // of the error, in the given text
    bool changed = false;
    std::string text;  // the given text itself after an error, or when nothing changed
};

// An array without a subscript stands for `occurrence`, unless that is 0. Expanding changes nothing.
ColonExpansion ref_colon_expand(std::string_view text, int field_number = 0, int occurrence = 0);

// A value on its way into an SQL text.
struct SqlValueExpansion {
    const reference_rec& reference;
    std::string_view value;
    bool comparison;
    std::string literal;  // the result
};
// The database manager's slot: answers 0 or a message number. While it is empty, ":+" and ":=" are SM_DBI_NOT_INST.
inline int (*sql_value_hook)(SqlValueExpansion& expansion) = nullptr;

}  // namespace kov
