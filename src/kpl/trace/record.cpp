#include "kpl/trace/record.h"

#include <iterator>

#include "fields/local_data_blocks.h"
#include "objects/screen.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace kov {
namespace {

// clang-format off
constexpr std::string_view code_names[] = {
    "ctrl string start", "ctrl string end",
    "DB start", "DB end", "DB error", "DB warning",
    "field entry", "field exit", "field validation", "card entry", "card exit", "card expose", "card hide",
    "proc start", "proc end", "  parms",
    "grid entry", "grid exit", "grid row entry", "grid row exit", "grid validation",
    "group entry", "group exit", "group validation",
    "screen KPL", "field KPL", "file KPL", "grid KPL",
    "KPL proc start", "KPL proc end", "KPL", "KPL proc name", "screen KPL info", "file KPL info",
    "getkey",
    "sm_allget", "sm_ldb_init", "sm_lstore",
    "screen entry", "screen exit",
    "Java entry", "Java return", "Java hook entry", "Java hook return",
    "TM start", "TM error", "TM end", "TM warning",
    "RW init", "RW exit", "RW rpt load", "RW rpt unload",
    "RW outfile", "RW output", "RW object begin", "RW object end",
};
// clang-format on
static_assert(std::size(code_names) == static_cast<std::size_t>(TraceCode::rw_object_end));

std::string screen_part(ScreenHandle handle) {
    if (handle == 0) return {};
    const screen_rec* const block = ldb_find_block(handle);
    const screen_rec* const screen = block ? block : find_screen(handle);
    if (!screen) return format_text("form #%d  ", handle);
    const std::string& name = screen->name;
    const std::string shown = name.size() > max_trace_text ? "..." + name.substr(name.size() - max_trace_text) : name;
    return format_text("%sform %s  ", block ? "ldb " : "", shown);
}

std::string line_of(TraceCode code, std::string_view detail) {
    return std::string(trim_trailing(format_text("%-19s%s", trace_code_name(code), detail))) + '\n';
}

}  // namespace

std::string_view trace_code_name(TraceCode code) { return code_names[static_cast<std::size_t>(code) - 1]; }

std::string format_trace_line(const TraceRecord& record) {
    const std::tm time = local_time_of(record);
    return format_text("%02d:%02d:%02d ", time.tm_hour, time.tm_min, time.tm_sec) +
           line_of(record.code, screen_part(record.screen_handle) + record.subject + record.text);
}

std::string format_open_event(const TraceRecord& record) { return line_of(record.code, record.subject + record.text); }

std::tm local_time_of(const TraceRecord& record) {
    const std::tm* const time = std::localtime(&record.time);
    return time ? *time : std::tm();
}

}  // namespace kov
