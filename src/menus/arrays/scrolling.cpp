#include "menus/arrays/scrolling.h"

#include <optional>

#include <kov/cursor.h>

#include "fields/indicators.h"
#include "menus/arrays/items.h"
#include "menus/arrays/shown_items.h"
#include "menus/grids/grid.h"
#include "menus/wrap/wrap.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/shifting.h"
#include "screen/objects/groups.h"

namespace kov {
namespace {

enum class Cursor { follows_occurrence, stays_on_element };

void move_ring(scroll_rec& scroll, int first, Cursor cursor = Cursor::follows_occurrence) {
    const std::vector<scroll_rec*> ring = scrl_ring(scroll);
    screen_rec* const screen = scroll.field->owner;
    scrl_store_ring(scroll);
    send_notice(PX_EV_SCROLL_BATCH, 1);
    if (screen) scr_update_cursor_position(*screen);
    {
        const StaleElements stale(scroll);
        for (scroll_rec* member : ring) {
            const int rows = std::exchange(member->first_shown, first) - first;
            if (cursor == Cursor::follows_occurrence) scrl_carry_cursor(*member, rows);
            scrl_load_shown_items(*member->field);
            send_notice(PX_EV_FIELD_TOP, 0, {.element = &member->field->first(), .value = first});
        }
    }
    send_notice(PX_EV_SCROLL_BATCH, 0);

    fld_mark_redisplay(scroll.field->first());
    for (scroll_rec* member : ring) fld_update_shift_indicators(*member->field);
    // The cursor's element shows another occurrence now, and a grid's current row is that one.
    if (cursor == Cursor::stays_on_element && screen) {
        screen->flags.set(ScreenFlag::cursor_moved);
        scr_update_cursor_position(*screen);
    }
}

// The first shown occurrence that scrolling to `first` gives, once the items cover it; nothing when they cannot.
std::optional<int> reachable_first(scroll_rec& scroll, int first) {
    first = std::max(std::min(first, scroll.maximum - scroll.rows() + 1), 1);
    const int last = std::min(first + (scroll.rows() - 1), scroll.maximum);
    if (scroll.item_count < last) scrl_sync_item_counts(scroll, last);
    if (scroll.item_count < last) return std::nullopt;
    return first;
}

int shift_and_scroll(element_rec& element, int first, int shift_offset) {
    field_rec& field = *element.field;
    if (!field.shift && !field.scroll) return -1;
    if (field.shift && shift_offset >= 0) inp_shift_to(element, shift_offset);
    return field.scroll ? scrl_scroll_to(*field.scroll, first) : 0;
}

}  // namespace

void scrl_carry_cursor(scroll_rec& scroll, int rows) {
    field_rec& field = *scroll.field;
    screen_rec* screen = field.owner;
    if (!screen || !screen->current_element || screen->current_element->field != &field) return;

    const element_rec& from = *screen->current_element;
    const auto row = std::clamp<std::int64_t>(std::int64_t{from.index()} + rows, 0, scroll.rows() - 1);
    element_rec& to = field.elements[static_cast<size_t>(row)];
    screen->cursor_line = static_cast<std::uint8_t>(screen->cursor_line + to.line - from.line);
    screen->cursor_column = static_cast<std::uint8_t>(screen->cursor_column + to.column - from.column);
    screen->current_element = &to;
    // A grid's current row is the cursor's, at once: the row's entry function, which runs before the cursor is next
    // shown, reads it.
    if (field.grid) grid_current_row_from_element(to);
    if (!scroll.is_wrapped()) return;

    const int column = scrl_wrap_last_text_column(to, {scroll.first_shown + to.index(), field.cursor_offset});
    field.cursor_offset = static_cast<std::int16_t>(std::max(column, 0));
    screen->flags.set(ScreenFlag::cursor_moved);
}

int scrl_scroll_to(scroll_rec& scroll, int first) {
    const std::optional<int> reached = reachable_first(scroll, first);
    if (!reached) return -1;
    if (*reached != scroll.first_shown) move_ring(scroll, *reached);
    return 0;
}

int scrl_bring_under_cursor(scroll_rec& scroll, int occurrence) {
    const element_rec* cursor = scroll.field->owner ? scroll.field->owner->current_element : nullptr;
    if (!cursor || cursor->field != scroll.field) return -1;
    const std::optional<int> reached = reachable_first(scroll, occurrence - cursor->index());
    if (!reached || *reached + cursor->index() != occurrence) return -1;
    if (*reached != scroll.first_shown) move_ring(scroll, *reached, Cursor::stays_on_element);
    return 0;
}

int scrl_set_top_occurrence_in(screen_rec& screen, int field_number, int first, int shift_offset) {
    element_rec* element = screen.element(field_number);
    return element ? shift_and_scroll(*element, first, shift_offset) : -1;
}

int scrl_element_of_occurrence(scroll_rec& scroll, int occurrence) {
    if (scroll.is_circular() && scroll.item_count == scroll.maximum) {
        if (occurrence <= 0) {
            occurrence += scroll.item_count;
        } else if (occurrence > scroll.maximum) {
            occurrence -= scroll.item_count;
        }
    }
    if (occurrence <= 0 || occurrence > scroll.maximum) return 0;

    if (occurrence < scroll.first_shown || occurrence > scroll.last_shown()) {
        const int first = occurrence < scroll.first_shown ? occurrence : occurrence - scroll.rows() + 1;
        if (shift_and_scroll(scroll.field->first(), first, 0) != 0) return 0;
    }
    const element_rec* element = scrl_element_showing(*scroll.field, occurrence);
    return element ? element->field_number : 0;
}

int scrl_goto_occurrence(scroll_rec& scroll, int occurrence) {
    const int field_number = scrl_element_of_occurrence(scroll, occurrence);
    return field_number != 0 ? sm_gofield(field_number) : -1;
}

int scrl_show_occurrence(element_rec& element, int occurrence) {
    field_rec& field = *element.field;
    scroll_rec* scroll = field.scroll;
    if (!scroll || occurrence < 1 || occurrence > scroll->maximum) return -1;

    const bool holds_cursor = field.owner && field.owner->current_element == &element;
    if (scrl_scroll_to(*scroll, occurrence - element.index()) != 0) return -1;
    const int shown = scroll->first_shown + element.index();
    if (holds_cursor) {
        const CurrentScreenScope scope(*field.owner);
        sm_o_off_gofield(element.field_number, occurrence, inp_value_offset(field));
    }
    return shown;
}

void scrl_set_ring_maximum(scroll_rec& scroll, int maximum) {
    const std::vector<scroll_rec*> ring = scrl_ring(scroll);
    for (scroll_rec* member : ring) {
        member->asked_maximum = maximum;
        member->maximum = std::max(maximum, member->rows());
    }
    for (scroll_rec* member : ring) {
        if (member->field->group) scr_group_count_members(*member->field->group);
        if (member->is_wrapped()) scrl_wrap_resize_store(*member);
    }
    if (scroll.is_circular()) fld_mark_redisplay(scroll.field->first());
}

}  // namespace kov
