#include "dm/connection_options.h"

#include <algorithm>

#include "dm/connection.h"
#include "dm/driver_calls.h"
#include "dm/tokens.h"
#include "fields/scanning.h"
#include "runtime/messages.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr auto max_value_length = static_cast<std::size_t>(dm_longest_option_value);

constexpr dm_keyword standard_options[] = {
    {"CURSORS", DM_OPTION_CURSORS},       {"DATABASE", DM_OPTION_DATABASE}, {"DICTIONARY", DM_OPTION_DICTIONARY},
    {"INTERFACES", DM_OPTION_INTERFACES}, {"PASSWORD", DM_OPTION_PASSWORD}, {"SECURE", DM_OPTION_SECURE},
    {"SERVER", DM_OPTION_SERVER},         {"TIMEOUT", DM_OPTION_TIMEOUT},   {"USER", DM_OPTION_USER},
};

// A quoted text, the value of a field or variable, or else a word that stands for itself.
bool read_assigned_value(std::string_view& cursor, std::optional<std::string>& value) {
    if (!dm_token_char(cursor, '=') || cursor.empty()) return false;
    const auto ends_word = [](char c) { return c == ',' || is_space(c); };
    std::string_view rest = cursor;
    value = ref_scan_argument(rest);
    const bool is_whole = value && (rest.empty() || ends_word(rest.front()));
    if (!is_whole && !ref_is_quote(cursor.front())) {
        value.emplace(cursor.begin(), std::ranges::find_if(cursor, ends_word));
        rest = cursor.substr(value->size());
    }
    cursor = rest;
    return value && value->size() <= max_value_length &&
           (dm_token_char(cursor, ',') ? !cursor.empty() : cursor.empty());
}

bool apply_secure(Connection& connection, const std::optional<std::string>& value) {
    if (value && (value->empty() || msg_cached_letters().is_no(value->front()))) return true;
    if ((value && !msg_cached_letters().is_yes(value->front())) || connection.has(DM_CONNECTION_SECURE)) return false;
    connection.flags |= DM_CONNECTION_SECURE;
    return true;
}

bool apply_standard_option(Connection& connection, int option, const std::optional<std::string>& value) {
    const std::string text = value.value_or("");
    switch (option) {
        case DM_OPTION_CURSORS:
            if (leading_integer(text) == 2) connection.flags |= DM_CONNECTION_TWO_CURSORS;
            return leading_integer(text) == 1 || leading_integer(text) == 2;
        case DM_OPTION_SECURE: return apply_secure(connection, value);
        case DM_OPTION_DATABASE: dm_replace_text(connection.database, text); break;
        case DM_OPTION_DICTIONARY: dm_replace_text(connection.dictionary, text); break;
        case DM_OPTION_INTERFACES: dm_replace_text(connection.interfaces, text); break;
        case DM_OPTION_SERVER: dm_replace_text(connection.server, text); break;
        case DM_OPTION_TIMEOUT: connection.timeout = leading_integer(text); break;
        default: break;
    }
    return true;
}

bool read_option(Connection& connection, OptionForm form, std::string_view& cursor) {
    const std::span<const dm_keyword> own_options = connection.owner().own_options();
    const dm_keyword* const standard = dm_token_row(cursor, standard_options);
    const dm_keyword* const own = standard ? nullptr : dm_token_row(cursor, own_options);
    if (standard ? !(connection.engine->option_mask & 1 << standard->code) : !own) return false;

    std::optional<std::string> value;
    const bool readable = form == OptionForm::assignments
                              ? read_assigned_value(cursor, value)
                              : dm_read_option_value(cursor, {standard_options, own_options}, value);
    if (!readable) return false;
    char*& slot = standard ? connection.options[standard->code] : connection.engine_options[own - own_options.data()];
    if (value && !value->empty()) dm_replace_text(slot, *value);
    return !standard || apply_standard_option(connection, standard->code, value);
}

bool same_text(const char* one, const char* other) { return text_view(one) == text_view(other); }

}  // namespace

std::span<const dm_keyword> dm_standard_options() { return standard_options; }

int dm_read_connection_options(Connection& connection, OptionForm form, std::string_view text) {
    while (!(text = rt_skip_blanks(text)).empty()) {
        if (!read_option(connection, form, text)) return DM_BAD_ARGS;
    }
    return 0;
}

bool dm_read_option_value(std::string_view& cursor, std::initializer_list<std::span<const dm_keyword>> tables,
                          std::optional<std::string>& value) {
    cursor = rt_skip_blanks(cursor);
    if (cursor.starts_with('\'') || cursor.starts_with('"')) {
        value = ref_scan_quoted(cursor);
        return value && value->size() <= max_value_length;
    }
    std::string_view rest = cursor;
    const std::string_view word = ref_scan_word(rest);
    const auto has_word = [&](std::span<const dm_keyword> table) {
        return std::ranges::any_of(table, [&](const dm_keyword& row) { return equals_caseless(word, row.name); });
    };
    if (word.empty() || std::ranges::any_of(tables, has_word)) return true;
    value = word;
    cursor = rest;
    return word.size() <= max_value_length;
}

bool dm_same_options(const Connection& one, const Connection& other) {
    return std::ranges::equal(one.options, other.options, same_text) &&
           std::ranges::equal(one.own_engine_options, other.own_engine_options, same_text) &&
           same_text(one.database, other.database) && one.has(DM_CONNECTION_SECURE) == other.has(DM_CONNECTION_SECURE);
}

const char* dm_connection_option_value(const Connection& connection, std::string_view option) {
    const std::optional<int> code = dm_token_keyword(option, standard_options);
    return code && *code != DM_OPTION_PASSWORD ? connection.options[*code] : nullptr;
}

const char* dm_connection_engine_option_value(const Connection& connection, std::string_view option) {
    const std::span<const dm_keyword> own_options = connection.owner().own_options();
    const dm_keyword* const row = dm_token_row(option, own_options);
    return row ? connection.engine_options[row - own_options.data()] : nullptr;
}

}  // namespace kov
