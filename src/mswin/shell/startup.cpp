#include "mswin/shell/startup.h"

#include <windows.h>

#include <commctrl.h>
#include <shlwapi.h>

#include <cstdlib>
#include <utility>

#include "mswin/boundary.h"
#include "mswin/context.h"
#include "mswin/gdi/bitmaps.h"
#include "mswin/gdi/icons.h"
#include "mswin/gdi/install.h"
#include "mswin/host_codes.h"
#include "mswin/input/keyboard.h"
#include "mswin/input/message_loop.h"
#include "mswin/input/type_ahead.h"
#include "mswin/monitors.h"
#include "mswin/screens/screen_procedure.h"
#include "mswin/services/output_window.h"
#include "mswin/services/status_times.h"
#include "mswin/shell/frame.h"
#include "mswin/shell/frame_placement.h"
#include "mswin/shell/intro_picture.h"
#include "mswin/shell/mail_widget.h"
#include "mswin/shell/mdi_client.h"
#include "mswin/shell/settings.h"
#include "mswin/shell/widget_windows.h"
#include "mswin/shell_hooks.h"
#include "runtime/boundary.h"
#include "runtime/os.h"
#include "screen/dialogue/screen_manager.h"

namespace kov {
namespace {

HHOOK message_hook = nullptr;

template <typename Function>
Function entry_of(void* module, const char* name) {
    return module ? reinterpret_cast<Function>(os::module_entry(module, name)) : nullptr;
}

// Visual styles count as in use only where every theme function that the controls draw with is there.
bool has_theme_functions(void* uxtheme) {
    constexpr const char* drawing_functions[] = {
        "OpenThemeData",
        "CloseThemeData",
        "DrawThemeBackground",
        "DrawThemeParentBackground",
        "GetThemeBackgroundContentRect",
        "IsThemeBackgroundPartiallyTransparent",
        "GetThemeSysColor",
    };
    for (const char* name : drawing_functions) {
        if (!entry_of<void*>(uxtheme, name)) return false;
    }
    return true;
}

void check_common_controls() {
    constexpr DWORD first_themed_version = 6;
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);

    DLLVERSIONINFO version{.cbSize = sizeof version};
    const auto get_version = entry_of<DLLGETVERSIONPROC>(GetModuleHandleA("comctl32"), "DllGetVersion");
    if (!get_version || FAILED(get_version(&version)) || version.dwMajorVersion < first_themed_version) return;
    mw_context().set(ShellFlag::common_controls_6);

    void* uxtheme = os::load_module("uxtheme");
    const auto is_theme_active = entry_of<BOOL(WINAPI*)()>(uxtheme, "IsThemeActive");
    mw_context().set(ShellFlag::visual_styles, has_theme_functions(uxtheme) && is_theme_active && is_theme_active());
}

// The codes by which the window system's loops that move and size a window show their messages, which the headers no
// longer name.
constexpr int move_loop_code = 3;
constexpr int size_loop_code = 4;

// Sees the keys of menus and dialogs, whose loops are not ours, and the messages of every such loop.
LRESULT CALLBACK filter_modal_message(int code, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary([&]() -> LRESULT {
        if (code < 0) return CallNextHookEx(message_hook, code, wparam, lparam);
        const MSG& message = *reinterpret_cast<const MSG*>(lparam);
        mw_status_times_see_loop_message(code, message);
        if (code == MSGF_DIALOGBOX || code == MSGF_MESSAGEBOX || code == MSGF_MENU) mw_type_ahead_feed_loop(message);
        if (mw_type_ahead_in_modal_loop(message)) return TRUE;
        if ((code == move_loop_code || code == size_loop_code) && mw_key_dropped_in_move(message)) return TRUE;
        constexpr int application_filter_code = MSGF_USER + 100;
        return (code == MSGF_MENU || code == application_filter_code) && mw_hooks.help_key_filter(message, code);
    });
}
KOV_BOUNDARY(0)

void measure_controls() {
    constexpr int check_boxes_bitmap = 32759;  // OBM_CHECKBOXES, four of them side by side
    mw_context().control_metrics.check_box_width = mw_bitmap_size(mw_system_bitmap(check_boxes_bitmap).get()).cx / 4;
}

bool register_classes() {
    mw_context().app_icon = mw_icon_by_name("kovicon").release();
    if (mw_context().prev_instance) return true;
    if (!mw_register_frame_class() || !mw_register_screen_classes()) return false;
    mw_run_stage(ShellStage::register_classes);
    return true;
}

void shut_down() {
    ShellContext& context = mw_context();
    context.set(ShellFlag::exiting);
    mw_output_close();
    sm_mw_DismissIntroPixmap();
    rt_shutdown_screen_manager();
    mw_run_stage(ShellStage::closing);

    DestroyCaret();
    if (context.frame_wnd) {
        mw_frame_save_placement();
        DestroyWindow(context.frame_wnd);
    }
    mw_drain_messages(false);

    mw_run_stage(ShellStage::closed);
    if (message_hook) UnhookWindowsHookEx(std::exchange(message_hook, nullptr));
    px_send(MW_HOST_SHUTDOWN);
    if (context.wallpaper) DeleteObject(std::exchange(context.wallpaper, nullptr));
    if (context.app_icon) DestroyIcon(std::exchange(context.app_icon, nullptr));
    if (context.display_ic) DeleteDC(std::exchange(context.display_ic, nullptr));
    mw_gdi_shut_down();
    mw_window_props_delete_atoms();
}

}  // namespace

int mw_start(ProgramArguments& arguments) {
    ShellContext& context = mw_context();
    // The C run-time calls it as the program ends, where no exception may leave it and nothing is left to tell one.
    std::atexit([] { rt_boundary<OnFailure::quiet>(shut_down); });
    if (context.ini_file.empty()) mw_find_ini_file(arguments);
    mw_gdi_start();
    context.display_ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    mw_window_props_add_atoms();
    context.arrow_cursor = LoadCursorA(nullptr, IDC_ARROW);
    check_common_controls();
    mw_read_options();
    measure_controls();
    mw_count_monitors();

    if (!register_classes()) return px_failed;
    context.accelerators = LoadAcceleratorsA(context.instance, "kovaccel");
    if (!mw_create_frame()) return px_failed;
    if (context.cmd_show != 0) mw_show_intro_picture();
    mw_create_status_line();
    mw_load_client_wallpaper();
    message_hook = SetWindowsHookExA(WH_MSGFILTER, filter_modal_message, nullptr, GetCurrentThreadId());

    mw_install_window_functions();
    mw_install_mail_widget_functions();
    mw_run_stage(ShellStage::started);
    return px_ok;
}

}  // namespace kov
