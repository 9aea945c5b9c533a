#include "px/layout/object_geometry.h"

#include "px/fields/field.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "px/widgets/label.h"
#include "px/widgets/widget.h"

namespace kov {
namespace {

template <typename Record>
std::optional<PixelSize> ask_size(Opcode<SizeRequest<Record>> opcode, Record& record) {
    SizeRequest<Record> request{&record};
    return px_send(opcode, 0, request) == px_ok ? std::optional(request.size) : std::nullopt;
}

template <typename Record>
std::optional<PixelRect> ask_rect(Opcode<PointRequest<Record>> opcode, Record& record, std::optional<PixelSize> size) {
    PointRequest<Record> request{&record};
    if (!size || px_send(opcode, 0, request) != px_ok) return std::nullopt;
    return PixelRect{request.point, *size};
}

PixelRect united(const PixelRect& a, const PixelRect& b) {
    PixelRect both;
    for (const Axis axis : both_axes) {
        both.origin[axis] = std::min(a.origin[axis], b.origin[axis]);
        both.size[axis] = std::max(a.end(axis), b.end(axis)) - both.origin[axis];
    }
    return both;
}

}  // namespace

Axis px_array_axis(const field_rec& field) {
    return field.element_count() > 1 && !px_array_is_vertical(field) ? Axis::horizontal : Axis::vertical;
}

bool px_array_takes_room(const px_array_rec* array) {
    return array && !array->is_grid_column() &&
           std::any_of(array->fields.begin(), array->fields.end(),
                       [](const px_field_rec& field) { return field.kind != px_widget_kind::none; });
}

std::optional<PixelSize> px_field_window_size(px_field_rec& field) { return ask_size(PX_OP_FIELD_GET_SIZE, field); }

std::optional<PixelSize> px_array_element_size(px_array_rec& array) {
    std::optional<PixelSize> largest;
    for (px_field_rec& field : array.windows()) {
        const std::optional<PixelSize> size = field.wdata ? px_field_window_size(field) : std::nullopt;
        if (!size) continue;
        if (!largest) largest = size;
        largest = {std::max(largest->width, size->width), std::max(largest->height, size->height)};
    }
    return largest;
}

std::optional<PixelRect> px_field_rect(px_field_rec& field) {
    return ask_rect(PX_OP_FIELD_GET_POS, field, px_field_window_size(field));
}

std::optional<PixelRect> px_array_rect(px_array_rec& array) {
    std::optional<PixelRect> all;
    for (px_field_rec& field : array.windows()) {
        if (const auto rect = px_field_rect(field)) all = all ? united(*all, *rect) : *rect;
    }
    return all;
}

std::optional<PixelSize> px_label_window_size(px_label_rec& label) { return ask_size(PX_OP_LABEL_GET_SIZE, label); }

std::optional<PixelRect> px_label_rect(px_label_rec& label) {
    return ask_rect(PX_OP_LABEL_GET_POS, label, px_label_window_size(label));
}

std::optional<WidgetGeometry> px_widget_geometry(px_widget_rec& widget) {
    WidgetGeometry geometry{&widget};
    return px_send(PX_OP_WIDGET_GET_RECT, 0, geometry) == px_ok ? std::optional(geometry) : std::nullopt;
}

int px_line_thickness(px_widget_rec& line) {
    LineThickness request{&line};
    return px_send(PX_OP_LINE_THICKNESS, 0, request) == px_ok ? std::max(request.thickness, 1) : 1;
}

std::optional<PixelRect> px_object_bounds(object_rec& object, bool all_occurrences) {
    if (const field_rec* field = object_cast<field_rec>(&object)) {
        px_array_rec* array = px_array_of(*field);
        if (!array) return std::nullopt;
        return all_occurrences ? px_array_rect(*array) : px_field_rect(array->first());
    }
    if (const label_rec* label = object_cast<label_rec>(&object)) {
        px_label_rec* record = px_label_rec_of_object(*label);
        return record ? px_label_rect(*record) : std::nullopt;
    }
    const box_rec* box = object_cast<box_rec>(&object);
    px_widget_rec* record = box ? px_widget_rec_of_object(*box) : nullptr;
    const std::optional<WidgetGeometry> geometry = record ? px_widget_geometry(*record) : std::nullopt;
    return geometry ? std::optional(geometry->rect) : std::nullopt;
}

int px_object_bounds_request(ObjectBounds& request) {
    const auto rect = request.object ? px_object_bounds(*request.object, request.all_occurrences) : std::nullopt;
    if (!rect) return px_no_geometry;
    if (rect->size.width <= 0 || rect->size.height <= 0) return px_empty_bounds;
    request.valid = true;
    request.left = rect->origin.x;
    request.top = rect->origin.y;
    request.right = rect->end(Axis::horizontal) - 1;
    request.bottom = rect->end(Axis::vertical) - 1;
    return px_ok;
}

int px_occurrence_rect(int occurrence, OccurrenceRect& request) {
    px_array_rec* array = request.element ? px_array_of(*request.element->field) : nullptr;
    if (!array || occurrence < 1 || occurrence > std::ssize(array->fields)) return px_no_geometry;
    const std::optional<PixelRect> rect = px_field_rect(array->fields[static_cast<std::size_t>(occurrence - 1)]);
    if (!rect) return px_no_geometry;
    const double width = array->form->cell.width;
    const double height = array->form->cell.height;
    request = {request.element, rect->origin.x / width, rect->origin.y / height, rect->end(Axis::horizontal) / width,
               rect->end(Axis::vertical) / height};
    return px_ok;
}

}  // namespace kov
