// What the fields and labels ask of the other widgets, which fill these slots when they are installed.
#pragma once

#include "mswin/shell_hooks.h"

namespace kov {

struct wc_control_rec;

struct WidgetHooks {
    // Of the window of a field or a label. Adding is not asked on a screen that is only displayed.
    ShellHook<void(mw_window_rec&)> tooltip_add;
    ShellHook<void(mw_window_rec&)> tooltip_remove;
    ShellHook<void(mw_window_rec&, const WindowMessage&)> tooltip_relay;  // list boxes and multi-line texts
    ShellHook<bool(const WindowMessage&)> tooltip_get_text;               // WM_NOTIFY; true when it was answered

    // The caret is about to go to the control, on the occurrence: a grid that edits a cell elsewhere stops, without
    // storing the text, and a selection that a grid keeps for a cell whose editor it closed is kept no longer.
    ShellHook<void(const wc_control_rec& next, int occurrence)> grid_focus_moves;

    // Data exchange with other programs: a field control's window was made, its text changed (that of an occurrence, or
    // 0 for all it shows), or it is closing, with its screen (`form_closing`) or while the screen stays open (the
    // window is made again, or the field deleted).
    ShellHook<void(mw_window_rec&)> field_window_opened;
    ShellHook<void(mw_window_rec&, int occurrence)> field_text_changed;
    ShellHook<void(mw_window_rec&, bool form_closing)> field_window_closing;
};

inline WidgetHooks wc_hooks;

}  // namespace kov
