// What the bridge reports to the trace: each native's call and result, and each handler's start and end. Nothing is
// done while no trace hook is installed.
#pragma once

#include <initializer_list>
#include <string_view>

#include "kpl/trace/java_events.h"
#include "kpl/trace/trace_hook.h"

namespace kov {

struct JavaTraceValue {
    JavaTraceType type = JavaTraceType::none;
    const char* text = nullptr;
    int integer = 0;
    double real = 0;

    static JavaTraceValue of_text(const char* text) { return {JavaTraceType::text, text}; }
    static JavaTraceValue of_int(int value) { return {JavaTraceType::integer, nullptr, value}; }
    static JavaTraceValue of_object(int id) { return {JavaTraceType::object, nullptr, id}; }
    static JavaTraceValue of_real(double value) { return {JavaTraceType::real, nullptr, 0, value}; }
};

inline bool java_tracing() { return trace_hook != nullptr; }

// Passwords in the texts are masked as in the database manager's statements; `secret` masks one text whole.
void java_trace_call(const char* name, std::initializer_list<JavaTraceValue> values, int secret_index = -1);

// A result and a handler's end are reported once their work is done: memory running out in the trace then shows the
// out-of-memory message and loses that line of the trace, never the caller's result.
void java_trace_result(const JavaTraceValue& value) noexcept;
void java_trace_result_none() noexcept;
void java_trace_handler_end(const char* event_name, int result) noexcept;

}  // namespace kov
