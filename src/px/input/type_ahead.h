// The interface's half of holding keys back while a window that only shows progress is up; the window system holds
// what it has not handed over yet.
#pragma once

namespace kov {

// What waits on the input queue when the hold begins was meant for the windows behind: it is set aside, and comes
// back ahead of what has come since once the hold of the same window ends. Holds nest.
int px_hold_type_ahead(int window);
int px_release_type_ahead(int window);

}  // namespace kov
