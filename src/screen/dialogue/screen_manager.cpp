#include "screen/dialogue/screen_manager.h"

#include <vector>

#include <kov/dialogue.h>
#include <kov/kpl.h>

#include "fields/globals.h"
#include "fields/install.h"
#include "fields/local_data_blocks.h"
#include "kpl/files/handles.h"
#include "kpl/functions/dispatcher.h"
#include "kpl/install.h"
#include "kpl/modules/resident_modules.h"
#include "kpl/statement_hooks.h"
#include "kpl/trace/trace_hook.h"
#include "kpl/variable.h"
#include "menus/arrays/items.h"
#include "menus/arrays/scrolling.h"
#include "menus/menu/manager.h"
#include "menus/splitters/splitter_properties.h"
#include "menus/status_bar/status_bar.h"
#include "objects/colors.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/platform_hook.h"
#include "runtime/run_mode.h"
#include "runtime/setup/setup.h"
#include "runtime/setup/startup.h"
#include "runtime/text.h"
#include "screen/dialogs/file_box.h"
#include "screen/dialogue/built_in_controls.h"
#include "screen/dialogue/control_strings.h"
#include "screen/dialogue/dialogue_loop.h"
#include "screen/dialogue/install.h"
#include "screen/dialogue/terminal_output.h"
#include "screen/display/display.h"
#include "screen/help/help.h"
#include "screen/input/input_loop.h"
#include "screen/keys/key_options.h"
#include "screen/keys/key_reader.h"
#include "screen/keys/timers.h"
#include "screen/messages/message_display.h"
#include "screen/messages/status_line.h"
#include "screen/mouse/mouse_hook.h"
#include "screen/properties/install.h"
#include "screen/windows/extension_hooks.h"
#include "screen/windows/resident_screens.h"
#include "screen/windows/window_close.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

enum class Phase { stopped, running, stopping };
Phase phase = Phase::stopped;

std::vector<void (*)()>& shutdown_actions() { return immortal<std::vector<void (*)()>>(); }

struct AreaLifecycle {
    void (*start)();
    void (*stop)();
};
std::vector<AreaLifecycle>& area_lifecycles() { return immortal<std::vector<AreaLifecycle>>(); }

// Registers the KPL functions, constants and properties of every area of the screen manager.
void install_areas() {
    static bool installed = false;
    if (std::exchange(installed, true)) return;

    kpl_install_library_functions();
    fields_install();
    properties_install();
    screen_windows_install();
    cursor_install_kpl();
    help_install_kpl();
    dialogue_install();
    app_install_built_in_controls();
    menu_install_kpl_names();
    scrl_install();
    splitter_install_properties();
}

void show_report(Report how, std::string_view text) {
    switch (how) {
        case Report::plain: msg_show(text); break;
        case Report::error: msg_show_error(text); break;
        case Report::quiet: msg_show_error_keeping_cursor(text); break;
        case Report::status: msg_show_quietly(text); break;
        case Report::last_resort: sm_err_print(std::string(text).c_str(), 1); break;
    }
}

void app_startup_libraries() {
    if (const int error = rt_open_startup_libraries()) rt_fatal_startup_error(error, setup_variable::libraries);
    if (const auto color_map = cfg_setup_value(setup_variable::color_map)) clr_load_color_map(*color_map);
    if (!display_hook) return;

    options[IND_OPTIONS] = 0;  // the widgets have scroll bars of their own
    if (const auto units = cfg_setup_value(setup_variable::units)) send_notice(PX_EV_SET_UNITS, 0, units->c_str());
}

void app_startup_settings(std::string_view path) {
    rt_read_startup_setup(path);
    if (const char* bad_option = fld_read_setup_options()) rt_fatal_startup_error(setup_bad_value, bad_option);
    app_startup_libraries();
    rt_fill_string_options();
}

void start_terminal() {
    rt_load_video_file();
    key_init_option_tables();
    rt_load_key_file();
    send_notice(PX_EV_KEY_TABLES);

    scr_init_display();
    sm_return();
    scr_clear_display();
    menu_sb_start();
    scr_status_set_text("", WHITE);
    key_reader_start();
}

// Every screen goes: one whose close runs out of memory is taken away unasked.
void close_screens() {
    rt_boundary([] { win_close_all(); });
    win_discard_all();
    scr_resident_clear();
    rt_boundary([] { ldb_unload_all(); });
    fbx_forget();
    help_forget();
}

void tell_components() {
    while (!shutdown_actions().empty()) {
        const auto action = shutdown_actions().back();
        shutdown_actions().pop_back();
        action();
    }
    if (dbi_hook) dbi_hook(DbiRequest::shut_down, 0, nullptr);
    call_report_hook(ReportEvent::shutting_down);
    run_single_hook(HookCall::simple(HookKind::shutdown));
    kpl_release_resident_modules();
    kpl_forget_global_variables();
}

void stop_terminal() {
    if (inp_insert_mode()) inp_toggle_insert_mode();
    scr_status_reset();
    scr_status_set_text("", WHITE);
    sm_leave();
    if (mouse_hook) mouse_hook(MouseRequest::stop, nullptr);
}

}  // namespace

void rt_init_screen_manager(std::string_view path) {
    if (phase != Phase::stopped) return;
    rt_reporter = show_report;
    if (!rt_platform_hook) rt_fatal_startup_error(setup_not_found, setup_variable::terminal);

    install_areas();
    app_startup_settings(path);
    rt_load_message_classes();
    start_terminal();
    app_reset_dialogue();
    for (const AreaLifecycle& area : area_lifecycles()) area.start();
    phase = Phase::running;

    if (const std::string& trace_options = string_option(SO_TRACE); !trace_options.empty()) {
        sm_trace(trace_options.c_str());
    }
    run_single_hook(HookCall::startup(path));
}

void rt_shutdown_screen_manager() {
    if (phase != Phase::running) return;
    phase = Phase::stopping;

    // Each step runs whatever memory does in the ones before, and memory running out is told once.
    const OneReport told_once;
    for (auto area = area_lifecycles().rbegin(); area != area_lifecycles().rend(); ++area) {
        rt_boundary([area] { area->stop(); });
    }
    for (void (*const step)() : {key_timers_clear, close_screens, menu_shut_down, scrl_shut_down_methods,
                                 tell_components, trc_close_files, fio_close_all, stop_terminal}) {
        rt_boundary(step);
    }

    // A new start begins with the options that a first one has.
    options = initial_options();
    phase = Phase::stopped;
    send_notice(PX_EV_QUIT);
}

bool rt_screen_manager_running() { return phase != Phase::stopped; }

void rt_add_area_lifecycle(void (*start)(), void (*stop)()) { area_lifecycles().push_back({start, stop}); }

void rt_at_shutdown(void (*action)()) { shutdown_actions().push_back(action); }

}  // namespace kov

using namespace kov;

int sm_jinitcrt(const char* path) try {
    rt_startup_flags.set(StartupFlag::own_startup);
    rt_init_screen_manager(text_view(path));
    app_init_ctrl_table();
    if (!rt_startup_flags.has(StartupFlag::keep_setup_texts)) cfg_release_startup_strings();
    return 0;
}
KOV_BOUNDARY(-1)

void sm_jresetcrt() try { rt_shutdown_screen_manager(); }
KOV_BOUNDARY_VOID

int sm_load_init_kpl() try {
    const std::vector<std::string> lists = cfg_setup_values(setup_variable::initial_kpl);
    cfg_clear_setup_value(setup_variable::initial_kpl);

    constexpr int failure_offset = 2;
    int result = 0;
    for (const std::string& list : lists) {
        for (const std::string_view module : list_items(list)) {
            if (const int code = sm_kplpublic(std::string(module).c_str()); code < 0) result = code - failure_offset;
        }
    }
    return result;
}
KOV_BOUNDARY(-1)
