#include <algorithm>
#include <optional>

#include <kov/cursor.h>
#include <kov/fields.h>

#include "fields/field_info.h"
#include "fields/reference.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/arrays/scrolling.h"
#include "menus/wrap/wrap.h"
#include "objects/application.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/text.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/shifting.h"
#include "screen/objects/field_text.h"
#include "screen/objects/groups.h"

namespace kov {
namespace {

// The element for an occurrence (0: the field number's own) of the current screen, scrolled into view.
element_rec* bring_into_view(int field_number, int occurrence) {
    element_rec* element = current_screen ? current_screen->element(field_number) : nullptr;
    if (!element || occurrence == 0) return element;
    if (occurrence < 0) return nullptr;

    field_rec& field = *element->field;
    if (!field.scroll) return scrl_element_showing(field, occurrence);
    const CursorWatch watch;
    const int shown_by = scrl_element_of_occurrence(*field.scroll, occurrence);
    return watch.screen() ? current_screen->element(shown_by) : nullptr;
}

FieldOccurrence find_by_name(const char* name, int occurrence) {
    const std::optional<reference_rec> target = ref_resolve(text_view(name));
    if (!target || !current_screen || target->screen() != current_screen) return {};
    if (!target->is_field()) return scr_group_to_field(target->group->number, occurrence);
    return {target->element()->field_number, occurrence == 0 && !target->whole ? target->occurrence : occurrence};
}

int go_to(element_rec* element) {
    if (!element) return -1;
    inp_reset_cursor_offset(*element);
    scr_make_current(*current_screen, element);
    return 0;
}

// Shifts as little as it takes to show the position, and answers the input column nearest to it.
std::optional<int> show_text_position(element_rec& element, int position) {
    const field_rec& field = *element.field;
    const int limit = inp_is_shiftable(field) ? field.data_length() : field.length;
    position = std::max(0, std::min(position, limit - 1));
    if (element.bits.has(ElementBit::word_wrap)) {
        position = scrl_wrap_last_text_column(element, {fld_occurrence_of_element(element), position});
        if (position < 0) return std::nullopt;
    }

    inp_shift_to(element, std::min(position, std::max(inp_shift_offset(field), position - field.length + 1)));
    const int column = std::min(position - inp_shift_offset(field), inp_field_last_char(element));
    return std::max(column, inp_field_first_char(element));
}

std::optional<int> cursor_offset_for(element_rec& element, int position) {
    switch (element.field->widget_kind) {
        case WidgetKind::radio_button:
        case WidgetKind::check_box: return button_mark_offset;
        case WidgetKind::push_button:
        case WidgetKind::toggle_button:
        case WidgetKind::option_menu:
        case WidgetKind::horizontal_scale:
        case WidgetKind::vertical_scale:
        case WidgetKind::chart:
        case WidgetKind::tab_card:
        case WidgetKind::activex: return 0;
        default: return show_text_position(element, position);
    }
}

int go_to(element_rec* element, int position) {
    if (!element) return -1;
    scr_make_current(*current_screen, element);
    const std::optional<int> offset = cursor_offset_for(*element, position);
    if (!offset) return -1;

    inp_store_cursor_offset(*element->field, *offset);
    current_screen->flags.set(ScreenFlag::cursor_moved);
    send_notice(PX_EV_CARET_MOVE);
    return 0;
}

}  // namespace

int inp_goto_element(const element_rec& element) { return sm_gofield(element.field_number); }

int inp_goto_field(const field_rec& field, int occurrence) { return sm_o_gofield(field.number(), occurrence); }

}  // namespace kov

using namespace kov;

int sm_gofield(int field_number) try { return sm_o_gofield(field_number, 0); }
KOV_BOUNDARY(-1)
int sm_o_gofield(int field_number, int occurrence) try { return go_to(bring_into_view(field_number, occurrence)); }
KOV_BOUNDARY(-1)
int sm_n_gofield(const char* name) try { return sm_i_gofield(name, app_flag(AppFlag::kov70_gofield_scroll) ? 1 : 0); }
KOV_BOUNDARY(-1)
int sm_e_gofield(const char* name, int element) try { return sm_gofield(sm_e_fldno(name, element)); }
KOV_BOUNDARY(-1)

int sm_i_gofield(const char* name, int occurrence) try {
    const FieldOccurrence target = find_by_name(name, occurrence);
    return sm_o_gofield(target.field_number, target.occurrence);
}
KOV_BOUNDARY(-1)

int sm_off_gofield(int field_number, int offset) try { return sm_o_off_gofield(field_number, 0, offset); }
KOV_BOUNDARY(-1)

int sm_o_off_gofield(int field_number, int occurrence, int offset) try {
    return go_to(bring_into_view(field_number, occurrence), offset);
}
KOV_BOUNDARY(-1)

int sm_n_off_gofield(const char* name, int offset) try { return sm_off_gofield(sm_n_fldno(name), offset); }
KOV_BOUNDARY(-1)

int sm_e_off_gofield(const char* name, int element, int offset) try {
    return sm_off_gofield(sm_e_fldno(name, element), offset);
}
KOV_BOUNDARY(-1)

int sm_i_off_gofield(const char* name, int occurrence, int offset) try {
    return sm_o_off_gofield(sm_n_fldno(name), occurrence, offset);
}
KOV_BOUNDARY(-1)
