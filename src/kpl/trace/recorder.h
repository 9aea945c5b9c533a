// The recorder that sm_trace puts into the trace hook, and where its records go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "kpl/trace/event_describer.h"
#include "runtime/files.h"
#include "runtime/flags.h"

namespace kov {

enum class TraceOption : std::uint32_t {
    control_strings = 0x1,
    database = 0x2,
    fields = 0x4,
    functions = 0x8,
    grids = 0x10,
    groups = 0x20,
    kpl = 0x40,
    keys = 0x80,
    ldbs = 0x100,
    reports = 0x200,
    screens = 0x400,
    transactions = 0x800,
    java = 0x1000,
    all_classes = 0x1FFF,
    in_debugger = 0x10000,
    in_editor = 0x20000,
    in_importer = 0x40000,
    all_tools = 0x70000,
    arguments = 0x80000,
    append = 0x400000,
    output = 0x800000,
};

// Those that select something to record.
inline constexpr Flags<TraceOption> selecting_trace_options = {TraceOption::all_classes, TraceOption::all_tools};

struct Recorder {
    // Keeps the newest records.
    void resize_ring(std::size_t capacity);
    // Puts the recorder into the slot, or takes it out, as the settings ask.
    void update_slot();
    // Opens a trace or dump file, as the option "append" says, and writes its heading.
    File open_output(std::string_view path, std::string_view purpose) const;

    Flags<TraceOption> options;
    std::deque<TraceRecord> ring;
    std::size_t ring_capacity = 0;
    File file;
    std::string dump_path;
    int messenger = 0;
    EventDescriber describer;
    bool installed = false;
    TraceHook previous_hook = nullptr;
};

Recorder& recorder();

// Writes the open screens, the local data blocks, the open events and the ring. Returns 0 or a message number.
int write_trace_dump();

}  // namespace kov
