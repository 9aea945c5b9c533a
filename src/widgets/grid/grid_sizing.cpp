// The pixel sizes of a grid. Applications have laid their screens out by these formulas.
#include <algorithm>
#include <vector>

#include "mswin/gdi/fonts.h"
#include "mswin/monitors.h"
#include "objects/application.h"
#include "px/fields/field_data.h"
#include "px/widgets/grid.h"
#include "widgets/fields/placement.h"
#include "widgets/grid/grid_view.h"
#include "widgets/grid/member_control.h"

namespace kov {
namespace {

constexpr int frame_width = 2;
constexpr int frame_height = 3;
constexpr int room_to_measure = 14;

// A column that takes part in a stretch.
struct Stretched {
    int column;
    int width;
    int limit;
};

// Gives each in turn an equal share, beginning after the column that was served last time.
void share_out(std::vector<Stretched>& columns, int pixels) {
    static int last_served = 0;
    std::ranges::rotate(columns, std::ranges::upper_bound(columns, last_served, {}, &Stretched::column));
    const auto has_room = [](const Stretched& column) { return column.width != column.limit; };
    while (pixels != 0 && std::ranges::any_of(columns, has_room)) {
        const int share = std::max(std::abs(pixels) / static_cast<int>(std::ranges::count_if(columns, has_room)), 1);
        for (Stretched& column : columns) {
            if (pixels == 0 || !has_room(column)) continue;
            const int size = std::min({share, std::abs(pixels), std::abs(column.limit - column.width)});
            const int given = pixels < 0 ? -size : size;
            column.width += given;
            pixels -= given;
            last_served = column.column;
        }
    }
}

}  // namespace

int GridView::update_row_height() {
    if (rows() == 0) return KGTBLGetDefaultRowHeight(window);
    if (!member(1)) KGTBLSetColumnWidth(window, 1, room_to_measure);
    if (settings().column_titles != ColumnTitles::none) {
        KGTBLUpdateRowHeight(window, 0);
    } else {
        KGTBLSetRowHeight(window, 0, 1);
    }
    KGTBLUpdateRowHeight(window, 1);
    const int height = KGTBLGetRowHeight(window, 1);
    if (height != KGTBLGetDefaultRowHeight(window)) {
        KGTBLSetRowHeight(window, KG_ROWS_FROM_2, height);
        KGTBLSetDefaultRowHeight(window, height);
    }
    if (!member(1)) update_column_width(1);
    return height;
}

// The grid's width in characters is shared out over its columns, each in its own font.
int GridView::natural_width() const {
    int width = frame_width + KGTBLGetColumnWidth(window, 0);
    if (settings().vert_scroll_bar != 0) {
        const bool old_size = application().flags.has({AppFlag::thv420_widget_size, AppFlag::thv426_widget_size});
        width += GetSystemMetrics(SM_CXVSCROLL) + (old_size ? -1 : 1);
    }
    int left = settings().width;
    for (int column = 1; column <= columns() && left > 0; ++column) {
        const GridMemberControl* const control = member(column);
        const int taken = control ? std::min<int>(control->field->field().length, left) : left;
        const bool padded = !on_hidden_screen() || !control || !control->field->field().is_hidden();
        width += taken * character_width(column) + (padded ? grid_column_padding : 0);
        left -= taken;
    }
    return width + left * mw_font_metrics(*form).average_width;
}

int GridView::wanted_height() {
    const int row_height = update_row_height();
    if (widget->rect.size.height != 0) return widget->rect.size.height;
    return KGTBLGetRowHeight(window, 0) + std::max(px_grid_get_rows_field(*widget), 1) * row_height + frame_height +
           (settings().hor_scroll_bar != 0 ? GetSystemMetrics(SM_CYHSCROLL) : 0);
}

void GridView::fit_window() {
    const int height = wanted_height();
    set_size({widget->rect.size.width != 0 ? widget->rect.size.width : natural_width(), height});
}

// Under grid_member_auto_resize the columns follow a width that was set, once the interface has finished.
void GridView::set_size(PixelSize size) {
    rect.size = size;
    if (size == wc_window_get_size(window)) return;
    const int columns_end = client_rect(window).right - free_width();
    wc_window_set_size(window, size);
    if (widget->rect.size.width != 0 && IsWindowVisible(window) && app_flag(AppFlag::grid_member_auto_resize)) {
        PostMessageA(window, grid_width_changed, 0, client_rect(window).right - columns_end);
    }
}

int GridView::rows_fitting(int height) {
    const int row_height = std::max(update_row_height(), 1);
    height -= KGTBLGetRowHeight(window, 0) + (settings().hor_scroll_bar != 0 ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    return std::max(height / row_height, 1);
}

int GridView::columns_fitting(int width) const {
    if (settings().vert_scroll_bar != 0) width -= GetSystemMetrics(SM_CXVSCROLL) - 1;
    int left = width - KGTBLGetColumnWidth(window, 0) - frame_width;
    int characters = 0;
    for (int column = 1; column <= columns() && left > 0; ++column) {
        const int room = member(column) ? KGTBLGetColumnWidth(window, column) : left;
        const int taken = std::min(room - grid_column_padding, left);
        characters += taken / character_width(column) + 1;
        left -= taken;
    }
    if (left > 0) characters += left / character_width(columns() + 1);
    const std::size_t title = cell_text(1, 0).size();
    return characters + (title != 0 ? static_cast<int>(title) + 3 : 2);
}

int GridView::free_width() const {
    if (columns() == 1 && !member(1)) return 0;
    RECT last{};
    KGTBLGetCellRect(window, 1, columns(), &last);
    return std::max<int>(client_rect(window).right - last.right, 0);
}

void GridView::stretch_columns(int pixels) {
    if (pixels == 0 || (pixels < 0 && free_width() > 0)) return;
    std::vector<Stretched> stretched;
    for (int column = 1; column <= columns(); ++column) {
        const GridMemberControl* const control = member(column);
        if (!control || control->field->array->size.width != 0) continue;
        const int width = KGTBLGetColumnWidth(window, column);
        const int characters = pixels < 0 ? 1 : px_field_get_length(control->element());
        const int limit = characters * character_width(column) + grid_column_padding;
        if (pixels < 0 ? width > limit : width < limit) stretched.push_back({column, width, limit});
    }
    share_out(stretched, pixels);

    // Telling the interface may make the members' records, and this one, anew.
    const HWND grid = window;
    for (const Stretched& column : stretched) {
        const GridView* const view = of(grid);
        const GridMemberControl* const control = view ? view->member(column.column) : nullptr;
        if (!control) return;
        const int characters = (column.width - grid_column_padding) / view->character_width(column.column);
        if (characters != control->field->field().length) px_grid_set_column_width(*control->field->array, characters);
        view->set_column_width(column.column, column.width);
    }
}

}  // namespace kov
