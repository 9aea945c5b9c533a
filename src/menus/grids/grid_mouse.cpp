#include "menus/grids/grid_mouse.h"

#include <string>

#include <kov/properties.h>
#include <kov/scroll.h>

#include "kpl/functions/dispatcher.h"
#include "menus/arrays/scroll_keys.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/arrays/scrolling.h"
#include "menus/grids/grid_drag.h"
#include "menus/tabs/tab.h"
#include "objects/properties.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/messages.h"
#include "screen/mouse/mouse_state.h"

namespace kov {
namespace {

scroll_rec* rows_of(const box_rec& grid) {
    const field_rec* first = grid_get_member(grid, 1);
    return first ? first->scroll : nullptr;
}

// `track` is the last thumb position. False when the grid is gone.
bool drag_vertical_thumb(box_rec& grid, int track) {
    const ObjectId id = obj_id_of(grid);
    for (DragStep step = DragStep::moved; step == DragStep::moved && !mouse_state.let_go();) {
        step = next_drag_step(id);
        if (step == DragStep::lost || !rows_of(grid)) return false;
        const ScreenPoint cell = mouse_state.point_on(*grid.owner);
        const int position = cell.line - grid_data_origin(grid).line - 1;
        if (cell.column != grid.right || position < 0 || position > track) continue;

        scroll_rec& rows = *rows_of(grid);
        const std::int64_t range = rows.item_count - rows.rows();
        scrl_scroll_to(rows, saturated_count((position * range + track / 2) / track + 1));
    }
    return true;
}

// The rows by which a click on the bar scrolls; 0 on the thumb.
int vertical_step(const scroll_rec& rows, int row, int track) {
    if (row == 0) return -1;
    if (row == rows.rows() - 1) return 1;
    if (row == rows.thumb) return 0;
    return row < rows.thumb ? -track : track;
}

void click_vertical_bar(box_rec& grid, int line) {
    const scroll_rec* rows = rows_of(grid);
    const int row = line - grid_data_origin(grid).line;
    if (!rows || row < 0 || row >= rows->rows()) return;

    const ObjectId id = obj_id_of(grid);
    const int before = rows->first_shown;
    const int track = rows->rows() - 3;
    if (const int step = vertical_step(*rows, row, track)) {
        sm_rscroll(rows->field->number(), step);
    } else if (track > 0 && drag_vertical_thumb(grid, track)) {
        rows = rows_of(grid);
        if (rows->first_shown != before && scrl_holds_cursor(*rows)) scrl_settle_cursor(rows->first_shown > before);
    }

    rows = obj_from_id(id) ? rows_of(grid) : nullptr;
    if (rows && rows->first_shown != before && scrl_holds_cursor(*rows)) {
        const element_rec& current = *current_screen->current_element;
        grid_set_current_row(grid, *rows->field, rows->first_shown + current.index());
    }
}

void drag_horizontal_thumb(box_rec& grid, const GridScrollBar& bar) {
    const ObjectId id = obj_id_of(grid);
    grid_rec& record = *grid_get_record(grid);
    const int track = bar.length - 2;
    record.thumb_state = bar.thumb;
    for (DragStep step = DragStep::moved; step == DragStep::moved && !mouse_state.let_go();) {
        step = next_drag_step(id);
        if (!obj_from_id(id)) return;
        const ScreenPoint cell = mouse_state.point_on(*grid.owner);
        const int position = cell.column - bar.column;
        if (step == DragStep::lost || cell.line != bar.line || position < 1 || position > track) continue;

        record.thumb_state = position;
        const int range = record.max_scroll_offset;
        grid_scroll_to_offset(grid, position == track ? range : range * (position - 1) / track);
    }
    grid_hold_view(grid);
    record.thumb_state = -record.thumb_state;
}

void click_horizontal_bar(box_rec& grid, int column) {
    const GridScrollBar bar = grid_scroll_thumb(grid);
    const int position = column - bar.column;
    if (bar.length < 2 || position < 0 || position >= bar.length) return;
    if ((bar.length < 4 || bar.thumb == 0) && grid_get_record(grid)->scroll_offset == 0) return;

    const int thumb = bar.thumb != 0 ? bar.thumb : bar.length;
    if (position == 0 || position == bar.length - 1) {
        grid_scroll_by_member(grid, position != 0);
    } else if (position == thumb) {
        drag_horizontal_thumb(grid, bar);
    } else {
        grid_scroll_by_member(grid, position > thumb);
    }
}

void click_column(box_rec& grid, ScreenPoint cell) {
    const grid_rec& record = *grid_get_record(grid);
    const int position = cell.column - grid.left - 1;
    const GridCell clicked = grid_cell_position(grid, 1, position);
    field_rec* member = grid_get_member(grid, clicked.member);
    if (!member || (record.has_title_column() && clicked.member == 1)) return;

    if (clicked.offset == member->length && position >= record.frozen_width) {
        grid_mouse_drag_column(grid, *member, ColumnDrag::resize);
    } else if (cell.line < grid_data_origin(grid).line) {
        grid_mouse_drag_column(grid, *member, ColumnDrag::move);
    }
}

void click_grid(box_rec& grid, ScreenPoint cell) {
    const grid_rec& record = *grid_get_record(grid);
    if (cell.column == grid.right && record.vert_scroll_bar) {
        click_vertical_bar(grid, cell.line);
    } else if (cell.line == grid.bottom && record.hor_scroll_bar) {
        click_horizontal_bar(grid, cell.column);
    } else if (record.column_move_resize && cell.line > grid.top) {
        click_column(grid, cell);
    }
}

}  // namespace

bool grid_mouse() {
    if (display_hook || !current_screen) return false;
    const ScreenPoint cell = mouse_state.point_on(*current_screen);
    for (const std::unique_ptr<box_rec>& box : current_screen->boxes) {
        if (!grid_get_record(*box) || !box->contains(cell.line, cell.column) || tab_widget_hidden(*box)) continue;
        if (mouse_state.fresh_press()) click_grid(*box, cell);
        return true;
    }
    return false;
}

void grid_column_click(int field_number) {
    const ObjectId member = obj_widget_id_by_number(current_screen_id, field_number);
    const int action = prop_fetch_int({member, PR_COLUMN_CLICK_ACTION});
    std::string function = action == PV_SORT ? "sm_obj_sort_auto" : "";
    if (action == PV_CUSTOM) function = prop_fetch_str({member, PR_COLUMN_CLICK_FUNC}).value_or("");

    if (prop_last_error() != 0) {
        report_message(prop_error_message(prop_last_error()));
    } else if (!function.empty()) {
        run_hook(function + "(" + std::to_string(member) + ")", HookCall::control());
    }
}

}  // namespace kov
