// What the parts of the message display need of the status line beyond its interface.
#pragma once

#include <cstdint>
#include <string_view>

namespace kov {

// As scr_status_set_text, for a message that may quote data: nothing in it is taken for a field or a key.
void scr_status_set_plain_text(std::string_view text, std::uint32_t attribute);

// Set while the text being written is news, rather than the status text of the current screen or field.
inline bool scr_status_text_is_new = false;

// Something was written into the status line, so the chosen text may no longer be there.
void scr_status_forget_shown();

}  // namespace kov
