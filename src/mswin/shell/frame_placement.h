// The frame's state, size and position in the INI file.
#pragma once

#include <windows.h>

namespace kov {

// The frame's timer that watches, while the frame owes its activation, for the frame to come to the front.
inline constexpr UINT_PTR mw_front_watch_timer = 0x4B46;

// Gives the hidden frame the state, size and position that the file says, for mw_frame_show.
void mw_frame_restore_placement();

// Shows the hidden frame once, as the file placed it or else as the program was started; a frame that is already the
// active window is first told so. Nothing when it has shown. True when it showed now.
bool mw_frame_show();

// Hears that the frame became its program's active window, or stopped being it: made active behind the window in
// front, it shows inactive until it comes to the front.
void mw_frame_activation_changed(bool active);

// Tells a frame that is active but showed inactive behind the window in front, and has come to the front since, that
// it is active.
void mw_frame_catch_up_activation();

// With SaveStateOnExit, rewrites those of the keys that the file has, once the frame has shown.
void mw_frame_save_placement();

}  // namespace kov
