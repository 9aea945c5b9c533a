#include "mswin/shell/frame.h"

#include <cstdlib>
#include <optional>

#include <kov/keys.h>

#include "mswin/boundary.h"
#include "mswin/context.h"
#include "mswin/gdi/cursors.h"
#include "mswin/gdi/palette.h"
#include "mswin/host_codes.h"
#include "mswin/input/keyboard.h"
#include "mswin/input/message_loop.h"
#include "mswin/input/mouse.h"
#include "mswin/input/type_ahead.h"
#include "mswin/menus/window_menu.h"
#include "mswin/monitors.h"
#include "mswin/screens/screen_window.h"
#include "mswin/services/help.h"
#include "mswin/services/status_times.h"
#include "mswin/shell/display_cover.h"
#include "mswin/shell/frame_drawing.h"
#include "mswin/shell/frame_placement.h"
#include "mswin/shell/mdi_client.h"
#include "mswin/shell_hooks.h"
#include "objects/application.h"
#include "px/fields/caret.h"
#include "px/input/queue.h"
#include "runtime/boundary.h"
#include "runtime/run_mode.h"
#include "runtime/text.h"
#include "screen/dialogue/screen_manager.h"
#include "screen/properties/end_session.h"

namespace kov {
namespace {

constexpr const char* frame_class = "kovframe";

// Nothing leaves the message to the default procedure.
using Answer = std::optional<LRESULT>;

Answer answer_if(bool taken, LRESULT answer) { return taken ? Answer(answer) : std::nullopt; }

struct MenuLoop {
    DWORD last_activity = 0;
    WPARAM selected_item = 0;
    HMENU selected_menu = nullptr;
    // The menu of the last entry chosen in the loop, which the notice of the closing menu does not clear.
    HMENU entry_menu = nullptr;
};
MenuLoop menu_loop;

LRESULT by_default(const WindowMessage& event) {
    // The menu loop's own idling is no activity of the user's.
    if (event.message != WM_ENTERIDLE) menu_loop.last_activity = GetTickCount();
    return DefFrameProcA(event.window, mw_context().client_wnd, event.message, event.wparam, event.lparam);
}

void CALLBACK check_menu_timeout(HWND frame, UINT, UINT_PTR, DWORD) try {
    mw_within_boundary([&] {
        constexpr DWORD milliseconds_per_second = 1000;
        const int seconds = application().menu_timeout;
        const DWORD idle = GetTickCount() - menu_loop.last_activity;
        if (seconds >= 0 && idle / milliseconds_per_second >= static_cast<DWORD>(seconds)) {
            SendMessageA(frame, WM_CANCELMODE, 0, 0);
        }
    });
}
KOV_BOUNDARY_VOID

LRESULT on_menu_character(const WindowMessage& event) {
    const LRESULT standard = by_default(event);
    if (HIWORD(standard) != MNC_IGNORE || !is_alpha(static_cast<char>(LOWORD(event.wparam)))) return standard;
    mw_queue_alt_key(LOWORD(event.wparam));
    return MAKELRESULT(0, MNC_CLOSE);
}

Answer on_command(const WindowMessage& event) {
    if (LOWORD(event.wparam) == status_bar_id && HIWORD(event.wparam) == status_bar_mouse_code) {
        return answer_if(mw_status_bar_mouse(reinterpret_cast<HWND>(event.lparam)), 0);
    }
    return answer_if(mw_hooks.menu_command(event), 0);
}

// F1 in a menu that shows no entry of the application's, as the frame's system menu, or the bar left after Esc closed
// it, is the application's key, as outside the menu: else the first F1 after a menu was closed would do nothing.
void show_help(const WindowMessage& event) {
    if (event.wparam != MSGF_MENU) return mw_help_on_field();
    PostMessageA(event.window, WM_KEYDOWN, VK_MENU, 0);  // Closes the menu.
    if (!mw_hooks.menu_help(menu_loop.selected_item, menu_loop.selected_menu)) mw_queue_virtual_key(VK_F1);
}

Answer on_menu(const WindowMessage& event) {
    constexpr UINT check_interval = 100;
    const auto timer_id = reinterpret_cast<UINT_PTR>(event.window);
    switch (event.message) {
        case WM_COMMAND: return on_command(event);
        case WM_INITMENU: mw_hooks.edit_menu_update(reinterpret_cast<HMENU>(event.wparam)); return 0;
        case WM_MENUSELECT:
            menu_loop = {GetTickCount(), event.wparam, reinterpret_cast<HMENU>(event.lparam),
                         event.lparam ? reinterpret_cast<HMENU>(event.lparam) : menu_loop.entry_menu};
            return answer_if(mw_hooks.menu_select(event), 0);
        case WM_MENUCHAR: return on_menu_character(event);
        case WM_ENTERMENULOOP:
            menu_loop.entry_menu = nullptr;
            SetTimer(event.window, timer_id, check_interval, check_menu_timeout);
            mw_type_ahead_loop_begins();
            break;
        case WM_EXITMENULOOP:
            KillTimer(event.window, timer_id);
            mw_window_menu_loop_ended(menu_loop.entry_menu);
            break;
        case frame_help_message: show_help(event); return 0;
        default: break;
    }
    return std::nullopt;
}

void on_destroy(HWND frame) {
    ShellContext& context = mw_context();
    if (!context.help_file.empty() && !mw_is_html_help(context.help_file)) {
        WinHelpA(frame, context.help_file.c_str(), HELP_QUIT, 0);
    }
    rt_shutdown_screen_manager();
    context.set(ShellFlag::quit);
    context.frame_wnd = context.client_wnd = context.status_wnd = nullptr;
}

// The window system ends the program once the session's end is answered, running nothing of its own end: it ends here
// as after its last screen, so that what its end puts right (the files it leaves while it runs, the frame's place) is.
// Nothing of that asks the user. Not again while it is ending already.
LRESULT on_end_session(const WindowMessage& event) {
    const int answer = app_end_session(event.wparam != 0, static_cast<int>(event.lparam));
    if (event.wparam != 0 && !mw_context().has(ShellFlag::exiting)) std::exit(EXIT_SUCCESS);
    return answer;
}

void on_application_focus(bool active) {
    if (active) {
        ShellContext& context = mw_context();
        context.child_at_front = reinterpret_cast<HWND>(SendMessageA(context.client_wnd, WM_MDIGETACTIVE, 0, 0));
        px_caret_reset();
        for (const int key : {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL}) mw_hooks.status_bar_show_lock_key(key);
    }
    if (rt_startup_flags.has(StartupFlag::application_focus_events)) px_pkt_app_focus(active);
}

// The three-dimensional look draws with the system's own brushes, which follow its colours by themselves.
void on_system_colors() {
    mw_hooks.toolbars_colors_changed();
    for (HWND child = GetTopWindow(mw_context().client_wnd); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageA(child, WM_SYSCOLORCHANGE, 0, 0);
    }
}

// A press on the frame while a window of the program's own blocks it, such as a form of the dialog kind, brings that
// window to the front: another program's window may lie over it, and the frame alone would not show it again.
void on_blocked_press(HWND frame, LPARAM lparam) {
    if (static_cast<short>(LOWORD(lparam)) != HTERROR || !mw_is_press(HIWORD(lparam)) || IsWindowEnabled(frame)) return;
    const HWND blocking = GetLastActivePopup(frame);
    if (blocking != frame && IsWindowEnabled(blocking)) SetForegroundWindow(blocking);
}

// The caption and the menu bar are drawn here, the rest as the window system draws it.
LRESULT on_frame_paint(const WindowMessage& event) {
    const std::optional<GdiObject<HRGN>> rest = mw_frame_top_painted(event.window, event.wparam);
    if (!rest) return by_default(event);
    if (!*rest) return 0;
    return by_default({event.window, event.message, reinterpret_cast<WPARAM>(rest->get()), event.lparam});
}

Answer on_window(const WindowMessage& event) {
    switch (event.message) {
        case WM_DESTROY: on_destroy(event.window); return 0;
        case WM_CLOSE:
            // The screen manager decides, and may ask the user.
            px_inq_put(CLAPP);
            mw_frame_save_placement();
            return 0;
        case WM_QUERYENDSESSION: return app_query_end_session(event.wparam != 0, static_cast<int>(event.lparam));
        case WM_ENDSESSION: return on_end_session(event);
        case WM_SIZE: mw_hooks.status_bar_fit_client(); return answer_if(mw_context().status_wnd != nullptr, 0);
        case WM_WINDOWPOSCHANGING:
            mw_display_cover_follow_owner(event.window, *reinterpret_cast<const WINDOWPOS*>(event.lparam));
            break;
        case WM_WINDOWPOSCHANGED: mw_frame_catch_up_activation(); break;
        case WM_ACTIVATE: mw_frame_activation_changed(LOWORD(event.wparam) != WA_INACTIVE); break;
        case WM_NCACTIVATE: return mw_frame_caption_activated(event.window, event.wparam, event.lparam);
        case WM_NCPAINT: return on_frame_paint(event);
        case WM_SETTEXT: return mw_frame_text_set(event.window, [&] { return by_default(event); });
        case WM_ACTIVATEAPP:
            on_application_focus(event.wparam != 0);
            mw_frame_catch_up_activation();
            break;
        case WM_SYSCOLORCHANGE: on_system_colors(); break;
        case WM_SYSCOMMAND: {
            // A menu, a move, a size or a scroll bar is followed in a loop of the window system's own.
            const StatusTimesGoOn times;
            constexpr WPARAM command_bits = 0xFFF0;
            const WPARAM command = event.wparam & command_bits;
            if (command != SC_MAXIMIZE && command != SC_RESTORE) return by_default(event);
            return mw_frame_change_size_state([&] { return by_default(event); });
        }
        // A box or a menu of the window system's own waits for input: a change of the frame's size shows, as it does
        // when the screen manager waits.
        case WM_ENTERIDLE: mw_frame_size_change_shown(); break;
        case WM_DISPLAYCHANGE: mw_count_monitors(); break;
        case WM_DROPFILES: px_send(MW_HOST_FILES_DROPPED, 0, reinterpret_cast<HDROP>(event.wparam)); break;
        case WM_NCLBUTTONDOWN:
        case WM_LBUTTONDOWN: mw_hooks.combo_close_drop_down(); break;
        case WM_SETCURSOR: on_blocked_press(event.window, event.lparam); return answer_if(mw_cursor_override(), TRUE);
        case WM_NOTIFY: return answer_if(mw_hooks.toolbars_notify(event), TRUE);
        case WM_DRAWITEM:
            if (event.wparam != status_bar_id) break;
            mw_hooks.status_bar_draw_pane(*reinterpret_cast<const DRAWITEMSTRUCT*>(event.lparam));
            return TRUE;
        case WM_QUERYNEWPALETTE: return mw_palette_realize(event.window);
        case WM_PALETTECHANGED: mw_palette_changed(reinterpret_cast<HWND>(event.wparam), event.window); return 0;
        default: break;
    }
    return std::nullopt;
}

LRESULT CALLBACK frame_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary([&]() -> LRESULT {
        mw_window_took_message();
        const WindowMessage event{window, message, wparam, lparam};
        Answer answer = on_menu(event);
        if (!answer) answer = on_window(event);
        return answer ? *answer : by_default(event);
    });
}
KOV_BOUNDARY(0)

}  // namespace

bool mw_register_frame_class() {
    const ShellContext& context = mw_context();
    const WNDCLASSA description{.lpfnWndProc = frame_procedure,
                                .hInstance = context.instance,
                                .hIcon = context.app_icon,
                                .hCursor = context.arrow_cursor,
                                .hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1),
                                .lpszClassName = frame_class};
    return RegisterClassA(&description) != 0;
}

bool mw_create_frame() {
    ShellContext& context = mw_context();
    context.frame_menu = CreateMenu();
    context.placeholder_bar = CreateMenu();
    AppendMenuA(context.placeholder_bar, MF_POPUP | MF_DISABLED, reinterpret_cast<UINT_PTR>(context.frame_menu), "");
    // With its bar from the start, the frame is not laid out and painted again when the client is given it.
    context.frame_wnd = CreateWindowExA(
        0, frame_class, context.frame_title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, context.placeholder_bar, context.instance, nullptr);
    if (!context.frame_wnd) return false;
    mw_run_stage(ShellStage::frame_created);
    if (context.cmd_show != 0) mw_frame_restore_placement();

    context.client_wnd = mw_create_mdi_client(context.frame_wnd);
    if (!context.client_wnd) return false;
    cfg_main_window_ref = reinterpret_cast<void* const*>(&context.frame_wnd);
    mw_run_stage(ShellStage::client_created);
    return true;
}

}  // namespace kov
