// Lets the user act on the open windows while a report runs: the keys waiting are processed until the user leaves
// the keyboard alone for `tenths`, or the windows open at the start are closed.
#pragma once

namespace kov {

// The last key read, or 0 when none was waiting.
int rw_viewer_pending_keys(int tenths);

}  // namespace kov
