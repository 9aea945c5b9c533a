#include "px/layout/reposition.h"

#include "menus/arrays/scroll_rec.h"
#include "px/fields/field.h"
#include "px/forms/form.h"
#include "px/layout/object_geometry.h"
#include "px/settings/stored.h"
#include "px/widgets/label.h"
#include "px/widgets/widget.h"

namespace kov {
namespace {

void store_origin(px_form_rec& form, object_rec& object, PixelPoint origin) {
    for (const Axis axis : both_axes) {
        px_store_pixels(object, pixel_start_settings[axis], origin[axis]);
        px_store_grid_units(form, object, start_settings[axis], axis, origin[axis]);
    }
}

void store_size(object_rec& object, CharacterFit fit) {
    for (const Axis axis : both_axes) px_store_pixels(object, pixel_size_settings[axis], fit.size[axis]);
    px_send(PX_OP_SIZE_TO_CHARS, 0, fit);
    scr_px_flag_set(object, PxSetting::text_extent, fit.columns != 0 ? std::to_string(fit.columns) : std::string());
}

void frame_field(px_array_rec& array) {
    std::optional<PixelRect> rect = px_array_rect(array);
    if (!rect) return;
    FieldSize own_margin{&array.first()};
    px_send(PX_OP_GRAPH_SIZE, 0, own_margin);
    for (const Axis axis : both_axes) {
        const int margin = array.field_box->margins[axis] + own_margin.size[axis];
        rect->origin[axis] -= margin;
        rect->size[axis] += 2 * margin;
    }
    FieldPoint place{&array.first(), rect->origin};
    if (px_send(PX_OP_FIELD_BOX_PLACE, 0, place) == 0) px_send(PX_OP_GRAPH_UPDATE, 0, {&array.first(), *rect});
}

void reposition(px_array_rec& array) {
    const std::optional<PixelSize> size = px_array_element_size(array);
    if (!size) return;
    const Axis axis = px_array_axis(*array.field);
    FieldPoint place{nullptr, array.position};
    for (px_field_rec& window : array.windows()) {
        place.record = &window;
        const std::optional<PixelRect> rect = window.wdata ? px_field_rect(window) : std::nullopt;
        if (rect && rect->origin != place.point) px_send(PX_OP_FIELD_MOVE, 0, place);
        place.point[axis] += (rect ? rect->size : *size)[axis] + array.spacing;
    }
    if (array.field_box) frame_field(array);

    array.base = {array.position, *size};
    array.base_spacing = array.spacing;
    store_origin(*array.form, *array.field, array.position);
    store_size(*array.field, {.field = &array.first(), .size = *size});
}

void reposition(px_label_rec& label) {
    const std::optional<PixelRect> rect = px_label_rect(label);
    if (!rect) return;
    LabelPoint place{&label, label.position};
    if (rect->origin != place.point) px_send(PX_OP_LABEL_MOVE, 0, place);
    label.base = {label.position, rect->size};
    label.base_sized = {true, true};
    store_origin(*label.form, *label.label, label.position);
    store_size(*label.label, {.label = &label, .size = rect->size});
}

void reposition(px_widget_rec& widget) {
    const std::optional<WidgetGeometry> now = px_widget_geometry(widget);
    if (!now) return;
    const bool is_grid = widget.type == GraphType::grid;
    WidgetGeometry wanted{&widget, {widget.rect.origin, is_grid ? now->rect.size : widget.rect.size}};
    widget.base = wanted.rect;
    if (wanted.rect != now->rect) px_send(PX_OP_WIDGET_SET_RECT, widget.type_code(), wanted);

    box_rec& box = *widget.widget;
    store_origin(*widget.form, box, widget.base.origin);
    if (is_grid) return store_size(box, {.widget = &widget, .size = widget.base.size});
    for (const Axis axis : both_axes) {
        px_store_pixels(box, pixel_end_settings[axis], widget.base.end(axis) - 1);
        px_store_grid_units(*widget.form, box, end_settings[axis], axis, widget.base.end(axis));
    }
}

struct SpacedArray {
    px_array_rec* array;
    Axis axis;
    int size;  // of one row, along the axis
};

}  // namespace

int px_form_reposition(px_form_rec& form) {
    if (!form.screen || px_send(PX_OP_FORM_HAS_WINDOW, 0, form) == 0) return px_no_object;
    for (const auto& field : form.screen->fields) {
        if (px_array_rec* array = px_array_of(*field); px_array_takes_room(array)) reposition(*array);
    }
    for (const auto& label : form.screen->labels) {
        if (px_label_rec* record = px_label_rec_of_object(*label)) reposition(*record);
    }
    for (const auto& box : form.screen->boxes) {
        if (px_widget_rec* record = px_widget_rec_of_object(*box)) reposition(*record);
    }
    px_send(PX_OP_FORM_CONTENTS_SETTLED, true, form);
    return px_ok;
}

void px_array_align_spacing(field_rec& field) {
    if (field.element_count() < 2 || !field.scroll || field.grid) return;
    std::vector<SpacedArray> members;
    PerAxis<int> pitch;
    for (const scroll_rec* member : scrl_ring(*field.scroll)) {
        px_array_rec* array = px_array_of(*member->field);
        const std::optional<PixelSize> size = px_array_takes_room(array) ? px_array_element_size(*array) : std::nullopt;
        if (!size) continue;
        const Axis axis = px_array_axis(*member->field);
        if (array->first().is_multi_occ()) {
            pitch.vertical = std::max(pitch.vertical, size->height / member->field->element_count());
        } else {
            pitch[axis] = std::max(pitch[axis], (*size)[axis] + array->spacing);
            members.push_back({array, axis, (*size)[axis]});
        }
    }
    for (const auto& [array, axis, size] : members) {
        array->spacing = pitch[axis] - size;
        if (array->spacing > 0) px_store_pixels(*array->field, PxSetting::pixel_spacing, array->spacing);
    }
}

}  // namespace kov
