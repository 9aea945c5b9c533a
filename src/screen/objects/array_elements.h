#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "objects/field.h"

namespace kov {

// The shape of a field that is to be made.
struct ArrayTemplate {
    int line = 0;  // of the first element
    int column = 0;
    int line_step = 1;
    int column_step = 0;
    int element_count = 1;
    int length = 1;
    DisplayAttribute attribute = 0;
    ElementBits bits = {};
    WidgetKind widget_kind = WidgetKind::plain;
    HiddenState hidden = HiddenState::shown;
    std::optional<shift_rec> shift = {};  // its full length, increment and flags count
    std::optional<std::uint8_t> list_box_type = {};
};

// The shape of an existing field.
ArrayTemplate scr_array_template(const field_rec& field);

// A field with blank elements and without items or field numbers. The caller hands it to `screen`.
std::unique_ptr<field_rec> scr_create_array_elements(screen_rec& screen, const ArrayTemplate& shape);

}  // namespace kov
