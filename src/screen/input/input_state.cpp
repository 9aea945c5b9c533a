#include "screen/input/input_state.h"

#include <kov/keys.h>

#include "fields/reference.h"
#include "fields/text_edits.h"
#include "objects/application.h"
#include "objects/screen.h"
#include "screen/cursor/current_field.h"
#include "screen/display/marks.h"
#include "screen/objects/field_text.h"

namespace kov {

int inp_last_key = 0;
int inp_move_reason = 0;
int inp_occurrence_flags = 0;
bool inp_submenu_latch = false;
bool inp_field_entry_state = false;

namespace {

bool takes_text(WidgetKind kind) {
    return kind == WidgetKind::plain || kind == WidgetKind::single_line_text || kind == WidgetKind::multiline_text ||
           kind == WidgetKind::combo_box;
}

bool cursor_is_where_typing_starts(const element_rec& element) {
    const bool right = element.bits.has(ElementBit::right_justified);
    return element.field->cursor_offset == (right ? inp_field_last_char(element) : inp_field_first_char(element));
}

}  // namespace

bool inp_entered_is_protected(Flags<Protection> any) { return (inp_occurrence_flags & any.bits()) != 0; }

void inp_begin_field_entry_state() { inp_field_entry_state = true; }

void inp_end_field_entry_state() {
    if (!inp_field_entry_state) return;
    inp_field_entry_state = false;
    if (element_rec* element = scr_current_element()) scr_mark_field_changed(*element);
}

bool inp_field_entry_check(element_rec& element) {
    if (&element != scr_current_element() || !takes_text(element.field->widget_kind)) return false;

    const reference_rec reference = ref_from_element(element);
    if (element.field->items.has(ItemCode::null_edit) && val_is_null_ref(reference)) return true;
    if (!inp_field_entry_state || !element.bits.has(ElementBit::clear_on_input)) return false;

    const bool clicked = inp_last_key == MOUS && !app_flag(AppFlag::kov70_click_select_on_entry);
    return (clicked || cursor_is_where_typing_starts(element)) && !ref_get_text(reference).empty();
}

}  // namespace kov
