#include "px/widgets/grid.h"

#include <kov/fields.h>

#include "fields/field_info.h"
#include "menus/grids/grid.h"
#include "px/fields/field.h"
#include "px/fields/field_data.h"
#include "px/forms/sync.h"
#include "px/opcodes.h"
#include "px/widgets/widget.h"
#include "runtime/display_hook.h"

namespace kov {
namespace {

void send_new_cells(px_field_rec& column, int first, int end) {
    px_send(PX_OP_FIELD_UPDATE_BATCH, true, column);
    FieldRange range{&column};
    if (px_send(PX_OP_FIELD_VISIBLE_RANGE, 0, range) != px_ok) {
        range = {&column, fld_occurrence_of_element(column.element()) - 1, column.field().element_count()};
    }
    for (int row = std::max(first, range.top + 1); row < std::min(end, range.top + 1 + range.count); ++row) {
        const std::string text = px_field_text_copy(column.element(), row);
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        px_send(PX_OP_FIELD_SET_TEXT, column.kind_code(), {&column, text, 0, static_cast<int>(text.size()) - 1, row});
    }
    px_send(PX_OP_FIELD_UPDATE_BATCH, false, column);
}

const grid_rec* grid_of(const field_rec& member) { return member.grid ? grid_get_record(*member.grid) : nullptr; }

bool user_may_change(const field_rec& member) {
    const grid_rec* grid = grid_of(member);
    if (!grid) return false;
    return px_screen_is_hidden(*member.owner) ||
           (grid->column_move_resize && px_grid_member_column(member) >= grid->frozen_columns);
}

// The windows show the new columns at once.
void columns_changed() {
    send_notice(PX_EV_GRID_COLUMNS_CHANGED, 4);
    px_sync();
}

}  // namespace

int px_grid_member_column(const field_rec& member) {
    return member.grid ? std::max(grid_member_visible_position(member) - 1, grid_no_column) : grid_no_column;
}

px_array_rec* px_grid_member_rec(const px_widget_rec& grid, int column) {
    const grid_rec* record = grid_get_record(*grid.widget);
    if (!record) return nullptr;
    const field_rec* member = nullptr;
    if (column >= 0) {
        member = grid_get_visible_member(*grid.widget, column + 1);
    } else if (column == grid_title_column && record->has_title_column() && !record->visible.empty()) {
        member = record->visible.front();
    }
    return member ? px_array_of(*member) : nullptr;
}

px_widget_rec* px_grid_rec_of_member(const px_array_rec& member) {
    return member.field->grid ? px_widget_rec_of_object(*member.field->grid) : nullptr;
}

int px_grid_columns_field(const px_widget_rec& grid) {
    const grid_rec* record = grid_get_record(*grid.widget);
    if (!record) return px_no_object;
    return record->onscreen_columns != 0 ? record->onscreen_columns : grid_visible_count(*grid.widget);
}

int px_grid_get_rows_field(const px_widget_rec& grid) {
    const grid_rec* record = grid_get_record(*grid.widget);
    return record && record->onscreen_rows != 0 ? record->onscreen_rows : px_grid_first_member_rows(grid);
}

int px_grid_first_member_rows(const px_widget_rec& grid) {
    const field_rec* member = grid_get_member(*grid.widget, 1);
    return member ? px_field_occ_in_use(*member) : 0;
}

void px_grid_insert_rows(px_widget_rec& grid, int first, int count) {
    if (px_send(PX_OP_GRID_ROWS, count, {&grid, first}) != px_ok || count <= 0) return;
    for (const field_rec* member : grid_members(*grid.widget)) {
        if (px_array_rec* array = px_array_of(*member)) send_new_cells(array->first(), first, first + count);
    }
}

bool px_grid_move_column(px_array_rec& array, int position) {
    field_rec& member = *array.field;
    if (!user_may_change(member)) return false;
    const int column = px_grid_member_column(member);
    if (column < position) --position;
    if (position == column) return true;
    send_notice(PX_EV_GRID_COLUMNS_CHANGING, 0, member.owner);
    if (!px_screen_is_hidden(*member.owner)) position = std::max(position, grid_of(member)->frozen_columns);
    grid_insert_member_at_column(*member.grid, member, position + 1);
    columns_changed();
    return true;
}

bool px_grid_set_column_width(px_array_rec& array, int characters) {
    field_rec& member = *array.field;
    if (!user_may_change(member)) return false;
    if (px_screen_is_hidden(*member.owner)) {
        send_notice(PX_EV_GRID_COLUMNS_CHANGING, 1, member.owner);
        fld_fset_field(member, FD_LENG, std::max(characters, 1));
    } else {
        fld_fset_field(member, FD_TLENG, std::clamp(characters, 1, std::max(fld_onscreen_length(member), 1)));
    }
    columns_changed();
    return true;
}

}  // namespace kov
