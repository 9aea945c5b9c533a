// The frame's state, size and position in the INI file.
#pragma once

namespace kov {

// Shows the frame as the file says.
void mw_frame_restore_placement();

// With SaveStateOnExit, rewrites those of the keys that the file has.
void mw_frame_save_placement();

}  // namespace kov
