// The program's own start-up, in this process: once it has run, every slot through which one area reaches another
// is filled, so that nothing answers as if its component were missing.
#include "kovrun/startup.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kov/mswin.h>

#include "com/activex/properties.h"
#include "com/engine/automation.h"
#include "com/engine/records_win32.h"
#include "com/interface.h"
#include "com/mail/mail_settings.h"
#include "dm/data/binding.h"
#include "dm/data/targets.h"
#include "dm/statements/runner.h"
#include "fields/colon_expansion.h"
#include "kpl/functions/registry.h"
#include "kpl/statement_hooks.h"
#include "kpl/trace/messenger.h"
#include "menus/splitters/splitter_hook.h"
#include "mswin/clipboard/clipboard.h"
#include "mswin/menus/service_table.h"
#include "mswin/shell_hooks.h"
#include "objects/chart_hook.h"
#include "objects/com_hook.h"
#include "objects/java_hook.h"
#include "objects/properties.h"
#include "objects/report_hook.h"
#include "px/fields/field_changes.h"
#include "px/widgets/chart.h"
#include "runtime/display_hook.h"
#include "runtime/messages.h"
#include "runtime/os.h"
#include "runtime/platform_hook.h"
#include "runtime/qz/libraries.h"
#include "runtime/run_mode.h"
#include "runtime/setup/setup.h"
#include "rw/drivers/driver.h"
#include "rw/gui_hooks.h"
#include "rw/pictures/pictures.h"
#include "rw/viewer/graphic_presenter.h"
#include "rw/viewer/viewer_seam.h"
#include "rw_windows/printer_driver.h"
#include "screen/mouse/mouse_hook.h"
#include "screen/windows/extension_hooks.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "tm/events.h"
#include "tm/notifications.h"
#include "tm/state.h"
#include "widgets/fields/widget_hooks.h"

namespace kov::test {
namespace {

std::vector<std::string> messages;

int collect_message(int /*number*/, const char* text, int /*quiet*/) {
    messages.emplace_back(text);
    return 1;
}

template <typename Value>
bool filled(const Value& slot) {
    return static_cast<bool>(slot);
}

struct Slot {
    const char* name;
    bool filled;
};
// clang-format off
#define KOV_SLOT(slot) Slot{#slot, filled(slot)}

// Left empty on purpose, and so not listed below: the trace slot while nothing is traced, the Java bridge's event
// slot until a virtual machine runs, the tab cards' slot until the first tab control is made, the slots that only an
// outside module or the application itself fills (the application's hook, the transaction monitor's and the
// middleware's), the statement modifier that the system delivers empty, and the seams by which tests set the clock,
// the OLE version and failing writes.
std::vector<Slot> slots_between_areas() {
    return {
        KOV_SLOT(display_hook), KOV_SLOT(rt_platform_hook), KOV_SLOT(rt_reporter), KOV_SLOT(lib_source_control),
        KOV_SLOT(cfg_main_window_ref),

        KOV_SLOT(rw_event_hook), KOV_SLOT(rw_java_natives_hook), KOV_SLOT(com_request_hook),
        KOV_SLOT(com_startup_hook), KOV_SLOT(ole_shutdown_hook), KOV_SLOT(ax_register_object_hook),
        KOV_SLOT(com_picture_bitmap_hook), KOV_SLOT(java_start_hook), KOV_SLOT(chart_props_hook),
        KOV_SLOT(chart_library_hook), KOV_SLOT(prop_item_count_hook), KOV_SLOT(prop_dynamic.id_of),
        KOV_SLOT(prop_dynamic.row_of), KOV_SLOT(px_unshown_text_hook),

        KOV_SLOT(dbi_hook), KOV_SLOT(com_receive_args_hook), KOV_SLOT(com_return_args_hook),
        KOV_SLOT(java_create_hook), KOV_SLOT(java_call_hook), KOV_SLOT(sql_value_hook),
        KOV_SLOT(database_hook), KOV_SLOT(tm_java_natives_hook), KOV_SLOT(mouse_hook),
        KOV_SLOT(splitter_hook),

        KOV_SLOT(dm_before_image_hook), KOV_SLOT(dm_fetch_marks_hook), KOV_SLOT(dm_property_hook),
        KOV_SLOT(dm_java_natives_hook), KOV_SLOT(dm_common_model_function), KOV_SLOT(tm_field_validation_hook),
        KOV_SLOT(tm_apply_mode_styles_hook),

        KOV_SLOT(rw_gui_hook), KOV_SLOT(rw_view_hook), KOV_SLOT(rw_viewer_show), KOV_SLOT(rw_viewer_progress),
        KOV_SLOT(rw_viewer_run_ended), KOV_SLOT(rw_print_open), KOV_SLOT(rw_print_spool), KOV_SLOT(rw_print_drop),
        KOV_SLOT(rw_cell_position), KOV_SLOT(rw_chart_hook.save), KOV_SLOT(rw_chart_hook.export_file),
        KOV_SLOT(rw_chart_hook.export_image), KOV_SLOT(rw_chart_hook.export_image_map), KOV_SLOT(rw_chart_hook.load),

        KOV_SLOT(chart_hook.start), KOV_SLOT(chart_hook.end), KOV_SLOT(chart_hook.runs),
        KOV_SLOT(chart_hook.draw_setup), KOV_SLOT(chart_hook.refresh_bound),

        KOV_SLOT(mw_hooks.status_bar_create), KOV_SLOT(mw_hooks.status_bar_set_font),
        KOV_SLOT(mw_hooks.status_bar_fit_client), KOV_SLOT(mw_hooks.status_bar_draw_pane),
        KOV_SLOT(mw_hooks.status_bar_show_lock_key), KOV_SLOT(mw_hooks.help_key_filter),
        KOV_SLOT(mw_hooks.dialog_3d_color), KOV_SLOT(mw_hooks.draw_button), KOV_SLOT(mw_hooks.paint_graphs),
        KOV_SLOT(mw_hooks.screen_tooltip_text), KOV_SLOT(mw_hooks.screen_tooltip_relay),
        KOV_SLOT(mw_hooks.screen_tooltip_add), KOV_SLOT(mw_hooks.combo_close_drop_down),
        KOV_SLOT(mw_hooks.combo_load_choices), KOV_SLOT(mw_hooks.combo_finish_mouse),
        KOV_SLOT(mw_hooks.list_pressed), KOV_SLOT(mw_hooks.tab_selection), KOV_SLOT(mw_hooks.grid_cancel_capture),
        KOV_SLOT(mw_hooks.grid_is_editing), KOV_SLOT(mw_hooks.grid_click_completed),
        KOV_SLOT(mw_hooks.grid_current_row), KOV_SLOT(mw_hooks.grid_refresh_editor),
        KOV_SLOT(mw_hooks.menu_command), KOV_SLOT(mw_hooks.edit_menu_update), KOV_SLOT(mw_hooks.menu_select),
        KOV_SLOT(mw_hooks.menu_help), KOV_SLOT(mw_hooks.toolbars_idle), KOV_SLOT(mw_hooks.toolbars_pre_translate),
        KOV_SLOT(mw_hooks.toolbars_notify), KOV_SLOT(mw_hooks.toolbars_colors_changed),
        KOV_SLOT(mw_hooks.toolbars_tooltips_changed), KOV_SLOT(mw_hooks.toolbars_add_status_bar),
        KOV_SLOT(mw_hooks.toolbars_status_bar_message), KOV_SLOT(mw_hooks.toolbars_client_rect),
        KOV_SLOT(mw_hooks.pane_window_create), KOV_SLOT(mw_hooks.pane_window_destroy),
        KOV_SLOT(mw_hooks.screen_window_destroyed), KOV_SLOT(dde_link_start_hook),
        KOV_SLOT(mw_service_table.context), KOV_SLOT(mw_service_table.mode), KOV_SLOT(mw_service_table.report_hook),

        KOV_SLOT(wc_hooks.tooltip_add), KOV_SLOT(wc_hooks.tooltip_remove), KOV_SLOT(wc_hooks.tooltip_relay),
        KOV_SLOT(wc_hooks.tooltip_get_text), KOV_SLOT(wc_hooks.grid_focus_moves),
        KOV_SLOT(wc_hooks.field_window_opened), KOV_SLOT(wc_hooks.field_text_changed),
        KOV_SLOT(wc_hooks.field_window_closing),

        KOV_SLOT(ax_has_control_hook), KOV_SLOT(com_load_picture_hook), KOV_SLOT(com_query_interface_hook),
        KOV_SLOT(ax_requests.owner_of), KOV_SLOT(ax_requests.client_query), KOV_SLOT(ax_requests.event_begins),
        KOV_SLOT(ax_requests.event_ends), KOV_SLOT(ax_requests.release_all), KOV_SLOT(mail_transport.start),
        KOV_SLOT(mail_transport.send), KOV_SLOT(mail_transport.cdo_send), KOV_SLOT(mail_transport.logon),
        KOV_SLOT(mail_transport.logoff), KOV_SLOT(mail_transport.stop),
    };
}
// clang-format on

class ProgramStartup : public testing::Test, protected ScratchDirectory {
protected:
    ProgramStartup() {
        os::set_environment(std::string(setup_variable::base_directory), dist_dir());
        // A message would wait for a key that nobody presses.
        install_single_hook(HookKind::message, hook_row("collect_message", collect_message));
        sm_mw_save_main_args(GetModuleHandleA(nullptr), nullptr, "", SW_SHOWNORMAL);
    }
};

TEST_F(ProgramStartup, FillsEverySlotThroughWhichOneAreaReachesAnother) {
    char program[] = "kovrun";
    char* arguments[] = {program, nullptr};
    int argc = 1;
    char** argv = arguments;
    ASSERT_TRUE(app_start_interface(argc, argv));
    const bool started = app_init();
    EXPECT_TRUE(started);
    if (started) app_start_managers();
    EXPECT_TRUE(messages.empty()) << messages.front();

    for (const Slot& slot : slots_between_areas()) EXPECT_TRUE(slot.filled) << slot.name;
    // The report writer's output drivers, the window system's among them: a report sent to a name that is missing
    // would be written as plain text without a word.
    EXPECT_THAT(rw_driver_names(), testing::IsSupersetOf({"text", "postscript", "rwmetafile", "html", "pdf", "xml",
                                                          "csv", "windows", "default", "clipboard"}));
    EXPECT_EQ(rw_driver_find("default"), rw_windows_printer_driver);
    EXPECT_EQ(rw_driver_find("clipboard"), rw_windows_clipboard_driver);
    app_shutdown();
}

}  // namespace
}  // namespace kov::test
