#include "widgets/grid/grid_view.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "mswin/gdi/fonts.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "px/widgets/grid.h"
#include "widgets/fields/widget_hooks.h"
#include "widgets/grid/member_control.h"

namespace kov {
namespace {

// A hidden title row or column, and the column of a grid without members, cannot be made smaller.
constexpr int least_size = 1;

GridMemberControl* control_for_column(const px_widget_rec& grid, int column) {
    px_array_rec* const array = px_grid_member_rec(grid, column - 1);
    GridMemberControl* const control = array ? GridMemberControl::of(&array->first()) : nullptr;
    return control && control->is_open() ? control : nullptr;
}

}  // namespace

GridView* GridView::of(HWND window) {
    const wc_graph_node* const node = wc_graph_of(window);
    return node ? of(node->widget) : nullptr;
}

GridView* GridView::of(const px_widget_rec* widget) {
    GridView* const grid = widget && widget->type == GraphType::grid ? window_data<GridView>(widget) : nullptr;
    return grid && grid->window ? grid : nullptr;
}

bool GridView::on_hidden_screen() const { return px_screen_is_hidden(screen()); }

GridMemberControl* GridView::member(int column) const {
    return static_cast<GridMemberControl*>(KGTBLGetKovColumnPointer(window, column));
}

int GridView::column_of(const GridMemberControl& control) const {
    int column = columns();
    while (column >= 0 && member(column) != &control) --column;
    return column;
}

std::vector<const GridMemberControl*> GridView::members_by_column() const {
    std::vector<const GridMemberControl*> members;
    for (int column = 0; column <= columns(); ++column) members.push_back(member(column));
    return members;
}

void GridView::update_columns() {
    KGTBLEndEdit(window, FALSE);
    const std::vector<const GridMemberControl*> before = members_by_column();
    for (int column = columns(); column >= 0; --column) KGTBLRemoveKovColumnPointer(window, column);
    const int members = grid_visible_count(box());
    if (std::max(members, 1) != columns()) KGTBLSetColumns(window, std::max(members, 1));
    if (members == 0) KGTBLClearSelection(window);

    for (int column = 0; column <= columns(); ++column) {
        GridMemberControl* const control = control_for_column(*widget, column);
        if (control) control->tie_to(window);
        KGTBLAddKovColumnPointer(window, column, control);
        update_column_width(column);
    }
    update_fixed_columns();
    update_row_count();
    update_row_height();
    // The grid shows its new sizes itself. A column that has another member shows other cells; one that has the same
    // shows what it showed, and painted again, over a window drawn whole, it would be seen blank and then filled.
    if (members_by_column() != before) InvalidateRect(window, nullptr, TRUE);
}

void GridView::update_members() {
    const std::vector<const GridMemberControl*> before = members_by_column();
    update_columns();
    int added = 0;
    for (int column = 1; column <= columns(); ++column) {
        if (member(column) && std::ranges::find(before, member(column)) == before.end()) added = column;
    }
    if (added == 0) return;
    SendMessageA(window, grid_column_refreshed, static_cast<WPARAM>(added), 0);
    const bool members_coming = !had_every_member_;
    int tied = 0;
    for (int column = 1; column <= columns(); ++column) tied += member(column) != nullptr;
    had_every_member_ = tied >= grid_visible_count(box());
    if (members_coming || widget->rect.size != PixelSize{} || grid_keeps_old_widget_sizes()) fit_window();
    if (!on_hidden_screen() && added >= std::ssize(before)) KGTBLShowCell(window, 0, added);
    wc_hooks.tooltip_add(*this);
}

int GridView::character_width(int column) const {
    const GridMemberControl* const control = member(column);
    const Font chosen = column == 0 ? font : control ? control->font : mw_object_font(*form);
    constexpr int fallback = 15;
    const int width = chosen.metrics().average_width;
    return width > 0 ? width : fallback;
}

void GridView::update_column_width(int column) {
    if (const GridMemberControl* const control = member(column)) {
        const int width = control->field->field().length * character_width(column) + grid_column_padding;
        if (width != KGTBLGetColumnWidth(window, column)) KGTBLSetColumnWidth(window, column, width);
    } else if (column > 0 || (column == 0 && settings().row_titles != RowTitles::numbers)) {
        KGTBLSetColumnWidth(window, column, least_size);
    }
}

void GridView::update_fixed_columns() {
    const int fixed = settings().frozen_columns + 1;
    if (fixed != KGTBLGetFixedColumns(window)) KGTBLSetFixedColumns(window, fixed);
}

void GridView::forget_member(const GridMemberControl& control) {
    if (editing == &control) KGTBLEndEdit(window, FALSE);
    const int column = column_of(control);
    if (column < 0) return;
    KGTBLRemoveKovColumnPointer(window, column);
    PostMessageA(window, grid_members_changed, 0, 0);
}

void GridView::update_row_count() {
    const int count = std::max({px_grid_get_rows_field(*widget), px_grid_first_member_rows(*widget), 1});
    if (count == rows()) return;
    KGTBLSetRows(window, count);
    fit_selection_rows();
}

void GridView::insert_rows(int first, int count) {
    KGTBLInsertRowsAfter(window, std::min(first - 1, rows()), count);
    fit_selection_rows();
}

void GridView::delete_rows(int first, int count) {
    const int visible = KGTBLGetVisibleRows(window);
    const int last = rows() - count;
    if (last < KGTBLGetTopRow(window) + visible - 1) KGTBLScrollToRow(window, std::max(last - visible + 1, 1));
    KGTBLRemoveRows(window, first, first + count - 1);
    fit_selection_rows();
}

// What can be selected is whole columns.
void GridView::fit_selection_rows() {
    for (int index = 1; index <= KGTBLGetSelectionSize(window); ++index) {
        kg_cell_range range{};
        KGTBLGetSelection(window, &range, index);
        range.bottom = rows();
        KGTBLChangeSelection(window, &range, index);
    }
}

void GridView::update_colors() {
    KGTBLSetOutsideColor(window, fill() ? mw_color_to_palette(fill().exact()) : GetSysColor(COLOR_WINDOW));
    KGTBLSetGridColor(window, mw_color_to_palette(pen_color()), mw_color_to_palette(pen_color()));
    InvalidateRect(window, nullptr, TRUE);
}

void GridView::update_stripe() {
    const int row = settings().stripe_current_row ? settings().current_row : 0;
    const int previous = std::exchange(striped_row_, row);
    if (row == previous) return;
    if (row != 0 && !editing) KGTBLSetCurrentCell(window, row, KGTBLGetCurrentColumn(window));
    for (int column = 1; column <= columns(); ++column) {
        if (previous != 0) KGTBLInvalidateAndEraseCell(window, previous, column);
        if (row != 0) KGTBLInvalidateAndEraseCell(window, row, column);
    }
}

void GridView::align_visible_cells() {
    const int top = KGTBLGetTopRow(window);
    const int bottom = std::min(top + KGTBLGetVisibleRows(window) + 1, rows());
    for (int column = 0; column <= columns(); ++column) {
        const GridMemberControl* const control = member(column);
        if (!control) continue;
        const kg_attr_rec wanted{.flags =
                                     px_field_is_right_aligned(control->element()) ? KG_ALIGN_RIGHT : KG_ALIGN_LEFT};
        for (int row = std::max(top, 1); row <= bottom; ++row) {
            kg_attr_rec present{};
            KGTBLGetAttr(window, row, column, &present);
            if ((present.flags & KG_ALIGN_MASK) == wanted.flags) continue;
            KGTBLModifyAttr(window, row, column, &wanted, KG_PART_FLAGS, KG_ALIGN_MASK);
        }
    }
}

}  // namespace kov
