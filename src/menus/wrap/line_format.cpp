#include "menus/wrap/line_format.h"

#include <algorithm>
#include <optional>

#include "menus/wrap/wrap_store.h"

namespace kov {
namespace {

// Hands out a store's characters one by one, asking the store for a line's worth at a time.
class TextReader {
public:
    TextReader(const WrapStore& store, int position, int batch) : store_(store), position_(position), batch_(batch) {}

    std::optional<char> next() {
        if (!available()) return std::nullopt;
        return buffer_[index_++];
    }

    // Takes the next character only where it is `wanted`.
    bool next_if(char wanted) {
        if (!available() || buffer_[index_] != wanted) return false;
        ++index_;
        return true;
    }

private:
    bool available() {
        if (index_ == buffer_.size()) {
            buffer_ = store_.read(position_, batch_);
            position_ += static_cast<int>(buffer_.size());
            index_ = 0;
        }
        return index_ < buffer_.size();
    }

    const WrapStore& store_;
    int position_;
    int batch_;
    std::string buffer_;
    size_t index_ = 0;
};

// Gives the word that reaches the margin back to the next line.
void cut_back_to_blank(FormattedLine& line) {
    const auto is_blank = [&](size_t column) {
        return line.columns[column].kind == ColumnKind::character && line.text[column] == ' ';
    };
    if (line.columns.back().kind != ColumnKind::character) return;
    size_t kept = line.columns.size();
    while (kept > 0 && !is_blank(kept - 1)) --kept;
    if (kept == 0) return;
    for (size_t column = kept; column < line.columns.size(); ++column) {
        line.columns[column] = {};
        line.text[column] = ' ';
    }
}

// True when the line was filled up to the margin.
bool fill_columns(FormattedLine& line, TextReader& reader, const WrapStyle& style) {
    size_t column = 0;
    while (column < line.columns.size()) {
        LineColumn& cell = line.columns[column];
        const std::optional<char> character = reader.next();
        if (!character) {
            cell.kind = ColumnKind::end_of_text;
            line.ends_text = true;
            return false;
        }
        ++cell.consumed;
        if (*character == '\n' || *character == '\r') {
            // Text written on Windows ends its lines with a carriage return and a line feed: one line end.
            if (*character == '\r' && reader.next_if('\n')) ++cell.consumed;
            cell.kind = ColumnKind::line_break;
            if (style.show_breaks) line.text[column] = '<';
            return false;
        }
        if (*character != '\t') {
            cell.kind = ColumnKind::character;
            line.text[column++] = *character;
        } else if (style.tab_width >= 1) {
            cell.kind = ColumnKind::tab;
            if (style.show_breaks) line.text[column] = '>';
            const auto stop = static_cast<size_t>(style.tab_width);
            column += stop - column % stop;
        }
    }
    return true;
}

}  // namespace

LineColumn FormattedLine::at(int column) const {
    return column >= 0 && column < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(column)]
                                                                    : LineColumn{};
}

int FormattedLine::consumed_before(int column) const {
    int count = 0;
    for (int before = 0; before < std::min(column, static_cast<int>(columns.size())); ++before) {
        count += at(before).consumed;
    }
    return count;
}

int FormattedLine::column_of(int character) const {
    int column = 0;
    for (; column + 1 < static_cast<int>(columns.size()); ++column) {
        character -= at(column).consumed;
        if (character < 0 || at(column).kind == ColumnKind::end_of_text) break;
    }
    return column;
}

FormattedLine format_wrapped_line(const WrapStore& store, int start, const WrapStyle& style) {
    const int width = std::max(style.width, 1);
    FormattedLine line;
    line.text.assign(static_cast<size_t>(width), ' ');
    line.columns.resize(static_cast<size_t>(width));

    TextReader reader(store, start, width);
    if (fill_columns(line, reader, style)) cut_back_to_blank(line);
    for (const LineColumn& column : line.columns) line.consumed += column.consumed;
    return line;
}

}  // namespace kov
