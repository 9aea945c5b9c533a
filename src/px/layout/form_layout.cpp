#include "px/layout/form_layout.h"

#include <kov/fields.h>
#include <kov/presentation.h>

#include "fields/field_info.h"
#include "fields/sync_groups.h"
#include "menus/grids/grid.h"
#include "objects/application.h"
#include "objects/colors.h"
#include "px/fields/field.h"
#include "px/forms/form_window.h"
#include "px/forms/sync.h"
#include "px/forms/window_geometry.h"
#include "px/layout/auto_resize.h"
#include "px/layout/field_order.h"
#include "px/layout/form_size.h"
#include "px/layout/pass.h"
#include "px/layout/reposition.h"
#include "px/settings/stored.h"
#include "px/widgets/label.h"
#include "px/widgets/widget.h"
#include "runtime/boundary.h"
#include "screen/objects/boxes.h"
#include "screen/objects/labels.h"
#include "screen/properties/rebuild.h"
#include "screen/windows/viewport.h"

namespace kov {
namespace {

void px_layout_apply_pixels(const PlacedObject& placed) {
    if (const field_rec* field = object_cast<field_rec>(placed.object)) {
        px_array_of(*field)->position = placed.rect.origin;
    } else if (const label_rec* label = object_cast<label_rec>(placed.object)) {
        px_label_rec_of_object(*label)->position = placed.rect.origin;
    } else {
        px_widget_rec& widget = *px_widget_rec_of_object(static_cast<box_rec&>(*placed.object));
        widget.rect.origin = placed.rect.origin;
        if (widget.type != GraphType::grid) widget.rect.size = placed.rect.size;
    }
}

PixelRect within_screen_limits(PixelRect cells) {
    for (const Axis axis : both_axes) {
        cells.size[axis] = std::min(cells.size[axis], max_screen_size);
        cells.origin[axis] = std::min(cells.origin[axis], max_screen_size - cells.size[axis]);
    }
    return cells;
}

// On a screen that takes input, only the fields that were placed by a setting follow with their cells.
void px_layout_apply_cells(const PlacedObject& placed, bool everything) {
    const PixelRect cells = within_screen_limits(placed.rect);
    if (field_rec* field = object_cast<field_rec>(placed.object)) {
        px_array_rec& array = *px_array_of(*field);
        if (!everything && !array.flags.has(ArrayFlag::placed_by_setting)) return;
        array.flags.clear(ArrayFlag::placed_by_setting);
        array.cells = cells.origin;
        fld_fset_field(*field, FD_COLM, cells.origin.x);
        fld_fset_field(*field, FD_LINE, cells.origin.y);
    } else if (!everything) {
        return;
    } else if (label_rec* label = object_cast<label_rec>(placed.object)) {
        px_label_rec_of_object(*label)->cells = cells.origin;
        scr_label_move(*label, cells.origin.y, cells.origin.x);
    } else {
        box_rec& box = static_cast<box_rec&>(*placed.object);
        px_widget_rec_of_object(box)->cells = cells;
        scr_box_move(box, cells.origin.y, cells.origin.x);
        scr_box_resize(box, cells.size.height, cells.size.width);
    }
    if (!everything || !scr_px_flag_value(*placed.object, PxFlag::keep_image_size)) return;
    for (const Axis axis : both_axes) px_store_pixels(*placed.object, kept_image_settings[axis], cells.size[axis]);
}

// Gives the objects the lines and columns that come closest to where they stand in pixels.
void px_layout_regrid(px_form_rec& form) {
    screen_rec& screen = *form.screen;
    const bool everything = px_screen_is_hidden(screen);
    const FormLayout layout = px_layout_collect(form, {.repeat = true, .cells = true}, form.client_size);
    for (const PlacedObject& placed : layout.objects) px_layout_apply_cells(placed, everything);
    if (everything) {
        scr_set_size_of(screen, std::min(layout.size.height, max_screen_size),
                        std::min(layout.size.width, max_screen_size));
    }
    screen.flags.clear(ScreenFlag::needs_regrid);
    obj_screen_rebuild(screen);
    // The windows stand right already.
    form.flags.set(FormFlag::laid_out);
    form.changes.clear(FormChange::layout);
}

// A layout afresh starts from the screen's lines and columns, but where the objects have followed the window it keeps
// the room that they took, at the cell size of now: else the window would show that room beyond the contents, and the
// objects would take it a second time at its next resize.
PixelSize old_extent(const px_form_rec& form, bool repeat) {
    const PixelSize cell = repeat ? form.base_cell : form.cell;
    PixelSize extent{form.screen->columns * cell.width, form.screen->lines * cell.height};
    for (const Axis axis : both_axes) {
        if (form.client_size[axis] <= 0 || !(repeat || form.followed_window[axis])) continue;
        const int made_for = repeat ? cell[axis] : form.base_cell[axis];
        extent[axis] = made_for > 0 ? form.client_size[axis] * cell[axis] / made_for : form.client_size[axis];
    }
    return extent;
}

// A window that showed all its contents goes on doing so; any other keeps the size that it was given.
PixelSize window_size_for(px_form_rec& form, PixelSize contents, PixelSize old_contents, bool repeat) {
    const std::optional<PixelSize> now = px_ask_size(PX_OP_FORM_GET_CLIENT_SIZE, form);
    if (form.has(FormFlag::in_pane) && now) return *now;

    const Viewport viewport = win_viewport_of(*form.screen);
    const PixelSize visible{viewport.columns, viewport.lines};
    const PixelSize cells{form.screen->columns, form.screen->lines};
    PixelSize size = contents;
    for (const Axis axis : both_axes) {
        if (repeat && form.window_size[axis] > 0) {
            const bool showed_all = form.window_size[axis] == old_contents[axis] && !form.has(FormFlag::auto_resized);
            if (!showed_all) size[axis] = form.window_size[axis];
        } else if (cells[axis] > 0 && visible[axis] < cells[axis]) {
            size[axis] = contents[axis] * visible[axis] / cells[axis];
        }
    }
    return size;
}

// The rounding of an automatic resize must not bring up scroll bars.
PixelSize fitted_to_window(px_form_rec& form, PixelSize contents) {
    const PixelSize needed = px_form_content_extent(form).value_or(contents);
    for (const Axis axis : both_axes) {
        if (needed[axis] <= form.window_size[axis] + 1)
            contents[axis] = std::min(contents[axis], form.window_size[axis]);
    }
    return contents;
}

// A grid's window may have room for fewer rows than its members show.
void limit_grid_rows(const screen_rec& screen) {
    for (const auto& box : screen.boxes) {
        const field_rec* member = box->has(BoxFlag::grid) ? grid_get_visible_member(*box, 1) : nullptr;
        px_array_rec* array = member ? px_array_of(*member) : nullptr;
        sync_group_rec* group = array ? fld_sync_group_of(*member) : nullptr;
        if (!group) continue;
        FieldRange range{&array->first()};
        const bool known = px_send(PX_OP_FIELD_VISIBLE_RANGE, 0, range) == px_ok && range.count > 0;
        if (known && range.count < member->element_count()) fld_sync_set_limit(*group, SyncLimit::rows, range.count);
    }
}

void order_fields(px_form_rec& form, bool changed, bool repeat) {
    screen_rec& screen = *form.screen;
    const bool hidden = px_screen_is_hidden(screen);
    if (changed && repeat && (hidden || (screen.has(ScreenFlag::needs_regrid) && !px_is_report_screen(screen)))) {
        px_layout_regrid(form);
    } else if (app_flag(AppFlag::gui_field_numbering)) {
        obj_screen_rebuild(screen);
    }
}

// Either step may have fields made anew, which is only noted for a form that has its window.
void settle_fields(px_form_rec& form, bool changed, bool repeat) {
    const bool had_window = form.has(FormFlag::has_window);
    form.flags.set(FormFlag::has_window);
    order_fields(form, changed, repeat);
    limit_grid_rows(*form.screen);
    form.flags.set(FormFlag::has_window, had_window);
}

// A pane is as large as its splitter makes it, and it may have taken that size before its form was laid out, so that
// its window never told of it: the objects that follow the window follow the pane from its first layout, as they
// follow a window that the user sized, from the size that they were laid out for. True when any of them was resized.
bool follow_pane(px_form_rec& form, PixelSize followed, PixelSize contents) {
    if (!form.has(FormFlag::in_pane) || form.window_size == followed) return false;
    const bool known = followed.width > 0 && followed.height > 0;
    return px_form_auto_resize(form, known ? followed : contents, form.window_size);
}

}  // namespace

int px_form_layout(px_form_rec& form) {
    if (!form.screen || px_send(PX_OP_FORM_HAS_WINDOW, 0, form) == 0) return px_no_object;
    screen_rec& screen = *form.screen;
    const bool repeat = screen.add_in_byte == layout_done;
    const bool solve = !(repeat && form.has(FormFlag::laid_out)) && !px_is_report_screen(screen);
    const PixelSize old_contents = form.client_size;

    px_layout_follow_cells(form);
    for (const auto& field : screen.fields) px_array_align_spacing(*field);
    FormLayout layout{.size = old_extent(form, repeat), .changed = true};
    if (solve) layout = px_layout_collect(form, {.repeat = repeat}, layout.size);
    for (const PlacedObject& placed : layout.objects) px_layout_apply_pixels(placed);
    if (solve || !form.has(FormFlag::laid_out) || form.changes.has(FormChange::contents_size)) px_form_reposition(form);
    form.base_cell = form.cell;
    form.flags.set(FormFlag::laid_out);

    if (!solve) {
        const PixelSize needed = px_form_content_extent(form).value_or(layout.size);
        layout.size = {std::max(layout.size.width, needed.width), std::max(layout.size.height, needed.height)};
    }
    if (form.has(FormFlag::auto_resized)) layout.size = fitted_to_window(form, layout.size);
    const PixelSize followed = form.window_size;
    px_form_set_client_size(form, layout.size);
    px_form_set_window_size(form, window_size_for(form, layout.size, old_contents, repeat));
    screen.add_in_byte = layout_done;

    form.stored_size = {};
    form.flags.clear(FormFlag::auto_resized);
    form.changes.clear(FormChange::contents_size);
    settle_fields(form, layout.changed || screen.has(ScreenFlag::needs_regrid), repeat);
    obj_apply_screen_colors(screen);
    if (follow_pane(form, followed, layout.size)) return px_form_layout(form);
    return layout.changed ? 1 : 0;
}

}  // namespace kov

int sm_adjust_area() try {
    using namespace kov;
    if (!current_screen) return 0;
    current_screen->add_in_byte = layout_readjust;
    px_form_rec* form = px_form_of_object(current_screen);
    if (!form) return px_no_object;
    px_form_changed(*form, FormChange::layout);
    return 0;
}
KOV_BOUNDARY(-1)
