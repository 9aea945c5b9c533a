#include "dm/data/result_shape.h"

#include <algorithm>
#include <optional>

#include "dm/cursor.h"
#include "dm/data/names.h"
#include "dm/data/targets.h"
#include "dm/tokens.h"
#include "fields/amounts.h"
#include "fields/scanning.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::size_t longest_quoted_word = 80;
constexpr int current_occurrence = -1;

// In compatibility mode all cursors go by this one's aliases and suppressed columns.
ResultShape& shared_shape() { return immortal<ResultShape>(); }

ResultShape* cursor_shape() {
    Cursor* cursor = dm_current_cursor();
    return cursor ? &cursor->shape : nullptr;
}

ResultShape* alias_shape() { return dm_dbi4_compatible() ? &shared_shape() : cursor_shape(); }

bool at_item_end(std::string_view cursor) { return cursor.empty() || cursor.front() == ','; }

std::optional<std::string> read_word(std::string_view& cursor) {
    if (ref_is_quote(cursor.front())) {
        const auto quoted = dm_token_text(cursor, longest_quoted_word);
        return quoted ? std::optional<std::string>(*quoted) : std::nullopt;
    }
    const auto reference = dm_scan_reference(cursor);
    if (!reference || reference->subscript != Subscript::none || reference->has_substring()) return std::nullopt;
    if (reference->field_number && !at_item_end(cursor)) return std::nullopt;
    return std::string(reference->text);
}

// An item is empty, "-", "text" or "column text". The last form does not take up a column number.
bool read_item(std::string_view& cursor, int& number, ColumnTexts& texts) {
    if (at_item_end(cursor) || dm_token_char(cursor, '-')) {
        ++number;
        return true;
    }
    const auto first = read_word(cursor);
    if (!first) return false;
    if (at_item_end(cursor)) {
        texts.by_number[number++] = *first;
        return true;
    }
    const auto second = read_word(cursor);
    if (second) texts.by_name[*first] = *second;
    return second.has_value();
}

// A list that is wrong leaves none.
template <typename List, typename ReadItem>
int read_list(std::string_view text, List& list, ReadItem read) {
    list = {};
    text = trim(text);
    if (text.empty()) return 0;

    List items;
    do {
        if (!read(text, items) || !at_item_end(text)) return DM_BAD_ARGS;
    } while (dm_token_char(text, ','));
    list = std::move(items);
    return 0;
}

int read_column_texts(std::string_view text, ColumnTexts& list) {
    int number = 1;
    return read_list(text, list,
                     [&](std::string_view& cursor, ColumnTexts& texts) { return read_item(cursor, number, texts); });
}

bool read_name_target(std::string_view& cursor, std::vector<std::string>& targets) {
    if (!cursor.empty() && ref_is_quote(cursor.front())) {
        const auto quoted = dm_token_text(cursor, dm_max_name_length);
        if (quoted) targets.emplace_back(*quoted);
        return quoted.has_value();
    }
    const std::string_view word = cursor.substr(0, cursor.find_first_of(", \t"));
    targets.emplace_back(word);
    cursor = rt_skip_blanks(cursor.substr(word.size()));
    return word.size() <= dm_max_name_length;
}

// What is neither a number nor a name is passed over.
bool read_unique_column(std::string_view& cursor, ColumnSet& columns) {
    std::string_view item = cursor.substr(0, cursor.find(','));
    cursor.remove_prefix(item.size());
    if (!item.empty() && is_digit(item.front())) {
        columns.numbers.insert(leading_integer(item));
    } else if (const auto name = ref_scan_field_designator(item)) {
        columns.names.emplace(*name);
    }
    return true;
}

struct OccurrenceRange {
    int first = 1;
    int count = std::numeric_limits<int>::max();
};

int read_maximum(std::string_view text, OccurrenceRange& range) {
    range.count = ref_scan_int(text).value_or(0);
    return range.count < 1 ? DM_BAD_ARGS : 0;
}

// "[first | CURRENT] [MAX count]"
int read_range(std::string_view text, OccurrenceRange& range) {
    text = trim(text);
    if (dm_token_is(text, "MAX")) {
        range.first = current_occurrence;
        return text.empty() ? 0 : read_maximum(text, range);
    }
    if (dm_token_is(text, "CURRENT")) {
        range.first = current_occurrence;
    } else {
        range.first = ref_scan_int(text).value_or(1);
        // A fraction of the first occurrence is passed over.
        if (text.starts_with(val_decimal_char()))
            text.remove_prefix(std::min(text.find_first_not_of("0123456789", 1), text.size()));
    }
    if (trim(text).empty()) return 0;
    return dm_token_is(text, "MAX") && !text.empty() ? read_maximum(text, range) : DM_KEYWORD;
}

}  // namespace

std::string_view ColumnTexts::text_for(std::string_view name, int number) const {
    if (const auto numbered = by_number.find(number); numbered != by_number.end()) return numbered->second;
    const auto named = by_name.find(name);
    return named != by_name.end() ? std::string_view(named->second) : name;
}

bool ColumnSet::contains(std::string_view name, int number) const {
    return all || numbers.contains(number) || names.contains(name);
}

int dm_alias_statement(std::string_view text) {
    ResultShape* shape = alias_shape();
    return shape ? read_column_texts(text, shape->aliases) : DM_NO_CURSOR;
}

int dm_format_statement(std::string_view text) {
    ResultShape* shape = cursor_shape();
    return shape ? read_column_texts(text, shape->formats) : DM_NO_CURSOR;
}

int dm_column_names_statement(std::string_view text) {
    ResultShape* shape = cursor_shape();
    return shape ? read_list(text, shape->name_targets, read_name_target) : DM_NO_CURSOR;
}

int dm_unique_statement(std::string_view text) {
    ResultShape* shape = cursor_shape();
    if (!shape) return DM_NO_CURSOR;
    const int result = read_list(text, shape->unique_columns, read_unique_column);
    shape->unique_columns.all = trim(text) == "*";
    return result;
}

int dm_supreps_statement(std::string_view text) {
    if (!dm_dbi4_compatible()) return dm_unique_statement(text);
    return read_list(text, shared_shape().unique_columns, read_unique_column);
}

int dm_occur_statement(std::string_view text) {
    OccurrenceRange range;
    if (const int error = read_range(text, range)) return error;

    ResultShape* shape = cursor_shape();
    if (shape) {
        shape->first_occurrence = range.first;
        shape->max_occurrences = range.count;
    }
    if (!dm_dbi4_compatible()) return shape ? 0 : DM_NO_CURSOR;
    dm_cursor_set_first_occurrence(range.first);
    dm_cursor_set_max_occurrences(range.count);
    return 0;
}

int dm_start_statement(std::string_view text) {
    const int row = trim(text).empty() ? 1 : leading_integer(text);
    ResultShape* shape = cursor_shape();
    if (shape) shape->start_row = row;
    if (!dm_dbi4_compatible()) return shape ? 0 : DM_NO_CURSOR;
    dm_cursor_set_start(row);
    return 0;
}

std::string dm_alias_target(std::string_view column_name, int column_number) {
    const ResultShape* shape = alias_shape();
    return std::string(shape ? shape->aliases.text_for(column_name, column_number) : column_name);
}

bool dm_is_suppressed(const Cursor& cursor, std::string_view column_name, int column_number) {
    if (dm_dbi4_compatible()) return shared_shape().unique_columns.numbers.contains(column_number);
    return cursor.shape.unique_columns.contains(column_name, column_number);
}

void dm_column_names_put(Cursor& cursor) {
    for (std::size_t i = 0; i < cursor.shape.name_targets.size(); ++i) {
        const auto target = dm_resolve_writable(cursor.shape.name_targets[i]);
        if (target) dm_put_text(*target, i < cursor.select_columns.size() ? cursor.select_columns[i]->name : "");
    }
}

}  // namespace kov
