// The lines of CATQUERY and REDIRECT: the columns side by side, as many as fit.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "dm/data/column.h"

namespace kov {

struct Cursor;

// The width and the formats that a FORMAT text gives the column: "%8.2", or the name of a field to imitate.
Target dm_format_target(const Column& column, std::string_view format);
// A place in a line that looks like the target.
Target dm_line_target(const Target& target);

std::string dm_heading_line(const Cursor& cursor);
std::string dm_dash_line(const Cursor& cursor);
// `row` has a cell for each column. 0 or a message number.
int dm_row_line(Cursor& cursor, std::span<const Cell> row, std::string& line);

}  // namespace kov
