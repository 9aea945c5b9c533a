#include "screen/display/display.h"

#include <algorithm>

#include <kov/cursor.h>
#include <kov/display_attributes.h>

#include "kpl/functions/dispatcher.h"
#include "menus/menu/character_menus.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/platform_hook.h"
#include "runtime/setup/video.h"
#include "screen/dialogue/terminal_output.h"
#include "screen/display/drawing.h"
#include "screen/display/output.h"
#include "screen/messages/status_cells.h"
#include "screen/messages/status_line.h"
#include "screen/mouse/mouse_hook.h"

namespace kov {

DisplayState display_state;

namespace {

DirtyRange& dirty_range(int line) { return display_state.dirty[static_cast<size_t>(line)]; }

bool is_painted(const screen_rec& window) {
    return (window.attribute & BLANK) == 0 && window.first_visible_line != screen_rec::unplaced;
}

bool holds(CellRect area, int line, int first, int last) {
    return area.top <= line && line <= area.bottom && area.left <= first && last <= area.right;
}

// The menu bar is outside the stack most of the time, but is still shown below its `above`.
screen_rec* window_below(const screen_rec* window) {
    screen_rec* bar = menu_char_bar_window();
    return bar && bar != window && bar->above == window ? bar : window ? window->below : nullptr;
}

screen_rec* lowest_window_showing(int line, DirtyRange range) {
    if (stack_top && !display_state.full_repaint && is_painted(*stack_top) &&
        holds(win_display_area(*stack_top), line, range.first, range.last)) {
        return stack_top;
    }
    screen_rec* bar = window_below(base_screen);
    return bar ? bar : base_screen;
}

void draw_shadow(const screen_rec& window, int line, DirtyRange range) {
    const CellRect area = win_display_area(window);
    if (line <= area.top || line > area.bottom + 1) return;

    const int from = line > area.bottom ? area.left + shadow_width : area.right + 1;
    for (int column = std::max(from, range.first); column <= std::min(area.right + shadow_width, range.last);
         ++column) {
        uint32_t& attribute = display_state.line.attributes[static_cast<size_t>(column)];
        attribute = win_map_emphasis_attribute(attribute, false, EmphasisUse::shadow);
    }
}

void compose_line(int line, DirtyRange range) {
    ComposedLine& composed = display_state.line;
    const int count = range.last - range.first + 1;
    std::fill_n(composed.text.begin() + range.first, count, ' ');
    std::fill_n(composed.attributes.begin() + range.first, count, WHITE);

    for (screen_rec* window = lowest_window_showing(line, range); window; window = window->above) {
        if (!is_painted(*window)) continue;
        draw_window(*window, line, range.first, range.last);
        if (win_casts_shadow(*window)) draw_shadow(*window, line, range);
    }
    for (auto column = static_cast<size_t>(range.first); column <= static_cast<size_t>(range.last); ++column) {
        composed.attributes[column] |= scr_character_set_attribute(composed.text[column]);
    }
}

void paint_window_line(int line) {
    scr_process_marks();
    const DirtyRange range = std::exchange(dirty_range(line), {});
    if (range.clean()) return;

    compose_line(line, range);
    if (mouse_hook) mouse_hook(MouseRequest::draw_pointer, &line);
    scr_write_segment(line, range.first, range.last);
}

void paint_status_line(int line) {
    const DirtyRange range = std::exchange(dirty_range(line), {});
    if (range.clean() && !display_hook) return;

    const std::optional<int> taken = run_single_hook(HookCall::simple(HookKind::status_line));
    if (taken.value_or(0) != 0) return;
    if (display_hook) {
        // A status-line function may have changed the text.
        if (taken) send_notice(PX_EV_STATUS_TEXT, scr_status_text_is_new);
        send_notice(PX_EV_STATUS_FLUSH);
        return;
    }
    // Repainted from column 0, but only what the terminal does not show already goes out.
    display_state.line = {scr_status_line.text, scr_status_line.attributes};
    scr_write_changed_cells(line, 0, range.last);
}

void reset_terminal() {
    display_state.forget_cursor();
    scr_forget_display_attr();
    scr_set_display_attr(WHITE);
    if (mouse_hook) mouse_hook(MouseRequest::hide_pointer, nullptr);
    terminal_control(TerminalOp::clear_screen);
    scr_note_whole_terminal_written();
    scr_place_display_cursor(0, 0);
}

}  // namespace

void scr_init_display() {
    const video_setup_rec& video = video_setup();
    display_state = {};
    display_state.total_lines = std::clamp(video.lines, 1, max_screen_size);
    display_state.usable_lines = std::clamp(video.last_line + 1, 1, max_screen_size);
    display_state.columns = std::clamp(video.width, 1, max_screen_size);
    const int below_windows = display_state.usable_lines + 1;
    display_state.status_line = video.status_line > 0 ? std::min(video.status_line, below_windows) : below_windows;
    scr_forget_terminal_picture();
}

int scr_terminal_line(int display_line) {
    const int status = display_state.status_line - 1;
    if (display_line == display_state.last_line()) return status;
    return display_line >= status && display_line < display_state.last_line() ? display_line + 1 : display_line;
}

int scr_display_line(int terminal_line) {
    const int status = display_state.status_line - 1;
    if (terminal_line == status) return display_state.last_line();
    return terminal_line > status && terminal_line <= display_state.last_line() ? terminal_line - 1 : terminal_line;
}

void scr_paint_line(int line) {
    if (line < 0 || line > display_state.last_line()) return;
    if (line == display_state.last_line()) {
        paint_status_line(line);
    } else if (display_hook) {
        dirty_range(line) = {};
    } else {
        paint_window_line(line);
    }
}

void scr_paint_display() {
    // The marks are turned into dirty ranges once, so that the lines with nothing to paint cost nothing.
    if (!display_hook) scr_process_marks();
    for (int line = 0; line <= display_state.last_line(); ++line) {
        if (!display_hook && line != display_state.last_line() && dirty_range(line).clean()) continue;
        scr_paint_line(line);
    }
    display_state.full_repaint = false;
}

std::string scr_display_line_text(int line) {
    const auto columns = static_cast<size_t>(display_state.columns);
    if (line == display_state.last_line()) return {scr_status_line.text.data(), columns};

    compose_line(line, {0, display_state.columns - 1});
    std::string text(display_state.line.text.data(), columns);
    for (size_t column = 0; column < columns; ++column) {
        if ((display_state.line.attributes[column] & BLANK) != 0) text[column] = ' ';
    }
    return text;
}

void scr_reset_display() {
    if (display_state.output_suspended) return;
    reset_terminal();
    if (video_setup().clear_screen.empty()) return;
    terminal_control(TerminalOp::after_clear_first);
    terminal_control(TerminalOp::after_clear_second);
}

void scr_clear_display() {
    if (!display_state.output_suspended) {
        reset_terminal();
        display_state.dirty.fill({});
    }
    scr_status_blank();
}

void win_clear_area(screen_rec& window) {
    if (!is_painted(window)) return;
    const CellRect area = win_display_area(window);
    for (int line = std::max(area.top, 0); line <= std::min(area.bottom, display_state.last_line() - 1); ++line) {
        DirtyRange& range = dirty_range(line);
        if (range.first >= area.left && range.first <= area.right) range.first = area.right + 1;
        if (range.last >= area.left && range.last <= area.right) range.last = area.left - 1;
        if (range.clean()) range = {};
    }
    window.flags.set(ScreenFlag::clear_area);
    display_state.clear_pending = true;
}

screen_rec* win_at_display_position(int line, int column) {
    for (screen_rec* window = stack_top ? stack_top : menu_char_bar_window(); window; window = window_below(window)) {
        if (holds(win_display_area(*window), line, column, column)) return window;
    }
    return nullptr;
}

}  // namespace kov

using namespace kov;

void sm_rescreen(void) try {
    scr_reset_display();
    for (int line = 0; line <= display_state.last_line(); ++line) scr_mark_line_repaint(line);
    display_state.full_repaint = true;
}
KOV_BOUNDARY_VOID
