// Push buttons, menu fields and their submenus.
#include <algorithm>
#include <string>

#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/keys.h>
#include <kov/options.h>
#include <kov/properties.h>
#include <kov/screens.h>

#include "fields/field_info.h"
#include "fields/reference.h"
#include "fields/validation.h"
#include "menus/arrays/value_arrays.h"
#include "objects/application.h"
#include "objects/ids.h"
#include "objects/java_hook.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/bytes.h"
#include "runtime/text.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/tab_keys.h"
#include "screen/dialogue/control_strings.h"
#include "screen/dialogue/dialogue_loop.h"
#include "screen/display/marks.h"
#include "screen/help/zoom.h"
#include "screen/input/input_loop.h"
#include "screen/input/input_state.h"
#include "screen/input/selection_keys.h"
#include "screen/windows/window_close.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

// Of a screen that may have been closed, or covered, since.
element_rec* find_element(ScreenHandle handle, int field_number) {
    const screen_rec* screen = find_screen(handle);
    return screen ? screen->element(field_number) : nullptr;
}

KeyResult activate_current_field(int& key) {
    const element_rec& element = *scr_current_element();
    if (key == XMIT && app_flag(AppFlag::xmit_no_activate)) return KeyResult::unhandled;
    if (element.field->widget_kind == WidgetKind::plain && !element.bits.has(ElementBit::menu)) {
        return KeyResult::unhandled;
    }
    if (element.field->items.has(ItemCode::submenu)) {
        // The next synchronisation opens it.
        inp_submenu_latch = false;
        inp_forget_synchronisation();
        return KeyResult::consumed;
    }

    const ScreenHandle handle = current_screen->handle;
    const field_rec* field = element.field;
    const int occurrence = fld_occurrence_of_element(element);
    if (val_current_occurrence(K_OTHER) != 0) return KeyResult::consumed;

    // Validation may have renumbered the fields, or deleted this one.
    const screen_rec* screen = find_screen(handle);
    if (!screen) return KeyResult::consumed;
    const auto pressed = std::find_if(screen->elements.begin(), screen->elements.end(),
                                      [field](const element_rec* candidate) { return candidate->field == field; });
    if (pressed == screen->elements.end()) return KeyResult::consumed;

    const bool is_system_menu = screen->has(ScreenFlag::no_empty_test);
    const int field_number = (*pressed)->field_number;
    const KeyResult pressing = inp_press_button(**pressed, occurrence, key);
    if (element_rec* still = find_element(handle, field_number); still && still->field == field) {
        java_offer(JavaEvent::activate, *field, still, occurrence, K_OTHER);
    }
    if (pressing == KeyResult::returned) return KeyResult::returned;
    if (!is_system_menu) return KeyResult::consumed;
    key = EXIT;
    return KeyResult::returned;
}

bool open_submenu_or_close_all() {
    if (inp_open_submenu()) return true;
    sm_submenu_close();
    inp_submenu_latch = false;
    return false;
}

bool close_this_submenu() {
    if (current_screen->has(ScreenFlag::submenu)) win_close_one();
    inp_submenu_latch = true;
    return true;
}

// With every submenu closed the arrow goes on to the item beside, which opens its own.
bool close_all_submenus() {
    if (sm_submenu_close() != 0) return true;
    inp_submenu_latch = false;
    return false;
}

bool close_from_top_item() {
    if (scr_current_element()->field_number != 1 || option(OP_SUBMENU) != 1) return false;
    sm_submenu_close();
    inp_submenu_latch = true;
    return true;
}

bool inp_menu_arrow_key(int key) {
    if (!current_screen->has(ScreenFlag::menu_mode)) return false;
    if (win_submenu_depth == 0) return key == DARR && open_submenu_or_close_all();
    if (key == RARR) return open_submenu_or_close_all();
    if (key == LARR) return win_submenu_depth == 1 ? close_all_submenus() : close_this_submenu();
    return key == UARR && win_submenu_depth == 1 && close_from_top_item();
}

// The submenus are gone, and the arrow belongs to the menu that had opened them.
KeyResult menu_arrow(int key) {
    const CursorWatch watch;
    if (inp_menu_arrow_key(key)) return KeyResult::handled;
    return watch.screen() || !current_screen ? KeyResult::unhandled : inp_common_key_action(key);
}

// A nested submenu that the edge of the display has pushed over its item goes to the item's other side.
void keep_clear_of_item(screen_rec& submenu, const element_rec& item) {
    const int item_column = item.field->owner->display_column_offset + item.column;
    if (item_column + item.field->length <= win_display_area(submenu).left) return;
    win_invalidate(submenu);
    submenu.display_column_offset = static_cast<int16_t>(std::max(0, item_column - submenu.last_visible_column - 1));
    submenu.flags.set(ScreenFlag::redraw_all);
}

KeyResult menu_field_key(int& key) {
    const WidgetKind kind = scr_current_element()->field->widget_kind;
    switch (key) {
        case ' ':
            if (kind == WidgetKind::list_box || kind == WidgetKind::push_button) return activate_current_field(key);
            inp_tab(inp_key_search_flags(key));
            return KeyResult::handled;
        case XMIT:
        case NL:
        case ACTIVATE: return activate_current_field(key);
        case BKSP: inp_backtab(inp_key_search_flags(key)); return KeyResult::handled;
        case LARR:
        case RARR:
        case DARR:
        case UARR: return menu_arrow(key);
        case BOLN:
        case BOFD:
            if (kind != WidgetKind::plain) return KeyResult::unhandled;
            sm_home();
            return KeyResult::handled;
        case EOLN:
        case EOFD:
            if (kind != WidgetKind::plain) return KeyResult::unhandled;
            sm_last();
            return KeyResult::handled;
        default: return KeyResult::unhandled;
    }
}

}  // namespace

KeyResult inp_menu_field_key(int& key) {
    if (key == XMIT && current_screen->has(ScreenFlag::zoom_window)) {
        zoom_close_on_key();
        return KeyResult::consumed;
    }
    const ZoomedFieldScope zoomed;
    return scr_current_element() ? menu_field_key(key) : KeyResult::unhandled;
}

KeyResult inp_press_button(element_rec& element, int occurrence, int& key) {
    const field_rec& field = *element.field;
    if (occurrence == 0) occurrence = fld_occurrence_of_element(element);

    const std::string stored = attr_item_source_text(field, PR_CONTROL_STRING, occurrence).value_or("");
    const std::string_view command = trim(stored);
    app_bind_menu_command(command);
    if (!command.empty()) {
        key = JCTL;
    } else if (const std::optional<item_rec> item = scr_item_scan(field.items, ItemCode::return_key)) {
        key = item->be16(0);
    } else {
        const std::optional<reference_rec> reference = ref_from_field(field, occurrence);
        const std::string text = reference ? ref_get_text(*reference) : std::string();
        const size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) return KeyResult::unhandled;
        key = static_cast<unsigned char>(text[first]);
    }
    return KeyResult::returned;
}

KeyResult inp_press_button_checked(element_rec& element, int occurrence, int& key) {
    const ScreenHandle handle = element.field->owner->handle;
    const int field_number = element.field_number;
    if (val_validate_field(field_number, occurrence, K_NORMAL) != 0) return KeyResult::consumed;
    element_rec* button = find_element(handle, field_number);
    return button ? inp_press_button(*button, occurrence, key) : KeyResult::consumed;
}

void inp_set_return_key(field_rec& field, int key) {
    std::string data;
    append_u16(data, key);
    scr_item_set(field.items, ItemCode::return_key, data);
}

bool inp_open_submenu() {
    const element_rec* element = scr_current_element();
    if (!element || !element->field->items.has(ItemCode::submenu)) return false;

    const ScreenHandle parent = current_screen->handle;
    const int field_number = element->field_number;
    const int depth = win_submenu_depth;
    const std::string open_text(element->field->items.text(ItemCode::submenu));
    if (app_open_window_nested(open_text) != 0) return false;
    // Its entry function may have closed it again.
    if (!current_screen || !current_screen->below || current_screen->below->handle != parent) return false;

    screen_rec& submenu = *current_screen;
    if (const element_rec* item = find_element(parent, field_number); item && depth > 0) {
        keep_clear_of_item(submenu, *item);
    }
    win_submenu_depth = depth + 1;
    inp_submenu_latch = true;
    submenu.flags.set({ScreenFlag::menu_mode, ScreenFlag::submenu});
    return true;
}

}  // namespace kov
