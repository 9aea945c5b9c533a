// The background of a screen window, and the colours that it hands to its controls.
#pragma once

#include "mswin/screens/screen_window.h"

namespace kov {

// Each takes its part of the record from the form again.
void mw_form_font(mw_screen_window_rec& record);
void mw_form_background(mw_screen_window_rec& record);
void mw_form_wallpaper(mw_screen_window_rec& record);
bool mw_form_wants_3d(const px_form_rec& form);

void mw_form_paint(mw_screen_window_rec& record);
void mw_form_erase_background(mw_screen_window_rec& record, HDC dc);
// What mw_form_paint draws, into another device context.
void mw_form_print(mw_screen_window_rec& record, HDC dc);

// A window that comes into view is drawn whole at once, with its controls as their own painting would draw them, so
// that the display never shows it with some of them blank while they paint one by one. Before the window is shown,
// mw_form_begin_whole_paint; its first erase then draws it whole (Windows erases as it shows a window), or
// mw_form_paint_whole once it is shown, when none came. The window, and each control whose printing draws all that its
// painting does, then has nothing left to paint inside its frame, so that none paints the same picture again, or
// blinks as it erases first. mw_form_end_whole_paint has the rest paint as they always do: the frames and scroll bars,
// and the controls that draw themselves only on the display, which keep the form's background until then; until then,
// the window's own painting spares the controls' places. A window drawn whole at its first erase, which may come as
// the frame or the window around it shows, is posted mw_whole_paint_end_message, on which its procedure ends the whole
// paint once the messages are taken.
inline constexpr UINT mw_whole_paint_end_message = WM_APP + 2;
void mw_form_begin_whole_paint(mw_screen_window_rec& record);
// A maximised MDI child whose name the frame's caption has just come to show comes into view with it.
enum class WholePaint { alone, with_frame_caption };
void mw_form_paint_whole(mw_screen_window_rec& record, WholePaint paint = WholePaint::alone);
void mw_form_end_whole_paint(mw_screen_window_rec& record);
// The frame's client comes into view whole: its background and the windows in it, each with its frame and drawn
// whole (a minimised one as its caption alone), on one sheet put on the display with the frame's top in one drawing, so
// that no look shows a window over what the client showed before, nor a caption blank. The rest then paints as
// mw_form_end_whole_paint has it. False, with nothing drawn, where a window in it is not drawn so: a maximised one, one
// with scroll bars, one of another kind.
bool mw_client_paint_whole();

// Answers a WM_CTLCOLOR message for a control, or for a part of it such as a combo box's list. Null leaves it to
// Windows.
HBRUSH mw_control_colors(const mw_window_rec& control, HDC dc);

}  // namespace kov
