// Writing values through references. All answer 0, or -1 when the target cannot take the value. A field that is
// written counts as modified and no longer as validated.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fields/reference.h"

namespace kov {

// Writes every occurrence that the reference names, cutting the text to its length. An empty text clears a field:
// it takes the system date, its null text or its fixed punctuation, if it has one. A single blank leaves it blank.
// A word-wrapped field takes it as one line, or through a `whole` reference as all its text. Through a substring, only
// that part changes: the text is cut or blank-filled to its length.
int fld_put_ref(const reference_rec& reference, std::string_view text);
// Whether a write would take the text uncut. All of a word-wrapped field takes any text.
bool fld_ref_fits(const reference_rec& reference, std::string_view text);
// A number loses decimal places to fit a field, but never whole digits: such a number is refused.
int fld_put_ref_int(const reference_rec& reference, long long value);
// `format` is a printf format for one double; "%t.2f" cuts where "%.2f" would round. Without one, the target's amount
// format or decimal places apply, else the option DECIMAL_PLACES. An amount format also dresses a formatted number.
int fld_put_ref_double(const reference_rec& reference, double value, std::string_view format = {});
// Writes a number given as a text through the target's amount format, without passing through a double.
int fld_put_amount_ref(const reference_rec& reference, std::string_view text);

// One occurrence of a field, which for a word-wrapped field is a line.
int fld_write_occurrence(const reference_rec& reference, std::string_view text);
int fld_put_field_occurrence(field_rec& field, int occurrence, std::string_view text);

// Erases the current field from the cursor to its end; a field left blank is refilled as by clearing. With `stay_blank`
// all of it is erased, for typing to begin afresh, and nothing is refilled.
void fld_store_current_field(bool stay_blank);

// The whole text of a word-wrapped field. Offsets count characters from 0. Negative or nothing for any other target.
int fld_ww_length_ref(const reference_rec& reference);
std::optional<std::string> fld_ww_read_ref(const reference_rec& reference, int offset, int count);
// Overwrites from the offset on, extending the text. Answers the number of characters that fitted.
int fld_ww_write_ref(const reference_rec& reference, std::string_view text, int offset);
// An empty text gives the null text, if the field has one, unless `stay_blank`.
int fld_ww_replace_ref(const reference_rec& reference, std::string_view text, bool stay_blank = false);

}  // namespace kov
