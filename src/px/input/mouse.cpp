#include "px/input/mouse.h"

#include <kov/keys.h>
#include <kov/mouse.h>

#include "fields/field_info.h"
#include "fields/selection_groups.h"
#include "kpl/functions/registry.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/arrays/scrolling.h"
#include "menus/menu/manager.h"
#include "menus/tabs/tab.h"
#include "menus/wrap/wrap.h"
#include "px/fields/caret.h"
#include "px/fields/field.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "px/opcodes.h"
#include "screen/mouse/mouse_driver.h"

namespace kov {
namespace {

// Records and elements are only compared with those of later events, never followed.
struct MouseState {
    px_mouse_rec previous;
    MousePacket latest;  // what `previous` was read as, queued or not
    bool enabled = false;
    bool dragging = false;
    int click_count = 0;
    const px_field_rec* pressed = nullptr;
    const field_rec* target_field = nullptr;
    int target_field_number = 0;
};

MouseState mouse;

bool is_press(const px_mouse_rec& event) {
    const MouseButtons& now = event.buttons;
    const MouseButtons& before = mouse.previous.buttons;
    return (now.left && !before.left) || (now.right && !before.right) || (now.middle && !before.middle);
}

bool holds_same_object(const px_mouse_rec& event) {
    return event.form == mouse.previous.form && event.field == mouse.previous.field && event.buttons.any_down() &&
           mouse.previous.buttons.any_down();
}

bool selects_by_dragging(const px_field_rec* field) {
    return field && field->field().widget_kind == WidgetKind::list_box && !fld_is_radio_member(field->element());
}

// The tab of a card stands for the card.
const element_rec* element_hit(const px_mouse_rec& event) {
    if (event.field) return &event.field->element();
    if (!event.tab_control) return nullptr;
    const tab_control_rec* control = tab_get_control_record(*event.tab_control);
    const int index = px_send(PX_OP_TAB_DECK, tab_request_index_at_cursor, {.control = event.tab_control});
    if (!control || index < 0) return nullptr;
    for (const tab_card_rec* card : control->cards) {
        if (card->shown_index == index) return &card->widget->first();
    }
    return nullptr;
}

void locate_in_field(const px_mouse_rec& event, MousePacket& packet) {
    const element_rec& element = event.field->element();
    if (px_field_is_wordwrap(element)) {
        const int offset = scrl_wrap_held_offset(element, event.wrap_offset);
        const WrapPosition position = scrl_wrap_locate(element, offset).value_or(WrapPosition{});
        packet.occurrence = position.line;
        packet.column = position.column + 1;
    } else if (event.field->is_multi_occ()) {
        packet.occurrence = std::clamp(event.occurrence, 1, px_field_occ_in_use(*element.field));
    }
}

MousePacket packet_of(const px_mouse_rec& event, int count) {
    MousePacket packet{.screen = event.form && event.form->screen ? event.form->screen->handle : no_screen_handle,
                       .line = event.line,
                       .column = event.column,
                       .double_click = event.double_click,
                       .buttons = event.buttons,
                       .click_count = count};
    if (event.buttons.any_down() || event.field == mouse.pressed) {
        if (const element_rec* element = element_hit(event)) packet.field_number = element->field_number;
        if (event.field) locate_in_field(event, packet);
    }
    return packet;
}

void queue_event(const px_mouse_rec& event) {
    const bool press = is_press(event);
    const bool held = holds_same_object(event);
    const bool was_dragging = std::exchange(mouse.dragging, held);
    mouse.previous = event;
    const bool dropped = held && was_dragging && !selects_by_dragging(event.field);
    if (!held) ++mouse.click_count;
    if (press && !dropped) mouse.pressed = event.field;
    mouse.latest = packet_of(event, held ? mouse.click_count : 0);
    if (!dropped) px_packet_put({event.double_click ? MDBL : MOUS, mouse.latest});
}

// A native control reacts to a click by itself, whatever the screen manager then makes of it.
void correct_control(const px_mouse_rec& event) {
    px_field_rec& field = *event.field;
    const bool released = !event.buttons.any_down();
    switch (field.kind) {
        case px_widget_kind::check_box:
        case px_widget_kind::radio_button:
        case px_widget_kind::toggle_button: px_field_force_select(field, 0); return;
        case px_widget_kind::option_menu: px_field_force_text(field, 0); break;
        case px_widget_kind::list_box:
            if (!px_field_can_enter(field.element(), false)) px_field_force_select(field, event.occurrence);
            break;
        case px_widget_kind::multiline_text:
        case px_widget_kind::slider:
        case px_widget_kind::single_line_text:
        case px_widget_kind::combo_box: break;
        default: return;
    }
    if (released) px_caret_request_update();
}

// The pointer's cell is that of the character hit, even where the element has no such column. A word-wrapped field
// breaks its lines at another width than its control, so the line hit may be one that its elements do not show yet:
// they scroll to it.
void report_element(const MousePacket& packet, element_rec& hit, scr_mouse_rec& state) {
    field_rec& field = *hit.field;
    element_rec* element = &hit;
    if (packet.occurrence > 0) {
        if (field.scroll && field.scroll->is_wrapped()) scrl_element_of_occurrence(*field.scroll, packet.occurrence);
        const int row = std::clamp(scrl_occurrence_offset(packet.occurrence, hit), 1, field.element_count());
        element = &field.elements[static_cast<std::size_t>(row - 1)];
    }
    state.y = element->line;
    state.x = element->column + std::max(packet.column - 1, 0) - px_elem_shift_offset(*element);
    state.element = element;
}

int report_state(scr_mouse_rec& state) {
    const MousePacket* packet = std::get_if<MousePacket>(&px_current_packet().arguments);
    if (!packet) return px_no_object;
    // A drag reports where the pointer is now, not where it was when the record was queued.
    const bool same_drag = mouse.dragging && packet->click_count != 0 && packet->click_count == mouse.click_count;
    if (same_drag) packet = &mouse.latest;
    const MouseButtons& buttons = packet->buttons;
    state = {.y = packet->line,
             .x = packet->column,
             .left = buttons.left,
             .middle = buttons.middle,
             .right = buttons.right,
             .shift = buttons.shift,
             .control = buttons.control,
             .alt = buttons.alt};
    if (packet->screen == no_screen_handle) return px_ok;

    screen_rec* screen = find_screen(packet->screen);
    if (!screen) return px_not_handled;
    if (element_rec* element = screen->element(packet->field_number)) report_element(*packet, *element, state);
    state.window = screen;
    return px_ok;
}

int start_driver() {
    if (const int refusal = px_send(PX_OP_MOUSE_START)) return refusal;
    mouse = {.enabled = true};
    sm_mouse_divisors(1, 1);
    return px_ok;
}

int px_mouse_driver(MouseDriverRequest request, void* argument) {
    using enum MouseDriverRequest;
    constexpr Flags<MouseCapability> abilities{MouseCapability::shows_pointer, MouseCapability::names_window,
                                               MouseCapability::names_element};
    switch (request) {
        case start: return start_driver();
        case stop: mouse.enabled = false; return px_send(PX_OP_MOUSE_STOP);
        case suspend: mouse.enabled = false; return 0;
        case resume: mouse.enabled = true; return 0;
        case capabilities: return abilities.bits();
        case poll:
        case take_event: return -1;
        case read_state: return report_state(*static_cast<scr_mouse_rec*>(argument));
        default: return 0;
    }
}

}  // namespace

int px_mouse_event(const px_mouse_rec& event) {
    if (mouse.enabled && event != mouse.previous) queue_event(event);
    if (event.field) correct_control(event);
    return px_ok;
}

void px_mouse_right_click(px_mouse_rec event) {
    if (std::exchange(menu_popup_request.pending, true)) return;
    menu_popup_request.screen = event.form ? event.form->screen : nullptr;
    menu_popup_request.field = event.field ? &event.field->field() : nullptr;
    event.buttons.left = event.buttons.middle = false;
    for (const bool down : {true, false}) {
        event.buttons.right = down;
        px_mouse_event(event);
    }
    px_inq_put(POPUP_MENU);
}

bool px_mouse_is_dragging() { return mouse.dragging; }
bool px_mouse_button_held() { return mouse.previous.buttons.any_down(); }

void px_mouse_install_driver() { install_functions(HookKind::mouse_driver, {hook_row("PX", px_mouse_driver)}); }

void px_mouse_set_target(const element_rec* element) {
    mouse.target_field = element ? element->field : nullptr;
    mouse.target_field_number = element ? element->field_number : 0;
}

bool px_mouse_is_target(int field_number, const element_rec& element) {
    if (element.field != mouse.target_field) return false;
    return field_number == mouse.target_field_number || px_kind_is_multi_occ(px_array_kind(*element.field));
}

}  // namespace kov
