// Text offsets, and the lines and columns that show them.
#include <algorithm>

#include <kov/cursor.h>

#include "fields/field_info.h"
#include "menus/wrap/wrap.h"
#include "menus/wrap/wrap_state.h"
#include "objects/screen.h"
#include "screen/cursor/shifting.h"

namespace kov {
namespace {

std::optional<FormattedLine> format_line(const element_rec& element, int line) {
    const WrappedText* text = wrapped_text_of(element);
    if (!text || line > text->line_count()) return std::nullopt;
    return text->format(line);
}

}  // namespace

int scrl_wrap_line_count(const element_rec& element) {
    const WrappedText* text = wrapped_text_of(element);
    return text ? text->line_count() : 0;
}

int scrl_wrap_held_offset(const element_rec& element, int offset) {
    const WrappedText* text = wrapped_text_of(element);
    if (!text) return 0;
    offset = std::clamp(offset, 0, text->length());
    const int lines = element.field->scroll->maximum;
    return text->line_count() > lines ? std::min(offset, text->line_start(lines + 1) - 1) : offset;
}

int scrl_wrap_line_start(const element_rec& element, int line) {
    const WrappedText* text = wrapped_text_of(element);
    return text ? text->line_start(line) : 0;
}

std::optional<WrapPosition> scrl_wrap_locate(const element_rec& element, int offset) {
    const WrappedText* text = wrapped_text_of(element);
    if (!text || offset < 0 || offset > text->length()) return std::nullopt;
    const int line = text->line_of(offset);
    return WrapPosition{line, text->format(line).column_of(offset - text->line_start(line))};
}

std::optional<int> scrl_wrap_offset_of(const element_rec& element, WrapPosition position) {
    const std::optional<FormattedLine> line = format_line(element, position.line);
    if (!line) return std::nullopt;
    return scrl_wrap_line_start(element, position.line) + line->consumed_before(position.column);
}

int scrl_wrap_last_text_column(const element_rec& element, WrapPosition position) {
    const std::optional<FormattedLine> line = format_line(element, position.line);
    if (!line) return -1;
    int column = std::min(position.column, static_cast<int>(line->columns.size()) - 1);
    while (column >= 0 && line->at(column).kind == ColumnKind::empty) --column;
    return std::max(column, -1);
}

bool scrl_wrap_in_range(const element_rec& element, int line, bool first_row_only) {
    if (line == 0) line = fld_occurrence_of_element(element);
    if (first_row_only && line != 1) return false;
    return line <= scrl_wrap_line_count(element);
}

int scrl_wrap_cursor_offset(const element_rec& element) {
    const WrapPosition cursor{fld_occurrence_of_element(element), inp_value_offset(*element.field)};
    return scrl_wrap_offset_of(element, cursor).value_or(scrl_wrap_length(element));
}

int scrl_wrap_cursor_to_offset(element_rec& element, int offset) {
    const std::optional<WrapPosition> position = scrl_wrap_locate(element, offset);
    if (!position) return -1;
    const CurrentScreenScope scope(*element.field->owner);
    return sm_o_off_gofield(element.field->number(), position->line, position->column);
}

}  // namespace kov
