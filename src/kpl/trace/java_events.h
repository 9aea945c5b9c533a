// What the Java bridge reports to the trace, and how it is shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kov {

// The comments give the data and the extra integer.
enum class JavaTrace {
    call = 0,           // java_trace_arg_recs (always at least one), the number of arguments
    result = 1,         // java_trace_arg_rec, or null for none
    handler_start = 2,  // JavaHandlerTrace
    handler_end = 3,    // anything, the handler's return code
};

enum class JavaTraceType : std::int32_t { text = 0, integer = 1, real = 4, object = 8, boolean = 16, none = 32 };

struct java_trace_arg_rec {
    double real = 0;
    const char* function_name = nullptr;  // in the first record of a call
    const char* text = nullptr;
    std::int32_t integer = 0;  // also a boolean and an object's id
    JavaTraceType type = JavaTraceType::none;
};

struct JavaHandlerTrace {
    const char* event_name = nullptr;
    const char* widget_name = nullptr;
    const char* key_label = nullptr;  // of a key event
    const char* java_tag = nullptr;
};

std::string describe_java_call(const java_trace_arg_rec* records, int argument_count);
// `call` is the description of the call, or empty when it is not known.
std::string describe_java_result(std::string_view call, const java_trace_arg_rec* result);
std::string describe_java_handler(const JavaHandlerTrace& handler);

// A real that cannot be taken for an integer, and a text in quotes that is cut with dots beyond `limit` characters.
std::string describe_real(double value);
std::string describe_text(std::string_view text, std::size_t limit, char quote = '"');

}  // namespace kov
