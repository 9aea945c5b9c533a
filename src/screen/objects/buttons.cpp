#include "screen/objects/buttons.h"

#include <string>

#include <kov/fields.h>

#include "fields/bit_operations.h"
#include "fields/field_info.h"
#include "objects/screen.h"
#include "runtime/bytes.h"
#include "runtime/display_hook.h"
#include "screen/display/marks.h"

namespace kov {
namespace {

constexpr int no_such_field = 1;

void announce_state(const field_rec* field, int occurrence) {
    if (element_rec* const element = field ? fld_shown_element(*field, occurrence) : nullptr) {
        send_notice(PX_EV_FIELD_STATE, 0, element);
        scr_mark_field_changed(*element);
    }
}

int set_button(screen_rec& screen, ButtonOccurrence& button, ItemCode item, int field_number, int occurrence) {
    const element_rec* const element = screen.element(field_number);
    if (!element) return no_such_field;

    const ButtonOccurrence chosen{element->field->number(),
                                  occurrence > 0 ? occurrence : fld_occurrence_of_element(*element)};
    announce_state(screen.field(button.field_number), button.occurrence);
    announce_state(element->field, chosen.occurrence);
    button = chosen;
    scr_store_button(screen, item, button);
    return 0;
}

void clear_button(screen_rec& screen, ButtonOccurrence& button, ItemCode item) {
    announce_state(screen.field(button.field_number), button.occurrence);
    button = {};
    scr_store_button(screen, item, button);
}

bool shows_button(const screen_rec& screen, ButtonOccurrence button, const element_rec& element) {
    return screen.field(button.field_number) == element.field &&
           fld_occurrence_of_element(element) == button.occurrence;
}

ButtonOccurrence stored_button(const screen_rec& screen, ItemCode code) {
    const std::optional<item_rec> item = scr_item_scan(screen.items, code);
    const field_rec* const field = item ? screen.field(item->be16(0)) : nullptr;
    if (!field || field->widget_kind != WidgetKind::push_button) return {};
    return {item->be16(0), item->be16(2)};
}

bool can_be_inactive(WidgetKind kind) {
    return kind == WidgetKind::dynamic_label || (kind >= WidgetKind::push_button && kind <= WidgetKind::check_box);
}

}  // namespace

int scr_set_default_button(screen_rec& screen, int field_number, int occurrence) {
    return set_button(screen, screen.default_button, ItemCode::default_button, field_number, occurrence);
}

int scr_set_cancel_button(screen_rec& screen, int field_number, int occurrence) {
    return set_button(screen, screen.cancel_button, ItemCode::cancel_button, field_number, occurrence);
}

void scr_clear_default_button(screen_rec& screen) {
    clear_button(screen, screen.default_button, ItemCode::default_button);
}
void scr_clear_cancel_button(screen_rec& screen) {
    clear_button(screen, screen.cancel_button, ItemCode::cancel_button);
}

bool scr_is_default_button(const screen_rec& screen, const element_rec& element) {
    return shows_button(screen, screen.default_button, element);
}

bool scr_is_cancel_button(const screen_rec& screen, const element_rec& element) {
    return shows_button(screen, screen.cancel_button, element);
}

void scr_load_buttons(screen_rec& screen) {
    screen.default_button = stored_button(screen, ItemCode::default_button);
    screen.cancel_button = stored_button(screen, ItemCode::cancel_button);
}

void scr_store_button(screen_rec& screen, ItemCode item, const ButtonOccurrence& button) {
    if (button.field_number == 0) {
        scr_item_set(screen.items, item, std::nullopt);
        return;
    }
    std::string data;
    append_u16(data, button.field_number);
    append_u16(data, button.occurrence);
    append_u8(data, 0);
    scr_item_set(screen.items, item, data);
}

int scr_set_occurrence_inactive(screen_rec& screen, int field_number, int occurrence, bool inactive) {
    const field_rec* const field = screen.field(field_number);
    if (!field) return 0;

    const std::optional<reference_rec> target = ref_resolve_on_screen(screen, field_number, 0, occurrence);
    if (!target || !can_be_inactive(field->widget_kind)) return -1;
    announce_state(field, target->occurrence);
    return fld_bitop_ref(*target, inactive ? BIT_SET : BIT_CLR, N_TPROTECT) < 0 ? -1 : 0;
}

int scr_is_occurrence_inactive(screen_rec& screen, int field_number, int occurrence) {
    const field_rec* const field = screen.field(field_number);
    if (!field) return 0;

    const std::optional<reference_rec> target = ref_resolve_on_screen(screen, field_number, 0, occurrence);
    return target && can_be_inactive(field->widget_kind) ? fld_bitop_ref(*target, BIT_TST, N_TPROTECT) : -1;
}

}  // namespace kov
