#include "kpl/trace/event_describer.h"

#include <algorithm>
#include <utility>

#include "kpl/language/keywords.h"
#include "kpl/trace/java_events.h"
#include "kpl/trace/passwords.h"
#include "kpl/trace/screen_events.h"
#include "objects/screen.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace kov {
namespace {

using enum TraceCode;

std::string text_of(const TraceEvent& event) { return std::string(text_view(static_cast<const char*>(event.data))); }

std::string with_single_blanks(std::string_view text) {
    std::string collapsed;
    for (const char c : trim(text)) {
        if (!is_space(c) || !collapsed.ends_with(' ')) collapsed += is_space(c) ? ' ' : c;
    }
    return collapsed;
}

std::string_view hook_kind_name(HookKind kind) {
    switch (kind) {
#define KOV_HOOK_KIND(constant, name, number, label) \
    case HookKind::name:                             \
        return label;
#include <kov/hook_kinds.def>
#undef KOV_HOOK_KIND
    }
    return {};
}

// Before it is cut, so that a secret is never separated from the word that gives it away.
void make_presentable(TraceRecord& record) { record.text = mask_passwords(record.text).substr(0, max_trace_text); }

bool takes_a_key(HookKind kind) {
    return kind == HookKind::key_change || kind == HookKind::key_record || kind == HookKind::key_filter;
}

std::string describe_argument(const TracedArgument& argument, bool is_key) {
    if ((argument.type & TracedArgument::is_integer) != 0) {
        return std::to_string(is_key ? concealed(argument.integer) : argument.integer);
    }
    return format_text("\"%s\"", is_secret_text(argument.text) ? password_mask : mask_passwords(argument.text));
}

std::string describe_arguments(const TracedArgument* argument, bool are_keys) {
    constexpr std::string_view cut_end = "...)";
    std::string list = "(";
    for (;; ++argument) {
        list += describe_argument(*argument, are_keys);
        if ((argument->type & TracedArgument::is_last) != 0) break;
        list += ", ";
    }
    return list.size() < max_trace_text ? list + ')' : list.substr(0, max_trace_text - cut_end.size()).append(cut_end);
}

TraceRecord describe_kpl_statement(const kpl_statement_rec& running) {
    const int line = running.position.line;
    return {.code = statement,
            .text = with_single_blanks(running.text),
            .subject = format_text("line %d  %s ", line, kpl_kind_keyword(running.kind)),
            .value = line,
            .verb = static_cast<int>(running.kind)};
}

std::string_view report_object_name(int kind) {
    switch (kind) {
        case 0: return "Format";
        case 1: return "Report";
        case 4: return "Detail";
        case 5: return "Instance";
        default: return "Print";
    }
}

}  // namespace

std::optional<TraceRecord> EventDescriber::describe(const TraceEvent& event) {
    std::optional<TraceRecord> record = describe_unmasked(event);
    if (record) make_presentable(*record);
    return record;
}

std::optional<TraceRecord> EventDescriber::describe_unmasked(const TraceEvent& event) {
    switch (event.event_class) {
        case TraceClass::control_string:
            if (event.sub<ControlStringTrace>() != ControlStringTrace::start) {
                return end(control_string_start, control_string_end);
            }
            return begin({control_string_start, text_of(event)});
        case TraceClass::kpl: return describe_kpl(event);
        case TraceClass::function: return describe_function(event);
        case TraceClass::database:
        case TraceClass::transaction: return describe_statement(event);
        case TraceClass::report: return describe_report(event);
        case TraceClass::java: return describe_java(event);
        default: return describe_screen_event(event);
    }
}

std::optional<TraceRecord> EventDescriber::describe_kpl(const TraceEvent& event) {
    const auto on_screen = [](TraceCode code, const void* screen, int value = 0) {
        return TraceRecord{
            .code = code, .screen_handle = screen ? static_cast<const screen_rec*>(screen)->handle : 0, .value = value};
    };
    switch (event.sub<KplTrace>()) {
        case KplTrace::screen_module: return on_screen(screen_kpl, event.data);
        case KplTrace::screen_info: return on_screen(screen_kpl_info, event.data);
        case KplTrace::field_info: module_field_ = event.extra; return std::nullopt;
        case KplTrace::field_module: return on_screen(field_kpl, current_screen, module_field_);
        case KplTrace::grid_module: {
            const auto& grid = *static_cast<const box_rec*>(event.data);
            return on_screen(grid_kpl, grid.owner, grid_position(grid));
        }
        case KplTrace::file_module: return TraceRecord{file_kpl, text_of(event)};
        case KplTrace::module_info: return TraceRecord{file_kpl_info, text_of(event)};
        case KplTrace::procedure_name: return TraceRecord{procedure_name, text_of(event)};
        case KplTrace::procedure_start: return begin({procedure_start, text_of(event)});
        case KplTrace::procedure_end: return end(procedure_start, procedure_end);
        case KplTrace::statement: return describe_kpl_statement(*static_cast<const kpl_statement_rec*>(event.data));
        default: return std::nullopt;
    }
}

std::optional<TraceRecord> EventDescriber::describe_function(const TraceEvent& event) {
    switch (event.sub<FunctionTrace>()) {
        case FunctionTrace::prepared: hook_kind_ = static_cast<HookKind>(event.extra); break;
        case FunctionTrace::start:
            return begin({.code = function_start,
                          .text = text_of(event),
                          .subject = format_text("%s  ", hook_kind_name(hook_kind_)),
                          .verb = static_cast<int>(hook_kind_)});
        case FunctionTrace::arguments:
            return TraceRecord{
                arguments, describe_arguments(static_cast<const TracedArgument*>(event.data), takes_a_key(hook_kind_))};
        case FunctionTrace::result:
            result_ = event.data ? std::optional(*static_cast<const calc_value_rec*>(event.data)) : std::nullopt;
            break;
        case FunctionTrace::end: return describe_function_end();
    }
    return std::nullopt;
}

TraceRecord EventDescriber::describe_function_end() {
    constexpr std::size_t punctuation = sizeof "\"...\"";
    TraceRecord record = end(function_start, function_end);
    if (record.text.empty() && record.verb == 0) record.text = "[unknown]";
    const std::optional<calc_value_rec> result = std::exchange(result_, std::nullopt);
    if (!result) return record;

    record.text += record.text.empty() ? "returned " : "  returned ";
    const auto kind = static_cast<HookKind>(record.verb);
    if (result->is_text()) {
        const std::size_t room = max_trace_text - std::min(record.text.size() + punctuation, max_trace_text - 2);
        record.text += describe_text(result->text, room);
    } else if (result->type == CalcType::real) {
        record.text += describe_real(result->real);
    } else {
        const bool is_key = kind == HookKind::key_change || kind == HookKind::key_playback;
        record.text += is_key ? describe_key(result->integer) : std::to_string(result->integer);
    }
    return record;
}

TraceRecord EventDescriber::describe_statement(const TraceEvent& event) {
    const bool database = event.event_class == TraceClass::database;
    const TraceCode start = database ? db_start : tm_start;
    switch (event.sub<StatementTrace>()) {
        case StatementTrace::start:
            return begin({start, database ? with_single_blanks(text_of(event)) : text_of(event)});
        case StatementTrace::end: return end(start, database ? db_end : tm_end);
        case StatementTrace::error: return {database ? db_error : tm_error, text_of(event)};
        default: return {database ? db_warning : tm_warning, text_of(event)};
    }
}

std::optional<TraceRecord> EventDescriber::describe_report(const TraceEvent& event) {
    switch (event.sub<ReportTrace>()) {
        case ReportTrace::init: return TraceRecord{rw_init};
        case ReportTrace::exit: return TraceRecord{rw_exit};
        case ReportTrace::load: return TraceRecord{rw_load, current_screen ? current_screen->name : ""};
        case ReportTrace::unload: return TraceRecord{rw_unload};
        case ReportTrace::output_file: return TraceRecord{rw_output_file, text_of(event)};
        case ReportTrace::output: return TraceRecord{rw_output, text_of(event)};
        case ReportTrace::object_begin:
            return begin({.code = rw_object_begin,
                          .text = text_of(event),
                          .subject = format_text("%s  ", report_object_name(event.extra)),
                          .verb = event.extra});
        case ReportTrace::object_end: return end(rw_object_begin, rw_object_end);
    }
    return std::nullopt;
}

std::optional<TraceRecord> EventDescriber::describe_java(const TraceEvent& event) {
    const auto* const values = static_cast<const java_trace_arg_rec*>(event.data);
    switch (event.sub<JavaTrace>()) {
        case JavaTrace::call: return begin({java_entry, describe_java_call(values, event.extra)});
        case JavaTrace::result:
            return TraceRecord{java_return, describe_java_result(end(java_entry, java_return).text, values)};
        case JavaTrace::handler_start:
            return begin({java_hook_entry, describe_java_handler(*static_cast<const JavaHandlerTrace*>(event.data))});
        case JavaTrace::handler_end:
            return TraceRecord{java_hook_return,
                               format_text("%s returned %d", end(java_hook_entry, java_hook_return).text, event.extra)};
    }
    return std::nullopt;
}

TraceRecord EventDescriber::begin(TraceRecord record) {
    make_presentable(open_.emplace_back(record));
    return record;
}

// Tracing can be switched at any time, so an event may end that was not seen to begin, and the other way round.
TraceRecord EventDescriber::end(TraceCode start, TraceCode code) {
    const auto begun = std::find_if(open_.rbegin(), open_.rend(), [&](const auto& open) { return open.code == start; });
    if (begun == open_.rend()) return {code};
    TraceRecord record = std::move(*begun);
    open_.erase(std::prev(begun.base()), open_.end());
    record.code = code;
    return record;
}

}  // namespace kov
