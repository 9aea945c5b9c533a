// What the choice of the status text and the status line's cells tell each other.
#pragma once

namespace kov {

// Set while the text being written is news, rather than the status text of the current screen or field.
inline bool scr_status_text_is_new = false;

// Something was written into the status line, so the chosen text may no longer be there.
void scr_status_forget_shown();

}  // namespace kov
