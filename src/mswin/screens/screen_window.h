// The window of a screen: an MDI child, a top-level window, a dialog that blocks those below, or a splitter's pane.
#pragma once

#include <windows.h>

#include <functional>

#include "mswin/gdi/colors.h"
#include "mswin/gdi/gdi_cache.h"
#include "mswin/gdi/handles.h"
#include "mswin/gdi/icons.h"
#include "mswin/window_records.h"
#include "px/geometry.h"
#include "runtime/flags.h"

namespace kov {

inline constexpr const char* form_window_class = "kovform";
inline constexpr const char* dialog_window_class = "kovdlg";

enum class ScreenWindowFlag : unsigned {
    sized = 0x1,  // by the interface
    placed = 0x2,
    closing = 0x4,  // nothing is painted any more
    three_d = 0x8,
    kept_inactive = 0x10,  // hidden; it is not given the focus
    left_restored = 0x20,  // hidden while shown and nothing was maximised: it comes back so, not as it starts, and
                           // stays so until it has been activated
    wallpaper_centred = 0x40,
    keep_content_size = 0x80,  // during a restore or maximise from the system menu
    whole_paint_due = 0x100,   // coming into view: its first erase draws it whole, controls and all
    drawn_whole = 0x200,       // then, until its controls have painted, the window's own painting spares them
};

// The `wdata` of a form.
struct mw_screen_window_rec : mw_window_rec {
    bool has(Flags<ScreenWindowFlag> any) const { return flags.has(any); }

    HWND outer_window = nullptr;  // the splitter's pane, else the window itself
    Flags<ScreenWindowFlag> flags;
    Font font;  // empty: the application's
    PixelSize font_cell;
    PixelPoint scroll;  // a control lies at its place in the contents, less this
    PixelSize content_size;
    color_pair_rec background;
    Bitmap wallpaper;
    FormIcon icon;
    HCURSOR cursor = nullptr;
};

// The `wdata` of an array.
struct mw_array_window_rec : WindowData {
    Font font;  // empty: the screen's
};

// Null without a record; the second also for a window that is no screen's.
mw_screen_window_rec* mw_screen_window(const px_form_rec* form);
mw_screen_window_rec* mw_screen_window(HWND window);
// The window of the topmost screen that has one, or null.
HWND mw_top_screen_window();

// Whether the window lies, at any depth, in the MDI client.
bool mw_is_mdi_child(HWND window);

// Makes the window for a record that has none. px_ok or px_failed.
int mw_form_create_window(mw_screen_window_rec& record);
// Applies the form's style flags again.
void mw_form_restyle(mw_screen_window_rec& record);
void mw_form_show(mw_screen_window_rec& record);
void mw_form_hide(mw_screen_window_rec& record);
// Destroys the window and leaves the record.
void mw_form_destroy_window(mw_screen_window_rec& record);
// Brings a form's window to the front and lets the windows that it does not block take input again.
int mw_form_activate(px_form_rec* form);
// Before a maximised child goes: the client would hand its maximised state to the child that takes the input in its
// place, and leaves it so unless that one came back restored from being hidden, as it was left. True when it holds the
// client for that, which the caller lets go once the child has gone.
bool mw_form_let_maximised_child_go(HWND window);
// Maximises or restores the window by `change` (the window system's own, whose answer is given): an MDI child comes
// into view in its new state drawn whole, with the frame's caption and menu bar.
LRESULT mw_form_change_size_state(mw_screen_window_rec& record, const std::function<LRESULT()>& change);
// Maximises or restores the frame by `change` (the window system's own, whose answer is given). The window system
// hands the frame a picture of its new size holding the old one moved into place, and its parts then paint one by
// one: the frame's background, the bars, each screen blank and then filled. The display keeps the picture it had over
// the frame's old and new places until the frame and every window in it have painted in their new size, a maximised
// screen laid out for it first, and then shows them at once, with the program's windows in front of it; so does a
// frame restored from an icon. (A frame inactive comes into view as the window system shows it.)
LRESULT mw_frame_change_size_state(const std::function<LRESULT()>& change);
// The frame, changed in size as above, comes into view once the screen manager has read what the change gave it, as it
// next waits for input; nothing when no change is waiting to show.
void mw_frame_size_change_shown();
// Disables the windows of all screens, for a modal dialog; activating a form ends that.
void mw_disable_screen_windows();
// Puts the windows that the frame owns, and that show, back in front of it where they have come to stand behind it.
void mw_owned_windows_to_front();

}  // namespace kov
