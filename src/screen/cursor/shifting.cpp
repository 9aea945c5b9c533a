#include "screen/cursor/shifting.h"

#include <algorithm>

#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/keys.h>

#include "fields/edit_mask.h"
#include "fields/field_info.h"
#include "fields/indicators.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "screen/cursor/current_field.h"

namespace kov {
namespace {

// Keeps the cursor on its character while the text moves under it, then steps to the next input position.
void carry_cursor(element_rec& element, int distance, int step) {
    field_rec& field = *element.field;
    const int clipped = std::max(0, std::min(field.cursor_offset - distance + step, field.length - 1));
    int offset = clipped;
    const auto is_shown = [&field](int column) { return column >= 0 && column < field.length; };
    while (is_shown(offset) && val_mask_check_char(element, field.shift->offset + offset)) offset += step;
    inp_store_cursor_offset(field, is_shown(offset) ? offset : clipped);
}

element_rec* element_of_current_screen(int field_number) {
    return current_screen ? current_screen->element(field_number) : nullptr;
}

}  // namespace

bool inp_is_shiftable(const field_rec& field) { return field.shift && field.shift->increment != 0; }

int inp_shift_offset(const field_rec& field) { return field.shift ? field.shift->offset : 0; }

int inp_value_offset(const field_rec& field) { return inp_shift_offset(field) + field.cursor_offset; }

int inp_shift_to(element_rec& element, int offset) {
    field_rec& field = *element.field;
    if (!inp_is_shiftable(field)) return 0;
    offset = std::max(0, std::min(offset, field.shift->full_length - field.length));
    const int distance = offset - field.shift->offset;
    if (distance == 0) return 0;

    field.shift->offset = static_cast<std::uint16_t>(offset);
    send_notice(PX_EV_FIELD_OFFSET, 0, {.element = &element, .value = offset});
    fld_update_shift_indicators(field);
    return distance;
}

void inp_set_cursor_offset(element_rec& element, int position) {
    field_rec& field = *element.field;
    const int limit = inp_is_shiftable(field) ? fld_onscreen_length(field) : inp_shift_offset(field) + field.length;
    position = std::max(0, std::min(position, limit - 1));

    if (inp_is_shiftable(field)) {
        const int lowest = position - field.length + 1;
        int offset = field.shift->offset;
        while (offset < lowest) offset = std::min(offset + field.shift->increment, position);
        while (offset > position) offset = std::max(offset - field.shift->increment, lowest);
        inp_shift_to(element, offset);
    }
    inp_store_cursor_offset(field, std::max(0, position - inp_shift_offset(field)));
}

bool inp_shift_key(element_rec& element, int key) {
    field_rec& field = *element.field;
    if (!inp_is_shiftable(field)) return false;

    const int step = key == LSHF || key == RARR ? 1 : -1;
    const int distance = inp_shift_to(element, field.shift->offset + step * field.shift->increment);
    if (distance == 0) return false;
    if ((key == LARR || key == RARR) && !element.bits.protection().has(Protection::entry)) {
        carry_cursor(element, distance, step);
    }
    return true;
}

bool inp_shift_current_field(int key) {
    element_rec* element = scr_current_element();
    return element && inp_shift_key(*element, key);
}

}  // namespace kov

using namespace kov;

int sm_oshift(int field_number, int amount) try {
    element_rec* element = element_of_current_screen(field_number);
    if (!element) return 0;
    const int length = element->field->data_length();
    return inp_shift_to(*element, inp_shift_offset(*element->field) + std::min(amount, length));
}
KOV_BOUNDARY(-1)

int sm_n_oshift(const char* name, int amount) try { return sm_oshift(sm_n_fldno(name), amount); }
KOV_BOUNDARY(-1)

int sm_t_shift(int field_number) try {
    const element_rec* element = element_of_current_screen(field_number);
    return element && inp_is_shiftable(*element->field) ? 1 : 0;
}
KOV_BOUNDARY(-1)

int sm_sh_off(void) try {
    const element_rec* element = scr_current_element();
    return element ? inp_value_offset(*element->field) : -1;
}
KOV_BOUNDARY(-1)

int sm_disp_off(void) try {
    const element_rec* element = scr_current_element();
    return element ? element->field->cursor_offset : -1;
}
KOV_BOUNDARY(-1)
