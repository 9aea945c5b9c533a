#include "kpl/trace/java_events.h"

#include "objects/ids.h"
#include "objects/properties.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace kov {
namespace {

struct Limits {
    std::size_t text;
    std::size_t object_name;
};
constexpr Limits argument_limits = {39, 39};
constexpr Limits result_limits = {79, 59};

std::string describe_object(ObjectId id, std::size_t limit) {
    const std::string name = prop_fetch_str({id, PR_NAME}).value_or("");
    return name.empty() ? format_text("'id(%d)'", id) : describe_text(name, limit, '\'');
}

std::string describe_value(const java_trace_arg_rec& value, Limits limits) {
    switch (value.type) {
        case JavaTraceType::text: return value.text ? describe_text(value.text, limits.text) : "NULL";
        case JavaTraceType::integer: return std::to_string(value.integer);
        case JavaTraceType::real: return describe_real(value.real);
        case JavaTraceType::object: return describe_object(value.integer, limits.object_name);
        case JavaTraceType::boolean: return value.integer != 0 ? "TRUE" : "FALSE";
        default: return {};
    }
}

}  // namespace

std::string describe_real(double value) {
    const std::string text = format_text("%G", value);
    return text.find('.') == std::string::npos ? text + '.' : text;
}

std::string describe_text(std::string_view text, std::size_t limit, char quote) {
    const bool cut = text.size() > limit;
    return format_text("%c%s%s%c", quote, cut ? text.substr(0, limit - 2) : text, cut ? "..." : "", quote);
}

std::string describe_java_call(const java_trace_arg_rec* records, int argument_count) {
    std::string list;
    for (int i = 0; i < argument_count; ++i) list += (i > 0 ? ", " : "") + describe_value(records[i], argument_limits);
    return format_text("%s(%.255s)", records->function_name, list);
}

std::string describe_java_result(std::string_view call, const java_trace_arg_rec* result) {
    const std::string value = result ? describe_value(*result, result_limits) : "";
    return call.empty() ? "Returned " + value : format_text("%s returned %s", call.substr(0, call.find('(')), value);
}

std::string describe_java_handler(const JavaHandlerTrace& handler) {
    const std::string_view widget = text_view(handler.widget_name);
    std::string text = format_text("%s '%.66s'", handler.event_name, widget.empty() ? "<Unnamed>" : widget);
    if (handler.key_label) text += format_text(" key '%s'", handler.key_label);
    if (!text_view(handler.java_tag).empty()) text += format_text(" java tag '%s'", handler.java_tag);
    return text;
}

}  // namespace kov
