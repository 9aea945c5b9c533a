#include "dm/data/lines.h"

#include <algorithm>

#include "dm/cursor.h"
#include "dm/data/store_value.h"
#include "fields/text_edits.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int longest_line = 1023;
constexpr std::string_view digits = "0123456789";

std::string_view take_any(std::string_view& cursor, std::string_view characters) {
    const std::string_view taken = cursor.substr(0, cursor.find_first_not_of(characters));
    cursor.remove_prefix(taken.size());
    return taken;
}

// Only the flags, the width and the precision reach printf; the rest is shown as it is.
std::string number_format(std::string_view text) {
    text.remove_prefix(1);
    std::string format = '%' + std::string(take_any(text, "-+ #0"));
    format += take_any(text, digits);
    if (!take_any(text, ".").empty()) {
        format += format_text(".%d", std::min(leading_integer(take_any(text, digits)), longest_line));
    }
    take_any(text, "f");
    return format + 'f' + replace_all(text, "%", "%%");
}

int first_number(std::string_view text) {
    return leading_integer(text.substr(std::min(text.find_first_of(digits), text.size())));
}

// `text_of` gives a column's text, which is padded to its width unless it ends a line that is `ragged`.
template <typename TextOf>
std::string make_line(const Cursor& cursor, bool ragged, TextOf text_of) {
    std::string line;
    std::size_t text_end = 0;
    for (std::size_t i = 0; i < cursor.select_columns.size(); ++i) {
        const int width = cursor.select_columns[i]->line_target.width;
        if (width <= 0) continue;
        const std::string_view separator = line.empty() ? std::string_view() : cursor.output.separator;
        if (width > longest_line - std::ssize(line) - std::ssize(separator)) break;

        const std::string text = val_justify(text_of(i, width), width, false);
        line += separator;
        text_end = line.size() + val_unjustify(text, false).size();
        line += text;
    }
    if (ragged) line.resize(text_end);
    return line;
}

}  // namespace

Target dm_format_target(const Column& column, std::string_view format) {
    if (format.starts_with('%')) return {.width = first_number(format), .number_format = number_format(format)};
    const auto model = dm_resolve_writable(format);
    return model ? dm_reference_target(*model) : Target{.width = column.described_length};
}

Target dm_line_target(const Target& target) {
    Target place = target;
    place.kind = Target::Kind::reference;
    place.keeps_occurrence = true;
    place.marks = {};
    return place;
}

std::string dm_heading_line(const Cursor& cursor) {
    return make_line(cursor, false, [&](std::size_t i, int) { return cursor.select_columns[i]->target_name; });
}

std::string dm_dash_line(const Cursor& cursor) {
    return make_line(cursor, false,
                     [](std::size_t, int width) { return std::string(static_cast<std::size_t>(width), '-'); });
}

int dm_row_line(Cursor& cursor, std::span<const Cell> row, std::string& line) {
    int error = 0;
    line = make_line(cursor, true, [&](std::size_t i, int width) {
        Column& column = *cursor.select_columns[i];
        std::string slot;
        column.line_target.reference = ref_into_slot(&column.target.reference, slot, width);
        if (error == 0) error = dm_store_value(column, column.line_target, 1, row[i]);
        return slot;
    });
    return error;
}

}  // namespace kov
