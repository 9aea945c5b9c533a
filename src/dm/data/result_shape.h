// The statements that say where a cursor's rows go. Each takes what follows its keyword and answers 0 or a message.
#pragma once

#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

struct Cursor;

// Texts given to columns by their number (from 1) or by their name.
struct ColumnTexts {
    // The column's own name when it has neither.
    std::string_view text_for(std::string_view name, int number) const;

    std::map<int, std::string> by_number;
    std::map<std::string, std::string, std::less<>> by_name;
};

struct ColumnSet {
    bool contains(std::string_view name, int number) const;

    std::set<int> numbers;
    std::set<std::string, std::less<>> names;
    bool all = false;
};

struct ResultShape {
    int start_row = 1;
    int first_occurrence = 1;  // negative: the screen's current occurrence
    int max_occurrences = std::numeric_limits<int>::max();
    ColumnTexts aliases{};
    ColumnTexts formats{};
    ColumnSet unique_columns{};
    std::vector<std::string> name_targets{};
};

int dm_alias_statement(std::string_view text);
int dm_column_names_statement(std::string_view text);
int dm_format_statement(std::string_view text);
int dm_start_statement(std::string_view text);
int dm_supreps_statement(std::string_view text);
int dm_unique_statement(std::string_view text);
int dm_occur_statement(std::string_view text);

// The target of the current cursor's column of that name and number (from 1), by the aliases in effect.
std::string dm_alias_target(std::string_view column_name, int column_number);
// Whether a value that equals the one before it is left out.
bool dm_is_suppressed(const Cursor& cursor, std::string_view column_name, int column_number);
// Writes the names of the select columns into the COLUMN_NAMES targets.
void dm_column_names_put(Cursor& cursor);

}  // namespace kov
