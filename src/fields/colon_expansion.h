// Colon expansion puts values into a text before it is interpreted:
//
//     :name  :(name)  the value of a reference; for a whole array, its occurrences separated by blanks
//     :*name          the same, expanded in turn
//     :+name  :=name  the value as an SQL literal, and as a comparison with it
//     ::  \:          a colon
//
// A colon that no reference can follow stays as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kov {

struct reference_rec;

// The results of ref_colon_expand. Any other result is the number of the message that tells what is wrong.
inline constexpr int COLON_EXPANDED = 0;            // `out` holds the expanded text
inline constexpr int COLON_NOTHING_TO_EXPAND = -1;  // `out` is left empty: use the text as it is
inline constexpr int COLON_NO_MEMORY = -2;

// Expands `text` into `out`, which is empty unless the result is COLON_EXPANDED. After an error `error_at`, when given,
// points at its place in `text`. An array without a subscript stands for `occurrence`, unless that is 0. Expanding
// changes nothing, so a text may be expanded more than once.
int ref_colon_expand(std::optional<std::string>& out, std::string_view text, int field_number = 0, int occurrence = 0,
                     const char** error_at = nullptr);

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
