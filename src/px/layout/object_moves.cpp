#include "px/layout/object_moves.h"

#include <kov/fields.h>

#include "fields/field_info.h"
#include "fields/sync_groups.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/arrays/scrolling.h"
#include "menus/grids/grid.h"
#include "menus/grids/grid_layout.h"
#include "objects/containers.h"
#include "px/fields/field.h"
#include "px/forms/sync.h"
#include "px/layout/object_geometry.h"
#include "px/settings/stored.h"
#include "px/widgets/label.h"
#include "px/widgets/widget.h"
#include "runtime/display_hook.h"
#include "screen/objects/labels.h"
#include "screen/properties/object_operations.h"

namespace kov {
namespace {

void store_and_apply(px_form_rec& form, object_rec& object, PxSetting setting, Axis axis, int pixels) {
    px_store_grid_units(form, object, setting, axis, pixels);
    px_apply_setting(setting, object);
}

void set_rows(field_rec& field, int rows) {
    rows = std::min(rows, fld_max_occurrences(field));
    if (rows == field.element_count()) return;
    if (sync_group_rec* group = fld_sync_group_of(field)) {
        fld_sync_set_limit(*group, SyncLimit::rows, rows);
    } else {
        fld_fset_field(field, FD_TASIZE, rows);
    }
}

// The field shows as many characters and rows as fit, but never more than it holds.
void resize_field(px_form_rec& form, px_array_rec& array, PixelSize size, PerAxis<bool> which) {
    field_rec& field = *array.field;
    const bool shows_rows = array.first().is_multi_occ();
    CharacterFit fit{.field = &array.first(), .size = size};
    px_send(PX_OP_SIZE_TO_CHARS, 0, fit);
    for (const Axis axis : both_axes) {
        if (which[axis]) store_and_apply(form, field, size_settings[axis], axis, size[axis]);
    }
    if (which.horizontal && fit.columns > 0 && !field.first().bits.has(ElementBit::word_wrap)) {
        const int length = std::min(fit.columns, field.data_length());
        if (length != field.length) fld_fset_field(field, FD_TLENG, length);
    }
    if (which.vertical && fit.rows > 0 && shows_rows) set_rows(field, fit.rows);
}

void resize_label(px_form_rec& form, px_label_rec& record, PixelSize size, PerAxis<bool> which) {
    label_rec& label = *record.label;
    CharacterFit fit{.label = &record, .size = size};
    px_send(PX_OP_SIZE_TO_CHARS, 0, fit);
    if (which.horizontal && fit.columns > 0) scr_label_set_length(label, fit.columns);
    for (const Axis axis : both_axes) {
        if (which[axis]) store_and_apply(form, label, size_settings[axis], axis, size[axis]);
    }
}

// A grid that comes to show fewer rows keeps its current row in view, as the last row that it shows where it was
// below them: a list whose window grows smaller must not hide the row that shows selected.
void keep_current_row_shown(const box_rec& box) {
    const grid_rec* grid = grid_get_record(box);
    if (!grid || grid->members.empty() || !grid->members.front().field) return;
    scroll_rec* scroll = grid->members.front().field->scroll;
    if (!scroll || grid->current_row <= scroll->last_shown()) return;
    scrl_scroll_to(*scroll, grid->current_row - scroll->rows() + 1);
}

void resize_grid(px_widget_rec& widget, PixelSize size, PerAxis<bool> which) {
    box_rec& box = *widget.widget;
    const grid_rec* grid = grid_get_record(box);
    CharacterFit fit{.widget = &widget, .size = size};
    px_send(PX_OP_SIZE_TO_CHARS, 0, fit);
    px_widget_post_change(box, WidgetChange::grid_size);
    if (!grid) return;
    const int rows =
        which.vertical && fit.rows > 0 ? std::min(fit.rows, max_screen_size - box.top) : grid->onscreen_rows;
    const int width =
        which.horizontal && fit.columns > 0 ? std::min(fit.columns, max_screen_size - box.left) : grid->width;
    const int rows_before = grid->onscreen_rows;
    grid_set_size(box, rows, width);
    if (rows != rows_before) grid_page_with_rows(box, rows_before);
    if (rows < rows_before) keep_current_row_shown(box);
    widget.cells.size = {box.width(), box.height()};
}

// The old rectangle stays as it was, so that the layout sees what has grown.
void resize_widget(px_form_rec& form, px_widget_rec& widget, PixelSize size, PerAxis<bool> which) {
    const bool is_grid = widget.type == GraphType::grid;
    if (widget.type == GraphType::horizontal_line) which.vertical = false;
    if (widget.type == GraphType::vertical_line) which.horizontal = false;
    for (const Axis axis : both_axes) {
        if (!which[axis]) continue;
        px_store_grid_units(form, *widget.widget, is_grid ? size_settings[axis] : end_settings[axis], axis,
                            is_grid ? size[axis] : widget.rect.origin[axis] + size[axis]);
    }
    px_widget_refresh_memo(widget);
    if (is_grid) resize_grid(widget, size, which);
    px_form_relayout(form);
}

}  // namespace

int px_object_move_pixels(object_rec& object, PixelPoint position) {
    px_form_rec* form = px_form_of_object(&object);
    const field_rec* field = object_cast<field_rec>(&object);
    const std::optional<PixelRect> old = form && !(field && field->grid) ? px_object_bounds(object) : std::nullopt;
    if (!old) return px_no_object;
    const px_field_box_rec* frame = field ? px_array_of(*field)->field_box.get() : nullptr;

    const ObjectExtent extent = obj_extent(object);
    const PixelRect cells{{extent.left, extent.top}, {extent.right - extent.left + 1, extent.bottom - extent.top + 1}};
    const PixelSize screen_cells{form->screen->columns, form->screen->lines};
    PixelPoint cell;
    for (const Axis axis : both_axes) {
        const int last_cell = std::max(screen_cells[axis] - cells.size[axis], 0);
        position[axis] = std::max(position[axis] + (frame ? frame->margins[axis] : 0), 0);
        if (position[axis] / form->cell[axis] > last_cell) position[axis] = last_cell * form->cell[axis];
        cell[axis] = position[axis] / form->cell[axis];
    }
    obj_move_by(object, cell.y - cells.origin.y, cell.x - cells.origin.x);

    const box_rec* box = object_cast<box_rec>(&object);
    for (const Axis axis : both_axes) {
        if (box && !box->has(BoxFlag::grid)) {
            // A full-width bar reaches across the whole client area, wherever it is put.
            const bool across_all = axis == Axis::horizontal && box->has(BoxFlag::full_width);
            const int end = across_all ? form->client_size.width : position[axis] + old->size[axis];
            px_store_grid_units(*form, object, end_settings[axis], axis, end);
        }
        store_and_apply(*form, object, start_settings[axis], axis, position[axis]);
    }
    return px_ok;
}

int px_object_resize_pixels(object_rec& object, PixelSize size, PerAxis<bool> which) {
    send_notice(PX_EV_OBJECT_RESIZE, 0,
                {&object, size.width, size.height, which[Axis::horizontal], which[Axis::vertical]});
    px_form_rec* form = px_form_of_object(&object);
    if (!form) return px_no_object;
    size = {std::max(size.width, 1), std::max(size.height, 1)};
    if (const field_rec* field = object_cast<field_rec>(&object); field && px_array_takes_room(px_array_of(*field))) {
        resize_field(*form, *px_array_of(*field), size, which);
    } else if (const label_rec* label = object_cast<label_rec>(&object); label && px_label_rec_of_object(*label)) {
        resize_label(*form, *px_label_rec_of_object(*label), size, which);
    } else if (const box_rec* box = object_cast<box_rec>(&object); box && px_widget_rec_of_object(*box)) {
        resize_widget(*form, *px_widget_rec_of_object(*box), size, which);
    } else {
        return px_no_object;
    }
    return px_ok;
}

}  // namespace kov
