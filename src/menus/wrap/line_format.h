// Breaking word-wrapped text into lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kov {

class WrapStore;

// What one column of a line stands for.
enum class ColumnKind : uint8_t {
    empty,  // the rest of a tab, or the rest of the line
    character,
    tab,
    line_break,
    end_of_text,  // the first column after the text
};

struct LineColumn {
    ColumnKind kind = ColumnKind::empty;
    int consumed = 0;  // characters of the text; more than one after tabs that take no column
};

struct FormattedLine {
    // Empty outside the line.
    LineColumn at(int column) const;
    int consumed_before(int column) const;
    // The column of the line's n-th character (from 0), or of the end of the text.
    int column_of(int character) const;

    std::string text;  // as it is shown, blank-padded to the width
    std::vector<LineColumn> columns;
    int consumed = 0;
    bool ends_text = false;
};

struct WrapStyle {
    int width;
    int tab_width;             // below 1, tabs take no column
    bool show_breaks = false;  // line breaks as '<' and tabs as '>'
};

// Formats the line that starts at offset `start`. It ends after a line break or at the margin; a word that reaches the
// margin moves to the next line when a blank precedes it.
FormattedLine format_wrapped_line(const WrapStore& store, int start, const WrapStyle& style);

}  // namespace kov
