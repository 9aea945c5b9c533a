#include "kovrun/slots.h"

#include <algorithm>

#include "com/activex/properties.h"
#include "com/engine/automation.h"
#include "com/engine/records_win32.h"
#include "com/interface.h"
#include "com/mail/mail_settings.h"
#include "dm/data/binding.h"
#include "dm/data/targets.h"
#include "dm/libraries/services.h"
#include "dm/statements/runner.h"
#include "fields/colon_expansion.h"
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
#include "runtime/platform_hook.h"
#include "runtime/qz/libraries.h"
#include "runtime/run_mode.h"
#include "rw/gui_hooks.h"
#include "rw/pictures/pictures.h"
#include "rw/viewer/graphic_presenter.h"
#include "rw/viewer/viewer_seam.h"
#include "screen/mouse/mouse_hook.h"
#include "screen/windows/extension_hooks.h"
#include "tm/events.h"
#include "tm/notifications.h"
#include "tm/state.h"
#include "widgets/fields/widget_hooks.h"

namespace kov {
namespace {

// The services that model libraries reach by number, all of which the transaction manager fills.
bool model_services_filled() {
    return std::ranges::all_of(dm_model_services().services, [](kov_function service) { return service != nullptr; });
}

// clang-format off
#define KOV_SLOT(slot) ProgramSlot{#slot, [] { return static_cast<bool>(slot); }}
constexpr ProgramSlot program_slots[] = {
    KOV_SLOT(display_hook),
    KOV_SLOT(rt_platform_hook),
    KOV_SLOT(rt_reporter),
    KOV_SLOT(lib_source_control),
    KOV_SLOT(cfg_main_window_ref),

    KOV_SLOT(rw_event_hook),
    KOV_SLOT(rw_java_natives_hook),
    KOV_SLOT(com_request_hook),
    KOV_SLOT(com_startup_hook),
    KOV_SLOT(ole_shutdown_hook),
    KOV_SLOT(ax_register_object_hook),
    KOV_SLOT(com_picture_bitmap_hook),
    KOV_SLOT(java_start_hook),
    KOV_SLOT(chart_props_hook),
    KOV_SLOT(chart_library_hook),
    KOV_SLOT(prop_item_count_hook),
    KOV_SLOT(prop_dynamic.id_of),
    KOV_SLOT(prop_dynamic.row_of),
    KOV_SLOT(px_unshown_text_hook),

    KOV_SLOT(dbi_hook),
    KOV_SLOT(com_receive_args_hook),
    KOV_SLOT(com_return_args_hook),
    KOV_SLOT(java_create_hook),
    KOV_SLOT(java_call_hook),
    KOV_SLOT(sql_value_hook),
    KOV_SLOT(database_hook),
    KOV_SLOT(tm_java_natives_hook),
    KOV_SLOT(mouse_hook),
    KOV_SLOT(splitter_hook),

    KOV_SLOT(dm_before_image_hook),
    KOV_SLOT(dm_fetch_marks_hook),
    KOV_SLOT(dm_property_hook),
    KOV_SLOT(dm_java_natives_hook),
    KOV_SLOT(dm_common_model_function),
    KOV_SLOT(tm_field_validation_hook),
    KOV_SLOT(tm_apply_mode_styles_hook),

    KOV_SLOT(rw_gui_hook),
    KOV_SLOT(rw_view_hook),
    KOV_SLOT(rw_viewer_show),
    KOV_SLOT(rw_viewer_progress),
    KOV_SLOT(rw_viewer_run_ended),
    KOV_SLOT(rw_print_open),
    KOV_SLOT(rw_print_spool),
    KOV_SLOT(rw_print_drop),
    KOV_SLOT(rw_cell_position),
    KOV_SLOT(rw_chart_hook.save),
    KOV_SLOT(rw_chart_hook.export_file),
    KOV_SLOT(rw_chart_hook.export_image),
    KOV_SLOT(rw_chart_hook.export_image_map),
    KOV_SLOT(rw_chart_hook.load),

    KOV_SLOT(chart_hook.start),
    KOV_SLOT(chart_hook.end),
    KOV_SLOT(chart_hook.runs),
    KOV_SLOT(chart_hook.draw_setup),
    KOV_SLOT(chart_hook.refresh_bound),

    KOV_SLOT(mw_hooks.status_bar_create),
    KOV_SLOT(mw_hooks.status_bar_set_font),
    KOV_SLOT(mw_hooks.status_bar_fit_client),
    KOV_SLOT(mw_hooks.status_bar_draw_pane),
    KOV_SLOT(mw_hooks.status_bar_show_lock_key),
    KOV_SLOT(mw_hooks.help_key_filter),
    KOV_SLOT(mw_hooks.dialog_3d_color),
    KOV_SLOT(mw_hooks.draw_button),
    KOV_SLOT(mw_hooks.paint_graphs),
    KOV_SLOT(mw_hooks.screen_tooltip_text),
    KOV_SLOT(mw_hooks.screen_tooltip_relay),
    KOV_SLOT(mw_hooks.screen_tooltip_add),
    KOV_SLOT(mw_hooks.combo_close_drop_down),
    KOV_SLOT(mw_hooks.combo_load_choices),
    KOV_SLOT(mw_hooks.combo_finish_mouse),
    KOV_SLOT(mw_hooks.list_pressed),
    KOV_SLOT(mw_hooks.tab_selection),
    KOV_SLOT(mw_hooks.grid_cancel_capture),
    KOV_SLOT(mw_hooks.grid_is_editing),
    KOV_SLOT(mw_hooks.grid_click_completed),
    KOV_SLOT(mw_hooks.grid_current_row),
    KOV_SLOT(mw_hooks.grid_refresh_editor),
    KOV_SLOT(mw_hooks.menu_command),
    KOV_SLOT(mw_hooks.edit_menu_update),
    KOV_SLOT(mw_hooks.menu_select),
    KOV_SLOT(mw_hooks.menu_help),
    KOV_SLOT(mw_hooks.toolbars_idle),
    KOV_SLOT(mw_hooks.toolbars_pre_translate),
    KOV_SLOT(mw_hooks.toolbars_notify),
    KOV_SLOT(mw_hooks.toolbars_colors_changed),
    KOV_SLOT(mw_hooks.toolbars_tooltips_changed),
    KOV_SLOT(mw_hooks.toolbars_add_status_bar),
    KOV_SLOT(mw_hooks.toolbars_status_bar_message),
    KOV_SLOT(mw_hooks.toolbars_client_rect),
    KOV_SLOT(mw_hooks.pane_window_create),
    KOV_SLOT(mw_hooks.pane_window_destroy),
    KOV_SLOT(mw_hooks.screen_window_destroyed),
    KOV_SLOT(dde_link_start_hook),
    KOV_SLOT(mw_service_table.context),
    KOV_SLOT(mw_service_table.mode),
    KOV_SLOT(mw_service_table.report_hook),

    KOV_SLOT(wc_hooks.tooltip_add),
    KOV_SLOT(wc_hooks.tooltip_remove),
    KOV_SLOT(wc_hooks.tooltip_relay),
    KOV_SLOT(wc_hooks.tooltip_get_text),
    KOV_SLOT(wc_hooks.grid_focus_moves),
    KOV_SLOT(wc_hooks.field_window_opened),
    KOV_SLOT(wc_hooks.field_text_changed),
    KOV_SLOT(wc_hooks.field_window_closing),

    KOV_SLOT(ax_has_control_hook),
    KOV_SLOT(com_load_picture_hook),
    KOV_SLOT(com_query_interface_hook),
    KOV_SLOT(ax_requests.owner_of),
    KOV_SLOT(ax_requests.client_query),
    KOV_SLOT(ax_requests.event_begins),
    KOV_SLOT(ax_requests.event_ends),
    KOV_SLOT(ax_requests.release_all),
    KOV_SLOT(mail_transport.start),
    KOV_SLOT(mail_transport.send),
    KOV_SLOT(mail_transport.cdo_send),
    KOV_SLOT(mail_transport.logon),
    KOV_SLOT(mail_transport.logoff),
    KOV_SLOT(mail_transport.stop),

    KOV_SLOT(dm_driver_services().tp_monitor_text), KOV_SLOT(dm_driver_services().xa_in_tran),
    ProgramSlot{"dm_model_services().services", model_services_filled},
};
#undef KOV_SLOT
// clang-format on

}  // namespace

std::span<const ProgramSlot> app_program_slots() { return program_slots; }

}  // namespace kov
