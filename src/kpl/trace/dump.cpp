#include <string>
#include <utility>

#include <kov/messages.h>

#include "fields/local_data_blocks.h"
#include "kpl/trace/recorder.h"
#include "objects/screen.h"

namespace kov {
namespace {

std::string section(const std::string& title, const std::string& lines) {
    return lines.empty() ? "" : title + "\n\n" + lines + '\n';
}

std::string open_screens() {
    std::string lines;
    for (const screen_rec* screen = stack_top; screen; screen = screen->below) lines += "form " + screen->name + '\n';
    return lines;
}

std::string loaded_blocks() {
    std::string lines;
    for (const screen_rec* block : ldb_loaded_blocks()) {
        const char* const state = !block->has(ScreenFlag::ldb_active)     ? "inactive "
                                  : block->has(ScreenFlag::ldb_read_only) ? "readonly "
                                                                          : "ldb form ";
        lines += state + block->name + '\n';
    }
    return lines;
}

}  // namespace

int write_trace_dump() {
    const Recorder& state = recorder();
    if (state.ring_capacity == 0) return SM_NUMBER;
    if (state.dump_path.empty()) return SM_NOT_LOADED;
    File file = state.open_output(state.dump_path, "DUMP");
    if (!file) return SM_NOFILE;

    std::string open_events;
    for (const TraceRecord& record : state.describer.open_events()) open_events += format_open_event(record);
    std::string text = section("Form stack (top form first)", open_screens()) +
                       section("LDB's (last loaded first)", loaded_blocks()) +
                       section("Event stack (newest last)", open_events) + "Event trace (newest last)\n\n";
    for (const TraceRecord& record : state.ring) text += format_trace_line(record);
    text += '\n';

    const bool written = std::fputs(text.c_str(), file.get()) != EOF && !std::ferror(file.get());
    return rt_fclose(std::move(file)) == 0 && written ? 0 : SM_FILEIO;
}

}  // namespace kov
