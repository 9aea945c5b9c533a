#include "rw/errors/errors.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <kov/report.h>

#include "runtime/boundary.h"
#include "runtime/messages.h"
#include "runtime/scope_guard.h"
#include "rw/output/page_spec.h"
#include "rw/run/run.h"
#include "rw/structure/node.h"

namespace kov {

struct rw_error_state {
    const object_rec* node = nullptr;
    const object_rec* call_node = nullptr;
    const rw_page_spec* page = nullptr;
    std::array<std::optional<std::string>, 7> texts;  // by slot; only 1, 3, 5 and 6 are used
    std::string pending;
    int lowest = 0;
    int threshold = 1;
    bool warnings_off = false;
    bool shown = false;
    std::optional<std::string> last_text;
    RwMessage last_message = RwMessage::none;
};

namespace {

constexpr size_t pending_limit = 1024;

struct MessageText {
    RwMessage number;
    const char* text;
};

constexpr MessageText message_texts[] = {
    {RwMessage::no_memory, "Insufficient memory available."},
    {RwMessage::no_output, "No output file, SPOOL device capability, or output PROCEDURE given."},
    {RwMessage::cannot_open_input, "Cannot open binary file for input."},
    {RwMessage::cannot_create_output, "Cannot create file for output."},
    {RwMessage::output_exists, "Output file exists -- use OVERWRITE or APPEND option."},
    {RwMessage::output_canceled, "Output canceled."},
    {RwMessage::corrupt_report_file, "The binary report file is corrupt."},
    {RwMessage::colon_expansion, "Colon expansion error."},
    {RwMessage::numeric_expected, "Numeric value expected."},
    {RwMessage::db_not_installed, "DB not installed."},
    {RwMessage::report_not_found, "Named report not found."},
    {RwMessage::unrecognized_argument, "Unrecognized argument."},
    {RwMessage::write_error, "Error writing file."},
    {RwMessage::capability_too_long, "Capability too long."},
    {RwMessage::band_does_not_fit, "Page header or footer cannot fit on page."},
    {RwMessage::wrong_input_version, "Input file is wrong version."},
    {RwMessage::function_not_installed, "Function not installed."},
    {RwMessage::overwrite_question, "Output file exists, overwrite?"},
    {RwMessage::cannot_open_spool, "Cannot open device SPOOL capability."},
    {RwMessage::abnormal_termination, "Abnormal termination."},
    {RwMessage::wrong_device_version, "Device file is wrong version."},
    {RwMessage::area_not_found, "Area not found in report-format screen."},
    {RwMessage::break_field_not_found, "Break field not found."},
    {RwMessage::parameter_field_not_found, "Parameter destination field not found."},
    {RwMessage::no_rows, "No rows match DETAIL query or destination variables undefined."},
    {RwMessage::truncating_lines, "Truncating lines in report."},
    {RwMessage::bad_query, "Bad query."},
    {RwMessage::bad_cursor, "Bad cursor."},
    {RwMessage::bad_bundle, "Bad bundle."},
    {RwMessage::tm_error, "Transaction Manager error."},
    {RwMessage::non_negative_expected, "Value must be a non-negative integer."},
    {RwMessage::unexpected_call_value, "Unexpected value returned by CALL."},
    {RwMessage::metafile_needs_output, "An output file must be specified when using the metafile driver."},
    {RwMessage::view_needs_metafile, "When VIEW keyword is specified, you must use the metafile driver."},
    {RwMessage::function_call_failed, "Error occurred in function call."},
    {RwMessage::parameter_evaluation_failed, "Error occurred in report parameter evaluation."},
    {RwMessage::remote_not_available, "Remote arg specified when not in 3-tier version."},
    {RwMessage::html_needs_output, "An output file must be specified when using the HTML driver."},
    {RwMessage::inclusions_too_long, "Report with inclusions is more than 255 lines long."},
    {RwMessage::cannot_open_printer, "Could not open printer."},
    {RwMessage::no_default_printer, "No default printer\nUse Control Panel to select one"},
    {RwMessage::font_resolution, "Error resolving font."},
    {RwMessage::font_loading, "Error loading font."},
    {RwMessage::pdf_library_error, "Unexpected libharu library error in PDF driver."},
    {RwMessage::pdf_library_missing, "Unable to load PDF shared library ThvPDF32.dll ."},
    {RwMessage::xml_needs_output, "An output file must be specified when using the XML driver."},
    {RwMessage::xml_tag_missing, "Parent report does not have XML Tag."},
    {RwMessage::clipboard_failed, "The page could not be put on the clipboard."},
    {RwMessage::internal, "Internal error!"},
};

const char* message_text(uint16_t number) {
    for (const MessageText& row : message_texts) {
        if (static_cast<uint16_t>(row.number) == number) return row.text;
    }
    return "Internal error!";
}

rw_error_state& facility() {
    static rw_error_state state;
    return state;
}

void display(const rw_error_text& shown) {
    const ScopedValue prefix(msg_error_prefix(), shown.prefix);
    report(Report::quiet, shown.text);
}

// The texts that wait for the display holds to end, and how many holds there are.
struct HeldDisplay {
    int holds = 0;
    std::vector<rw_error_text> texts;
};
HeldDisplay held_display;

// The run depths of report screens that application code closed under their runs, which have not let them go yet.
std::vector<int> held_stops;

void record_held_stop(rw_error_state& state) {
    constexpr int stop = static_cast<int>(ErrorClass::stop_all);
    // A run holds its screens until it ends, so no hold is deeper than the runs in progress: one at their depth is the
    // innermost run's own.
    const int depth = rw_runs_in_progress();
    const bool held = std::ranges::any_of(held_stops, [depth](int held_at) { return held_at >= depth; });
    if (held && (state.lowest == 0 || state.lowest > stop)) state.lowest = stop;
}

const std::string* slot_text(ErrorSlot slot) {
    const auto& text = facility().texts[static_cast<size_t>(slot)];
    return text && !text->empty() ? &*text : nullptr;
}

void append(std::string_view piece) {
    if (piece.empty()) return;
    std::string& pending = facility().pending;
    if (pending.size() >= pending_limit) return;
    pending += piece.substr(0, pending_limit - pending.size());
}

void append_line(std::string_view piece) {
    if (piece.empty()) return;
    append(piece);
    append("%N");
}

std::string context_line(ErrorContext context) {
    rw_error_state& state = facility();
    switch (context) {
        case ErrorContext::structure:
        case ErrorContext::call:
            return state.call_node ? rw_node_name(static_cast<const rw_node_rec*>(state.call_node), true) : "";
        case ErrorContext::detail: {
            const std::string* statement = slot_text(ErrorSlot::statement);
            return "Detail statement: " + (statement ? *statement : std::string());
        }
        case ErrorContext::layout:
            if (!state.page) return "Page Size = ";
            return format_text("Page Size = %d x %d", state.page->page_height, state.page->page_width);
        case ErrorContext::file: {
            // A failure that names no file (a printer that cannot be opened, an output that was never named) says so
            // in its message alone: an empty file line would only point at nothing.
            const std::string* file = slot_text(ErrorSlot::file);
            return file ? "File IO error: '" + *file + "' " : "";
        }
        default: return "";
    }
}

}  // namespace

void rw_error_arg(ErrorSlot slot, const object_rec* node) {
    if (slot == ErrorSlot::node) facility().node = node;
    if (slot == ErrorSlot::call_node) facility().call_node = node;
}

void rw_error_arg(ErrorSlot slot, const rw_page_spec* page) {
    if (slot == ErrorSlot::page) facility().page = page;
}

void rw_error_arg_text(ErrorSlot slot, const char* text) {
    const auto index = static_cast<size_t>(slot);
    if (index >= facility().texts.size()) return;
    facility().texts[index] = text ? std::optional<std::string>(text) : std::nullopt;
}

void rw_error_arg_text(ErrorSlot slot, std::string_view text) {
    const auto index = static_cast<size_t>(slot);
    if (index >= facility().texts.size()) return;
    facility().texts[index] = std::string(text);
}

namespace {

constexpr std::string_view error_prefix = "RW ERROR:";
constexpr std::string_view warning_prefix = "RW WARNING:";

// Composes the text of a code from the slots, keeps it as the last text shown and shows it under the prefix.
void show(ErrorContext context, uint16_t number, std::string_view prefix) {
    rw_error_state& state = facility();
    state.shown = true;
    state.pending.clear();
    append_line("Report Execution");
    if (const std::string* file = slot_text(ErrorSlot::report_file)) append_line("Report File: '" + *file + "' ");
    if (state.node) append_line(rw_node_name(static_cast<const rw_node_rec*>(state.node), true));
    append_line(context_line(context));
    if (const std::string* extra = slot_text(ErrorSlot::extra)) append_line(*extra);
    state.texts[static_cast<size_t>(ErrorSlot::extra)].reset();
    append_line(std::string("Message: ") + message_text(number));

    state.last_text = state.pending;
    rw_error_text shown{std::string(prefix), std::move(state.pending)};
    state.pending.clear();
    if (held_display.holds > 0)
        held_display.texts.push_back(std::move(shown));
    else
        display(shown);
}

ErrorContext context_of(rw_error_code code) { return static_cast<ErrorContext>(code >> 16 & 0xFF); }
uint16_t message_of(rw_error_code code) { return static_cast<uint16_t>(code & 0xFFFF); }

}  // namespace

int rw_error_raise(rw_error_code code) {
    rw_error_state& state = facility();
    const int error_class = static_cast<int>(code >> 24);
    state.last_message = static_cast<RwMessage>(message_of(code));

    const bool warning = error_class >= static_cast<int>(ErrorClass::warning);
    if (!warning && (state.lowest == 0 || error_class < state.lowest)) state.lowest = error_class;
    if (error_class == 0 || (error_class >= 2 && error_class <= 14) || error_class > state.threshold) return 0;

    show(context_of(code), message_of(code), warning ? warning_prefix : error_prefix);
    return 1;
}

int rw_error_tell(rw_error_code code) {
    facility().last_message = static_cast<RwMessage>(message_of(code));
    show(context_of(code), message_of(code), warning_prefix);
    return 1;
}

int rw_error_tell_loss(rw_error_code code) {
    return facility().warnings_off ? rw_error_raise(code) : rw_error_tell(code);
}

bool rw_error_set_warnings_off(bool off) { return std::exchange(facility().warnings_off, off); }

bool rw_error_warnings_off() { return facility().warnings_off; }

void rw_error_reset() {
    rw_error_state& state = facility();
    state.node = state.call_node = nullptr;
    state.page = nullptr;
    for (auto& text : state.texts) text.reset();
    state.pending.clear();
    state.lowest = 0;
    state.shown = false;
    state.threshold = 1;
    state.warnings_off = false;
}

void rw_error_flush() {
    rw_error_state& state = facility();
    if (!state.pending.empty()) {
        const ScopedValue prefix(msg_error_prefix(), std::string(error_prefix));
        report(Report::quiet, state.pending);
    }
    rw_error_reset();
    record_held_stop(state);
}

int rw_error_set_threshold(int level) {
    const int previous = facility().threshold;
    facility().threshold = level < 1 ? 1 : level;
    return previous;
}

int rw_error_threshold() { return facility().threshold; }
int rw_error_lowest_class() { return facility().lowest; }
void rw_error_clear_lowest_class() { facility().lowest = 0; }
bool rw_error_shown() { return facility().shown; }

void rw_error_require_shown() {
    if (!facility().shown) rw_error_raise(rw_error(ErrorContext::general, RwMessage::abnormal_termination));
}

const char* rw_error_last_text() {
    const auto& text = facility().last_text;
    return text ? text->c_str() : nullptr;
}

RwMessage rw_error_last_message() { return facility().last_message; }
void rw_error_forget_last_message() { facility().last_message = RwMessage::none; }

rw_error_scope::rw_error_scope(ScopeThreshold threshold) : saved_(std::make_unique<rw_error_state>(facility())) {
    rw_error_reset();
    if (threshold == ScopeThreshold::kept) facility().threshold = saved_->threshold;
}

rw_error_scope::~rw_error_scope() {
    rw_error_state& state = facility();
    std::optional<std::string> last_text = std::move(state.last_text);
    state = std::move(*saved_);
    state.last_text = std::move(last_text);
    record_held_stop(state);
}

rw_error_display_held::rw_error_display_held() { ++held_display.holds; }

rw_error_display_held::~rw_error_display_held() {
    if (--held_display.holds > 0) return;
    const std::vector<rw_error_text> texts = std::exchange(held_display.texts, {});
    try {
        for (const rw_error_text& shown : texts) display(shown);
    } catch (const std::exception& failure) {
        rt_boundary_report(failure);
    }
}

rw_error_display_free::rw_error_display_free()
    : holds_(std::exchange(held_display.holds, 0)), texts_(std::exchange(held_display.texts, {})) {}

rw_error_display_free::~rw_error_display_free() {
    held_display.holds = holds_;
    held_display.texts = std::move(texts_);
}

void rw_error_hold_stop(int depth) { held_stops.push_back(depth); }

void rw_error_make_room_for_holds(std::size_t holds) { held_stops.reserve(holds); }

void rw_error_release_stop(int depth) {
    const auto held = std::ranges::find(held_stops, depth);
    if (held != held_stops.end()) held_stops.erase(held);
}

void rw_error_clear_last_text() { facility().last_text.reset(); }

}  // namespace kov

const char* sm_rw_error_message(void) try { return kov::rw_error_last_text(); }
KOV_BOUNDARY(nullptr)
