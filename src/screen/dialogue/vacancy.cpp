#include "screen/dialogue/vacancy.h"

#include <algorithm>

#include "objects/screen.h"

namespace kov {

bool AxisUse::presume_vacant(int position) {
    if (position >= capacity || uses_[position] == Use::kept) return false;
    uses_[position] = Use::vacant;
    return true;
}

int AxisUse::moved(int position) const {
    return position - static_cast<int>(std::count(uses_.begin(), uses_.begin() + position, Use::vacant));
}

void AxisUse::set(int first, int last, Use use) {
    for (int position = std::max(first, 0); position <= last && position < capacity; ++position) uses_[position] = use;
}

void Vacancy::survey(const std::function<bool(const element_rec&)>& stays) {
    taken_.assign(AxisUse::capacity, {});
    for (const auto& box : screen_.boxes) take({box->top, box->left, box->bottom, box->right});
    for (const auto& label : screen_.labels) {
        if (label->origin == LabelOrigin::temporary) continue;
        take({label->line, label->column, label->line, label->column + label->length() - 1});
    }
    for (const element_rec* element : screen_.elements) {
        // A grid's members lie inside its frame, whatever their lengths.
        if (element->field->grid || !stays(*element)) continue;
        take({element->line, element->column, element->line, element->column + element->field->length - 1});
    }
}

void Vacancy::examine(const CellRect& area) {
    for (int line = area.top; line <= area.bottom && line < screen_.lines; ++line) examine_line(line);
    for (int column = area.left; column <= area.right && column < screen_.columns; ++column) examine_column(column);
}

void Vacancy::take(const CellRect& area) {
    for (int line = area.top; line <= area.bottom; ++line) {
        for (int column = area.left; column <= area.right && column < AxisUse::capacity; ++column) {
            taken_[line][column] = true;
        }
    }
}

bool Vacancy::is_taken(int line, int column) const { return column >= 0 && taken_[line][column]; }

void Vacancy::keep_cell(int line, int column) {
    lines.keep(line, line);
    columns.keep(column, column);
}

void Vacancy::examine_line(int line) {
    if (!lines.presume_vacant(line)) return;
    for (int column = 0; column < screen_.columns; ++column) {
        if (is_taken(line, column)) return keep_cell(line, column);
    }
}

void Vacancy::examine_column(int column) {
    if (!columns.presume_vacant(column)) return;
    for (int line = 0; line < screen_.lines; ++line) {
        const bool is_only_gap = is_taken(line, column - 1) && is_taken(line, column + 1);
        if (is_taken(line, column) || is_only_gap) return keep_cell(line, column);
    }
}

}  // namespace kov
