#include "menus/grids/grid_text.h"

#include "fields/edit_mask.h"
#include "fields/reference.h"
#include "fields/text_edits.h"
#include "menus/grids/grid.h"

namespace kov {
namespace {

// Row numbers show at most this many digits, however wide their titles are.
constexpr int row_number_modulus = 100000;

std::string_view last_characters(std::string_view text, int count) {
    return text.substr(text.size() - std::min(text.size(), static_cast<size_t>(count)));
}

// The number modulo ten to the power of the width.
std::string number_within(int number, int width) {
    return std::to_string(std::stoi("0" + std::string(last_characters(std::to_string(number), width))));
}

// A, ... Z, AA, AB, ...
std::string column_letters(int column) {
    constexpr int alphabet = 26;
    std::string letters;
    for (; column > 0; column = (column - 1) / alphabet) {
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % alphabet));
    }
    return letters;
}

std::string centred(std::string_view text, size_t width) {
    std::string title(text.size() < width ? (width - text.size()) / 2 : 0, ' ');
    title.append(text).resize(width, ' ');
    return title;
}

std::optional<std::string> occurrence_text(const field_rec* member, int row) {
    const std::optional<reference_rec> reference = member ? ref_from_field(*member, row) : std::nullopt;
    if (!reference) return std::nullopt;
    return val_mask_merge_ref(*reference);
}

}  // namespace

std::optional<std::string> grid_row_title_text(const box_rec& grid, int row) {
    const grid_rec* record = grid_get_record(grid);
    if (!record || row < 0 || row > std::max(record->max_occurrences, record->onscreen_rows)) return std::nullopt;
    if (row == 0 && record->column_titles == ColumnTitles::none) return "";

    const int width = record->row_title_width;
    if (width == 0) return std::nullopt;
    if (row == 0) return std::string(static_cast<size_t>(width), ' ');
    if (!record->has_title_column()) return val_justify(number_within(row % row_number_modulus, width), width, true);
    return val_justify(occurrence_text(grid_get_member(grid, 1), row).value_or(""), width, false);
}

std::optional<std::string> grid_column_title_text(const box_rec& grid, int column) {
    const grid_rec* record = grid_get_record(grid);
    if (!record || column < 0) return std::nullopt;
    const ColumnTitles titles = record->column_titles;
    if (column == 0 && !(titles == ColumnTitles::member_titles && record->has_title_column())) {
        return grid_row_title_text(grid, 0);
    }

    const field_rec* member = grid_get_visible_member(grid, column);
    if (!member) return std::nullopt;
    const int width = member->length;
    switch (titles) {
        case ColumnTitles::none: break;
        case ColumnTitles::numbers: return centred(number_within(column, width), member->length);
        case ColumnTitles::letters: return centred(last_characters(column_letters(column), width), member->length);
        case ColumnTitles::member_titles: return centred(member->items.text(ItemCode::column_title), member->length);
    }
    return std::nullopt;
}

std::optional<std::string> grid_get_cell_value(const box_rec& grid, int row, int column) {
    if (row < 0 || column < 0 || (row == 0 && column == 0)) return std::nullopt;
    if (column == 0) return grid_row_title_text(grid, row);
    if (row == 0) return grid_column_title_text(grid, column);
    return occurrence_text(grid_get_visible_member(grid, column), row);
}

}  // namespace kov
