#include "mswin/gdi/modal_guard.h"

#include "mswin/context.h"
#include "mswin/gdi/cursors.h"
#include "mswin/input/mouse.h"
#include "mswin/input/type_ahead.h"
#include "mswin/menus/native_menus.h"
#include "mswin/screens/screen_window.h"

namespace kov {
namespace {

// The active window; while another program is in front, the window of this program that takes the input, the top
// screen's own or the frame. Without an owner, the dialog would give the front to whatever window comes next as it
// ends, another program's: every window of this program is disabled meanwhile.
HWND dialog_owner() {
    if (const HWND active = GetActiveWindow()) return active;
    const HWND screen = mw_top_screen_window();
    const HWND window = screen ? GetAncestor(screen, GA_ROOT) : mw_context().frame_wnd;
    return IsWindowVisible(window) ? window : nullptr;
}

}  // namespace

ModalGuard::ModalGuard()
    : busy_cursor_(mw_busy_cursor(0)),
      was_activating_(mw_context().has(ShellFlag::activating)),
      disabled_frame_(IsWindowEnabled(mw_context().frame_wnd)) {
    // The dialog's own message loop would leave the bar as it was until the dialog ends, and take the keys typed for
    // the windows behind it. A dialog at start-up shows the frame, which then owns it.
    mw_frame_menu_redraw_pending();
    owner_ = dialog_owner();
    focus_ = GetFocus();
    mw_type_ahead_loop_begins();
    mw_context().set(ShellFlag::activating);
    if (disabled_frame_) {
        EnableWindow(mw_context().frame_wnd, FALSE);
        mw_context().set(ShellFlag::common_dialog);
    }
}

ModalGuard::~ModalGuard() {
    ShellContext& context = mw_context();
    mw_busy_cursor(busy_cursor_);
    if (disabled_frame_) {
        context.clear(ShellFlag::common_dialog);
        EnableWindow(context.frame_wnd, TRUE);
    }
    mw_mouse_check_release();
    context.set(ShellFlag::activating, was_activating_);
    if (IsWindow(focus_)) SetFocus(focus_);
}

}  // namespace kov
