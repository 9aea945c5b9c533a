// Finds the markers of a statement and rewrites them as its engine wants them.
#include <algorithm>

#include "dm/cursor.h"
#include "dm/data/binding.h"
#include "dm/tokens.h"
#include "fields/scanning.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view short_name_stem = "zz_";

constexpr dm_keyword direction_words[] = {
    {"OUT", DM_TYPE_OUTPUT},
    {"OUTPUT", DM_TYPE_OUTPUT},
    {"INOUT", DM_TYPE_INPUT_OUTPUT},
    {"INPUTOUTPUT", DM_TYPE_INPUT_OUTPUT},
    {"INPUT_OUTPUT", DM_TYPE_INPUT_OUTPUT},
};

bool begins_with_marker(const Engine& engine, char before, std::string_view text) {
    if (text.front() != ':') return text.front() == engine.bind_marker;
    const bool follows_word = is_alnum(before) || before == '_' || before == '"' || before == '\'';
    return !follows_word && (text.size() == 1 || ref_is_name_char(text[1]));
}

std::string driver_name(const Cursor& cursor, std::string_view written) {
    const int own_limit = cursor.owner().bind_name_limit;
    const int limit = own_limit != 0 ? own_limit : cursor.engine().bind_name_limit;
    const bool too_long = cursor.engine().named_markers && limit != 0 && std::ssize(written) > limit;
    return too_long ? std::string(short_name_stem) + std::to_string(cursor.parameters.size()) : std::string(written);
}

bool rewrite_marker(Cursor& cursor, std::string_view& rest, std::string& statement) {
    const Engine& engine = cursor.engine();
    const bool has_name = rest.front() == ':' || engine.named_markers;
    rest.remove_prefix(1);
    const auto written = has_name ? ref_scan_field_designator(rest) : std::string_view();
    if (!written) return false;

    const std::string name = driver_name(cursor, *written);
    std::string_view after = rest;
    const int direction = dm_token_keyword(after, direction_words).value_or(0);
    cursor.parameters.push_back(
        std::make_unique<Parameter>(name, *written, static_cast<int>(statement.size()), direction));

    std::string shown = engine.named_markers ? name : "";
    shown.resize(std::max(shown.size(), written->size()), ' ');
    statement += engine.bind_marker + shown;
    return true;
}

bool rewrite_markers(Cursor& cursor, std::string& statement) {
    const Engine& engine = cursor.engine();
    const std::string_view text = cursor.statement;
    for (std::string_view rest = text; !rest.empty();) {
        const char before = rest.size() < text.size() ? text[text.size() - rest.size() - 1] : ' ';
        if (begins_with_marker(engine, before, rest)) {
            if (!rewrite_marker(cursor, rest, statement)) return false;
        } else {
            const std::size_t length = dm_is_quote(engine, rest.front()) ? dm_quoted_length(engine, rest) : 1;
            statement += rest.substr(0, length);
            rest.remove_prefix(length);
        }
    }
    return true;
}

}  // namespace

int dm_bind_scan(Cursor& cursor) {
    cursor.parameters.clear();
    std::string statement;
    const bool well_formed = rewrite_markers(cursor, statement);
    if (well_formed) cursor.statement = std::move(statement);
    cursor.binds = link_records(cursor.parameters);
    cursor.bind_count = static_cast<int>(cursor.parameters.size());
    return well_formed ? 0 : DM_BAD_ARGS;
}

}  // namespace kov
