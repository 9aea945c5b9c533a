#pragma once

#include <string_view>

namespace kov {

struct element_rec;

inline constexpr int mnemonic_absent = -1;
inline constexpr int mnemonic_unplaced = -2;  // the field has one, but not at a character of this text

// Where the field's mnemonic is in `text`, an occurrence of the element with its padding; or one of the above.
int scr_field_text_offset(const element_rec& element, std::string_view text);

}  // namespace kov
