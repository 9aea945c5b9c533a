#include "dm/data/query_output.h"

#include "dm/cursor.h"
#include "dm/data/names.h"
#include "dm/statement.h"
#include "dm/tokens.h"
#include "fields/scanning.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::size_t longest_separator = 1024;

int select_named_cursor(std::string_view& text) {
    if (dm_prefix() == Prefix::cursor) return DM_KEYWORD;
    Cursor* cursor = dm_cursor_find(dm_token_name(text));
    if (!cursor) return DM_NO_CURSOR;
    dm_cursor_make_current(*cursor);
    return 0;
}

// "[cursor] [TO destination]". Leaves the text at the destination.
int read_cursor(std::string_view& text) {
    if (text.empty()) return 0;
    if (!dm_token_is(text, "TO")) {
        if (const int error = select_named_cursor(text)) return error;
        if (text.empty()) return 0;
        if (!dm_token_is(text, "TO")) return DM_KEYWORD;
    }
    return text.empty() ? DM_ARGS_NEEDED : 0;
}

int replace_output(std::string_view text, int (*read_destination)(std::string_view, QueryOutput&)) {
    text = trim(text);
    if (const int error = read_cursor(text)) return error;
    Cursor* cursor = dm_current_cursor();
    if (!cursor) return DM_NO_CURSOR;
    cursor->output = {};
    return text.empty() ? 0 : read_destination(text, cursor->output);
}

int open_file(std::string_view name, QueryOutput& output) {
    if (!name.empty()) output.file = rt_fopen(name, OpenMode::write_text);
    output.heading = output.file != nullptr;
    return output.file ? 0 : SM_NOFILE;
}

int read_catquery_target(std::string_view& text, QueryOutput& output) {
    if (dm_token_is(text, "FILE")) return open_file(dm_token_text(text).value_or(""), output);
    if (dm_token_is(text, "FILENAME")) {
        const auto name = ref_scan_argument(text);
        return name ? open_file(*name, output) : DM_KEYWORD;
    }
    const auto written = dm_scan_reference(text);
    if (!written) return SM_NONAME;
    if (!dm_resolve_writable(written->text)) return SM_FNUM;
    output.field_name = written->text;
    return 0;
}

int read_catquery_option(std::string_view& text, QueryOutput& output) {
    if (dm_token_is(text, "HEADING")) {
        output.heading = dm_token_is(text, "ON") || !dm_token_is(text, "OFF");
        return 0;
    }
    if (!dm_token_is(text, "SEPARATOR")) return DM_KEYWORD;
    const bool is_quoted = !text.empty() && ref_is_quote(text.front());
    const auto separator = is_quoted ? dm_token_text(text, longest_separator) : std::nullopt;
    if (!separator) return SM_QUOTE;
    output.separator = *separator;
    return 0;
}

int read_catquery(std::string_view text, QueryOutput& output) {
    int error = read_catquery_target(text, output);
    while (error == 0 && !trim(text).empty()) error = read_catquery_option(text, output);
    return error;
}

int read_redirect(std::string_view text, QueryOutput& output) {
    if (const int error = open_file(dm_token_text(text).value_or(""), output)) return error;
    output.also_to_targets = dm_token_is(text, "TEE");
    return 0;
}

}  // namespace

int dm_catquery_statement(std::string_view text) { return replace_output(text, read_catquery); }
int dm_redirect_statement(std::string_view text) { return replace_output(text, read_redirect); }

}  // namespace kov
