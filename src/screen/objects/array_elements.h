#pragma once

#include <cstdint>

namespace kov {

struct element_rec;
struct field_rec;

// A new field made after `model`: its length, element count, widget kind, state bits and shift settings, with blank
// elements that take the attributes of `first` and lie at its place and then the given steps apart. The field has no
// items, no owner and no field numbers; the caller enters its elements in a screen's table, which then owns it.
field_rec& scr_create_array_elements(const field_rec& model, const element_rec& first, int line_step, int column_step);

}  // namespace kov
