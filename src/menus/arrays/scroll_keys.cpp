#include "menus/arrays/scroll_keys.h"

#include <optional>

#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/keys.h>

#include "fields/entry_exit.h"
#include "fields/field_info.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/arrays/scrolling.h"
#include "menus/grids/grid_layout.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/cursor_keys.h"
#include "screen/cursor/field_search.h"
#include "screen/messages/message_display.h"

namespace kov {
namespace {

bool is_page_key(int key) { return key == SPGU || key == SPGD; }

// A line is two and a half times as far as a column.
int squared_distance_to_cursor(const screen_rec& screen, const element_rec& element) {
    constexpr int line_weight = 25;
    constexpr int column_weight = 4;
    const int length = element.field->length;
    const int left = element.field->grid ? grid_member_offset_to_column(element, 0) : element.column;
    const int right = element.field->grid ? grid_member_offset_to_column(element, length - 1) : left + length - 1;
    const int lines = screen.cursor_line - element.line;
    const int columns = std::max({left - screen.cursor_column, screen.cursor_column - right, 0});
    return line_weight * lines * lines + column_weight * columns * columns;
}

element_rec* nearest_scrolling_element(screen_rec& screen) {
    scr_update_cursor_position(screen);
    element_rec* nearest = nullptr;
    int least = 0;
    for (element_rec* element : screen.elements) {
        if (!element->field->scroll) continue;
        const int distance = squared_distance_to_cursor(screen, *element);
        if (nearest && distance > least) continue;
        nearest = element;
        least = distance;
    }
    return nearest;
}

element_rec* target_element(screen_rec& screen, int key) {
    if (screen.current_element && screen.current_element->field->scroll) return screen.current_element;
    return is_page_key(key) && option(SCR_KEY_OPT) == 0 ? nearest_scrolling_element(screen) : nullptr;
}

bool later_array_can_be_entered(const scroll_rec& scroll) {
    for (const scroll_rec* member = scroll.ring_next; member->field->number() > scroll.field->number();
         member = member->ring_next) {
        if (!member->field->first().bits.protection().has({Protection::entry, Protection::tab})) return true;
    }
    return false;
}

struct ScrollMove {
    int first;
    int cursor_occurrence = 0;  // 0: the cursor stays with its data
};

ScrollMove plan_move(const scroll_rec& scroll, int distance) {
    const int last_first = scroll.item_count - scroll.rows() + 1;
    const int first = saturated_count(std::int64_t{scroll.first_shown} + distance);
    if (first < 1) {
        return scroll.is_circular() && scroll.first_shown == 1 ? ScrollMove{last_first, scroll.item_count}
                                                               : ScrollMove{1};
    }
    if (first > last_first) {
        return scroll.is_circular() && scroll.first_shown == last_first ? ScrollMove{1, 1} : ScrollMove{last_first};
    }
    return {first};
}

// Nothing when the key does not scroll from this row.
std::optional<ScrollMove> plan_key(const element_rec& element, int key) {
    const scroll_rec& scroll = *element.field->scroll;
    if (is_page_key(key)) return plan_move(scroll, key == SPGU ? scroll.page_step : -scroll.page_step);
    if (element.index() != (key == UARR ? 0 : scroll.rows() - 1)) return std::nullopt;

    ScrollMove move = plan_move(scroll, key == UARR ? -1 : 1);
    if (key == DARR && move.cursor_occurrence == 0) move.cursor_occurrence = move.first + element.index();
    return move;
}

// False when validation refused, or left another screen or field current.
bool may_leave(const element_rec& element, int key, int new_first) {
    const scroll_rec& scroll = *element.field->scroll;
    if (&element != current_screen->current_element) return true;
    if (scroll.is_wrapped() && option(WW_COMPATIBLE) != 1) return true;

    const int row = fld_occurrence_of_element(element) - new_first;
    const bool scrolls_away = row < 0 || row >= scroll.rows();
    const int reason = is_page_key(key) ? K_OTHER : K_ARROW;
    const bool validate = option(IN_VALID) != 0;
    const ScreenHandle handle = current_screen->handle;
    if (val_current_field(reason, validate) != 0) return false;
    if (scrolls_away && val_grid_row_exit(reason, validate) != 0) return false;
    return current_screen && current_screen->handle == handle;
}

void report_no_more_data() {
    const std::string_view text = text_view(sm_msg_get(SM_NO_MORE_DATA));
    if (!text.empty()) msg_show_quietly(text);
}

ScrollKeyResult do_new_line(const element_rec& element, int key) {
    scroll_rec& scroll = *element.field->scroll;
    if (key != NL && later_array_can_be_entered(scroll)) return ScrollKeyResult::unhandled;
    const bool moved = element.index() == scroll.rows() - 1 && scrl_goto_next_enterable_row(scroll);
    return moved ? ScrollKeyResult::scrolled : ScrollKeyResult::unhandled;
}

}  // namespace

ScrollKeyResult scrl_do_scroll_key(int key) {
    const element_rec* element = current_screen ? target_element(*current_screen, key) : nullptr;
    if (!element) return ScrollKeyResult::unhandled;
    if (!is_page_key(key) && key != UARR && key != DARR) return do_new_line(*element, key);

    const std::optional<ScrollMove> move = plan_key(*element, key);
    if (!move) return ScrollKeyResult::unhandled;
    if (move->first == element->field->scroll->first_shown) {
        if (key != DARR) report_no_more_data();
        return ScrollKeyResult::at_end;
    }

    const int field_number = element->field->number();
    if (!may_leave(*element, key, move->first) || sm_ascroll(field_number, move->first) < 0) {
        return ScrollKeyResult::scrolled;
    }
    if (move->cursor_occurrence != 0) {
        sm_o_off_gofield(field_number, move->cursor_occurrence, current_screen->field(field_number)->cursor_offset);
    }
    return ScrollKeyResult::scrolled;
}

int scrl_scroll_key_and_settle(int key) {
    const element_rec* current = current_screen ? current_screen->current_element : nullptr;
    const bool was_in_array = current && current->field->scroll;
    const ScrollKeyResult result = scrl_do_scroll_key(key);
    if (result != ScrollKeyResult::scrolled) return static_cast<int>(result);
    return !was_in_array || scrl_settle_cursor(key != SPGD) ? 1 : -1;
}

bool scrl_holds_cursor(const scroll_rec& scroll) {
    const element_rec* current = current_screen ? current_screen->current_element : nullptr;
    return current && current->field->scroll && scrl_in_same_ring(scroll, *current->field->scroll);
}

bool scrl_settle_cursor(bool downwards) {
    if (!current_screen || !current_screen->current_element) return false;
    if (inp_can_enter(*current_screen->current_element, 0, inp_mode_search_flags())) return true;

    const SearchFlags request = inp_mode_search_flags() | Search::by_occurrence;
    return inp_arrow_vertical(downwards ? EXTD : EXTU, request) || inp_arrow_vertical(downwards ? EXTU : EXTD, request);
}

bool scrl_goto_next_enterable_row(scroll_rec& scroll) {
    std::vector<scroll_rec*> ring = scrl_ring(scroll);
    std::ranges::rotate(ring, std::ranges::min_element(ring, {}, [](auto* array) { return array->field->number(); }));

    const SearchFlags request = inp_mode_search_flags() | Search::by_occurrence;
    const int last = scroll.item_count < scroll.maximum ? scroll.item_count + 1 : scroll.maximum;
    for (int occurrence = scroll.last_shown(); occurrence < last;) {
        ++occurrence;
        for (scroll_rec* member : ring) {
            if (inp_can_enter(member->field->first(), occurrence, request)) {
                return scrl_goto_occurrence(*member, occurrence) == 0;
            }
        }
    }
    return false;
}

}  // namespace kov
