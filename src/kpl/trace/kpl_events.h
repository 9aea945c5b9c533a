// What KPL and the calls of installed functions report to the trace.
#pragma once

#include <span>
#include <string>

#include "kpl/trace/trace_hook.h"

namespace kov {

// The comments give the data and the extra integer.
enum class KplTrace {
    screen_module = 0,  // screen_rec
    field_module = 1,
    file_module = 2,  // the path
    member_module = 3,
    grid_module = 4,       // box_rec
    procedure_start = 10,  // the procedure's name
    procedure_end = 11,
    statement = 12,       // kpl_statement_rec, its line
    procedure_name = 13,  // the name
    screen_info = 20,     // screen_rec
    field_info = 21,      // nothing, the field number
    module_info = 23,     // the module's name, its SourceForm
    grid_info = 24,
};

enum class FunctionTrace {
    prepared = 0,  // HookFunction, the HookKind
    start = 3,     // the call text
    end = 4,
    result = 5,     // calc_value_rec; null for a function without a result
    arguments = 6,  // TracedArguments, up to one that is marked as the last
};

struct TracedArgument {
    static constexpr int is_integer = 1;
    static constexpr int is_last = 2;

    static TracedArgument of(const std::string& text) { return {text.c_str(), 0, 0}; }
    static TracedArgument of(int integer) { return {nullptr, integer, is_integer}; }

    const char* text;
    int integer;
    int type;
};

inline void trace(KplTrace event, const void* data = nullptr, int extra = 0) {
    trace_event(TraceClass::kpl, event, data, extra);
}

inline void trace_arguments(std::span<TracedArgument> arguments) {
    if (arguments.empty()) return;
    arguments.back().type |= TracedArgument::is_last;
    trace_event(TraceClass::function, FunctionTrace::arguments, arguments.data());
}

// Whether the recorder of sm_trace is in the slot.
bool trc_recorder_active();

}  // namespace kov
