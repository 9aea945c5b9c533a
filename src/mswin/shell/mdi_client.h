#pragma once

#include <windows.h>

namespace kov {

// The frame's child in which screens open. It fills the frame until it is fitted to the bars. Null on failure.
HWND mw_create_mdi_client(HWND frame);

// Told by a window of the client that it has moved, changed its size, or been shown or hidden: the client's scroll bars
// follow it once the messages are taken.
void mw_client_window_placed(HWND window, const WINDOWPOS& position);

// Whether the client's active child is maximised; while it is, so is any child that becomes active.
bool mw_mdi_children_maximised();

// While the client is held, the frame and every window in it draw nothing, and the display keeps what it showed, the
// frame's caption and menu bar too; they count as hidden meanwhile. It is held for the window that is to show next;
// let go, the frame is drawn again as it is then, its title naming the maximised window that then shows. A press on
// the frame in front does nothing meanwhile.
void mw_mdi_client_hold(HWND shown_next);
void mw_mdi_client_release();
// Draws the frame's caption, menu bar, tool bars and status line now, if they are due, so that a window drawn whole
// just before comes into view with them.
void mw_frame_draw_bars();
// The window that the client is held for; null while it is not held.
HWND mw_mdi_client_held_for();
// Whether the client is held, for a window or for none.
bool mw_mdi_client_held();

// Draws the client's background, its wallpaper or its colour, onto `dc` at the origin of the client's area.
void mw_mdi_client_print_background(HDC dc);

// Takes the client's wallpaper from the INI file.
void mw_load_client_wallpaper();

// Titles the frame with its own title and, while a maximised window fills it, that window's name, as Windows does.
// Windows can keep a gone window's name there when maximised windows were hidden and shown again around it.
void mw_frame_title_refresh();

}  // namespace kov
