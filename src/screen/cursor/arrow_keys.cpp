#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/keys.h>
#include <kov/options.h>

#include "fields/edit_mask.h"
#include "fields/field_info.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/wrap/wrap.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "screen/cursor/array_walk.h"
#include "screen/cursor/arrow_targets.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/cursor_keys.h"
#include "screen/cursor/leave_field.h"
#include "screen/cursor/shifting.h"

namespace kov {
namespace {

bool is_confined_to_field(const screen_rec& screen, kov_option style) {
    return option(style) == OK_RESTRICT && !screen.has(ScreenFlag::menu_mode) && !screen.entered.group;
}

bool moves_bare_cursor(const screen_rec& screen, kov_option style) {
    if (!screen.current_element) return true;
    return option(style) == OK_FREE &&
           !screen.has({ScreenFlag::menu_mode, ScreenFlag::zoom_window, ScreenFlag::zoom_open});
}

// The arrows then treat the lines of the field as one text.
bool is_running_text(const element_rec& element) {
    return element.bits.has(ElementBit::word_wrap) && option(WW_COMPATIBLE) == 0;
}

bool go_to(const std::optional<ArrowTarget>& target) {
    if (!target) return false;
    const FieldPosition position = target->position;
    if (target->sets_mode) {
        sm_mnutogl(current_screen->element(position.field_number())->bits.has(ElementBit::menu) ? IN_MENU : IN_DATA);
    } else {
        inp_adopt_mode_of(position);
    }
    if (target->offset) {
        sm_o_off_gofield(position.field_number(), position.occurrence, *target->offset);
    } else {
        sm_o_gofield(position.field_number(), position.occurrence);
    }
    return true;
}

void move_bare_cursor(screen_rec& screen, int line, int column) {
    if (scr_field_at_position(screen, line, column) > 0) {
        const CursorWatch watch;
        if (inp_leave_field(K_ARROW, option(IN_VALID) != OK_NOVALID, screen.current_element) != 0) return;
        if (!watch.screen()) return;
    }
    scr_move_cursor_to(line, column);
}

int wrapped_line(const screen_rec& screen, int line) { return (line + screen.lines) % screen.lines; }

bool move_bare_cursor_vertically(screen_rec& screen, Direction direction) {
    const int line = screen.cursor_line + step_of(direction);
    if (line != wrapped_line(screen, line) && option(IN_WRAP) == OK_NOWRAP) return false;
    move_bare_cursor(screen, wrapped_line(screen, line), screen.cursor_column);
    return true;
}

void move_bare_cursor_horizontally(screen_rec& screen, Direction direction) {
    const int column = screen.cursor_column + step_of(direction);
    if (column >= 0 && column < screen.columns) {
        move_bare_cursor(screen, screen.cursor_line, column);
    } else if (option(IN_WRAP) != OK_NOWRAP) {
        const int line = wrapped_line(screen, screen.cursor_line + step_of(direction));
        move_bare_cursor(screen, line, column < 0 ? screen.columns - 1 : 0);
    }
}

enum class ArrayMove { none, scrolled_only, moved };

ArrayMove move_within_array(element_rec& element, Direction direction, SearchFlags request, bool follow_scroll) {
    field_rec& field = *element.field;
    const std::optional<int> occurrence = inp_next_occurrence(element, direction, request, ArrayEnds::wrap_if_circular);
    if (!occurrence) return ArrayMove::none;
    if (!follow_scroll && !scrl_element_showing(field, *occurrence)) {
        inp_scroll_into_view(field, *occurrence);
        return ArrayMove::scrolled_only;
    }
    inp_goto_occurrence(field, *occurrence, inp_value_offset(field));
    return ArrayMove::moved;
}

bool cursor_moves_inside(const screen_rec& screen, const element_rec& element) {
    if (inp_is_protected(element, Protection::tab)) return false;
    switch (element.field->widget_kind) {
        case WidgetKind::single_line_text:
        case WidgetKind::multiline_text:
        case WidgetKind::combo_box:
        case WidgetKind::tab_card:
        case WidgetKind::link: return true;
        case WidgetKind::plain: return !screen.has(ScreenFlag::menu_mode) && !screen.current_group;
        default: return false;
    }
}

// The position of the value that the arrow leads to; nothing when it leads out of the field.
std::optional<int> position_beside_cursor(const element_rec& element, Direction direction) {
    const field_rec& field = *element.field;
    const int length = inp_is_shiftable(field) ? field.data_length() : field.length;
    const int cursor = inp_value_offset(field);
    const auto is_inside = [length](int position) { return position >= 0 && position < length; };
    const auto is_blank = [&](int position) {
        return is_inside(position) && element.data[static_cast<size_t>(position)] == ' ';
    };
    const bool skips_blanks = (option(IN_HARROW) == OK_SKIPTB || option(IN_HARROW) == OK_SKIPTBNXT) && is_blank(cursor);
    const int line = fld_occurrence_of_element(element);

    for (int position = cursor + step_of(direction); is_inside(position); position += step_of(direction)) {
        if (element.bits.has(ElementBit::word_wrap)) {
            if (scrl_wrap_last_text_column(element, {line, position}) == position) return position;
        } else if (!val_mask_check_char(element, position) && !(skips_blanks && is_blank(position))) {
            return position;
        }
    }
    return std::nullopt;
}

bool move_within_field(const screen_rec& screen, element_rec& element, int key, Direction direction) {
    if (!cursor_moves_inside(screen, element)) return inp_shift_key(element, key);
    const std::optional<int> position = position_beside_cursor(element, direction);
    if (position) inp_set_cursor_offset(element, *position);
    return position.has_value();
}

bool move_to_adjacent_line(element_rec& element, Direction direction, SearchFlags request) {
    const std::optional<int> line =
        inp_next_occurrence(element, direction, request | Search::by_occurrence, ArrayEnds::wrap_if_circular);
    field_rec& field = *element.field;
    if (line) inp_goto_occurrence(field, *line, direction == Direction::forward ? 0 : field.data_length() - 1);
    return line.has_value();
}

}  // namespace

bool inp_arrow_vertical(int key, SearchFlags request) {
    if (!current_screen || is_confined_to_field(*current_screen, IN_VARROW)) return false;
    const Direction direction = key == DARR || key == EXTD || key == SPGU ? Direction::forward : Direction::backward;
    const bool is_page_key = key == SPGU || key == SPGD;
    const bool is_extend_key = key == EXTU || key == EXTD;

    if (const element_rec* left = scr_current_element(); left && !is_running_text(*left)) {
        if (!inp_leave_for_cursor_key()) return true;
    }
    screen_rec& screen = *current_screen;
    scr_update_cursor_position(screen);
    request.set(inp_mode_search_flags());

    if (element_rec* element = screen.current_element; element && (element->field->scroll || is_extend_key)) {
        const ArrayMove move = move_within_array(*element, direction, request, !is_page_key);
        if (move != ArrayMove::none) return move == ArrayMove::moved;
    }
    if (is_page_key || is_extend_key) return false;
    if (moves_bare_cursor(screen, IN_VARROW)) return move_bare_cursor_vertically(screen, direction);
    return go_to(inp_vertical_target(direction, request));
}

void inp_arrow_horizontal(int key, SearchFlags request) {
    if (!current_screen) return;
    const Direction direction = key == RARR ? Direction::forward : Direction::backward;
    screen_rec& screen = *current_screen;
    scr_update_cursor_position(screen);

    element_rec* element = screen.current_element;
    if (element && move_within_field(screen, *element, key, direction)) return;
    if (is_confined_to_field(screen, IN_HARROW)) return;

    // The field is only left when there is somewhere to go.
    const bool bare = moves_bare_cursor(screen, IN_HARROW);
    if (element && is_running_text(*element) && move_to_adjacent_line(*element, direction, request)) return;
    if (!bare && !inp_horizontal_target(direction, request)) return;
    if (scr_current_element() && !inp_leave_for_cursor_key()) return;

    if (bare) {
        move_bare_cursor_horizontally(screen, direction);
    } else {
        go_to(inp_horizontal_target(direction, request));
    }
}

}  // namespace kov
