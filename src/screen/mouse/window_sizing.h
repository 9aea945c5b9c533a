// Moving, resizing and scrolling the top window of the character display. sm_winsize does it from the keyboard.
#pragma once

namespace kov {

// Where the border was pressed: the top moves the window, the corner and the bottom resize it, and the right side
// scrolls the screen within it.
enum class FrameGrip { top, corner, bottom, right };

// Follows the pointer until the button is released. 0, or -1 when the window cannot be changed that way.
int win_size_with_mouse(FrameGrip grip);

}  // namespace kov
