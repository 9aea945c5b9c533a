#include "screen/cursor/tab_keys.h"

#include <kov/cursor.h>
#include <kov/keys.h>

#include "fields/field_info.h"
#include "menus/arrays/scroll_keys.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/shifting.h"
#include "screen/objects/field_text.h"

namespace kov {
namespace {

// The number of the field entered, or 0.
int go_to_next(FieldPosition start, SearchFlags request, Direction direction) {
    const std::optional<FieldPosition> found = inp_next_field(start, request, direction);
    if (!found) return 0;
    sm_o_gofield(found->field_number(), found->occurrence);
    return found->field_number();
}

// As scr_field_at_position.
int field_under_cursor(screen_rec& screen) {
    scr_update_cursor_position(screen);
    return scr_field_at_position(screen, screen.cursor_line, screen.cursor_column);
}

void go_to_next_line(screen_rec& screen) {
    scr_update_cursor_position(screen);
    const int next_line = screen.cursor_line + 1;
    if (next_line >= screen.lines) {
        sm_home();
        return;
    }
    const FieldPosition last_above{scr_first_index_on_line(screen, next_line) - 1, 0};
    if (go_to_next(last_above, Search::no_next_items, Direction::forward) != 0) return;

    if (screen.current_element) {
        inp_goto_element(*screen.current_element);
    } else {
        scr_move_cursor_to(next_line, 0);
    }
}

}  // namespace

void inp_tab(SearchFlags request) {
    if (!current_screen) return;
    if (const element_rec* element = scr_current_element()) {
        go_to_next(inp_position_of(element), request, Direction::forward);
        return;
    }
    const int under = field_under_cursor(*current_screen);
    go_to_next({(under >= 0 ? under : ~under) - 1, 0}, request.without(Search::by_occurrence), Direction::forward);
}

bool inp_backtab_stays_in_field(SearchFlags request) {
    const element_rec* element = scr_current_element();
    if (!element || current_screen->has(ScreenFlag::menu_mode) || current_screen->current_group) return false;

    const field_rec& field = *element->field;
    if (element->bits.has(ElementBit::right_justified) || inp_is_protected(*element, Protection::tab) ||
        field.widget_kind == WidgetKind::radio_button || field.widget_kind == WidgetKind::check_box) {
        return false;
    }
    if (inp_shift_offset(field) != 0 || field.cursor_offset > inp_field_first_char(*element)) return true;
    return element->bits.has(ElementBit::word_wrap) && request.has(Search::wrapped_at_start) &&
           fld_occurrence_of_element(*element) != 1;
}

void inp_backtab(SearchFlags request) {
    if (!current_screen) return;
    const element_rec* element = scr_current_element();
    if (!element) {
        const int under = field_under_cursor(*current_screen);
        if (under < 0) go_to_next({~under % current_screen->field_count(), 0}, request, Direction::backward);
    } else if (!inp_backtab_stays_in_field(request)) {
        go_to_next(inp_position_of(element), request, Direction::backward);
    } else {
        const bool to_first_line = element->bits.has(ElementBit::word_wrap) && request.has(Search::wrapped_at_start);
        sm_o_gofield(element->field_number, to_first_line ? 1 : 0);
    }
}

}  // namespace kov

using namespace kov;

void sm_tab(void) try { inp_tab(inp_key_search_flags(TAB)); }
KOV_BOUNDARY_VOID

void sm_backtab(void) try { inp_backtab(inp_key_search_flags(BACK)); }
KOV_BOUNDARY_VOID

void sm_nl(void) try {
    const element_rec* element = scr_current_element();
    const bool is_protected = element && inp_is_protected(*element, {Protection::entry, Protection::tab});
    if (scrl_do_scroll_key(is_protected ? DARR : NL) == ScrollKeyResult::scrolled) return;
    if (current_screen) go_to_next_line(*current_screen);
}
KOV_BOUNDARY_VOID

int sm_home(void) try {
    const int field_number = go_to_next(outside_fields, inp_mode_search_flags(), Direction::forward);
    if (field_number == 0 && current_screen) {
        current_screen->cursor_line = 0;
        current_screen->cursor_column = 0;
        scr_make_current(*current_screen, nullptr);
    }
    return field_number;
}
KOV_BOUNDARY(-1)

void sm_last(void) try { go_to_next(outside_fields, {}, Direction::backward); }
KOV_BOUNDARY_VOID
