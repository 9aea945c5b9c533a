#include <algorithm>
#include <cstdio>
#include <optional>

#include <kov/fields.h>
#include <kov/properties.h>

#include "fields/colon_expansion.h"
#include "fields/reference.h"
#include "objects/ids.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "runtime/format.h"
#include "rw/exec/exec.h"
#include "rw/output/output_context.h"
#include "rw/run/run.h"
#include "rw/screens/report_screen.h"
#include "rw/structure/node.h"

namespace kov {
namespace {

using namespace rw_group_state;

bool one_detail_footer(const rw_node_rec& group) { return !rw_node_flag(&group, rw_attr_of::one_detail_footer); }
bool empty_field(const rw_node_rec& group) { return rw_node_text_view(&group, rw_attr_of::break_on).empty(); }
bool skipped(const rw_node_rec& group) { return group.previous && empty_field(group); }

// While any bit of the break processing is set, the output holds the row's lines together: the headers that start a
// group stay with its first row, and the footers that end one with its last. False when the block could not be
// placed.
bool set_row_state(rw_handle handle, int32_t clear, int32_t set = 0) {
    rw_run_rec* run = rw_run_get(handle);
    if (!run) return false;
    const int32_t before = run->state;
    run->state = (before & ~clear) | set;
    if ((before == 0) == (run->state == 0)) return true;
    return rw_output_keep(run->output, run->state != 0) == 0;
}

// The field a break value is read from, made on first use. False after "Break field not found.".
bool make_break_field(rw_node_rec& group) {
    if (group.break_field) return true;
    const std::string text(rw_node_text_view(&group, rw_attr_of::break_on));
    rw_break_field field;
    if (!text.empty()) {
        std::optional<std::string> expanded;
        const int expansion = ref_colon_expand(expanded, text);
        const std::string parsed_text = expansion == COLON_EXPANDED && expanded ? *expanded : text;
        std::string_view cursor = parsed_text;
        const std::optional<reference_rec> reference =
            expansion < COLON_NOTHING_TO_EXPAND ? std::nullopt : ref_parse_text(cursor);
        if (!reference || !reference->field) {
            rw_error_arg_text(ErrorSlot::extra, text);
            rw_error_arg(ErrorSlot::call_node, &group);
            rw_error_raise(rw_error(ErrorContext::structure, RwMessage::break_field_not_found));
            return false;
        }
        field.name = std::string(reference->field->object_name());
        field.expanded = expansion == COLON_EXPANDED;
        field.field_number = reference->field->number();
        field.wrapped = reference->is_word_wrapped();
        field.occurrence = std::max(1, reference->occurrence);
        field.length = reference->length;
        field.start = std::max(0, reference->substring_start - 1);
        field.count = reference->substring_length > 0 ? reference->substring_length : field.length;
        if (field.start >= field.length) {
            field.start = std::max(0, field.length - 1);
            field.count = 0;
        } else if (field.start + field.count > field.length) {
            field.count = field.length - field.start;
        }
    }
    group.break_field = field;
    return true;
}

std::string break_value(const rw_node_rec& group) {
    if (!group.break_field || group.break_field->field_number == 0) return {};
    if (group.break_field->wrapped) return rw_wrapped_text(group.break_field->field_number);
    const char* text = sm_o_fptr(group.break_field->field_number, group.break_field->occurrence);
    return text ? text : "";
}

void set_break_value(const rw_node_rec& group, const std::string& value) {
    if (!group.break_field || group.break_field->field_number == 0) return;
    if (group.break_field->wrapped) {
        sm_pwrap(group.break_field->field_number, value.c_str());
        return;
    }
    sm_o_putfield(group.break_field->field_number, group.break_field->occurrence, value.c_str());
}

bool breaks(rw_node_rec& group) {
    if (!group.break_field || (group.state & breaking) || skipped(group)) return false;
    const std::string value = break_value(group);
    if (!group.last_value) return true;
    const rw_break_field& field = *group.break_field;
    const std::string& last = *group.last_value;
    const size_t start = static_cast<size_t>(field.start);
    const bool now_reaches = value.size() > start;
    const bool then_reached = last.size() > start;
    if (!now_reaches && !then_reached) return false;
    if (now_reaches != then_reached) return true;
    // A word-wrapped value is compared to its end.
    const size_t count = field.wrapped ? std::string::npos : static_cast<size_t>(field.count);
    return value.substr(start, count) != last.substr(start, count);
}

// The Groups of a run from an index on.
std::span<rw_node_rec*> from(rw_run_rec& run, size_t index) {
    return std::span<rw_node_rec*>(run.groups).subspan(std::min(index, run.groups.size()));
}

bool stopped() { return rw_error_lowest_class() != 0; }

// Runs a print list: all of it, or only its Call nodes. Answers whether output happened.
bool run_list(rw_handle handle, rw_node_rec& owner, rw_node_rec* list, bool only_calls) {
    rw_run_rec* run = rw_run_get(handle);
    if (!run) return false;
    run->output_written = false;
    owner.state |= own_print;
    for (rw_node_rec* print = list; print && !stopped(); print = print->next.get()) {
        const Action action = print->action();
        if (only_calls && action != Action::kpl_call && action != Action::function_call) continue;
        if (rw_exec_print_node(handle, *print) != 0) break;
    }
    owner.state &= ~own_print;
    if (rw_error_lowest_class() == static_cast<int>(ErrorClass::end_instance_call)) {
        rw_error_clear_lowest_class();
        rw_error_raise(rw_stop(ErrorClass::end_detail));
    }
    run = rw_run_get(handle);
    return run && run->output_written;
}

void print_header(rw_handle handle, size_t index) {
    rw_run_rec& run = *rw_run_get(handle);
    rw_node_rec& group = *run.groups[index];
    if (rw_node_flag(&group, rw_attr_of::group_keep_on_page)) rw_output_keep(run.output, true);
    const bool only_calls =
        rw_node_flag(&group, rw_attr_of::local_header_only) && group.previous && (group.previous->state & breaking);
    bool running = false;
    if (only_calls) {
        for (size_t outer = 0; outer < index; ++outer)
            running = running || rw_node_flag(run.groups[outer], rw_attr_of::running_header);
    }
    if (running) rw_output_running_header(run.output, true);
    const bool output = run_list(handle, group, group.header.get(), only_calls);
    if (running) rw_output_running_header(rw_run_get(handle)->output, false);
    if (output) group.state |= rw_group_state::output;
    group.state |= header_printed;
    if (!group.last_value) group.last_value = break_value(group);
}

void print_headers(rw_handle handle, size_t first, int32_t rows) {
    rw_run_rec& run = *rw_run_get(handle);
    bool new_page = false;
    for (rw_node_rec* group : from(run, first)) new_page = new_page || rw_node_flag(group, rw_attr_of::new_page);
    if (rows > 0 && new_page) rw_output_end_page(run.output, true);
    const rw_report_screen_rec* screen = rw_run_screen(run);
    for (size_t index = first; index < run.groups.size() && !stopped(); ++index) {
        rw_node_rec& group = *run.groups[index];
        if (skipped(group) || (group.state & header_printed)) continue;
        if (screen) rw_widgets_initialize(*screen, group);
        group.header_rows = rw_row_counter(*rw_run_get(handle));
        print_header(handle, index);
    }
}

void context_rebuild(rw_run_rec& run, rw_node_rec& group);

// Prints the footer of one Group; answers whether output happened.
bool print_footer(rw_handle handle, rw_node_rec& group) {
    rw_run_rec* run = rw_run_get(handle);
    // The footers of inner Groups that end at the same break count as rows of this one.
    const int32_t rows = rw_row_counter(*run);
    bool output = false;
    const bool printed =
        (group.state & rw_group_state::output) || !one_detail_footer(group) || rows >= group.header_rows;
    if (printed) {
        const std::string current = break_value(group);
        const bool swapped = group.context != 0;
        if (swapped) rw_context_swap(group.context);
        set_break_value(group, group.last_value.value_or(""));
        const int32_t since_header = rows - group.header_rows;
        if (one_detail_footer(group) && since_header < 2) {
            if (since_header == 1) {
                const std::string_view space = rw_node_text_view(&group, rw_attr_of::custom_space);
                const int32_t twips = rw_output_length(run->output, space.empty() ? "1c" : space, true);
                const int32_t line = std::max(1, rw_output_layout(run->output).line_height);
                rw_output_space(run->output, twips * 100 / line, true);
            }
            output = run_list(handle, group, group.footer.get(), true);
        } else {
            output = run_list(handle, group, group.footer.get(), false);
        }
        if (swapped) rw_context_swap(group.context);
        set_break_value(group, current);
        group.last_value = current;
    }
    group.state &= ~(header_printed | rw_group_state::output);
    run = rw_run_get(handle);
    if (!run) return output;
    if (rw_node_flag(&group, rw_attr_of::group_keep_on_page)) rw_output_keep(run->output, false);
    // A footer after no row of its own stands for one.
    if (rows <= group.header_rows && output) rw_row_counter_add(*run);
    if (!stopped()) {
        if (const rw_report_screen_rec* screen = rw_run_screen(*run)) rw_widgets_update(*screen, group);
        // The outer Group's footer shows what this footer added.
        if (group.previous) context_rebuild(*run, *group.previous);
    }
    return output;
}

// A Group's or Format's context: the fields whose values its footer shows, kept from the last row.
struct GroupContext : rw_handle_object {
    static constexpr HandleType handle_type = HandleType::group_context;
    int32_t kind = 1;
    std::vector<std::pair<std::pair<int32_t, int32_t>, std::string>> values;  // (field, occurrence), text
    std::vector<std::pair<rw_node_rec*, int32_t>> flags;                      // a page context's Group states
    // A page context's total widgets: the saved value they belong to and the total as the page began.
    struct PageTotal {
        size_t value = 0;
        const rw_layout_item* item = nullptr;
        double start = 0;
        // While a row is processed: the total before the row added to it. A page that ends before the row has
        // printed leaves the row to the next page.
        std::optional<double> before_row;
    };
    std::vector<PageTotal> totals;
};

// The field whose value an item shows: for a copy item, its value source's.
std::pair<int32_t, int32_t> field_of(const rw_report_screen_rec& screen, const rw_layout_item& item) {
    if (item.settings.value == ReportValue::copy && !item.settings.value_source.empty()) {
        if (const field_rec* source = fld_find_record_by_name(*screen.screen, item.settings.value_source)) {
            return {source->number(), item.occurrence};
        }
    }
    return {item.field->number(), item.occurrence};
}

void collect_area_fields(const rw_report_screen_rec& screen, const rw_node_rec* list,
                         std::vector<std::pair<int32_t, int32_t>>& fields) {
    rw_printed_items_visit(screen, list, [&](const rw_layout_item& item) {
        if (item.field && item.settings.context == rw_no_context && item.settings.value != ReportValue::page_number)
            fields.push_back(field_of(screen, item));
        return false;
    });
}

const std::vector<std::pair<int32_t, int32_t>>& context_fields(rw_report_screen_rec& screen, const rw_node_rec& node) {
    auto found = screen.context_fields.find(&node);
    if (found != screen.context_fields.end()) return found->second;
    std::vector<std::pair<int32_t, int32_t>> fields;
    const int32_t kind = node.is(NodeType::group) ? 1 : 2;
    for (const rw_layout_item& item : screen.layout->items) {
        if (!item.field || item.settings.context != kind || item.settings.value == ReportValue::page_number) continue;
        fields.push_back(field_of(screen, item));
    }
    collect_area_fields(screen, node.is(NodeType::group) ? node.footer.get() : node.page_footer.get(), fields);
    std::ranges::sort(fields);
    fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
    return screen.context_fields.emplace(&node, std::move(fields)).first->second;
}

rw_handle context_new(rw_run_rec& run, rw_node_rec& node) {
    rw_report_screen_rec* screen = rw_run_screen(run);
    if (!screen) return 0;
    auto context = std::make_unique<GroupContext>();
    context->kind = node.is(NodeType::group) ? 1 : 2;
    for (const auto& [number, occurrence] : context_fields(*screen, node)) {
        const char* text = sm_o_fptr(number, occurrence);
        context->values.push_back({{number, occurrence}, text ? text : ""});
    }
    if (node.is(NodeType::format)) {
        for (rw_node_rec* group : run.groups) context->flags.emplace_back(group, group->state);
        // The page's total widgets, by their first occurrence.
        for (const rw_layout_item& item : screen->layout->items) {
            if (!item.field || item.continues() || item.occurrence != 1 || item.settings.value != ReportValue::total ||
                item.settings.context != static_cast<int32_t>(ReportContext::page))
                continue;
            const std::pair<int32_t, int32_t> place{item.field->number(), 1};
            for (size_t index = 0; index < context->values.size(); ++index) {
                if (context->values[index].first != place) continue;
                context->totals.push_back({index, &item, sm_o_dblval(place.first, 1)});
                break;
            }
        }
    }
    return rw_handle_new(std::move(context));
}

void context_rebuild(rw_run_rec& run, rw_node_rec& group) {
    if (group.context) rw_handle_free(group.context);
    group.context = context_new(run, group);
}

}  // namespace

bool rw_groups_start(rw_handle handle, rw_node_rec*) {
    rw_run_rec& run = *rw_run_get(handle);
    for (rw_node_rec* group : from(run, run.caller_groups)) {
        group->state = 0;
        group->header_rows = -1;
        group->last_value.reset();
        group->break_field.reset();
        if (!make_break_field(*group)) return false;
        context_rebuild(run, *group);
    }
    return set_row_state(handle, rw_run_state::row_headers | rw_run_state::row_body);
}

void rw_row_state_end(rw_handle handle) {
    set_row_state(handle, rw_run_state::row_headers | rw_run_state::row_body | rw_run_state::footers);
}

bool rw_break_process(rw_handle handle, int32_t rows) {
    rw_run_rec* run = rw_run_get(handle);
    if (!run) return false;
    size_t breaking_index = run->groups.size();
    for (size_t index = 0; index < run->groups.size(); ++index) {
        if (breaks(*run->groups[index])) {
            breaking_index = index;
            break;
        }
    }
    set_row_state(handle, rw_run_state::row_headers);
    run = rw_run_get(handle);
    bool output = false;
    if (breaking_index < run->groups.size()) {
        rw_node_rec* breaking_group = run->groups[breaking_index];
        if (breaking_group->xml) rw_output_operation(run->output, breaking_group->xml.get(), DriverOp::node_enter);
        for (rw_node_rec* group : from(*run, breaking_index)) group->state |= breaking;
        for (rw_node_rec* group : run->groups) group->state &= ~in_force;
        run->output_written = false;
        for (size_t index = run->groups.size(); index-- > breaking_index && !stopped();) {
            rw_node_rec& group = *rw_run_get(handle)->groups[index];
            if (!(group.state & header_printed) || skipped(group)) continue;
            output = print_footer(handle, group) || output;
        }
        run = rw_run_get(handle);
        for (rw_node_rec* group : run->groups) group->state |= in_force;
        set_row_state(handle, rw_run_state::row_body);
        run = rw_run_get(handle);
        for (rw_node_rec* group : from(*run, breaking_index)) group->state &= ~in_force;
        set_row_state(handle, 0, rw_run_state::row_headers);
        print_headers(handle, breaking_index, rows);
        run = rw_run_get(handle);
        for (rw_node_rec* group : from(*run, breaking_index)) group->state = (group->state | in_force) & ~breaking;
        if (breaking_group->xml) rw_output_operation(run->output, breaking_group->xml.get(), DriverOp::node_leave);
    } else {
        set_row_state(handle, rw_run_state::row_body);
        run = rw_run_get(handle);
    }
    rw_output_group_boundary(run->output);
    if (!stopped()) set_row_state(handle, 0, rw_run_state::row_body);
    return output;
}

void rw_footers_all(rw_handle handle) {
    rw_run_rec* run = rw_run_get(handle);
    if (!run) return;
    set_row_state(handle, rw_run_state::row_headers);
    run = rw_run_get(handle);
    for (rw_node_rec* group : from(*run, run->caller_groups)) group->state = (group->state | breaking) & ~in_force;
    for (size_t index = run->groups.size(); index-- > run->caller_groups && !stopped();) {
        rw_node_rec& group = *rw_run_get(handle)->groups[index];
        if ((group.state & header_printed) && !skipped(group)) print_footer(handle, group);
        group.last_value.reset();
        if (group.context) rw_handle_free(group.context);
        group.context = 0;
    }
    set_row_state(handle, rw_run_state::row_body);
    run = rw_run_get(handle);
    if (!run) return;
    for (rw_node_rec* group : from(*run, run->caller_groups)) group->state &= ~(in_force | breaking);
}

int rw_running_headers(rw_handle handle) {
    rw_run_rec* run = rw_run_get(handle);
    if (!run) return 0;
    for (rw_node_rec* group : run->groups) group->state |= breaking;
    int result = 0;
    for (size_t index = 0; index < rw_run_get(handle)->groups.size(); ++index) {
        rw_node_rec& group = *rw_run_get(handle)->groups[index];
        if (!(group.state & in_force) || !rw_node_flag(&group, rw_attr_of::running_header)) continue;
        const bool only_calls = rw_node_flag(&group, rw_attr_of::local_header_only) && group.previous;
        rw_output_running_header(rw_run_get(handle)->output, true);
        run_list(handle, group, group.header.get(), only_calls);
        rw_output_running_header(rw_run_get(handle)->output, false);
        if (stopped()) {
            result = -1;
            break;
        }
    }
    if ((run = rw_run_get(handle))) {
        for (rw_node_rec* group : run->groups) group->state &= ~breaking;
    }
    return result;
}

uint32_t rw_repeat_flags(const rw_run_rec& run, int32_t field_number, int32_t rows) {
    const int base = sm_base_fldno(field_number);
    for (const rw_node_rec* group : run.groups) {
        if (!group->break_field || sm_base_fldno(group->break_field->field_number) != base) continue;
        const int32_t repeat = rw_node_int(group, rw_attr_of::group_repeat);
        if ((group->state & own_print) || repeat == 0 || group->header_rows >= rows) return 0;
        return repeat == 1 ? rw_item_flag::suppressed : rw_item_flag::header_only;
    }
    return 0;
}

void rw_group_contexts_rebuild(rw_run_rec& run) {
    for (rw_node_rec* group : run.groups) context_rebuild(run, *group);
    // The page footer shows the values of the page's last row too.
    if (GroupContext* page = run.current_format ? rw_handle_get<GroupContext>(run.current_format->context) : nullptr) {
        for (auto& [place, text] : page->values) {
            const char* now = sm_o_fptr(place.first, place.second);
            text = now ? now : "";
        }
    }
}

void rw_context_swap(rw_handle context_handle) {
    GroupContext* context = rw_handle_get<GroupContext>(context_handle);
    if (!context) return;
    for (auto& [place, text] : context->values) {
        const char* current = sm_o_fptr(place.first, place.second);
        std::string now = current ? current : "";
        sm_o_putfield(place.first, place.second, text.c_str());
        text = std::move(now);
    }
    for (auto& [group, state] : context->flags) std::swap(group->state, state);
}

namespace {

GroupContext* page_context(rw_handle handle) {
    const rw_run_rec* run = rw_run_get(handle);
    return run && run->current_format ? rw_handle_get<GroupContext>(run->current_format->context) : nullptr;
}

}  // namespace

void rw_page_totals_row(rw_handle handle, bool begins) {
    GroupContext* context = page_context(handle);
    if (!context) return;
    for (GroupContext::PageTotal& total : context->totals) {
        if (begins) {
            total.before_row = sm_o_dblval(total.item->field->number(), 1);
        } else {
            total.before_row.reset();
        }
    }
}

void rw_page_totals_correct(rw_handle handle) {
    GroupContext* context = page_context(handle);
    if (!context) return;
    for (const GroupContext::PageTotal& total : context->totals) {
        // The field's own formatting makes the text; the running total stays in the field.
        const int32_t number = total.item->field->number();
        const char* now = sm_o_fptr(number, 1);
        const std::string running = now ? now : "";
        const double counted = total.before_row.value_or(sm_o_dblval(number, 1));
        rw_widget_write_number(*total.item, 1, counted - total.start);
        const char* page = sm_o_fptr(number, 1);
        context->values[total.value].second = page ? page : "";
        sm_o_putfield(number, 1, running.c_str());
    }
}

void rw_page_context_rebuild(rw_handle handle) {
    rw_run_rec* run = rw_run_get(handle);
    if (!run || !run->current_format) return;
    // A row that the ended page left over counts on the new page.
    std::vector<std::optional<double>> carried;
    if (const GroupContext* old = rw_handle_get<GroupContext>(run->current_format->context)) {
        for (const GroupContext::PageTotal& total : old->totals) carried.push_back(total.before_row);
    }
    if (run->current_format->context) rw_handle_free(run->current_format->context);
    run->current_format->context = context_new(*run, *run->current_format);
    auto* context = rw_handle_get<GroupContext>(run->current_format->context);
    if (!context || carried.size() != context->totals.size()) return;
    for (size_t index = 0; index < carried.size(); ++index) {
        if (!carried[index]) continue;
        context->totals[index].start = *carried[index];
        context->totals[index].before_row = carried[index];
    }
}

}  // namespace kov
