#include "screen/display/marks.h"

#include <algorithm>
#include <utility>

#include <kov/display_attributes.h>

#include "fields/indicators.h"
#include "menus/grids/grid_layout.h"
#include "menus/menu/character_menus.h"
#include "objects/screen.h"
#include "screen/cursor/current_field.h"
#include "screen/display/display.h"
#include "screen/display/emphasis.h"
#include "screen/objects/boxes.h"
#include "screen/objects/labels.h"

namespace kov {
namespace {

constexpr Flags<FieldChange> redisplay_changes{
    FieldChange::all_elements,   FieldChange::column_after,      FieldChange::line_above,      FieldChange::last_line,
    FieldChange::columns_around, FieldChange::refresh_from_data, FieldChange::shift_indicators};

// A change that the top window covers whole shows nothing: the top window's own cells stay on the terminal there,
// and what lies below is painted again when the window closes or moves.
bool hidden_under_top_window(const screen_rec& screen, CellRect cells) {
    const screen_rec* const top = stack_top;
    if (!top || top == &screen || (top->attribute & BLANK) != 0 || top->first_visible_line == screen_rec::unplaced)
        return false;
    const CellRect area = win_display_area(*top);
    return area.top <= cells.top && cells.bottom <= area.bottom && area.left <= cells.left && cells.right <= area.right;
}

void mark_rect_dirty(const screen_rec& screen, CellRect rect) {
    for (int line = rect.top; line <= rect.bottom; ++line) {
        scr_mark_dirty(screen, line, rect.left, rect.right - rect.left + 1);
    }
}

// Where the indicators of a field are drawn.
void mark_surroundings(const screen_rec& screen, const field_rec& field) {
    const Flags<FieldChange> changes = field.changes;
    const element_rec& last = field.elements.back();
    if (changes.has(FieldChange::line_above)) {
        scr_mark_dirty(screen, field.first().line - 1, field.first().column, field.length);
    }
    if (changes.has({FieldChange::line_above, FieldChange::last_line})) {
        scr_mark_dirty(screen, last.line, last.column, field.length);
        scr_mark_dirty(screen, last.line + 1, last.column, field.length);
    }
    if (!changes.has({FieldChange::column_after, FieldChange::columns_around})) return;
    if (field.grid) return scr_box_redraw(*field.grid);

    for (const element_rec& element : field.elements) {
        scr_mark_dirty(screen, element.line, element.column + field.length, 1);
        if (changes.has(FieldChange::columns_around)) scr_mark_dirty(screen, element.line, element.column - 1, 1);
    }
}

void update_indicators(field_rec& field) {
    if (field.changes.has(FieldChange::shift_indicators) && field.shift) fld_update_shift_indicators(field);
    if (field.changes.has(FieldChange::refresh_from_data)) fld_mark_redisplay(field.first());
}

void process_field_marks(const screen_rec& screen, field_rec& field, bool redrawn) {
    if (!redrawn) mark_surroundings(screen, field);
    if (!redrawn && field.changes.has(FieldChange::all_elements)) scr_mark_object_dirty(field);
    field.changes.clear(redisplay_changes);
}

// Text that was painted over an element goes when the element changes.
void remove_covering_labels(screen_rec& screen, const element_rec& element) {
    for (size_t index = screen.labels.size(); index-- > 0;) {
        label_rec& label = *screen.labels[index];
        if (label.origin == LabelOrigin::field_text && label.line == element.line && label.column >= element.column &&
            label.column <= element.column + element.field->length) {
            scr_label_free(label);
        }
    }
}

void process_element_marks(screen_rec& screen, element_rec& element, bool redrawn) {
    if (redrawn) element.bits.clear(ElementBit::attribute_computed);
    // Computed now, so that painting finds nothing more to mark.
    scr_refresh_field(element);
    if (!element.bits.has(ElementBit::needs_redisplay)) return;

    if (!redrawn) scr_mark_field_dirty(element);
    if (element.bits.has(ElementBit::covered_by_label)) remove_covering_labels(screen, element);
    element.bits.clear({ElementBit::needs_redisplay, ElementBit::covered_by_label});
}

void process_every_field(screen_rec& screen, bool redrawn) {
    for (const auto& field : screen.fields) update_indicators(*field);
    for (const auto& field : screen.fields) {
        if (field->changes.has(redisplay_changes)) process_field_marks(screen, *field, redrawn);
    }
    for (element_rec* element : screen.elements) process_element_marks(screen, *element, redrawn);
    for (field_rec* field : screen.redisplay_list) field->on_redisplay_list = false;
    screen.redisplay_list.clear();
}

// A field that its own marks put back on the list stays there for the next pass. The list may grow meanwhile, so
// it is walked by index.
void process_listed_fields(screen_rec& screen) {
    for (size_t index = 0; index < screen.redisplay_list.size(); ++index) {
        field_rec& field = *screen.redisplay_list[index];
        update_indicators(field);
        if (field.changes.has(redisplay_changes)) process_field_marks(screen, field, false);
        for (element_rec& element : field.elements) process_element_marks(screen, element, false);
        field.on_redisplay_list = false;
    }
    screen.redisplay_list.clear();
}

void process_screen_marks(screen_rec& screen, bool whole_display) {
    scr_update_cursor_position(screen);
    const bool redrawn = whole_display || screen.has(ScreenFlag::redraw_all);
    if (redrawn && !whole_display) win_invalidate(screen);

    if (redrawn || screen.has(ScreenFlag::fields_changed)) {
        process_every_field(screen, redrawn);
    } else {
        process_listed_fields(screen);
    }
    screen.flags.clear({ScreenFlag::fields_changed, ScreenFlag::redraw_all, ScreenFlag::cursor_moved});
}

}  // namespace

void scr_mark_field_changed(element_rec& element) {
    element.bits.set(ElementBit::needs_redisplay);
    element.bits.clear(ElementBit::attribute_computed);
    scr_list_for_redisplay(*element.field);
}

void scr_list_for_redisplay(field_rec& field) {
    if (!field.owner || std::exchange(field.on_redisplay_list, true)) return;
    field.owner->redisplay_list.push_back(&field);
}

void scr_unlist_for_redisplay(field_rec& field) {
    if (field.owner && std::exchange(field.on_redisplay_list, false)) std::erase(field.owner->redisplay_list, &field);
}

void scr_mark_dirty(const screen_rec& screen, int line, int column, int length) {
    // The border follows the edges of the window, whichever part of the screen that shows.
    if (screen.style.has(ScreenStyle::border)) {
        if (line == 0) {
            line = screen.first_visible_line;
        } else if (line == screen.lines - 1) {
            line = screen.last_visible_line;
        }
    }
    const int left = std::max<int>(column, screen.first_visible_column);
    const int right = std::min<int>(column + length - 1, screen.last_visible_column);
    if (left > right || line < screen.first_visible_line || line > screen.last_visible_line) return;
    const int display_line = line + screen.display_line_offset;
    const int display_left = left + screen.display_column_offset;
    const int display_right = right + screen.display_column_offset;
    if (hidden_under_top_window(screen, {display_line, display_left, display_line, display_right})) return;
    scr_mark_display_dirty(display_line, display_left, right - left + 1);
}

void scr_mark_field_dirty(const element_rec& element) {
    if (element.field->owner) mark_rect_dirty(*element.field->owner, scr_element_extent(element));
}

void scr_mark_object_dirty(const field_rec& field) {
    if (field.owner) mark_rect_dirty(*field.owner, scr_field_extent(field));
}

CellRect win_display_area(const screen_rec& window) {
    return {.top = window.first_visible_line + window.display_line_offset,
            .left = window.first_visible_column + window.display_column_offset,
            .bottom = window.last_visible_line + window.display_line_offset,
            .right = window.last_visible_column + window.display_column_offset};
}

void win_invalidate(screen_rec& screen) {
    if (screen.first_visible_line == screen_rec::unplaced) return;
    const CellRect area = win_display_area(screen);
    scr_mark_display_rect_dirty(area.top, area.left, area.bottom, area.right);
    win_redisplay_emphasis(screen);
}

void rt_refresh_screen_border() {
    if (current_screen && current_screen->style.has(ScreenStyle::border)) {
        current_screen->flags.set(ScreenFlag::redraw_all);
    }
}

void scr_mark_display_dirty(int line, int column, int length) {
    scr_mark_display_rect_dirty(line, column, line, column + length - 1);
}

void scr_mark_display_rect_dirty(int top, int left, int bottom, int right) {
    left = std::max(left, 0);
    right = std::min(right, display_state.columns - 1);
    if (left > right) return;
    for (int line = std::max(top, 0); line <= std::min(bottom, display_state.last_line()); ++line) {
        DirtyRange& range = display_state.dirty[static_cast<size_t>(line)];
        range = {std::min(range.first, left), std::max(range.last, right)};
    }
}

void scr_mark_line_repaint(int line) { scr_mark_display_dirty(line, 0, display_state.columns); }

void scr_process_marks(bool whole_display) {
    // From the top, since a window's emphasis marks those below it.
    for (screen_rec* screen = stack_top; screen; screen = screen->below) process_screen_marks(*screen, whole_display);
    // The menu bar is shown even while it is not on the stack.
    if (screen_rec* const bar = menu_char_bar_window()) process_screen_marks(*bar, whole_display);
}

}  // namespace kov
