// The report writer's one error facility. An error code is class << 24 | context << 16 | message. The reporting code
// first leaves its context arguments in the slots, then raises the code; the facility records the lowest class seen
// (the stop signal of every loop of a run), decides whether the code is shown, composes the text from the slots and
// shows it under "RW ERROR:" or "RW WARNING:". The last text shown is kept for sm_rw_error_message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

struct object_rec;
struct rw_page_spec;

// Class 1 is an error, always shown; 2 to 14 are silent stop codes; 15 is recorded and shown only under a threshold
// of 15 or more; 16 and above are warnings, never recorded, shown when the class is not above the threshold.
enum class ErrorClass : uint8_t {
    none = 0,
    error = 1,
    abort_run = 2,          // the run fails
    end_report = 3,         // consumed when the Report ends
    stop_all = 4,           // everything ends and the run succeeds
    end_report_quiet = 5,   // consumed when the Report ends
    end_detail = 6,         // consumed when the Detail ends
    end_instance_call = 7,  // from a KPL call or a mode-5 run: consumed when the Instance or the row ends
    end_instance = 8,       // consumed when the Instance or the row ends
    severe = 15,
    warning = 16,
};

// Which extra line the text gets.
enum class ErrorContext : uint8_t {
    none = 0,
    general = 1,
    structure = 2,  // the node in the call-node slot
    detail = 3,     // "Detail statement: " and the statement slot
    call = 4,       // the node in the call-node slot
    layout = 5,     // "Page Size = " from the page slot
    file = 6,       // "File IO error: '" and the file slot
};

enum class RwMessage : uint16_t {
    none = 0,
    no_memory = 1,
    no_output = 3,
    cannot_open_input = 4,
    cannot_create_output = 5,
    output_exists = 6,
    output_canceled = 7,
    corrupt_report_file = 8,
    colon_expansion = 9,
    numeric_expected = 10,
    db_not_installed = 11,
    report_not_found = 12,
    unrecognized_argument = 13,
    write_error = 14,
    capability_too_long = 17,
    band_does_not_fit = 22,
    wrong_input_version = 31,
    function_not_installed = 37,
    overwrite_question = 38,
    cannot_open_spool = 41,
    abnormal_termination = 43,
    wrong_device_version = 44,
    area_not_found = 46,
    break_field_not_found = 47,
    parameter_field_not_found = 49,
    no_rows = 58,
    truncating_lines = 62,
    bad_query = 72,
    bad_cursor = 73,
    bad_bundle = 74,
    tm_error = 75,
    non_negative_expected = 76,
    unexpected_call_value = 77,
    metafile_needs_output = 78,
    view_needs_metafile = 79,
    function_call_failed = 80,
    parameter_evaluation_failed = 81,
    remote_not_available = 82,
    html_needs_output = 83,
    inclusions_too_long = 84,
    cannot_open_printer = 85,
    no_default_printer = 86,
    font_resolution = 87,
    font_loading = 88,
    pdf_library_error = 89,
    pdf_library_missing = 90,
    xml_needs_output = 91,
    xml_tag_missing = 92,
    clipboard_failed = 93,
    internal = 999,
};

using rw_error_code = uint32_t;

constexpr rw_error_code rw_error(ErrorClass error_class, ErrorContext context, RwMessage message) {
    return static_cast<uint32_t>(error_class) << 24 | static_cast<uint32_t>(context) << 16 |
           static_cast<uint32_t>(message);
}
// An error of class 1.
constexpr rw_error_code rw_error(ErrorContext context, RwMessage message) {
    return rw_error(ErrorClass::error, context, message);
}
// A silent stop code.
constexpr rw_error_code rw_stop(ErrorClass stop) { return rw_error(stop, ErrorContext::none, RwMessage::none); }

// The context slots. Node and page slots point at records the facility does not own; text slots keep copies.
enum class ErrorSlot : int {
    node = 0,         // the node being executed (a Report)
    statement = 1,    // the detail statement
    call_node = 2,    // the node of a Format, Detail, Instance or Print being executed
    file = 3,         // a file name
    page = 4,         // a page layout
    extra = 5,        // one extra line, used once
    report_file = 6,  // the report file of the run
};

void rw_error_arg(ErrorSlot slot, const object_rec* node);
void rw_error_arg(ErrorSlot slot, const rw_page_spec* page);
// A null text clears the slot.
void rw_error_arg_text(ErrorSlot slot, const char* text);
void rw_error_arg_text(ErrorSlot slot, std::string_view text);

// 1 when the text was shown, 0 when the code was only recorded.
int rw_error_raise(rw_error_code code);
// Shows the code whatever the threshold, as a warning ("RW WARNING:"), and records no class: for a trouble the output
// came through, its document made and stored (a font replaced by another), which the user is told of and which fails
// nothing. Its text is the last text shown until the call it came from succeeds, as a warning's is.
int rw_error_tell(rw_error_code code);
// For a part of the report that its output had to leave out (lines cut at the page's edge): shown as rw_error_tell
// shows, whatever the threshold, unless the run turned its warnings off; then only raised. 1 when it was shown.
int rw_error_tell_loss(rw_error_code code);
// Turns the warnings of the run under way off (its nowarnings option) or on again; answers the previous setting.
// They are on after a reset.
bool rw_error_set_warnings_off(bool off);
bool rw_error_warnings_off();
// Clears the slots, the pending text, the lowest class and the shown flag; the threshold becomes 1. The last shown
// text survives.
void rw_error_reset();
// Shows what is pending under "RW ERROR:", then resets.
void rw_error_flush();
// A stop that outlives resets. Once application code has closed the report screen of a run that goes on, work nested
// in that run (a run started from its KPL, a document played there) clears the error state as it starts and ends.
// While a hold is on for the run at `depth` (the runs in progress with it, itself included), a flush and the end of a
// scope record stop_all again when they end work of that run itself, so that it and the runs further out stop as well.
// Work nested deeper, in a run started after the close, goes on. Holds nest; each release takes one hold at `depth`.
void rw_error_hold_stop(int depth);
// Makes room for this many holds at once, so that holding a stop needs no memory while they fit.
void rw_error_make_room_for_holds(std::size_t holds);
void rw_error_release_stop(int depth);
// Answers the previous threshold; a level below 1 sets 1.
int rw_error_set_threshold(int level);
int rw_error_threshold();
// The lowest class recorded since the last reset, 0 when none.
int rw_error_lowest_class();
void rw_error_clear_lowest_class();
// Whether a stop or error class (1 to 14) is recorded: every loop of a run ends on it.
inline bool rw_error_stopped() {
    const int lowest = rw_error_lowest_class();
    return lowest >= 1 && lowest <= 14;
}
// Raises "Abnormal termination." when nothing was shown since the last reset.
void rw_error_require_shown();
bool rw_error_shown();
// The last text shown, or null before any was shown. Valid until the next error is shown.
const char* rw_error_last_text();
// The message of the last code raised, shown or not.
RwMessage rw_error_last_message();
// Forgets the last code raised, so that what a step raises itself can be told apart.
void rw_error_forget_last_message();
// Whether the user refused the output just opened (its file, its overwrite or the printer's dialog), asking for
// nothing to be written: "Output canceled." is the last code raised and nothing that stops a run is recorded. The
// opener forgets the last code first.
inline bool rw_error_output_cancelled() {
    return rw_error_lowest_class() == 0 && rw_error_last_message() == RwMessage::output_canceled;
}
// Forgets the last text shown (a run that succeeds clears it).
void rw_error_clear_last_text();

// A text raised, ready to be shown under its prefix.
struct rw_error_text {
    std::string prefix;
    std::string text;
};

// While one lives, what is raised is recorded at once (its class, its message, its text as the last shown) but shown
// only as the outermost one ends, in the order raised: for work that puts things right before the user reads of its
// failure, such as removing the empty file that it leaves.
class [[nodiscard]] rw_error_display_held {
public:
    rw_error_display_held();
    ~rw_error_display_held();
    rw_error_display_held(const rw_error_display_held&) = delete;
    rw_error_display_held& operator=(const rw_error_display_held&) = delete;
};

// While one lives, what is raised is shown at once again, and the texts held outside it wait on for their holds: for
// work that runs within a held operation but is none of it (the pending keys read meanwhile, the application's output
// procedure, a run nested in it).
class [[nodiscard]] rw_error_display_free {
public:
    rw_error_display_free();
    ~rw_error_display_free();
    rw_error_display_free(const rw_error_display_free&) = delete;
    rw_error_display_free& operator=(const rw_error_display_free&) = delete;

private:
    int holds_;
    std::vector<rw_error_text> texts_;
};

struct rw_error_state;

// What a scope's own error state shows: only errors, as after a reset, or what the run under way would show too, for
// work that the user asked of that run (its warnings heard where the run's are).
enum class ScopeThreshold { reset, kept };

// Gives work done while a run may be under way (the viewer saving, copying or printing what a live run has written so
// far) an error state of its own: the run's slots, lowest class, threshold and pending text are set aside, the state
// starts as after rw_error_reset (keeping the run's threshold when asked), and the run's state comes back whole when
// the scope ends. The last text shown stays the newest, the work's own when it showed one. What it raises is shown at
// once, whatever display holds are in force outside it.
class [[nodiscard]] rw_error_scope {
public:
    explicit rw_error_scope(ScopeThreshold threshold = ScopeThreshold::reset);
    ~rw_error_scope();
    rw_error_scope(const rw_error_scope&) = delete;
    rw_error_scope& operator=(const rw_error_scope&) = delete;

private:
    std::unique_ptr<rw_error_state> saved_;
    rw_error_display_free display_;
};

}  // namespace kov
