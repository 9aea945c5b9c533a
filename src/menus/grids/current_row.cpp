#include "fields/field_info.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/grids/grid.h"
#include "menus/tabs/tab.h"
#include "objects/screen.h"
#include "screen/display/marks.h"

namespace kov {
namespace {

void move_stripe(grid_rec& grid, field_rec& member, int row) {
    const int old_row = std::exchange(grid.current_row, row);
    if (old_row == row || !grid.stripe_current_row) return;
    for (const int occurrence : {old_row, row}) {
        if (element_rec* element = scrl_element_showing(member, occurrence)) scr_mark_field_changed(*element);
    }
}

const element_rec* cursor_element(const box_rec& grid) {
    const element_rec* element = grid.owner ? grid.owner->current_element : nullptr;
    return element && element->field->grid == &grid ? element : nullptr;
}

}  // namespace

void grid_set_current_row(box_rec& grid, field_rec& member, int row) {
    grid_rec* record = grid_get_record(grid);
    if (!record || record->current_row == row) return;
    move_stripe(*record, member, row);
    if (!member.scroll) return;
    for (const scroll_rec* array : scrl_ring(*member.scroll)) {
        if (grid_rec* other = grid_record_of(*array->field)) move_stripe(*other, *array->field, row);
    }
}

void grid_current_row_from_element(element_rec& element) {
    field_rec& member = *element.field;
    if (member.grid) grid_set_current_row(*member.grid, member, fld_occurrence_of_element(element));
}

void grid_rows_moved(scroll_rec& scroll, int occurrence, int count) {
    for (const scroll_rec* array : scrl_ring(scroll)) {
        const grid_rec* grid = grid_record_of(*array->field);
        if (!grid) continue;
        if (grid->current_row < occurrence) return;
        const int row = std::max(occurrence, saturated_count(std::int64_t{grid->current_row} + count));
        grid_set_current_row(*grid->box, *array->field, std::min(row, array->maximum));
        return;
    }
}

int grid_get_current_column(const box_rec& grid) {
    const element_rec* element = cursor_element(grid);
    return element ? std::max(grid_member_visible_position(*element->field), 0) : 0;
}

}  // namespace kov
