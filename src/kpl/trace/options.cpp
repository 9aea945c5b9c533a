// The option text of sm_trace. Functions that answer an int answer 0 or a message number.
#include <algorithm>
#include <cstdint>
#include <string>

#include <kov/kpl.h>
#include <kov/messages.h>

#include "kpl/language/cursor.h"
#include "kpl/language/quotes.h"
#include "kpl/trace/messenger.h"
#include "kpl/trace/recorder.h"
#include "runtime/boundary.h"
#include "runtime/text.h"

namespace kov {
namespace {

using enum TraceOption;

constexpr std::size_t max_word_length = 11;
constexpr std::size_t max_value_length = 260;
constexpr std::size_t default_frames = 500;
constexpr int max_frames = 7'000'000;  // two gigabytes of records
constexpr std::string_view negation = "no";

int set_frames(std::string_view value) {
    if (value.empty() || !std::ranges::all_of(value, is_digit)) return SM_NUMBER;
    const int frames = leading_integer(value);
    if (frames > max_frames) return SM_MALLOC;
    recorder().resize_ring(static_cast<std::size_t>(frames));
    return 0;
}

int set_dump_file(std::string_view path) {
    recorder().dump_path = path;
    if (!path.empty() && recorder().ring_capacity == 0) recorder().resize_ring(default_frames);
    return 0;
}

int set_trace_file(std::string_view path) {
    recorder().file.reset();
    if (!path.empty()) recorder().file = recorder().open_output(path, "TRACE");
    return path.empty() || recorder().file ? 0 : SM_NOFILE;
}

int set_web_socket(std::string_view url) {
    recorder().messenger = create_messenger(url);
    return 0;
}

enum class OptionKind { switchable, sets, clears, takes_value, dumps };

struct OptionRow {
    std::string_view name;
    OptionKind kind = OptionKind::switchable;
    Flags<TraceOption> bits{};
    int (*set_value)(std::string_view value) = nullptr;
};

constexpr OptionRow trace_option_table[] = {
    {.name = "all", .bits = all_classes},
    {.name = "core", .bits = Flags(all_classes).without({database, reports, transactions})},
    {.name = "cstr", .bits = control_strings},
    {.name = "dbi", .bits = database},
    {.name = "field", .bits = fields},
    {.name = "function", .bits = functions},
    {.name = "grid", .bits = grids},
    {.name = "group", .bits = groups},
    {.name = "java", .bits = java},
    {.name = "key", .bits = keys},
    {.name = "kpl", .bits = kpl},
    {.name = "ldb", .bits = ldbs},
    {.name = "rw", .bits = reports},
    {.name = "screen", .bits = screens},
    {.name = "tm", .bits = transactions},
    {.name = "debugger", .bits = in_debugger},
    {.name = "editor", .bits = in_editor},
    {.name = "importer", .bits = in_importer},
    {.name = "parms", .bits = arguments},
    {.name = "trace", .bits = output},
    {"none", OptionKind::clears, selecting_trace_options},
    {"append", OptionKind::sets, append},
    {"overwrite", OptionKind::clears, append},
    {"dump", OptionKind::dumps},
    {"dumpfile", OptionKind::takes_value, {}, set_dump_file},
    {"frames", OptionKind::takes_value, {}, set_frames},
    {"tracefile", OptionKind::takes_value, {}, set_trace_file},
    {"websocket", OptionKind::takes_value, {}, set_web_socket},
};

// Appends the letters at the cursor to `word`.
int take_letters(std::string_view& cursor, std::string& word) {
    const std::string_view letters(cursor.begin(), std::ranges::find_if_not(cursor, is_alpha));
    word += to_lower(letters);
    cursor.remove_prefix(letters.size());
    if (letters.empty() || word.size() > max_word_length) return SM_VERB_UNKNOWN;
    if (!cursor.empty() && !is_space(cursor.front()) && cursor.front() != '=') return SM_FORMAT;
    cursor = rt_skip_blanks(cursor);
    return 0;
}

int take_value(std::string_view& cursor, std::string_view& value) {
    if (!skip_character(cursor, '=')) return SM_EQUALS;
    if (!cursor.empty() && is_kpl_quote(cursor.front())) {
        const std::size_t close = cursor.find(cursor.front(), 1);
        if (close == std::string_view::npos) return SM_QUOTE;
        value = cursor.substr(1, close - 1);
        cursor.remove_prefix(close + 1);
        if (!cursor.empty() && !is_space(cursor.front())) return SM_SYNTAX;
    } else {
        value = {cursor.begin(), std::ranges::find_if(cursor, is_space)};
        cursor.remove_prefix(value.size());
    }
    cursor = rt_skip_blanks(cursor);
    return 0;
}

int apply_next_option(std::string_view& cursor) {
    std::string word;
    if (const int error = take_letters(cursor, word)) return error;
    if (const int error = word == negation ? take_letters(cursor, word) : 0) return error;
    const bool negated = word.starts_with(negation) && word != "none";
    const OptionRow* row =
        std::ranges::find(trace_option_table, word.substr(negated ? negation.size() : 0), &OptionRow::name);
    if (row == std::end(trace_option_table) || (negated && row->kind != OptionKind::switchable)) return SM_VERB_UNKNOWN;

    if (row->kind == OptionKind::dumps) return write_trace_dump();
    if (row->kind == OptionKind::takes_value) {
        std::string_view value;
        const int error = take_value(cursor, value);
        return error != 0 ? error : row->set_value(value.substr(0, max_value_length));
    }
    recorder().options.set(row->bits, !negated && row->kind != OptionKind::clears);
    return 0;
}

int apply_options(const std::string& options) {
    std::string_view cursor = trim(options);
    int error = cursor.empty() ? SM_MISSARGS : 0;
    while (error == 0 && !cursor.empty()) {
        error = apply_next_option(cursor);
        recorder().update_slot();
    }
    return error;
}

}  // namespace
}  // namespace kov

int sm_trace(const char* options) try { return kov::apply_options(std::string(kov::text_view(options))); }
KOV_BOUNDARY(-1)
