#include "screen/mouse/hit_test.h"

#include "fields/indicators.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/grids/grid.h"
#include "menus/grids/grid_layout.h"
#include "menus/tabs/tab.h"
#include "objects/screen.h"
#include "screen/cursor/shifting.h"
#include "screen/objects/scale.h"

namespace kov {
namespace {

bool has_shift_mark(const element_rec& element, uint8_t side) {
    const field_rec& field = *element.field;
    const auto index = static_cast<size_t>(element.index());
    return inp_is_shiftable(field) && index < field.shift->indicators.size() &&
           (field.shift->indicators[index] & side) != 0;
}

bool has_scroll_mark(const field_rec& field, int offset, ScrollMark side) {
    const auto index = static_cast<size_t>(offset);
    return field.scroll && index < field.scroll->marks.size() && field.scroll->marks[index].has(side);
}

MousePart part_on_own_line(const element_rec& element, int offset) {
    const field_rec& field = *element.field;
    const bool drops_down = field.widget_kind == WidgetKind::option_menu || field.widget_kind == WidgetKind::combo_box;
    if (offset >= 0 && offset < field.length) {
        return field.widget_kind == WidgetKind::option_menu ? MousePart::drop_down : MousePart::text;
    }
    if (offset == field.length) {
        if (drops_down) return MousePart::drop_down;
        if (field.scroll && field.scroll->flags.has(ScrollFlag::inside_bar)) return MousePart::scroll_bar;
        if (has_shift_mark(element, mark_at_end)) return MousePart::shift_right;
    }
    const auto choice = field.group ? scr_item_scan(field.group->items, ItemCode::group_choice) : std::nullopt;
    if (choice && offset == -choice->byte(0)) return MousePart::group_marker;
    return offset == -1 && has_shift_mark(element, mark_at_start) ? MousePart::shift_left : MousePart::none;
}

MousePart part_below(const element_rec& element, int offset) {
    const field_rec& field = *element.field;
    if (&element != &field.elements.back() || offset < 0 || offset >= field.length) return MousePart::none;
    if (inp_is_shiftable(field) && (field.shift->flags & shift_rec::inside_bar) != 0) return MousePart::shift_bar;
    return has_scroll_mark(field, offset, ScrollMark::below) ? MousePart::scroll_down : MousePart::none;
}

bool can_be_hit(const screen_rec& window, const field_rec& field) {
    if (tab_widget_hidden(field) || (field.grid && grid_is_hidden(field))) return false;
    if (window.has(ScreenFlag::display_only)) return true;
    return !field.is_hidden() && !(field.widget_kind == WidgetKind::tab_card && tab_card_is_disabled(field));
}

// In a window smaller than its screen the border hides the lines that it runs over.
bool is_on_border_line(const screen_rec& window, int line) {
    return window.style.has(ScreenStyle::border) && line != window.cursor_line && line != 0 &&
           line != window.lines - 1 && (line == window.first_visible_line || line == window.last_visible_line);
}

}  // namespace

MousePart mouse_hit_test(const element_rec& element, ScreenPoint point) {
    field_rec& field = *element.field;
    const int row = point.line - element.line;
    const int offset = point.column - element.column;

    if (field.grid) {
        return row == 0 && grid_mouse_column_at(element, point.column) >= 0 ? MousePart::text : MousePart::none;
    }
    if (field.widget_kind == WidgetKind::vertical_scale) {
        return offset == 0 && row >= 0 && row < scr_widget_scale_flag(field) ? MousePart::text : MousePart::none;
    }
    if (row == 0) return part_on_own_line(element, offset);
    if (row == 1) return part_below(element, offset);
    const bool on_up_mark = row == -1 && element.is_first() && has_scroll_mark(field, offset, ScrollMark::above);
    return on_up_mark ? MousePart::scroll_up : MousePart::none;
}

MouseHit mouse_find_element(const screen_rec& window, ScreenPoint point) {
    if (is_on_border_line(window, point.line)) return {};

    const field_rec* current = window.current_element ? window.current_element->field : nullptr;
    MouseHit on_current;
    for (const element_rec* element : window.elements) {
        const MousePart part = mouse_hit_test(*element, point);
        if (part == MousePart::none || !can_be_hit(window, *element->field)) continue;
        if (element->field != current) return {element, part};
        if (!on_current.element) on_current = {element, part};
    }
    return on_current;
}

}  // namespace kov
