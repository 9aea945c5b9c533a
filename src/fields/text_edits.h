// The edits that shape a field's text: justification, case, and what stands in it when it holds nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fields/reference.h"

namespace kov {

// The text padded or cut to `length`, and the reverse.
std::string val_justify(std::string_view text, int length, bool right);
std::string_view val_unjustify(std::string_view text, bool right);

void ref_apply_case_edit(ElementBits bits, std::string& text);

// The text as it is shown: mapped through the output translation table, when one is set.
std::string fld_translate_chars(std::string_view text);

// Whether the character filter keeps punctuation in its place, as a separator.
bool val_keeps_punctuation(ElementBits bits);

// Nothing when there is no null edit.
std::optional<std::string> val_null_text(const field_rec& field);
std::optional<std::string> val_null_text(const reference_rec& reference);
// Whether the text holds no data: it is the null text, or has only blanks and separators.
bool val_text_is_null(const std::optional<std::string>& null_text, std::string_view text, ElementBits bits);
// Whether the field has a null edit and the occurrence holds its null text.
bool val_is_null_ref(const reference_rec& reference);

// What a cleared or new occurrence holds, at the field's full length: the system date, else the null text, else the
// separators of `current`.
std::string val_cleared_text(const field_rec& field, std::string_view current);

}  // namespace kov
