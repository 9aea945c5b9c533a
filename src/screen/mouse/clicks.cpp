#include "screen/mouse/clicks.h"

#include <algorithm>
#include <string>

#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/keys.h>

#include "fields/selection_groups.h"
#include "fields/validation.h"
#include "menus/grids/grid_mouse.h"
#include "objects/application.h"
#include "objects/ids.h"
#include "objects/java_hook.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/cursor_keys.h"
#include "screen/cursor/leave_field.h"
#include "screen/cursor/shifting.h"
#include "screen/dialogue/control_strings.h"
#include "screen/help/help.h"
#include "screen/input/input_loop.h"
#include "screen/mouse/mouse_state.h"
#include "screen/mouse/selection.h"
#include "screen/mouse/system_menu.h"
#include "screen/mouse/window_sizing.h"

namespace kov {
namespace {

constexpr int system_menu_box_width = 3;

ClickResult replace_key(int& key, int replacement) {
    if (replacement == 0) return ClickResult::handled;
    key = replacement;
    return ClickResult::replaced;
}

// A gesture ends when its field loses the cursor, or when its release went unseen.
void settle_stale_selection() {
    const field_rec* field = mouse_selection_field();
    if (!field) return;
    if (!scr_current_element() || scr_current_element()->field != field) {
        mouse_cancel_selection();
    } else if (!mouse_state.left.down && !mouse_state.left.released) {
        mouse_finish_selection();
    }
}

// The row of the list that the pointer is level with, or the nearest one.
element_rec& row_beside_pointer(field_rec& list) {
    element_rec* under = mouse_state.element();
    if (under && under->field == &list) return *under;
    const int row = mouse_state.point_on(*list.owner).line - list.first().line;
    return list.elements[static_cast<size_t>(std::clamp(row, 0, list.element_count() - 1))];
}

void release_selection(field_rec& list) {
    const int reason = fld_is_check_member(list.first()) ? K_OTHER | K_EXTEND_LAST : K_OTHER;
    element_rec& row = row_beside_pointer(list);
    if (inp_can_enter(row)) {
        mouse_drag_selection(row);
        inp_goto_element(row);
    }
    const CursorWatch watch;
    inp_sync_field_entry(0, false);
    if (!watch.element()) return mouse_cancel_selection();
    mouse_finish_selection();
    if (watch.element()) val_current_occurrence(reason);
}

ClickResult continue_selection(field_rec& list, int key) {
    if (key != MOUS) {
        if (key == EXIT) mouse_finish_selection();
        return ClickResult::consumed;
    }
    element_rec* under = mouse_state.element();
    if (mouse_state.left.released) {
        release_selection(list);
    } else if (under && under->field == &list && mouse_state.part == MousePart::text) {
        mouse_click_element(*under);
    }
    return ClickResult::handled;
}

ClickResult click_in_help_mode() {
    if (!mouse_state.left.released) return ClickResult::consumed;
    if (mouse_state.window() == current_screen) sm_ungetkey(CSHLP);
    help_mode_set(false);
    return ClickResult::consumed;
}

ClickResult click_other_window(screen_rec& window, int& key) {
    if (!mouse_state.held()) return ClickResult::handled;
    const bool in_system_menu = current_screen->has(ScreenFlag::no_empty_test);
    if (in_system_menu) return replace_key(key, mouse_state.fresh_press() ? EXIT : 0);

    inp_goto_click_target(window, mouse_state.element(), mouse_state.point_on(window).column);
    element_rec* element = mouse_state.element();
    if (element && element == scr_current_element() && mouse_state.left.pressed &&
        mouse_state.part == MousePart::text && !current_screen->has(ScreenFlag::display_only) &&
        mouse_selects_in(*element)) {
        mouse_start_selection(*element);
    }
    return ClickResult::handled;
}

void click_frame(screen_rec& window) {
    if (display_hook || !window.style.has(ScreenStyle::border) || !mouse_state.left.pressed) return;
    scr_update_cursor_position(window);
    const auto [line, column] = mouse_state.point_on(window);
    // The border gives way on the cursor's line.
    const bool is_border_line = line == 0 || line == window.lines - 1 || line != window.cursor_line;
    const bool on_right = column == window.last_visible_column;

    if (line == window.first_visible_line && is_border_line) {
        if (window.style.has(ScreenStyle::system_menu) &&
            column < window.first_visible_column + system_menu_box_width) {
            inp_system_menu();
        } else {
            win_size_with_mouse(FrameGrip::top);
        }
    } else if (line == window.last_visible_line && is_border_line) {
        win_size_with_mouse(on_right ? FrameGrip::corner : FrameGrip::bottom);
    } else if (on_right) {
        win_size_with_mouse(FrameGrip::right);
    }
}

ClickResult click_current_window(int& key) {
    element_rec* element = mouse_state.element();
    if (!element) {
        if (!grid_mouse() && current_screen) click_frame(*current_screen);
        return ClickResult::handled;
    }
    if (mouse_state.part == MousePart::text || mouse_state.part == MousePart::group_marker) {
        return replace_key(key, mouse_click_element(*element));
    }
    return replace_key(key, mouse_state.fresh_press() ? mouse_click_decoration(*element) : 0);
}

bool is_current_or_its_sibling(const screen_rec& window) {
    const screen_rec* screen = current_screen;
    while (screen && screen != &window && screen->has(ScreenFlag::sibling)) screen = screen->below;
    return screen == &window;
}

bool takes_double_click(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::dynamic_label:
        case WidgetKind::single_line_text:
        case WidgetKind::multiline_text:
        case WidgetKind::list_box:
        case WidgetKind::combo_box:
        case WidgetKind::chart:
        case WidgetKind::activex: return true;
        default: return false;
    }
}

ClickResult double_click(int& key) {
    const element_rec* element = mouse_state.element();
    if (!element || !is_current_or_its_sibling(*element->field->owner)) return ClickResult::handled;
    if (element->bits.protection().has(Protection::tab) && !app_flag(AppFlag::allow_inactive_mdbl)) {
        return ClickResult::handled;
    }

    const field_rec& field = *element->field;
    if (display_hook && field.owner == current_screen &&
        (current_screen->entered.field_number == element->field_number || inp_stays_in_wrapped_field(*element))) {
        sm_off_gofield(element->field_number, mouse_position_in(*element));
    }
    mouse_hook(MouseRequest::reset, nullptr);
    if (takes_double_click(field.widget_kind)) {
        const ObjectId id = obj_id_of(const_cast<field_rec&>(field));
        java_offer(JavaEvent::double_click, field, const_cast<element_rec*>(element), K_OTHER);
        if (!obj_from_id(id)) return ClickResult::handled;
    }
    if (!takes_double_click(field.widget_kind) || !field.items.has(ItemCode::double_click)) return ClickResult::handled;
    app_bind_menu_command(field.items.text(ItemCode::double_click));
    return replace_key(key, JCTL);
}

}  // namespace

ClickResult mouse_handle_click(int& key) {
    settle_stale_selection();
    if (field_rec* list = mouse_selection_field()) return continue_selection(*list, key);
    if (key != MOUS && key != MDBL) return ClickResult::not_mouse;
    if (!current_screen) return ClickResult::handled;
    if (key == MDBL) return double_click(key);

    if (!mouse_state.held() && !mouse_state.let_go()) return ClickResult::handled;
    if (inp_help_mode_state()) return click_in_help_mode();
    screen_rec* window = mouse_state.window();
    if (!window) return ClickResult::handled;
    return window == current_screen ? click_current_window(key) : click_other_window(*window, key);
}

int mouse_position_in(const element_rec& element) {
    // A window system's control may show more characters than the field has columns.
    const int column = mouse_state.point_on(*element.field->owner).column;
    return inp_shift_offset(*element.field) +
           (display_hook ? column - element.column : inp_offset_of_column(element, column));
}

bool mouse_selects_in(const element_rec& element) {
    return element.field->widget_kind == WidgetKind::list_box && (!display_hook || element.field->grid) &&
           (fld_is_radio_member(element) || fld_is_check_member(element));
}

}  // namespace kov
