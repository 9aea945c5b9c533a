#include "java/trace.h"

#include <string>
#include <vector>

#include "dm/password_mask.h"
#include "runtime/boundary.h"

namespace kov {

void java_trace_call(const char* name, std::initializer_list<JavaTraceValue> values, int secret_index) {
    if (!trace_hook) return;
    std::vector<java_trace_arg_rec> records;
    std::vector<std::string> masked;
    masked.reserve(values.size());
    for (const JavaTraceValue& value : values) {
        java_trace_arg_rec& record = records.emplace_back();
        record.type = value.type;
        record.integer = value.integer;
        record.real = value.real;
        if (value.type == JavaTraceType::text && value.text) {
            const bool secret = static_cast<int>(records.size()) - 1 == secret_index;
            masked.push_back(secret ? std::string(std::string_view(value.text).size(), '*')
                                    : dm_mask_passwords(value.text));
            record.text = masked.back().c_str();
        }
    }
    if (records.empty()) records.emplace_back();
    records.front().function_name = name;
    trace_event(TraceClass::java, JavaTrace::call, records.data(), static_cast<int>(values.size()));
}

void java_trace_result(const JavaTraceValue& value) noexcept {
    if (!trace_hook) return;
    rt_boundary([&value] {
        java_trace_arg_rec record;
        record.type = value.type;
        record.integer = value.integer;
        record.real = value.real;
        std::string masked;
        if (value.type == JavaTraceType::text && value.text) {
            masked = dm_mask_passwords(value.text);
            record.text = masked.c_str();
        }
        trace_event(TraceClass::java, JavaTrace::result, &record, static_cast<int>(value.type));
    });
}

void java_trace_result_none() noexcept {
    if (!trace_hook) return;
    rt_boundary(
        [] { trace_event(TraceClass::java, JavaTrace::result, nullptr, static_cast<int>(JavaTraceType::none)); });
}

void java_trace_handler_end(const char* event_name, int result) noexcept {
    if (!trace_hook) return;
    rt_boundary([event_name, result] { trace_event(TraceClass::java, JavaTrace::handler_end, event_name, result); });
}

}  // namespace kov
