#pragma once

namespace kov {

// Brings the visibility and the shape of the terminal's cursor in line with the current screen and the insert mode.
void scr_cursor_sync();

enum class PositionDisplay {
    off,
    on,
    frozen  // the last position stays on the status line
};

// Switches the display of the cursor's line and column on the status line. Does nothing while `sm_c_vis` is off.
void scr_cursor_position_display(PositionDisplay mode);

}  // namespace kov
