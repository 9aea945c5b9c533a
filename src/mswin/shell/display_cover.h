// A window of the program's own that keeps what the display shows over a place while the windows below it change.
#pragma once

#include <windows.h>

#include <chrono>

namespace kov {

// How long a cover stays at most: whatever holds the program, the display never stands still for longer.
inline constexpr std::chrono::milliseconds cover_longest_wait{30000};

// Takes a picture of what the display shows over `place` (in screen coordinates) and shows it there in a window over
// `owner` and the windows that it owns, which is never active and passes the mouse on to the windows below: a press
// goes to the window that stands there now, `owner` or one in front of it, and elsewhere does nothing. Meanwhile the
// windows below may change and paint in as many drawings as they take: the display shows none of it. There is one cover
// at a time: a new one takes the place of one still going. One that its caller has not taken away after `longest` shows
// `owner` as mw_display_uncover does, and goes. Null, with nothing shown, where the picture or the window cannot be
// made.
HWND mw_display_cover(HWND owner, const RECT& place, std::chrono::milliseconds longest = cover_longest_wait);
// Puts the cover in front on the display again, where the window system has shown a window below it in front of it, and
// what takes the presses that no window takes right behind its owner again, where the owner has come forward. Nothing
// for a null cover.
void mw_display_cover_to_front(HWND cover);
// `owner` is about to take another place in the window order, as the window system brings a window forward when it
// restores it: what takes the presses that no window takes goes there first, so that the owner comes right in front of
// it and no window stands between them meanwhile, which a press would reach. Called as the owner hears of the change;
// nothing where `owner` has no cover or keeps its place.
void mw_display_cover_follow_owner(HWND owner, const WINDOWPOS& change);
// Puts the picture of `window` as it has drawn it, its frame with it, on the cover where the window stands, and over it
// those of the program's windows in front of it, and lets the display show what stands beside them now, all in one
// update; a press beside them goes where it shows from then on. Takes the cover away once the display has shown it, a
// moment later: what then comes into view of the windows is what the cover showed of them. Nothing for a null cover.
void mw_display_uncover(HWND cover, HWND window);

}  // namespace kov
