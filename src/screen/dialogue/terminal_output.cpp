#include "screen/dialogue/terminal_output.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <kov/cursor.h>
#include <kov/dialogue.h>

#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/platform_hook.h"
#include "runtime/setup/video.h"
#include "screen/cursor/current_field.h"
#include "screen/display/display.h"
#include "screen/display/marks.h"
#include "screen/display/output.h"
#include "screen/messages/status_line.h"
#include "screen/mouse/mouse_hook.h"
#include "screen/windows/text_cursor.h"

namespace kov {
namespace {

std::optional<std::uint32_t> attribute_in_force;

void tell_mouse(MouseRequest request) {
    if (mouse_hook) mouse_hook(request, nullptr);
}

void ring_pending_bell() {
    if (std::exchange(scr_bell_flag, false)) sm_bel();
}

void mark_whole_display() {
    for (int line = 0; line <= display_state.last_line(); ++line) scr_mark_line_repaint(line);
}

bool only_a_plain_full_form_shows() {
    const screen_rec* form = base_screen;
    return form && !form->above && form->has(ScreenFlag::clear_area) && form->attribute == WHITE &&
           form->lines >= display_state.usable_lines && form->columns >= display_state.columns;
}

// No terminal clears a rectangle, so a window that waits to be cleared is painted whole.
void run_deferred_clears() {
    if (display_hook || display_state.output_suspended || !std::exchange(display_state.clear_pending, false)) return;
    if (only_a_plain_full_form_shows()) {
        scr_reset_display();
        mark_whole_display();
    }
    for (screen_rec* screen = base_screen; screen; screen = screen->above) {
        if (!screen->has(ScreenFlag::clear_area)) continue;
        screen->flags.clear(ScreenFlag::clear_area);
        screen->flags.set(ScreenFlag::redraw_all);
    }
}

// On a member of a group with markers the cursor stands on the marker, left of the text.
int marker_offset(const screen_rec& screen) {
    if (screen.has(ScreenFlag::display_only) || !screen.current_element || !screen.current_group ||
        screen.current_element->field->widget_kind != WidgetKind::plain) {
        return 0;
    }
    const std::optional<item_rec> choice = scr_item_scan(screen.current_group->items, ItemCode::group_choice);
    return choice ? choice->byte(0) : 0;
}

void place_cursor_of(screen_rec& screen) {
    scr_update_cursor_position(screen);
    const int line = screen.cursor_line + (display_hook ? 0 : screen.display_line_offset);
    const int column = screen.cursor_column + (display_hook ? 0 : screen.display_column_offset);
    scr_place_display_cursor(line, std::max(column - marker_offset(screen), 0));
}

bool terminal_is_in_use() { return !display_hook && !display_state.output_suspended; }

}  // namespace

void scr_place_display_cursor(int line, int column) {
    if (line < 0) return;
    if (!display_hook) {
        line = std::min(line, display_state.last_line());
        column = std::min(column, display_state.columns - 1);
    }
    if (line == display_state.cursor_line && column == display_state.cursor_column) return;

    display_state.cursor_line = line;
    display_state.cursor_column = column;
    if (display_hook) {
        send_notice(PX_EV_CARET_MOVE, 0, {.line = line, .column = column});
    } else {
        int position[] = {scr_terminal_line(line), column};
        terminal_control(TerminalOp::move_cursor, position);
    }
}

void scr_update_display_cursor() {
    ring_pending_bell();
    if (scr_status_cursor_column) {
        scr_place_display_cursor(display_state.last_line(), *scr_status_cursor_column);
    } else if (current_screen) {
        place_cursor_of(*current_screen);
    }
    scr_cursor_sync();
    rt_flush_output();
}

void scr_idle_display(bool (*key_is_waiting)()) {
    if (current_screen) scr_update_cursor_position(*current_screen);
    if (!display_hook) {
        run_deferred_clears();
        scr_process_marks();
        for (int line = 0; line <= display_state.last_line(); ++line) {
            if (display_state.dirty[line].clean()) continue;
            scr_paint_line(line);
            if (option(TYPE_AHEAD_REPAINT) != 0 && key_is_waiting()) return;
        }
        display_state.full_repaint = false;
        tell_mouse(MouseRequest::show_pointer);
    }
    scr_update_display_cursor();
}

void scr_set_display_attr(std::uint32_t attribute) {
    const std::uint32_t supported = attribute & (video_setup().attribute_mask | video_setup().extra_attribute_mask);
    if (attribute_in_force == supported) return;
    if (!attribute_in_force) terminal_control(TerminalOp::select_low_character_set);  // which resets all attributes

    attribute_in_force = supported;
    std::uint32_t shown = scr_map_attr(supported);
    terminal_control(TerminalOp::set_attribute, &shown);
}

void scr_forget_display_attr() { attribute_in_force.reset(); }

std::uint32_t scr_map_attr(std::uint32_t attribute) {
    if (!(video_setup().attribute_mask & B_COLOR) || !(attribute & REVERSE)) return attribute;

    const std::uint32_t color = attribute & COLOR;
    const std::uint32_t reversed = (attribute & ~std::uint32_t{REVERSE | COLOR | B_COLOR}) | color << background_shift;
    const bool light_background = color == CYAN || color > MAGENTA;
    return light_background ? reversed ^ HILIGHT : reversed | WHITE;
}

}  // namespace kov

using namespace kov;

int sm_flush() try {
    if (current_screen) scr_update_cursor_position(*current_screen);
    run_deferred_clears();
    scr_paint_display();
    scr_update_display_cursor();
    return send_notice(PX_EV_FLUSH);
}
KOV_BOUNDARY(-1)

void sm_m_flush() try {
    run_deferred_clears();
    scr_paint_line(display_state.last_line());
    ring_pending_bell();
    rt_flush_output();
}
KOV_BOUNDARY_VOID

void sm_leave() try {
    scr_display_active = false;
    if (!terminal_is_in_use()) return;

    tell_mouse(MouseRequest::suspend);
    scr_reset_display();
    scr_place_display_cursor(0, 0);
    scr_set_display_attr(WHITE);
    terminal_control(TerminalOp::show_cursor);
    terminal_control(TerminalOp::reset);
    platform_request(PlatformRequest::reset);

    mark_whole_display();
    for (screen_rec* screen = base_screen; screen; screen = screen->above) screen->flags.clear(ScreenFlag::clear_area);
    display_state.clear_pending = false;
}
KOV_BOUNDARY_VOID

void sm_return() try {
    scr_display_active = true;
    if (!terminal_is_in_use()) return;

    platform_request(PlatformRequest::initialise);
    terminal_control(TerminalOp::enter_screen_mode);
    // Whatever ran meanwhile wrote where it liked.
    scr_forget_terminal_picture();
    display_state.forget_cursor();
    scr_forget_display_attr();
    display_state.full_repaint = true;
    tell_mouse(MouseRequest::resume);
}
KOV_BOUNDARY_VOID
