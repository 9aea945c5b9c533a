#include <algorithm>

#include <kov/fields.h>
#include <kov/properties.h>

#include "fields/by_object_id.h"
#include "fields/colon_expansion.h"
#include "fields/reference.h"
#include "fields/validation.h"
#include "kpl/calls.h"
#include "kpl/trace/trace_hook.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "rw/engine/settings.h"
#include "rw/exec/exec.h"
#include "rw/output/output_context.h"
#include "rw/output/page_spec.h"
#include "rw/run/invocation.h"
#include "rw/run/run.h"
#include "rw/screens/report_screen.h"
#include "rw/screens/screen_services.h"
#include "rw/structure/node.h"

namespace kov {
namespace {

bool stopped() { return rw_error_lowest_class() != 0; }

// While it lives, the trace shows the node as entered, under its kind: 1 Report, 0 Format, 4 Detail, 5 Instance, or
// a Print node's action.
class TracedNode {
public:
    TracedNode(const rw_node_rec& node, int kind) : kind_(kind) {
        if (trace_hook) trace(ReportTrace::object_begin, node.name.empty() ? "<Unnamed>" : node.name.c_str(), kind);
    }
    ~TracedNode() { trace(ReportTrace::object_end, nullptr, kind_); }
    TracedNode(const TracedNode&) = delete;
    TracedNode& operator=(const TracedNode&) = delete;

private:
    int kind_;
};

constexpr int report_kind = 1;
constexpr int format_kind = 0;

void consume(std::initializer_list<ErrorClass> classes) {
    const int status = rw_error_lowest_class();
    for (const ErrorClass consumed : classes) {
        if (status == static_cast<int>(consumed)) rw_error_clear_lowest_class();
    }
}

// Portrait or landscape when the Format says so; any other value says nothing, and the device's orientation serves.
int32_t format_orientation(const rw_node_rec& format) {
    const int32_t orientation = rw_node_int(&format, rw_attr_of::layout_orientation);
    const bool given = orientation == static_cast<int32_t>(Orientation::portrait) ||
                       orientation == static_cast<int32_t>(Orientation::landscape);
    return given ? orientation : rw_unset;
}

// Tells the output that the Format's layout is in force.
void apply_format(rw_run_rec& run, rw_handle handle, rw_node_rec& format) {
    rw_page_spec layout;
    layout.char_width = run.layout.char_width;
    layout.line_height = run.layout.line_height;
    std::string page_size(rw_node_text_view(&format, rw_attr_of::page_size));
    const std::string_view lines = rw_node_text_view(&format, rw_attr_of::layout_lines);
    const std::string_view columns = rw_node_text_view(&format, rw_attr_of::layout_columns);
    if (page_size.empty() && (!lines.empty() || !columns.empty())) {
        page_size = std::string(columns.empty() ? "-1" : columns) + " x " + std::string(lines.empty() ? "-1" : lines);
    }
    const int32_t duplex = rw_node_int(&format, rw_attr_of::duplex);
    rw_layout_parse(layout, format_orientation(format), duplex == 0 ? rw_unset : duplex, page_size,
                    rw_node_text_view(&format, rw_attr_of::layout_leftmargin), {}, {}, {});
    if (layout.unit(LayoutLength::page_height) == LengthUnit::cells) layout.bottom = 0;
    layout.web = run.web.get();
    run.layout = layout;
    run.current_format = &format;
    rw_output_enter_report(run.output, static_cast<rw_run_ref>(handle));
    rw_output_enter_report(run.output, 0);
}

// The field whose value an item shows: for a copy item, that of its value source.
int32_t shown_field(const rw_report_screen_rec& screen, const rw_layout_item& item) {
    if (item.settings.value == ReportValue::copy && !item.settings.value_source.empty()) {
        if (const field_rec* source = fld_find_record_by_name(*screen.screen, item.settings.value_source)) {
            return source->number();
        }
    }
    return item.field->number();
}

bool whole_lines(rw_output_rec* output, const rw_report_screen_rec& screen) {
    return rw_output_capability(output, DeviceInquiry::character_cells) > 0 || rw_old_compatible(screen.screen);
}

// Whether an area's lines give up what their items leave empty: only a device that places lines freely can give up
// part of a line.
bool area_shrinks(rw_output_rec* output, const rw_report_screen_rec& screen, const rw_node_rec& node) {
    return rw_node_flag(&node, rw_attr_of::area_shrink) && !whole_lines(output, screen);
}

// The height of each line of an area, hundredths: whole lines on a device of character cells or for an old
// screen, else the area's height less its spaces handed out a line at a time, so that the last may be partial.
class AreaLines {
public:
    AreaLines(rw_output_rec* output, const rw_report_screen_rec& screen, const rw_area_rec& area)
        : whole_(whole_lines(output, screen)), rest_(area.height - area.above - area.below) {}
    int32_t next() {
        const int32_t height = whole_ ? 100 : std::clamp(rest_, 1, 100);
        rest_ -= height;
        return height;
    }

private:
    bool whole_;
    int32_t rest_;
};

// Validates the occurrence an item's field shows, as the application would; a refusal shows its message and the
// item prints as it stands.
void validate_shown(const field_rec& field, int32_t occurrence) {
    if (const std::optional<reference_rec> reference = ref_from_field(field, occurrence)) {
        val_validate_ref(*reference, K_USER);
    }
}

// What a copy item shows, once its source is validated: of a field of the report screen, the occurrence the item's
// element shows; a reference holding "!" names another screen's object, whose same occurrence is taken; any other
// name is read as a variable.
std::string copied_text(const rw_report_screen_rec& screen, const rw_layout_item& item) {
    const std::string& name = item.settings.value_source;
    if (name.find('!') != std::string::npos) {
        const ObjectOccurrence source{sm_prop_id(name.c_str()), item.occurrence};
        if (source.object_id <= 0) return {};
        fld_fval_by_object_id(source);
        return fld_get_by_object_id(source).value_or(std::string());
    }
    if (const field_rec* source = fld_find_record_by_name(*screen.screen, name)) {
        validate_shown(*source, item.occurrence);
        const char* text = sm_o_fptr(source->number(), item.occurrence);
        return text ? text : "";
    }
    const char* text = sm_n_fptr(name.c_str());
    return text ? text : "";
}

// Where the screen's picture items find their pictures. The image readers go first for an output that takes pictures
// as rows (hypertext, documents): asked of the run's own output, since a subreport of the same file shares the
// screen and its pictures whatever it prints to.
rw_layout_pictures pictures_for(const rw_run_rec& run, rw_report_screen_rec& screen) {
    const bool rows = rw_output_capability(run.output, DeviceInquiry::hypertext) > 0 ||
                      rw_output_capability(run.output, DeviceInquiry::document) > 0;
    return {&screen.pictures, rows};
}

// Turns the items of one screen line into output objects and hands each to `take`, which answers false to stop the
// line. A copy item takes its source's value first, and every field is validated before it prints. False when
// `take` stopped it.
template <typename Take>
bool line_objects(const rw_run_rec& run, rw_report_screen_rec& screen, const rw_area_line& line, Take&& take) {
    const rw_layout& layout = *screen.layout;
    if (!layout.line_has_items(line.line)) return true;
    const rw_layout_pictures pictures = pictures_for(run, screen);
    const int32_t rows = rw_row_counter(run);
    for (int32_t index = layout.first[static_cast<size_t>(line.line)];
         index <= layout.last[static_cast<size_t>(line.line)]; ++index) {
        const rw_layout_item& item = layout.items[static_cast<size_t>(index)];
        if (item.field && !item.continues()) {
            if (item.settings.value == ReportValue::copy && !item.settings.value_source.empty()) {
                sm_o_putfield(item.field->number(), item.occurrence, copied_text(screen, item).c_str());
            }
            validate_shown(*item.field, item.occurrence);
        }
        rw_item_ptr object = rw_layout_output_item(item, line.limit, pictures);
        if (!object) continue;
        if (item.field) object->flags |= rw_repeat_flags(run, shown_field(screen, item), rows);
        if (!take(std::move(object))) return false;
    }
    return true;
}

std::string expanded_action(const rw_node_rec& node, bool& failed) {
    std::string text(rw_node_text_view(&node, rw_attr_of::action_string));
    failed = false;
    if (!rw_node_flag(&node, rw_attr_of::expands)) return text;
    std::optional<std::string> expanded;
    const int result = ref_colon_expand(expanded, text);
    if (result == COLON_EXPANDED && expanded) return *expanded;
    if (result == COLON_NOTHING_TO_EXPAND) return text;
    rw_error_arg_text(ErrorSlot::extra, text);
    rw_error_raise(rw_error(ErrorContext::call, RwMessage::colon_expansion));
    failed = true;
    return text;
}

int kpl_call(std::string_view text) {
    if (text.empty()) return 0;
    const CallResult call = [text] {
        const rw_current_screen_kept report_screen;
        return kpl_call_text_value(text, CalcType::integer);
    }();
    if (!call) {
        rw_error_raise(rw_error(ErrorContext::call, RwMessage::function_call_failed));
        return -1;
    }
    return call.value.type == CalcType::integer ? call.value.integer : 0;
}

int exec_detail(rw_handle handle, rw_node_rec& detail) {
    rw_error_arg(ErrorSlot::call_node, &detail);
    const TracedNode traced(detail, static_cast<int>(DetailKind::detail));
    const rw_handle source = rw_detail_source_open(handle, detail);
    if (source) {
        rw_run_rec* run = rw_run_get(handle);
        run->detail_source = source;
        run->groups.resize(run->caller_groups);
        for (rw_node_rec* group = detail.groups.get(); group; group = group->next.get()) run->groups.push_back(group);
        if (rw_groups_start(handle, &detail)) {
            while (rw_detail_source_next(source) == 0) {
            }
            if (!stopped()) rw_footers_all(handle);
        }
        rw_row_state_end(handle);
        consume({ErrorClass::end_detail});
        rw_detail_source_close(source);
        if (rw_run_rec* after = rw_run_get(handle)) {
            after->detail_source = 0;
            after->groups.resize(after->caller_groups);
        }
    }
    return rw_error_lowest_class();
}

int exec_instance(rw_handle handle, rw_node_rec& instance) {
    rw_error_arg(ErrorSlot::call_node, &instance);
    const TracedNode traced(instance, static_cast<int>(DetailKind::instance));
    const rw_xml_element element(handle, instance);
    rw_run_rec* run = rw_run_get(handle);
    run->groups.resize(run->caller_groups);
    for (rw_node_rec* group = instance.groups.get(); group; group = group->next.get()) run->groups.push_back(group);
    if (!rw_groups_start(handle, &instance)) return -1;
    for (rw_node_rec* print = instance.prints.get(); print && !stopped(); print = print->next.get()) {
        if (rw_exec_print_node(handle, *print) != 0) break;
    }
    if (!stopped()) rw_footers_all(handle);
    rw_row_state_end(handle);
    if (!stopped() && rw_node_flag(&instance, rw_attr_of::one_per_page)) {
        rw_output_end_page(rw_run_get(handle)->output, true);
    }
    consume({ErrorClass::end_instance_call, ErrorClass::end_instance});
    if (rw_run_rec* after = rw_run_get(handle)) after->groups.resize(after->caller_groups);
    return rw_error_lowest_class();
}

void exec_format(rw_handle handle, rw_node_rec& format) {
    rw_error_arg(ErrorSlot::call_node, &format);
    const TracedNode traced(format, format_kind);
    const rw_xml_element element(handle, format);
    for (rw_node_rec* detail = format.details.get(); detail && !stopped(); detail = detail->next.get()) {
        if (detail->detail_kind() == DetailKind::instance) {
            exec_instance(handle, *detail);
        } else {
            exec_detail(handle, *detail);
        }
    }
}

}  // namespace

rw_report_screen_rec* rw_run_screen(const rw_run_rec& run) { return rw_report_screen_get(run.report_screen); }

rw_xml_element::rw_xml_element(rw_handle run, const rw_node_rec& node) : run_(run), xml_(node.xml.get()) {
    if (!xml_) return;
    if (rw_run_rec* record = rw_run_get(run_)) {
        rw_output_operation(record->output, const_cast<rw_xml_info*>(xml_), DriverOp::node_enter);
    }
}

rw_xml_element::~rw_xml_element() {
    if (!xml_) return;
    if (rw_run_rec* record = rw_run_get(run_)) {
        rw_output_operation(record->output, const_cast<rw_xml_info*>(xml_), DriverOp::node_leave);
    }
}

int rw_control_call(std::string_view text) {
    if (text.empty()) return 0;
    const CallResult call = [text] {
        const rw_current_screen_kept report_screen;
        return kpl_call_named_function(text);
    }();
    if (!call) {
        rw_error_raise(rw_error(ErrorContext::call, RwMessage::function_call_failed));
        return -1;
    }
    return call.value.type == CalcType::integer ? call.value.integer : 0;
}

bool rw_run_screen_closed(rw_handle handle) {
    const rw_run_rec* run = rw_run_get(handle);
    const rw_report_screen_rec* screen = run ? rw_run_screen(*run) : nullptr;
    return screen && screen->closed;
}

void rw_call_status(rw_handle run, int result, bool command_rules) {
    if (result == 0) return;
    // Code that closed the report's screen cut its own call short: the run stops there, as that close asked.
    if (rw_run_screen_closed(run)) {
        rw_error_raise(rw_stop(ErrorClass::stop_all));
        return;
    }
    if (command_rules) {
        if (result == -1) {
            rw_error_raise(rw_error(ErrorContext::call, RwMessage::abnormal_termination));
        } else if (result < 0) {
            rw_error_raise(rw_stop(ErrorClass::end_report));
        } else {
            rw_error_raise(rw_stop(ErrorClass::end_instance_call));
        }
        return;
    }
    switch (result) {
        case -1: rw_error_raise(rw_stop(ErrorClass::abort_run)); return;
        case 2: rw_error_raise(rw_stop(ErrorClass::end_instance)); return;
        case 3: rw_error_raise(rw_stop(ErrorClass::end_detail)); return;
        case 4: rw_error_raise(rw_stop(ErrorClass::end_report_quiet)); return;
        case 5: rw_error_raise(rw_stop(ErrorClass::stop_all)); return;
        default: rw_error_raise(rw_error(ErrorContext::call, RwMessage::unexpected_call_value)); return;
    }
}

int rw_exec_report(rw_handle handle, std::span<const std::string> arguments) {
    rw_run_rec* run = rw_run_get(handle);
    if (!run || !run->current_report) return -1;
    rw_node_rec& report = *run->current_report;
    rw_error_arg(ErrorSlot::node, &report);
    const TracedNode traced(report, report_kind);
    const rw_xml_element element(handle, report);
    rw_report_screen_rec* screen = rw_run_screen(*run);
    if (!screen || !screen->screen) return -1;
    const CurrentScreenScope current(*screen->screen);
    if (rw_params_assign(arguments, report.parameters.get()) == 0) {
        rw_widgets_initialize(*screen, report);
        for (rw_node_rec* format = report.formats.get(); format && !stopped(); format = format->next.get()) {
            rw_run_rec* again = rw_run_get(handle);
            if (!again) break;
            apply_format(*again, handle, *format);
            rw_widgets_initialize(*screen, *format);
            rw_page_context_rebuild(handle);
            exec_format(handle, *format);
        }
    }
    consume({ErrorClass::end_report, ErrorClass::end_report_quiet});
    rw_error_arg(ErrorSlot::node, static_cast<const object_rec*>(nullptr));
    return rw_error_lowest_class();
}

int rw_exec_print_node(rw_handle handle, rw_node_rec& node) {
    rw_run_rec* run = rw_run_get(handle);
    if (!run) return -1;
    rw_error_arg(ErrorSlot::call_node, &node);
    bool failed = false;
    const std::string text = expanded_action(node, failed);
    const Action action = node.action();
    const TracedNode traced(node, static_cast<int>(action));
    const rw_xml_element element(handle, node);
    int result = 0;
    if (failed) {
        result = -1;
    } else {
        rw_output_rec* output = run->output;
        switch (action) {
            case Action::print_area: result = rw_area_print(handle, node, text) != 0 ? 4 : 0; break;
            case Action::subreport: {
                const bool keep = rw_node_flag(&node, rw_attr_of::keep_on_page) ||
                                  !rw_node_text_view(&node, rw_attr_of::reserve_lines).empty();
                if (keep) {
                    rw_output_keep(output, true);
                } else {
                    rw_output_keep_base(output, true);
                }
                {
                    const rw_current_screen_kept report_screen;
                    result = rw_run_subreport(handle, text.c_str(), &node) != 0 ? 4 : 0;
                }
                if (keep) {
                    rw_output_keep(output, false);
                } else {
                    rw_output_keep_base(output, false);
                }
                break;
            }
            case Action::kpl_call: result = kpl_call(text); break;
            case Action::function_call: result = rw_control_call(text); break;
            case Action::end_page: result = rw_output_end_page(output, false) != 0 ? 4 : 0; break;
            default: result = -1; break;
        }
    }
    if (result != 0) {
        const rw_run_rec* after = rw_run_get(handle);
        rw_call_status(handle, result, action == Action::kpl_call || (after && after->mode == RunMode::command));
    }
    rw_error_arg(ErrorSlot::call_node, static_cast<const object_rec*>(nullptr));
    return result;
}

rw_area_height rw_area_height_of(rw_handle handle, const rw_node_rec& node) {
    const rw_run_rec* run = rw_run_get(handle);
    rw_report_screen_rec* screen = run ? rw_run_screen(*run) : nullptr;
    if (!screen || !screen->screen) return {};
    const rw_area_rec* area = rw_area_find(*screen, rw_node_text_view(&node, rw_attr_of::action_string));
    if (!area) return {};
    rw_area_height height{area->above, area->below, area->height};
    if (!area_shrinks(run->output, *screen, node)) return height;
    // A shrinking area is as high as its lines come out: they are printed into a scratch line, a line at a time.
    const CurrentScreenScope current(*screen->screen);
    AreaLines lines(run->output, *screen, *area);
    height.total = area->above + area->below;
    for (const rw_area_line& line : area->lines) {
        rw_buffered_line scratch;
        line_objects(*run, *screen, line, [&scratch](rw_item_ptr object) {
            scratch.items.push_back(std::move(object));
            return true;
        });
        height.total += rw_line_shrink(scratch, lines.next(), 100);
    }
    return height;
}

int rw_area_print(rw_handle handle, const rw_node_rec& node, std::string_view name) {
    if (name.empty()) return 0;
    rw_run_rec* run = rw_run_get(handle);
    rw_report_screen_rec* screen = run ? rw_run_screen(*run) : nullptr;
    if (!screen) return 1;
    const rw_area_rec* area = rw_area_find(*screen, name);
    if (!area) {
        rw_error_raise(rw_error(ErrorContext::structure, RwMessage::area_not_found));
        return 0;
    }
    rw_output_rec* output = run->output;
    const bool keep = rw_node_flag(&node, rw_attr_of::keep_on_page);
    if (rw_output_area_begin(output, keep, area->above) != 0) return 1;
    rw_line_style style;
    style.indent = rw_output_length(output, rw_node_text_view(&node, rw_attr_of::indent), false);
    style.justification = rw_node_int(&node, rw_attr_of::justification);
    style.shrink = area_shrinks(output, *screen, node);
    const rw_layout& layout = *screen->layout;
    AreaLines lines(output, *screen, *area);
    int result = 0;
    for (const rw_area_line& line : area->lines) {
        const int32_t height = lines.next();
        // Items taller than their line need the room they reach down to on this page.
        int32_t below = 0;
        int32_t above = 0;
        if (layout.line_has_items(line.line)) {
            for (int32_t index = layout.first[static_cast<size_t>(line.line)];
                 index <= layout.last[static_cast<size_t>(line.line)]; ++index) {
                const int32_t overhang =
                    layout.items[static_cast<size_t>(index)].overhang(rw_settings.extra_line_size_check);
                below = std::max(below, overhang);
                above = std::min(above, overhang);
            }
        }
        if (rw_output_fit(output, height + below + above) != 0) {
            result = 1;
            break;
        }
        const bool whole = line_objects(*run, *screen, line, [output](rw_item_ptr object) {
            return rw_output_put_item(output, std::move(object)) == 0;
        });
        if (!whole || rw_output_line(output, &style, height) != 0) {
            result = 1;
            break;
        }
        run = rw_run_get(handle);
        if (!run) return 1;
        run->output_written = true;
    }
    if (rw_output_area_end(output, keep, area->below) != 0) result = 1;
    return result;
}

void rw_page_numbers_advance(const rw_report_screen_rec& screen) {
    if (!screen.screen) return;
    const CurrentScreenScope current(*screen.screen);
    for (const auto& [field, number] : screen.page_numbers) sm_ltofield(number, sm_lngval(number) + 1);
}

}  // namespace kov
