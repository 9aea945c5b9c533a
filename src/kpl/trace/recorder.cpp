#include "kpl/trace/recorder.h"

#include <utility>

#include <kov/fields.h>

#include "kpl/trace/messenger.h"
#include "runtime/format.h"
#include "runtime/memory.h"

namespace kov {
namespace {

Flags<TraceOption> options_needed(const TraceEvent& event) {
    using enum TraceOption;
    switch (event.event_class) {
        case TraceClass::screen: return screens;
        case TraceClass::ldb: return ldbs;
        case TraceClass::control_string: return control_strings;
        case TraceClass::kpl: return kpl;
        case TraceClass::report: return reports;
        case TraceClass::key: return keys;
        case TraceClass::field: return fields;
        case TraceClass::group: return groups;
        case TraceClass::function:
            return event.sub<FunctionTrace>() == FunctionTrace::arguments ? Flags{functions, arguments} : functions;
        case TraceClass::database: return database;
        case TraceClass::transaction: return transactions;
        case TraceClass::grid: return grids;
        case TraceClass::java: return java;
        default: return {};
    }
}

bool tools_allow_recording(Flags<TraceOption> options) {
    const bool importing = tool_modes.has(ToolMode::importer);
    return tool_modes.empty() || (importing && options.has(TraceOption::in_importer)) ||
           (tool_modes.has(ToolMode::editor) && !importing && options.has(TraceOption::in_editor)) ||
           (tool_modes.has(ToolMode::debugger) && options.has(TraceOption::in_debugger));
}

void record(Recorder& state, const TraceEvent& event) {
    const Flags<TraceOption> needed = options_needed(event);
    if (needed.empty() || !state.options.has_all(needed)) return;
    std::optional<TraceRecord> record = state.describer.describe(event);
    if (!record) return;
    record->time = std::time(nullptr);

    const std::string line = state.file || state.messenger != 0 ? format_trace_line(*record) : "";
    if (state.file) {
        std::fputs(line.c_str(), state.file.get());
        std::fflush(state.file.get());
    }
    state.ring.push_back(*record);
    state.resize_ring(state.ring_capacity);
    if (state.messenger != 0) send_to_messenger(state.messenger, *record, line);
}

int recording_hook(int event_class, int sub_event, const void* data, int extra) {
    Recorder& state = recorder();
    if (event_class >= static_cast<int>(TraceClass::screen)) {
        if (!tools_allow_recording(state.options)) return 0;
        record(state, {static_cast<TraceClass>(event_class), sub_event, data, extra});
    }
    const bool passes_on = state.previous_hook && !tool_modes.has(ToolMode::debugger);
    return passes_on ? state.previous_hook(event_class, sub_event, data, extra) : 0;
}

}  // namespace

Recorder& recorder() { return immortal<Recorder>(); }

void Recorder::resize_ring(std::size_t capacity) {
    ring_capacity = capacity;
    while (ring.size() > capacity) ring.pop_front();
}

void Recorder::update_slot() {
    const bool has_output = (file || messenger != 0) && options.has(TraceOption::output);
    const bool wanted = options.has(selecting_trace_options) && (ring_capacity > 0 || has_output);
    if (wanted == std::exchange(installed, wanted)) return;
    if (!wanted) {
        trace_hook = std::exchange(previous_hook, nullptr);
        describer = {};
    } else if (trace_hook != recording_hook) {  // A dialog that set the hook aside may have put it back.
        previous_hook = std::exchange(trace_hook, recording_hook);
    }
}

File Recorder::open_output(std::string_view path, std::string_view purpose) const {
    File output = rt_fopen(path, options.has(TraceOption::append) ? OpenMode::append : OpenMode::write_text);
    if (!output) return nullptr;
    const char* const now = sm_sdtime("n%4y/%0m/%0d %0h:%0M:%0s");
    std::fputs(format_text("sm_trace(%s) to file %s called %s\n\n", purpose, path, now).c_str(), output.get());
    std::fflush(output.get());
    return output;
}

bool trc_recorder_active() { return recorder().installed; }

void trc_close_files() {
    Recorder& state = recorder();
    state.options = {};
    state.update_slot();
    state = {};
}

}  // namespace kov
