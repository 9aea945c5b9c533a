// Esc taken from every program as this one's hot key, so that it works the Cancel of a window that only shows progress
// even behind the keys that wait, and every press of it given to the program in front as it is made.
#pragma once

#include <windows.h>

namespace kov {

// Takes Esc from every program, or lets it go. Each press of it is taken by a thread of the program's own as it is
// made, however busy the program is: one made while this program is in front comes to its thread as the hot key's
// message (see mw_is_cancel_key); one made while another program is in front goes to the window with the keyboard in
// that program, as key messages, and Esc is let go. False where another program has Esc for a hot key of its own.
bool mw_take_cancel_key();
void mw_let_cancel_key_go();
// Whether Esc is this program's now: taken, and not let go since, by this program or for a press made elsewhere.
bool mw_cancel_key_taken();

// Whether the message is a press of Esc made while this program was in front and Esc was taken.
bool mw_is_cancel_key(const MSG& message);

}  // namespace kov
