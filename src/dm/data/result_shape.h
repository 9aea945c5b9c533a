// The statements that say where a cursor's rows go. Each takes what follows its keyword and answers 0 or a message.
#pragma once

#include <limits>
#include <string>
#include <string_view>

namespace kov {

struct Cursor;

struct ResultShape {
    int start_row = 1;
    int first_occurrence = 1;  // negative: the screen's current occurrence
    int max_occurrences = std::numeric_limits<int>::max();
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
// Writes the names of the select columns into the COLUMN_NAMES targets.
void dm_column_names_put(Cursor& cursor);

}  // namespace kov
