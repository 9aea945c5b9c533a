#include "rw/properties/report_properties.h"

#include <kov/chart.h>
#include <kov/report.h>

#include "fields/constants.h"
#include "objects/field.h"
#include "objects/label.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "rw/engine/settings.h"
#include "rw/gui_hooks.h"
#include "rw/layout/widget_settings.h"
#include "rw/structure/node.h"
#include "screen/dialogue/control_strings.h"

namespace kov {
namespace {

constexpr PropName names[] = {
    {"action_type", PR_RW_ACTION_TYPE},
    {"area", PR_RW_ACTION_STRING},
    {"area_justification", PR_RW_AREA_JUSTIFICATION},
    {"area_keep_on_page", PR_RW_AREA_KEEP_ON_PAGE},
    {"area_shrink", PR_RW_AREA_SHRINK},
    {"break_on", PR_RW_GROUP_FIELD},
    {"cursor_and_using", PR_RW_CURSOR_AND_USING},
    {"detail_bundle", PR_RW_DETAIL_BUNDLE},
    {"detail_root", PR_RW_DETAIL_ROOT},
    {"detail_type", PR_RW_DETAIL_TYPE},
    {"duplex", PR_RW_DUPLEX},
    {"extra_line_size_check", PR_RW_EXTRA_LINE_SIZE_CHECK},
    {"floating_foooter", PR_RW_FLOATING_FOOTER},
    {"function_call", PR_RW_ACTION_STRING},
    {"group_custom_space", PR_RW_GROUP_CUSTOM_SPACE},
    {"group_keep_on_page", PR_RW_GROUP_KEEP_ON_PAGE},
    {"group_repeat", PR_RW_GROUP_REPEAT},
    {"group_running_header", PR_RW_GROUP_RUNNING_HEADER},
    {"indent", PR_RW_INDENT},
    {"layout_columns", PR_RW_LAYOUT_COLUMNS},
    {"layout_feedlines", PR_RW_LAYOUT_FEEDLINES},
    {"layout_fixedlength", PR_RW_LAYOUT_FIXEDLENGTH},
    {"layout_leftmargin", PR_RW_LAYOUT_LEFTMARGIN},
    {"layout_lines", PR_RW_LAYOUT_LINES},
    {"layout_orientation", PR_RW_LAYOUT_ORIENTATION},
    {"merge_is_broken", PR_RW_MERGE_IS_BROKEN},
    {"old_thalven_compatible", PR_RW_OLD_THALVEN_COMPATIBLE},
    {"old_shrink_algorithm", PR_RW_OLD_SHRINK_ALGORITHM},
    {"one_detail_footer", PR_RW_ONE_DETAIL_FOOTER},
    {"one_per_page", PR_RW_ONE_PER_PAGE},
    {"page_size", PR_RW_PAGE_SIZE},
    {"poll_frequency", PR_RW_POLL_FREQUENCY},
    {"pre_break_call", PR_RW_PRE_BREAK_CALL},
    {"report_bgcolor_empty", PR_RW_REPORT_BGCOLOR_EMPTY},
    {"report_invocation", PR_RW_ACTION_STRING},
    {"report_keep_on_page", PR_RW_REPORT_KEEP_ON_PAGE},
    {"report_no_color", PR_RW_REPORT_NO_COLOR},
    {"report_reserve_lines ", PR_RW_REPORT_RESERVE_LINES},
    {"report_use_caller_groups", PR_RW_REPORT_USE_CALLER_GROUPS},
    {"report_use_caller_layout", PR_RW_REPORT_USE_CALLER_LAYOUT},
    {"runreport_options", PR_RW_RUNREPORT_OPTIONS},
    {"sql_statement", PR_RW_SQL_STATEMENT},
    {"use_default_cursor", PR_RW_USE_DEFAULT_CURSOR},
    {"view_full_page", PR_RW_VIEW_FULL_PAGE},
    {"placement", PR_PLACEMENT},
};

constexpr SymbolicConstant constants[] = {
#define KOV_PROPERTY(name, id) {#name, name},
#define KOV_CONSTANT(name, value) {#name, name},
#include <kov/report.def>
#undef KOV_CONSTANT
#undef KOV_PROPERTY
};

// Where a node property lives: the node type, the kind of value and its index.
struct NodeProperty {
    int property;
    rw_attr_id attribute;
};

constexpr NodeProperty node_properties[] = {
    {PR_RW_DETAIL_BUNDLE, rw_attr_of::bundle},
    {PR_RW_CURSOR_AND_USING, rw_attr_of::query},
    {PR_RW_DETAIL_TYPE, rw_attr_of::source},
    {PR_RW_PRE_BREAK_CALL, rw_attr_of::pre_break_call},
    {PR_RW_ONE_PER_PAGE, rw_attr_of::one_per_page},
    {PR_RW_USE_DEFAULT_CURSOR, rw_attr_of::use_default_cursor},
    {PR_RW_ACTION_TYPE, rw_attr_of::action},
    {PR_RW_ACTION_STRING, rw_attr_of::action_string},
    {PR_RW_INDENT, rw_attr_of::indent},
    {PR_RW_REPORT_RESERVE_LINES, rw_attr_of::reserve_lines},
    {PR_RW_AREA_JUSTIFICATION, rw_attr_of::justification},
    {PR_RW_AREA_SHRINK, rw_attr_of::area_shrink},
    {PR_RW_AREA_KEEP_ON_PAGE, rw_attr_of::keep_on_page},
    {PR_RW_REPORT_KEEP_ON_PAGE, rw_attr_of::keep_on_page},
    {PR_RW_REPORT_USE_CALLER_GROUPS, rw_attr_of::caller_groups},
    {PR_RW_REPORT_USE_CALLER_LAYOUT, rw_attr_of::caller_layout},
    {PR_RW_GROUP_FIELD, rw_attr_of::break_on},
    {PR_RW_GROUP_CUSTOM_SPACE, rw_attr_of::custom_space},
    {PR_RW_ONE_DETAIL_FOOTER, rw_attr_of::one_detail_footer},
    {PR_RW_GROUP_REPEAT, rw_attr_of::group_repeat},
    {PR_RW_GROUP_RUNNING_HEADER, rw_attr_of::running_header},
    {PR_RW_GROUP_LOCAL_HEADER_ONLY, rw_attr_of::local_header_only},
    {PR_RW_GROUP_KEEP_ON_PAGE, rw_attr_of::group_keep_on_page},
    {PR_RW_LAYOUT_LINES, rw_attr_of::layout_lines},
    {PR_RW_LAYOUT_COLUMNS, rw_attr_of::layout_columns},
    {PR_RW_LAYOUT_LEFTMARGIN, rw_attr_of::layout_leftmargin},
    {PR_RW_LAYOUT_FEEDLINES, rw_attr_of::layout_feedlines},
    {PR_RW_LAYOUT_FIXEDLENGTH, rw_attr_of::layout_fixedlength},
    {PR_RW_LAYOUT_ORIENTATION, rw_attr_of::layout_orientation},
    {PR_RW_FLOATING_FOOTER, rw_attr_of::floating_footer},
    {PR_RW_PAGE_SIZE, rw_attr_of::page_size},
    {PR_RW_DUPLEX, rw_attr_of::duplex},
};

std::optional<rw_attr_id> attribute_of(int property, const rw_node_rec& node) {
    // one_per_page of a Group is the Group's new-page flag.
    if (property == PR_RW_ONE_PER_PAGE && node.is(NodeType::group)) return rw_attr_of::new_page;
    for (const NodeProperty& row : node_properties) {
        if (row.property == property) return row.attribute;
    }
    return std::nullopt;
}

bool applies(int property, const rw_node_rec& node) {
    if (node.is(NodeType::print)) {
        const Action action = node.action();
        const bool print = action == Action::print_area;
        const bool subreport = action == Action::subreport;
        switch (property) {
            case PR_RW_ACTION_STRING: return action != Action::end_page;
            case PR_RW_INDENT: return print || subreport;
            case PR_RW_REPORT_RESERVE_LINES:
            case PR_RW_REPORT_KEEP_ON_PAGE:
            case PR_RW_REPORT_USE_CALLER_GROUPS:
            case PR_RW_REPORT_USE_CALLER_LAYOUT: return subreport;
            case PR_RW_AREA_JUSTIFICATION:
            case PR_RW_AREA_SHRINK:
            case PR_RW_AREA_KEEP_ON_PAGE: return print;
            default: return true;
        }
    }
    if (node.is(NodeType::detail)) {
        const bool detail = node.detail_kind() == DetailKind::detail;
        switch (property) {
            case PR_RW_DETAIL_BUNDLE: return node.source() == SourceKind::receive;
            case PR_RW_CURSOR_AND_USING:
            case PR_RW_PRE_BREAK_CALL:
            case PR_RW_ONE_PER_PAGE: return detail;
            case PR_RW_USE_DEFAULT_CURSOR: return node.source() == SourceKind::sql;
            default: return true;
        }
    }
    if (property == PR_RW_GROUP_CUSTOM_SPACE) return rw_node_flag(&node, rw_attr_of::one_detail_footer);
    return true;
}

int widget_type_of(const rw_node_rec& node) {
    switch (node.type) {
        case NodeType::report: return PV_REPORT;
        case NodeType::format: return PV_PAGE_FORMAT;
        case NodeType::detail: return node.detail_kind() == DetailKind::detail ? PV_DETAIL : PV_INSTANCE;
        case NodeType::group: return PV_REPORT_GROUP;
        case NodeType::print:
            switch (node.action()) {
                case Action::print_area: return PV_PRINT;
                case Action::subreport: return PV_SUBREPORT;
                case Action::end_page: return PV_END_PAGE;
                default: return PV_CALL;
            }
        default: return 0;
    }
}

rw_node_rec& node_of(const prop_request_rec& request) { return *static_cast<rw_node_rec*>(request.object); }

int get_node(prop_request_rec& request) {
    return rw_node_property_get(node_of(request), request.property, request.value);
}
int set_node(prop_request_rec& request) {
    return rw_node_property_set(node_of(request), request.property, request.value);
}

// The field and label settings.
bool on_report_screen(const object_rec& object) { return rw_is_report_screen(object.owner); }

bool widget_setting_applies(int property, const rw_widget_settings& settings) {
    const int value = static_cast<int>(settings.value);
    switch (property) {
        case PR_RW_VALUE_SOURCE: return value >= 2 && value <= 4;
        case PR_RW_INITIALIZE_IN:
        case PR_RW_UPDATE_IN: return value == 3 || value == 4;
        case PR_RW_CONTEXT: return value != 1;
        default: return true;
    }
}

// The chart's "value_source" names a report field's value source too, there being one name for both.
int setting_of(const prop_request_rec& request) {
    return request.property == PR_VALUE_SOURCE ? PR_RW_VALUE_SOURCE : request.property;
}

int get_widget(prop_request_rec& request) {
    const object_rec& object = *request.object;
    const int property = setting_of(request);
    if ((property == PR_PLACEMENT || property != request.property) && !on_report_screen(object)) {
        return PR_E_NO_HANDLER;
    }
    const rw_widget_settings settings = rw_widget_settings_of(object);
    if (!request.setting && !widget_setting_applies(property, settings)) return PR_E_NO_HANDLER;
    switch (property) {
        case PR_PLACEMENT:
        case PR_RW_PLACEMENT: request.value.integer = settings.placement; return 0;
        case PR_RW_VALUE: request.value.integer = static_cast<int>(settings.value); return 0;
        case PR_RW_CONTEXT: request.value.integer = settings.context; return 0;
        case PR_RW_VALUE_SOURCE: request.value.text = settings.value_source; return 0;
        case PR_RW_INITIALIZE_IN: request.value.text = settings.initialize_in; return 0;
        case PR_RW_UPDATE_IN: request.value.text = settings.update_in; return 0;
        default: return PR_E_NO_HANDLER;
    }
}

int set_widget(prop_request_rec& request) {
    object_rec& object = *request.object;
    const int property = setting_of(request);
    if ((property == PR_PLACEMENT || property != request.property) && !on_report_screen(object)) {
        return PR_E_NO_HANDLER;
    }
    rw_widget_settings settings = rw_widget_settings_of(object);
    // What does not apply under the stored value is emptied first.
    if (!widget_setting_applies(PR_RW_VALUE_SOURCE, settings)) settings.value_source.clear();
    if (!widget_setting_applies(PR_RW_INITIALIZE_IN, settings)) settings.initialize_in.clear();
    if (!widget_setting_applies(PR_RW_UPDATE_IN, settings)) settings.update_in.clear();
    if (!widget_setting_applies(PR_RW_CONTEXT, settings)) settings.context = rw_no_context;
    switch (property) {
        case PR_PLACEMENT:
        case PR_RW_PLACEMENT: settings.placement = request.value.integer; break;
        case PR_RW_VALUE: settings.value = static_cast<ReportValue>(request.value.integer); break;
        case PR_RW_CONTEXT: settings.context = request.value.integer; break;
        case PR_RW_VALUE_SOURCE: settings.value_source = request.value.text; break;
        case PR_RW_INITIALIZE_IN: settings.initialize_in = request.value.text; break;
        case PR_RW_UPDATE_IN: settings.update_in = request.value.text; break;
        default: return PR_E_NO_HANDLER;
    }
    return rw_widget_settings_store(object, settings) ? 0 : PR_E_NO_HANDLER;
}

// The application's settings.
int get_application(prop_request_rec& request) {
    PropValue& value = request.value;
    switch (request.property) {
        case PR_RW_POLL_FREQUENCY: value.integer = rw_settings.poll_frequency; return 0;
        case PR_RW_VIEW_FULL_PAGE:
            if (display_hook && rw_view_hook) {
                value.integer = rw_view_hook(ViewOp::is_whole_page, nullptr, nullptr);
            } else {
                value.integer = 0;
            }
            return 0;
        case PR_RW_MERGE_IS_BROKEN: value.integer = rw_settings.merge_is_broken; return 0;
        case PR_RW_REPORT_NO_COLOR: value.integer = rw_settings.no_colour; return 0;
        case PR_RW_EXTRA_LINE_SIZE_CHECK: value.integer = rw_settings.extra_line_size_check; return 0;
        case PR_RW_OLD_SHRINK_ALGORITHM: value.integer = rw_settings.old_shrink_algorithm; return 0;
        case PR_RW_RUNREPORT_OPTIONS: value.text = rw_settings.runreport_options.value_or(""); return 0;
        case PR_RW_REPORT_BGCOLOR_EMPTY: value.integer = rw_settings.background_of_empty; return 0;
        default: return PR_E_NO_HANDLER;
    }
}

int set_application(prop_request_rec& request) {
    const PropValue& value = request.value;
    switch (request.property) {
        case PR_RW_POLL_FREQUENCY: rw_settings.poll_frequency = value.integer; return 0;
        case PR_RW_VIEW_FULL_PAGE:
            app_run_control_string(value.integer ? "^sm_rw_view_menu view_zoomfull" : "^sm_rw_view_menu view_actsize");
            return 0;
        case PR_RW_MERGE_IS_BROKEN: rw_settings.merge_is_broken = value.integer != 0; return 0;
        case PR_RW_REPORT_NO_COLOR: rw_settings.no_colour = value.integer != 0; return 0;
        case PR_RW_EXTRA_LINE_SIZE_CHECK: rw_settings.extra_line_size_check = value.integer != 0; return 0;
        case PR_RW_OLD_SHRINK_ALGORITHM: rw_settings.old_shrink_algorithm = value.integer != 0; return 0;
        case PR_RW_RUNREPORT_OPTIONS:
            if (value.text.empty()) {
                rw_settings.runreport_options.reset();
            } else {
                rw_settings.runreport_options = value.text;
            }
            return 0;
        case PR_RW_REPORT_BGCOLOR_EMPTY: rw_settings.background_of_empty = value.integer != 0; return 0;
        default: return PR_E_NO_HANDLER;
    }
}

int get_screen(prop_request_rec& request) {
    request.value.integer = rw_old_compatible(static_cast<screen_rec*>(request.object));
    return 0;
}
int set_screen(prop_request_rec& request) {
    rw_set_old_compatible(*static_cast<screen_rec*>(request.object), request.value.integer != 0);
    return 0;
}

constexpr PropType text = PropType::text;
constexpr PropType integer = PropType::integer;
constexpr PropType yes_no = PropType::yes_no;

constexpr PropRow node_rows[] = {
    {PR_NAME, text, get_node, set_node},
    {PR_WIDGET_TYPE, integer, get_node, set_node},
    {PR_RW_DETAIL_BUNDLE, text, get_node, set_node},
    {PR_RW_CURSOR_AND_USING, text, get_node, set_node},
    {PR_RW_DETAIL_TYPE, integer, get_node, set_node},
    {PR_RW_PRE_BREAK_CALL, text, get_node, set_node},
    {PR_RW_ONE_PER_PAGE, yes_no, get_node, set_node},
    {PR_RW_USE_DEFAULT_CURSOR, yes_no, get_node, set_node},
    {PR_RW_ACTION_TYPE, integer, get_node, set_node},
    {PR_RW_ACTION_STRING, text, get_node, set_node},
    {PR_RW_INDENT, text, get_node, set_node},
    {PR_RW_REPORT_RESERVE_LINES, text, get_node, set_node},
    {PR_RW_AREA_JUSTIFICATION, integer, get_node, set_node},
    {PR_RW_AREA_SHRINK, yes_no, get_node, set_node},
    {PR_RW_AREA_KEEP_ON_PAGE, yes_no, get_node, set_node},
    {PR_RW_REPORT_KEEP_ON_PAGE, yes_no, get_node, set_node},
    {PR_RW_REPORT_USE_CALLER_GROUPS, yes_no, get_node, set_node},
    {PR_RW_REPORT_USE_CALLER_LAYOUT, yes_no, get_node, set_node},
    {PR_RW_GROUP_FIELD, text, get_node, set_node},
    {PR_RW_GROUP_CUSTOM_SPACE, text, get_node, set_node},
    {PR_RW_ONE_DETAIL_FOOTER, yes_no, get_node, set_node},
    {PR_RW_GROUP_REPEAT, integer, get_node, set_node},
    {PR_RW_GROUP_RUNNING_HEADER, yes_no, get_node, set_node},
    {PR_RW_GROUP_LOCAL_HEADER_ONLY, yes_no, get_node, set_node},
    {PR_RW_GROUP_KEEP_ON_PAGE, yes_no, get_node, set_node},
    {PR_RW_LAYOUT_LINES, text, get_node, set_node},
    {PR_RW_LAYOUT_COLUMNS, text, get_node, set_node},
    {PR_RW_LAYOUT_LEFTMARGIN, text, get_node, set_node},
    {PR_RW_LAYOUT_FEEDLINES, text, get_node, set_node},
    {PR_RW_LAYOUT_FIXEDLENGTH, integer, get_node, set_node},
    {PR_RW_LAYOUT_ORIENTATION, integer, get_node, set_node},
    {PR_RW_FLOATING_FOOTER, yes_no, get_node, set_node},
    {PR_RW_PAGE_SIZE, text, get_node, set_node},
    {PR_RW_DUPLEX, integer, get_node, set_node},
};

constexpr PropRow widget_rows[] = {
    {PR_PLACEMENT, integer, get_widget, set_widget}, {PR_RW_PLACEMENT, integer, get_widget, set_widget},
    {PR_RW_VALUE, integer, get_widget, set_widget},  {PR_RW_VALUE_SOURCE, text, get_widget, set_widget},
    {PR_VALUE_SOURCE, text, get_widget, set_widget}, {PR_RW_INITIALIZE_IN, text, get_widget, set_widget},
    {PR_RW_UPDATE_IN, text, get_widget, set_widget}, {PR_RW_CONTEXT, integer, get_widget, set_widget},
};

constexpr PropRow label_rows[] = {
    {PR_PLACEMENT, integer, get_widget, set_widget},
    {PR_RW_PLACEMENT, integer, get_widget, set_widget},
};

constexpr PropRow application_rows[] = {
    {PR_RW_POLL_FREQUENCY, integer, get_application, set_application},
    {PR_RW_VIEW_FULL_PAGE, yes_no, get_application, set_application},
    {PR_RW_MERGE_IS_BROKEN, yes_no, get_application, set_application},
    {PR_RW_REPORT_NO_COLOR, yes_no, get_application, set_application},
    {PR_RW_EXTRA_LINE_SIZE_CHECK, yes_no, get_application, set_application},
    {PR_RW_OLD_SHRINK_ALGORITHM, yes_no, get_application, set_application},
    {PR_RW_RUNREPORT_OPTIONS, text, get_application, set_application},
    {PR_RW_REPORT_BGCOLOR_EMPTY, yes_no, get_application, set_application},
};

constexpr PropRow screen_rows[] = {
    {PR_RW_OLD_THALVEN_COMPATIBLE, yes_no, get_screen, set_screen},
};

constexpr prop_spec_rec specs[] = {
    {ObjectKind::report_node, node_rows},        {ObjectKind::field, widget_rows},  {ObjectKind::label, label_rows},
    {ObjectKind::application, application_rows}, {ObjectKind::screen, screen_rows},
};

}  // namespace

int rw_node_property_get(rw_node_rec& node, int property, PropValue& value) {
    if (property == PR_NAME) {
        value.text = node.name;
        return 0;
    }
    if (property == PR_WIDGET_TYPE) {
        value.integer = widget_type_of(node);
        return 0;
    }
    const std::optional<rw_attr_id> attribute = attribute_of(property, node);
    if (!attribute) return PR_E_NO_HANDLER;
    if (!applies(property, node)) return PR_E_NO_HANDLER;
    if (rw_attr_type(*attribute) != node.type) return PR_E_NOT_APPLICABLE;
    if (rw_attr_kind(*attribute) == AttrKind::text) {
        value.text = rw_node_text_view(&node, *attribute);
        return 0;
    }
    int32_t number = rw_node_int(&node, *attribute);
    if (property == PR_RW_ONE_DETAIL_FOOTER) number = !number;
    if (property == PR_RW_DUPLEX && number == 0) number = -1;
    value.integer = number;
    return 0;
}

int rw_node_property_set(rw_node_rec& node, int property, const PropValue& value) {
    if (property == PR_NAME) {
        rw_node_set_name(node, value.text);
        return 0;
    }
    if (property == PR_WIDGET_TYPE) return PR_E_READ_ONLY;
    const std::optional<rw_attr_id> attribute = attribute_of(property, node);
    if (!attribute) return PR_E_NO_HANDLER;
    if (rw_attr_type(*attribute) != node.type) return PR_E_NOT_APPLICABLE;
    const bool is_text = rw_attr_kind(*attribute) == AttrKind::text;
    if (is_text != (value.type == PropType::text)) return PR_E_VALUE;
    if (property == PR_RW_DETAIL_TYPE) rw_node_set_text(&node, rw_attr_of::query, nullptr);
    int result = 0;
    if (is_text) {
        result = rw_node_set_text(&node, *attribute, value.text.c_str());
        if (*attribute == rw_attr_of::action_string) {
            rw_node_set_int(&node, rw_attr_of::expands, value.text.find(':') != std::string::npos);
        }
    } else {
        const int32_t number = property == PR_RW_ONE_DETAIL_FOOTER ? !value.integer : value.integer;
        result = rw_node_set_int(&node, *attribute, number);
    }
    return result == 0 ? 0 : PR_E_ERROR;
}

void rw_properties_install() {
    static bool installed = false;
    if (std::exchange(installed, true)) return;
    prop_register_tables(names, specs, PR_RW);
    ref_register_constants(constants);
}

}  // namespace kov
