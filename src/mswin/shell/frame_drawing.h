// The frame's top, the edge above its caption, the caption and the menu bar, drawn anew in one drawing. The window
// system may show what was drawn between any two drawings (Wine does once 50 ms have passed since the first change it
// has not shown), and draws them in many: a look at the display could catch the edge half drawn, a caption filled but
// not yet named, or a maximised window under another's name. Where the window system draws the caption in the classic
// way, it is drawn here on a sheet over what the display shows of the frame, and the sheet put on the display at
// once; the window system does not draw it again. With visual styles, and while the frame is hidden or minimised, the
// window system draws it as it would.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "mswin/gdi/handles.h"

namespace kov {

// Puts a maximised window's picture (of its client area) on the display with the frame's top in one drawing, so that
// the window's name in the caption never shows over another window, nor the window under another's name. False, with
// nothing drawn, where the frame's caption is not drawn in the classic way.
bool mw_frame_put_with_caption(HWND window, HDC picture);
// Puts the frame's caption and menu bar on the display in one drawing, for good: the window system leaves the frame's
// top as it is, edge and all, where it would draw it again. False, with nothing drawn, as for the one above.
bool mw_frame_put_top();

// Whether a window's frame is drawn here as the window system draws it in the classic way: not where it holds more, or
// is drawn otherwise, as a minimised top-level window's (its icon), one's with scroll bars or a menu bar, or one of
// other kinds of frame. A minimised inner window's is its caption alone.
bool mw_window_frame_printable(HWND window);
// Draws the edges and caption of a window whose frame is printable, its title and buttons with them, onto `dc` at its
// origin.
void mw_window_frame_print(HWND window, HDC dc);

// Draws a window's own scroll bars, those that show, and the corner between them, onto `dc` at the window's origin, as
// the window system draws them with the theme that it draws them with (printing a window gives none). False, with
// nothing drawn, where it draws them without one.
bool mw_window_scroll_bars_print(HWND window, HDC dc);

// Tells WM_NCACTIVATE to leave the frame unpainted.
inline constexpr LPARAM mw_caption_unpainted = -1;

// Answers WM_NCACTIVATE for the frame: the client's active window is told, and the frame's caption drawn in its new
// state in one drawing. Nothing where the window system is to answer as it does.
std::optional<LRESULT> mw_frame_caption_activated(HWND frame, WPARAM active, LPARAM update);

// Answers WM_NCPAINT for the frame, whose `update` holds the caption or the menu bar: both are drawn in one drawing.
// Gives the part of `update` left for the window system to paint, the edges (null where none is left); nothing where
// the window system is to paint it all.
std::optional<GdiObject<HRGN>> mw_frame_top_painted(HWND frame, WPARAM update);

// Sets the frame's text by `set` (the window system's setting, whose answer is given), and draws the caption that
// shows it in one drawing.
LRESULT mw_frame_text_set(HWND frame, const std::function<LRESULT()>& set);

}  // namespace kov
