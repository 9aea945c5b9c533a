// The slot through which every area reports its events to the trace, and a typed reporter for each class of event.
// While the slot is empty a report costs one test.
#pragma once

#include <cstdint>

#include "runtime/boundary.h"
#include "runtime/flags.h"

namespace kov {

struct box_rec;
struct element_rec;
struct group_rec;
struct screen_rec;

using TraceHook = int (*)(int event_class, int sub_event, const void* data, int extra);
inline TraceHook trace_hook = nullptr;

// The development tools that are active. Each hides events from the trace unless its option is on.
enum class ToolMode : std::uint8_t { editor = 0x1, importer = 0x2, debugger = 0x20 };
inline Flags<ToolMode> tool_modes;

enum class TraceClass {
    debug_key = -3,  // classes below 1 are for a debugger, and are not recorded
    top_level = -1,
    screen = 1,
    ldb = 2,
    control_string = 3,
    kpl = 4,
    report = 5,
    key = 6,
    field = 7,
    group = 8,
    function = 9,
    database = 10,
    transaction = 11,
    grid = 12,
    java = 13,
};

enum class ScreenTrace { entry = 0, exit = 1, freed = 3 };
enum class LdbTrace { allget = 0, lstore = 1, init = 5 };
enum class ControlStringTrace { start = 0, end = 1 };
enum class KeyTrace { taken = 0, pushed_back = 1, read = 2 };
enum class FieldTrace { entry = 0, exit = 1, validation = 2, card_entry = 4, card_exit, card_expose, card_hide };
enum class GroupTrace { entry = 0, exit = 1, validation = 2 };
enum class GridTrace { entry = 0, exit = 1, row_entry = 2, row_exit = 3, validation = 4 };
enum class StatementTrace { start = 1, error = 2, end = 3, warning = 4 };
enum class ReportTrace { init = 0, exit, load, unload, output_file, output, object_begin, object_end };

// A tracer that runs out of memory loses the event, and the user is told; what was traced goes on.
template <typename SubEvent = int>
void trace_event(TraceClass event_class, SubEvent sub_event = {}, const void* data = nullptr, int extra = 0) {
    if (!trace_hook) return;
    rt_boundary([&] { trace_hook(static_cast<int>(event_class), static_cast<int>(sub_event), data, extra); });
}

inline void trace(ScreenTrace event, const char* screen_name) { trace_event(TraceClass::screen, event, screen_name); }
inline void trace_screen_freed(const screen_rec& screen) {
    trace_event(TraceClass::screen, ScreenTrace::freed, &screen);
}
inline void trace(LdbTrace event) { trace_event(TraceClass::ldb, event); }
inline void trace(ControlStringTrace event, const char* text = nullptr) {
    trace_event(TraceClass::control_string, event, text);
}
// `key` is the key that the reader is about to return, or null when there is none; it is what the trace records.
inline void trace_key_taken(const int* key, int keys_waiting) {
    trace_event(TraceClass::key, KeyTrace::taken, key, keys_waiting);
}
inline void trace_key_pushed_back(const int& key, int keys_waiting) {
    trace_event(TraceClass::key, KeyTrace::pushed_back, &key, keys_waiting);
}
inline void trace_key_read(int key) { trace_event(TraceClass::key, KeyTrace::read, nullptr, key); }
inline void trace(FieldTrace event, const element_rec& element, int occurrence) {
    trace_event(TraceClass::field, event, &element, occurrence);
}
inline void trace(GroupTrace event, const group_rec& group) { trace_event(TraceClass::group, event, &group); }
inline void trace(GridTrace event, const box_rec& grid, int row = 0) {
    trace_event(TraceClass::grid, event, &grid, row);
}
inline void trace_database(StatementTrace event, const char* text = nullptr) {
    trace_event(TraceClass::database, event, text);
}
inline void trace_transaction(StatementTrace event, const char* text = nullptr) {
    trace_event(TraceClass::transaction, event, text);
}
// `object_kind` names the kind of report object that begins or ends.
inline void trace(ReportTrace event, const char* text = nullptr, int object_kind = 0) {
    trace_event(TraceClass::report, event, text, object_kind);
}

// Closes the trace file and frees the dump path, the event stack and the ring.
void trc_close_files();

}  // namespace kov
