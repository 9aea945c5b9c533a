// SET, TYPE and DESCRIBE tell a cursor about its statement before it runs.
#include <algorithm>

#include "dm/cursor.h"
#include "dm/driver_calls.h"
#include "dm/statements/handlers.h"
#include "dm/tokens.h"
#include "fields/scanning.h"
#include "runtime/text.h"

namespace kov::dbms {
namespace {

constexpr std::size_t max_parameter_name_length = 30;
constexpr std::size_t max_type_name_length = 80;
constexpr std::size_t max_description_word_length = 254;

constexpr dm_keyword execute_modes[] = {
    {"EXECUTE_ALL", DM_EXECUTE_ALL},
    {"KEEP_WITH_LOCKS", DM_KEEP_WITH_LOCKS},
    {"KEEP_WITH_NOLOCKS", DM_KEEP_WITH_NOLOCKS},
    {"SINGLE_STEP", DM_SINGLE_STEP},
    {"STOP_AT_FETCH", DM_STOP_AT_FETCH},
};

// What follows the opening parenthesis: "length)" or "length scale)".
bool read_size(std::string_view& text, int most_length, int most_scale, dm_type_rec& entry) {
    entry.length = ref_scan_int(text).value_or(0);
    if (entry.length < 1 || entry.length > most_length) return false;
    if (dm_token_char(text, ')')) return true;
    entry.scale = ref_scan_int(text).value_or(-1);
    return most_scale > 0 && entry.scale >= 0 && entry.scale <= std::min(entry.length, most_scale) &&
           dm_token_char(text, ')');
}

int read_type(std::string_view& text, dm_type_rec& entry) {
    copy_text(entry.name, ref_scan_word(text).substr(0, max_parameter_name_length));
    const bool quoted = !text.empty() && ref_is_quote(text.front());
    const std::string name =
        quoted ? std::string(dm_token_text(text, max_type_name_length).value_or("")) : dm_token_ident(text);
    if (name.empty()) return DM_BAD_ARGS;

    dm_param_block& answer = dm_parameters();
    answer.value = answer.index = answer.length = 0;
    if (const int error = dm_call_driver_with(DM_OP_RESOLVE_TYPE, name)) return error;
    entry.code = answer.value;
    if (!dm_token_char(text, '(')) return 0;
    return read_size(text, answer.index, answer.length, entry) ? 0 : DM_BAD_ARGS;
}

std::optional<ColumnDescription> read_description(std::string_view& text) {
    std::string_view words[3];
    for (std::string_view& word : words) {
        word = ref_scan_word(text).substr(0, max_description_word_length);
        if (word.starts_with(',') || word.ends_with(',')) return std::nullopt;
    }
    const auto [name, type, length_word] = words;
    if (name.empty()) return std::nullopt;
    const int length = leading_integer(length_word);
    if (!length_word.empty() && length < 1 && length != ColumnDescription::drivers_length) return std::nullopt;
    return ColumnDescription{std::string(name), std::string(type), length};
}

}  // namespace

int set(std::string_view text) {
    Cursor* const cursor = dm_current_cursor();
    if (!cursor) return DM_NO_CURSOR;
    if (const std::optional<int> mode = text.empty() ? DM_STOP_AT_FETCH : dm_token_keyword(text, execute_modes)) {
        cursor->execute_mode = *mode;
        return 0;
    }
    dm_parameters().value = DM_BAD_CMD;
    const int error = dm_call_driver_with(DM_OP_SET, text);
    return error != 0 ? error : dm_parameters().value;
}

int type(std::string_view text) {
    Cursor* const cursor = dm_current_cursor();
    if (!cursor) return DM_NO_CURSOR;

    const std::string without_commas = replace_all(text, ",", " ");
    std::vector<dm_type_rec> types;
    for (std::string_view rest = trim(without_commas); !rest.empty();) {
        if (const int error = read_type(rest, types.emplace_back())) return error;
    }
    cursor->declared_types = std::move(types);
    cursor->types = link_records(cursor->declared_types);
    return 0;
}

int describe(std::string_view text) {
    Cursor* const cursor = dm_current_cursor();
    if (!cursor) return DM_NO_CURSOR;

    cursor->descriptions.clear();
    std::vector<ColumnDescription> descriptions;
    for (text = trim(text); !text.empty(); text = trim(text)) {
        std::optional<ColumnDescription> description = read_description(text);
        if (!description) return DM_BAD_ARGS;
        descriptions.push_back(std::move(*description));
    }
    cursor->descriptions = std::move(descriptions);
    return 0;
}

}  // namespace kov::dbms
