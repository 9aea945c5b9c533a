#include "screen/cursor/current_field.h"

#include <algorithm>

#include "menus/grids/grid.h"
#include "menus/grids/grid_layout.h"
#include "menus/tabs/tab.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/cursor/shifting.h"
#include "screen/display/display.h"
#include "screen/display/marks.h"
#include "screen/input/input_state.h"
#include "screen/objects/field_text.h"
#include "screen/objects/scale.h"

namespace kov {
namespace {

bool covers(const element_rec& element, int line, int column) {
    const int start = inp_column_of_offset(element, 0);
    return element.line == line && start <= column && column < start + element.field->length;
}

// The current field is drawn over its neighbours, so what it shares with them changes with it.
void mark_overlaps(const screen_rec& screen, const element_rec& element) {
    const CellRect own = scr_element_extent(element);
    for (int index = scr_first_index_on_line(screen, own.top - 1); index < screen.field_count(); ++index) {
        const element_rec& other = *screen.element(index + 1);
        if (other.line > own.bottom + 1) break;
        if (other.field == element.field || other.bits.has(ElementBit::needs_redisplay) ||
            other.field->changes.has(FieldChange::all_elements)) {
            continue;
        }
        const CellRect extent = scr_element_extent(other);
        const int left = std::max(own.left, extent.left);
        const int right = std::min(own.right, extent.right);
        if (left > right) continue;

        for (int line = std::max(own.top, extent.top); line <= std::min(own.bottom, extent.bottom); ++line) {
            const bool on_edge = line == screen.first_visible_line || line == screen.last_visible_line;
            scr_mark_dirty(screen, line, on_edge ? 0 : left, on_edge ? screen.columns : right - left + 1);
        }
    }
}

void mark_overlapping_neighbours(const screen_rec& screen, const field_rec& field) {
    if (display_hook || screen.has(ScreenFlag::redraw_all) || field.changes.has(FieldChange::all_elements)) return;
    for (const element_rec& element : field.elements) {
        const bool visible =
            element.line + 1 >= screen.first_visible_line && element.line <= screen.last_visible_line + 1;
        if (visible && !element.bits.has(ElementBit::needs_redisplay)) mark_overlaps(screen, element);
    }
}

void show_enclosing_cards(const field_rec& field) {
    for (tab_card_rec* card = tab_get_card_of_widget(field); card; card = tab_get_card_of_widget(*card->widget)) {
        tab_raise_card(*card->widget);
    }
}

void place_cursor(screen_rec& screen, int line, int column) {
    screen.cursor_line = static_cast<uint8_t>(std::clamp(line, 0, max_screen_size));
    screen.cursor_column = static_cast<uint8_t>(std::clamp(column, 0, max_screen_size));
}

void place_cursor_on(screen_rec& screen, element_rec& element) {
    const field_rec& field = *element.field;
    if (field.widget_kind == WidgetKind::horizontal_scale) {
        place_cursor(screen, element.line, element.column + scr_scale_thumb_position(element));
    } else if (field.widget_kind == WidgetKind::vertical_scale) {
        place_cursor(screen, element.line + scr_scale_thumb_position(element), element.column);
    } else {
        place_cursor(screen, element.line, inp_column_of_offset(element, field.cursor_offset));
    }
}

}  // namespace

element_rec* scr_current_element() { return current_screen ? current_screen->current_element : nullptr; }

CursorWatch::CursorWatch()
    : handle_(current_screen ? current_screen->handle : no_screen_handle),
      field_number_(scr_current_element() ? scr_current_element()->field_number : 0) {}

screen_rec* CursorWatch::screen() const {
    return current_screen && current_screen->handle == handle_ ? current_screen : nullptr;
}

element_rec* CursorWatch::element() const {
    element_rec* current = screen() ? current_screen->current_element : nullptr;
    return current && current->field_number == field_number_ ? current : nullptr;
}

int inp_column_of_offset(const element_rec& element, int offset) {
    return element.field->grid ? grid_member_offset_to_column(element, offset) : element.column + offset;
}

int inp_offset_of_column(const element_rec& element, int column) {
    if (element.field->grid) return grid_column_to_offset(element, column);
    return std::max(0, std::min(column - element.column, element.field->length - 1));
}

void scr_set_current_field(screen_rec& screen, element_rec* element) {
    element_rec* old = screen.current_element;
    if (element == old) return;

    if (old && display_hook && inp_field_entry_check(*old)) send_notice(PX_EV_EDIT_CLEAR_SELECTION, 0, old);
    if (!old || !element || old->field != element->field) {
        if (old) mark_overlapping_neighbours(screen, *old->field);
        if (element) mark_overlapping_neighbours(screen, *element->field);
    }

    screen.current_element = element;
    screen.current_group = element ? element->field->group : nullptr;
    if (element) {
        if (element->field->grid) grid_current_row_from_element(*element);
        show_enclosing_cards(*element->field);
    }
    screen.flags.set(ScreenFlag::cursor_moved);
    if (display_hook) display_state.forget_cursor();
}

int scr_first_index_on_line(const screen_rec& screen, int line) {
    const auto first = std::partition_point(screen.elements.begin(), screen.elements.end(),
                                            [line](const element_rec* element) { return element->line < line; });
    return static_cast<int>(first - screen.elements.begin());
}

int scr_field_at_position(const screen_rec& screen, int line, int column) {
    if (screen.elements.empty()) return 0;

    int after = scr_first_index_on_line(screen, line);
    int covering = 0;
    for (int number = after + 1; number <= screen.field_count() && screen.element(number)->line == line; ++number) {
        const element_rec& element = *screen.element(number);
        const field_rec& field = *element.field;
        if ((field.grid && grid_member_hidden(field)) || inp_column_of_offset(element, 0) > column) continue;
        after = number;
        if (!covers(element, line, column)) continue;
        if (screen.current_element && screen.current_element->field == &field) return number;
        if (!tab_widget_hidden(field)) covering = number;
    }
    return covering != 0 ? covering : ~after;
}

bool scr_move_cursor_to(int line, int column) {
    if (!current_screen) return false;
    screen_rec& screen = *current_screen;
    if (line < 0 || line >= screen.lines || column < 0 || column >= screen.columns) return false;

    place_cursor(screen, line, column);
    element_rec* element = screen.element(scr_field_at_position(screen, line, column));
    if (element) inp_store_cursor_offset(*element->field, inp_offset_of_column(*element, column));
    scr_make_current(screen, element);
    return true;
}

void scr_make_current(screen_rec& screen, element_rec* element) {
    element_rec* old = screen.current_element;
    scr_set_current_field(screen, element);
    if (old) scr_mark_field_changed(*old);
    if (element) scr_mark_field_changed(*element);
}

void scr_update_cursor_position(screen_rec& screen) {
    if (!screen.has({ScreenFlag::cursor_moved, ScreenFlag::redraw_all})) return;

    element_rec* element = screen.current_element;
    if (element && !screen.has(ScreenFlag::display_only)) {
        place_cursor_on(screen, *element);
        if (element->field->grid) {
            grid_bring_cell_into_view(*element);
            place_cursor_on(screen, *element);
        }
    }
    screen.flags.clear(ScreenFlag::cursor_moved);
}

void inp_store_cursor_offset(field_rec& field, int offset) {
    if (field.cursor_offset == offset) return;
    field.cursor_offset = static_cast<int16_t>(offset);
    field.owner->flags.set(ScreenFlag::cursor_moved);
}

void inp_reset_cursor_offset(element_rec& element) {
    field_rec& field = *element.field;
    switch (field.widget_kind) {
        case WidgetKind::radio_button:
        case WidgetKind::check_box: return inp_store_cursor_offset(field, button_mark_offset);
        case WidgetKind::horizontal_scale:
        case WidgetKind::vertical_scale: return inp_store_cursor_offset(field, 0);
        default: break;
    }
    const bool right = element.bits.has(ElementBit::right_justified);
    inp_shift_to(element, right ? field.data_length() : 0);
    inp_store_cursor_offset(field, right ? inp_field_last_char(element) : inp_field_first_char(element));
}

}  // namespace kov
