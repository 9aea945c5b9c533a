#include "rw/startup.h"

#include <new>

#include <kov/library.h>
#include <kov/messages.h>
#include <kov/report.h>

#include "objects/colors.h"
#include "objects/field.h"
#include "objects/fonts.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/format.h"
#include "runtime/messages.h"
#include "runtime/qz/blocks.h"
#include "rw/drivers/driver.h"
#include "rw/errors/errors.h"
#include "rw/extensions.h"
#include "rw/kpl_functions.h"
#include "rw/output/device.h"
#include "rw/properties/report_properties.h"
#include "rw/run/page_engine.h"
#include "rw/run/run.h"
#include "rw/screens/report_screen.h"
#include "rw/screens/screen_services.h"
#include "rw/structure/stream.h"
#include "rw/viewer/print_commands.h"
#include "rw/viewer/print_settings.h"
#include "rw/viewer/report_menu.h"
#include "rw/viewer/viewer.h"
#include "screen/messages/message_display.h"
#include "screen/properties/object_operations.h"

namespace kov {
namespace {

constexpr const char* report_library_name = "kovrw5.lib";
int report_library = -1;

bool open_report_library() {
    const int result = sm_l_open_syslib(report_library_name);
    if (result >= 0) {
        report_library = result;
        return true;
    }
    const int message = result == LIB_ERR_NOT_FOUND ? SM_NOFILE : SM_FILEIO;
    msg_show_error(format_text("%s (%s)", sm_msg_get(message), report_library_name));
    return false;
}

// A screen that is being read gets its structure; once it is set up, its grid and cell size.
void set_up_entered_screen(screen_rec& screen, bool reading) {
    if (reading) {
        rw_structure_load(screen);
        return;
    }
    if (!rw_is_report_screen(&screen)) return;
    rw_screen_trim_origin(screen);
    rw_cell_size_compute(screen);
    scr_item_set(screen.items, static_cast<ItemCode>(84), std::string_view("\x02", 1));
    scr_item_set(screen.items, static_cast<ItemCode>(85), std::string_view("\x02", 1));
}

// The screen manager goes on with a screen whose set-up ran out of memory; the open that asked for it fails.
void screen_entry(screen_rec& screen, bool reading) {
    try {
        set_up_entered_screen(screen, reading);
    } catch (const std::bad_alloc&) {
        rw_screen_entry_ran_out = true;
    }
}

int walk_nodes(NodeWalk& walk) {
    rw_structure_attr* attr = rw_structure_of(walk.screen);
    if (!attr) return 0;
    walk.result = rw_node_walk(attr->root.get(), [&walk](rw_node_rec& node) { return (*walk.visit)(node); });
    return 0;
}

void object_freed(object_rec& object) {
    if (screen_rec* screen = object_cast<screen_rec>(&object)) {
        rw_viewer_screen_freed(*screen);
        rw_structure_free(*screen);
    } else {
        rw_extensions_free(object);
    }
}

// Application code closes a report screen that a run works on (a jump to a form closes every window): that run keeps
// the screen's records until it lets it go, and every run stops there without failing, as when the user closes the
// viewer, which goes with the windows even when it is off the stack.
bool report_screen_closed(const screen_rec& screen) {
    if (!rw_report_screen_closed(screen)) return false;
    // The run holds the screen whatever memory does from here: answering otherwise would free it under the run.
    rt_boundary([] {
        rw_error_raise(rw_stop(ErrorClass::stop_all));
        rw_viewer_report_screen_closed();
    });
    return true;
}

// A run walks the structure and the compiled widgets of the report screens it holds: their nodes and widgets are
// neither deleted nor replaced meanwhile.
int refuse_running_object(object_rec& object) {
    switch (object.kind) {
        case ObjectKind::report_node:
        case ObjectKind::field:
        case ObjectKind::label:
        case ObjectKind::box: break;
        default: return PR_E_NO_HANDLER;
    }
    return object.owner && rw_report_screen_in_use(*object.owner) ? PR_E_NOT_APPLICABLE : PR_E_NO_HANDLER;
}

void create_node(NodeCreation& creation) {
    const auto* model = object_cast<rw_node_rec>(creation.model);
    screen_rec* screen = creation.parent ? creation.parent->owner : nullptr;
    if (!model || !screen || rw_report_screen_in_use(*screen)) return;
    std::unique_ptr<rw_node_rec> copy = rw_chain_copy(model, true);
    if (!copy) return;
    creation.result = copy.get();
    rw_structure_store(*screen, std::move(copy));
}

void find_node(NodeSearch& search) {
    rw_structure_attr* attr = rw_structure_of(search.screen);
    if (!attr) return;
    rw_node_walk(attr->root.get(), [&search](rw_node_rec& node) {
        if (node.name != search.name) return 0;
        search.result = &node;
        return 1;
    });
}

int scheme_class(int wanted, const object_rec& object) {
    if (!rw_is_report_screen(object.owner)) return wanted;
    switch (static_cast<SchemeClass>(wanted)) {
        case SchemeClass::label: return static_cast<int>(SchemeClass::report_label);
        case SchemeClass::dynamic_label: return static_cast<int>(SchemeClass::report_field);
        case SchemeClass::box: return static_cast<int>(SchemeClass::report_box);
        default: return wanted;
    }
}

void area_font(AreaFont& area) {
    const rw_structure_attr* attr = rw_structure_of(area.screen);
    if (attr && area.font) area.font->size = attr->cell_height / 2;
}

bool is_multiline(const object_rec& object) {
    const auto* field = object_cast<field_rec>(&object);
    if (!field) return false;
    if (field->widget_kind == WidgetKind::multiline_text) return true;
    return field->widget_kind == WidgetKind::dynamic_label && rw_is_report_screen(field->owner);
}

bool node_has_items(const object_rec& object) {
    const auto* node = object_cast<rw_node_rec>(&object);
    if (!node) return false;
    switch (node->type) {
        case NodeType::report:
        case NodeType::format:
        case NodeType::group: return true;
        case NodeType::print: return node->action() == Action::print_area || node->action() == Action::subreport;
        default: return false;
    }
}

}  // namespace

namespace {

int answer_event(ReportEvent event, int value, void* data) {
    switch (event) {
        case ReportEvent::walk_nodes: return walk_nodes(*static_cast<NodeWalk*>(data));
        case ReportEvent::object_freed: object_freed(*static_cast<object_rec*>(data)); return 0;
        case ReportEvent::register_java: return rw_java_natives_hook ? rw_java_natives_hook(data) : -1;
        case ReportEvent::screen_entry: screen_entry(*static_cast<screen_rec*>(data), value == 1); return 0;
        case ReportEvent::create_node: create_node(*static_cast<NodeCreation*>(data)); return 0;
        case ReportEvent::delete_node: {
            auto* node = object_cast<rw_node_rec>(static_cast<object_rec*>(data));
            if (node) rw_node_delete(*node);
            return 0;
        }
        case ReportEvent::find_node: find_node(*static_cast<NodeSearch*>(data)); return 0;
        case ReportEvent::shutting_down:
            // The program may end under a run, which then never closes its output.
            rw_device_end_all();
            rw_print_commands_shutdown();
            rw_viewer_shutdown();
            rw_print_settings_shutdown();
            rw_report_menu_shutdown();
            if (report_library >= 0) sm_l_close(report_library);
            report_library = -1;
            return 0;
        case ReportEvent::is_report_screen: return rw_is_report_screen(static_cast<screen_rec*>(data)) ? 1 : 0;
        case ReportEvent::scheme_class: return scheme_class(value, *static_cast<object_rec*>(data));
        case ReportEvent::area_font: area_font(*static_cast<AreaFont*>(data)); return 0;
        case ReportEvent::is_multiline: return is_multiline(*static_cast<object_rec*>(data)) ? 1 : 0;
        case ReportEvent::cell_size_changed: {
            auto* screen = static_cast<screen_rec*>(data);
            if (rw_is_report_screen(screen)) rw_cell_size_compute(*screen);
            return 0;
        }
        case ReportEvent::run_report: {
            const char* text = static_cast<const char*>(data);
            return value == 0 ? rw_run_text(RunMode::command, text ? text : "", false)
                              : rw_run_text(RunMode::runreport, text ? text : "", false);
        }
        case ReportEvent::node_has_items: return node_has_items(*static_cast<object_rec*>(data)) ? 1 : 0;
        case ReportEvent::screen_closed: return report_screen_closed(*static_cast<screen_rec*>(data)) ? 1 : 0;
        case ReportEvent::screen_exposure: rw_viewer_exposed(*static_cast<screen_rec*>(data), value == 1); return 0;
        default: return 0;
    }
}

}  // namespace

int rw_handle_event(ReportEvent event, int value, void* data) {
    return rt_boundary(0, [&] { return answer_event(event, value, data); });
}

int rw_init() {
    if (!open_report_library()) return 2;
    rw_event_hook = rw_handle_event;
    obj_add_deleter(refuse_running_object);
    qz_accept_as_screen(FileKind::report, true);
    rw_install_kpl_functions();
    rw_properties_install();
    rw_driver_list_init();
    rw_viewer_start();
    rw_print_settings_start();
    rw_print_commands_start();
    rw_report_menu_start();
    rw_page_engine_install();
    return 0;
}

}  // namespace kov

int sm_rw_runreport(const char* invocation) try {
    return kov::rw_run_text(kov::RunMode::runreport, invocation ? invocation : "", false);
}
KOV_BOUNDARY(-1)
