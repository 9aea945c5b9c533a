// Sizes and positions as presentation settings give them: a number with a unit.
#pragma once

#include <optional>
#include <string_view>

#include "px/geometry.h"

namespace kov {

struct px_array_rec;
struct px_form_rec;
struct px_label_rec;

enum class Unit { unset = 0, pixels = 1, characters = 2, grid = 3, inches = 4, millimetres = 5 };

struct Measure {
    float value = 0;
    Unit unit = Unit::unset;
};

// "12 mm", "40p", "1.5". A text that is empty or begins with a sign is unset.
Measure px_parse_size(std::string_view text);

// The unit of numbers that name none. An unknown name changes nothing.
void px_set_default_unit(std::string_view name);

// Whose font measures characters; without either, a character is a cell of the form.
struct FontOwner {
    px_array_rec* array = nullptr;
    px_label_rec* label = nullptr;
};

// Nothing for a measure that is unset or that the window system cannot convert. Out of range gives `max_pixels`.
std::optional<int> px_size_to_pixels(px_form_rec& form, Measure measure, Axis axis, FontOwner font = {});

}  // namespace kov
