#include "screen/objects/array_elements.h"

#include <algorithm>

#include "objects/options.h"

namespace kov {
namespace {

shift_rec starting_shift(const ArrayTemplate& shape) {
    shift_rec shift;
    shift.full_length = static_cast<std::uint16_t>(std::max<int>(shape.shift->full_length, shape.length));
    shift.increment = shape.shift->increment;
    shift.flags = shape.shift->flags;
    if (shape.bits.has(ElementBit::right_justified)) {
        shift.offset = static_cast<std::uint16_t>(shift.full_length - shape.length);
    }
    shift.indicators.resize(shape.element_count);
    return shift;
}

}  // namespace

ArrayTemplate scr_array_template(const field_rec& field) {
    const element_rec& first = field.first();
    const element_rec& second = field.elements[field.element_count() > 1 ? 1 : 0];
    return {.line = first.line,
            .column = first.column,
            .line_step = second.line - first.line,
            .column_step = second.column - first.column,
            .element_count = field.element_count(),
            .length = field.length,
            .attribute = first.file_attribute,
            .bits = first.bits,
            .widget_kind = field.widget_kind,
            .hidden = field.hidden,
            .shift = field.shift,
            .list_box_type = field.list_box_type};
}

std::unique_ptr<field_rec> scr_create_array_elements(screen_rec& screen, const ArrayTemplate& shape) {
    auto field = std::make_unique<field_rec>(&screen);
    field->length = static_cast<std::uint8_t>(shape.length);
    field->widget_kind = shape.widget_kind;
    field->hidden = shape.hidden;
    field->list_box_type = shape.list_box_type;
    if (shape.shift) field->shift = starting_shift(shape);
    field->changes.set(FieldChange::compatible_selection,
                       option(KOV5_COMPATIBLE) != 1 && option(LISTBOX_SELECTION) == 1);

    field->elements.resize(shape.element_count);
    for (int index = 0; element_rec & element : field->elements) {
        element.line = static_cast<std::uint8_t>(shape.line + index * shape.line_step);
        element.column = static_cast<std::uint8_t>(shape.column + index * shape.column_step);
        element.attribute = element.file_attribute = shape.attribute;
        element.data.assign(field->data_length(), ' ');
        element.bits = shape.bits;
        element.field = field.get();
        ++index;
    }
    return field;
}

}  // namespace kov
