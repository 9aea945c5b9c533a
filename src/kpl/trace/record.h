// One event of the trace, and its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace kov {

// The numbers reach the debug messenger.
enum class TraceCode {
    control_string_start = 1,
    control_string_end,
    db_start,
    db_end,
    db_error,
    db_warning,
    field_entry,
    field_exit,
    field_validation,
    card_entry,
    card_exit,
    card_expose,
    card_hide,
    function_start,
    function_end,
    arguments,
    grid_entry,
    grid_exit,
    grid_row_entry,
    grid_row_exit,
    grid_validation,
    group_entry,
    group_exit,
    group_validation,
    screen_kpl,
    field_kpl,
    file_kpl,
    grid_kpl,
    procedure_start,
    procedure_end,
    statement,
    procedure_name,
    screen_kpl_info,
    file_kpl_info,
    key,
    ldb_allget,
    ldb_init,
    ldb_lstore,
    screen_entry,
    screen_exit,
    java_entry,
    java_return,
    java_hook_entry,
    java_hook_return,
    tm_start,
    tm_error,
    tm_end,
    tm_warning,
    rw_init,
    rw_exit,
    rw_load,
    rw_unload,
    rw_output_file,
    rw_output,
    rw_object_begin,
    rw_object_end,
};

inline constexpr std::size_t max_trace_text = 256;

// It refers to no object, because the ring outlives screens.
struct TraceRecord {
    TraceCode code{};
    std::string text{};
    std::string subject{};  // what the line shows before the text: a field, a key, a kind of hook
    std::int32_t screen_handle = 0;
    int value = 0;
    int verb = 0;
    std::time_t time = 0;
};

std::string_view trace_code_name(TraceCode code);

// With its line feed.
std::string format_trace_line(const TraceRecord& record);

// A record of the event stack, as a dump shows it.
std::string format_open_event(const TraceRecord& record);

std::tm local_time_of(const TraceRecord& record);

}  // namespace kov
