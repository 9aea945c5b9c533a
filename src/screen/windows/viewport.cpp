#include "screen/windows/viewport.h"

#include <algorithm>
#include <string>

#include <kov/cursor.h>
#include <kov/screens.h>

#include "kpl/functions/dispatcher.h"
#include "menus/menu/character_menus.h"
#include "objects/containers.h"
#include "objects/presentation.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/format.h"
#include "runtime/setup/video.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/field_search.h"
#include "screen/display/display.h"
#include "screen/display/marks.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

constexpr int min_viewport_lines = 3;
constexpr int min_viewport_columns = 6;

// A cursor that left the viewport is brought back to its golden section, on the far side from where it left.
constexpr int golden_whole = 144;
constexpr int golden_major = 89;
constexpr int golden_minor = 55;

// The lines, or the columns, of a screen and which of them are shown.
struct Axis {
    int first = 0;
    int last = 0;
    int size = 0;

    int shown() const { return last - first + 1; }
    int limit_shift(int shift) const { return std::clamp(shift, -first, std::max(size - 1 - last, -first)); }
    bool shows_well(int cell) const {
        return (cell > first || (cell == first && first == 0)) && (cell < last || (cell == last && last == size - 1));
    }
};

Axis lines_of(const screen_rec& screen) { return {screen.first_visible_line, screen.last_visible_line, screen.lines}; }
Axis columns_of(const screen_rec& screen) {
    return {screen.first_visible_column, screen.last_visible_column, screen.columns};
}

int border_width(const screen_rec& screen) { return !display_hook && screen.style.has(ScreenStyle::border) ? 1 : 0; }

bool is_placed(const screen_rec& screen) { return screen.first_visible_line != screen_rec::unplaced; }

ScreenArea visible_area(screen_rec& screen) {
    return {&screen, screen.first_visible_line, screen.first_visible_column, screen.last_visible_line,
            screen.last_visible_column};
}

struct Placement {
    int position;
    int count;
    int offset;
};

// The display has room from `room_begin` up to `room_end`.
Placement fit(Placement wanted, int least, int screen_size, int room_begin, int room_end) {
    const int count = std::min({wanted.count <= 0 ? screen_size : std::max(wanted.count, least),
                                std::max(room_end - room_begin, 1), screen_size});
    return {std::max(std::min(wanted.position, room_end - count), room_begin), count,
            std::clamp(wanted.offset, 0, screen_size - count)};
}

// Places the window with offsets that take no account of a border.
void place_window(screen_rec& screen, const Viewport& wanted) {
    const bool on_terminal = !display_hook;
    const Placement lines = fit({wanted.line, wanted.lines, wanted.line_offset}, min_viewport_lines, screen.lines,
                                on_terminal && &screen != menu_char_bar_window() ? menu_char_reserved_lines() : 0,
                                on_terminal ? display_state.usable_lines : max_screen_size);
    const Placement columns = fit({wanted.column, wanted.columns, wanted.column_offset}, min_viewport_columns,
                                  screen.columns, 0, on_terminal ? display_state.columns : max_screen_size);
    const Viewport fitted{lines.position, columns.position, lines.count, columns.count, lines.offset, columns.offset};
    if (is_placed(screen) && fitted == win_viewport_of(screen)) return;

    const ScreenArea old_area = visible_area(screen);
    if (on_terminal && is_placed(screen)) win_invalidate(screen);
    screen.first_visible_line = static_cast<std::uint8_t>(lines.offset);
    screen.last_visible_line = static_cast<std::uint8_t>(lines.offset + lines.count - 1);
    screen.display_line_offset = static_cast<std::int16_t>(lines.position - lines.offset);
    screen.first_visible_column = static_cast<std::uint8_t>(columns.offset);
    screen.last_visible_column = static_cast<std::uint8_t>(columns.offset + columns.count - 1);
    screen.display_column_offset = static_cast<std::int16_t>(columns.position - columns.offset);

    display_state.full_repaint = true;
    if (on_terminal) win_invalidate(screen);
    send_notice(PX_EV_FORM_GEOMETRY, 0, old_area);
    // A screen that is only being opened gets its cursor from the entry processing.
    if (&screen == current_screen && old_area.first_line != screen_rec::unplaced) win_keep_cursor_visible();
}

void go_to_visible_field(const screen_rec& screen) {
    const int count = screen.field_count();
    const int at_cursor = scr_field_at_position(screen, screen.cursor_line, screen.cursor_column);
    const int start = at_cursor > 0 ? at_cursor - 1 : std::max(~at_cursor, 0);
    for (int step = 0; step < count; ++step) {
        const element_rec& element = *screen.elements[(start + step) % count];
        if (element.line >= screen.first_visible_line && element.line <= screen.last_visible_line &&
            element.column <= screen.last_visible_column &&
            element.column + element.field->length > screen.first_visible_column &&
            inp_can_enter(element, 0, inp_mode_search_flags())) {
            sm_gofield(element.field_number);
            return;
        }
    }
}

int nearest_shown(Axis axis, int cell, int border) {
    return std::max(std::min(cell, axis.last - border), std::min(axis.first + border, axis.last));
}

// Changes a shift so that the cells from `begin` to `end` are shown, and not under the border.
int shift_to_include(Axis axis, int shift, int begin, int end, int border) {
    shift = std::max(shift, end + border - axis.last);
    shift = std::min(shift, begin - border - axis.first);
    return axis.limit_shift(shift);
}

int shift_to_cursor(Axis axis, int cursor, int border) {
    int shift = 0;
    if (cursor < axis.first) shift = cursor - axis.first - axis.shown() * golden_major / golden_whole;
    if (cursor > axis.last) shift = cursor - axis.first - axis.shown() * golden_minor / golden_whole;
    return shift_to_include(axis, shift, cursor, cursor, border);
}

// False when the function closed the screen.
bool call_resize_function(screen_rec& screen, const std::string& function, ScreenSize from, ScreenSize to) {
    const ScreenHandle handle = screen.handle;
    const bool was_open = find_screen(handle) != nullptr;
    {
        const CurrentScreenScope scope(screen);
        run_hook(format_text("%s %d %d %d %d", function, from.lines, from.columns, to.lines, to.columns),
                 HookCall::control());
    }
    return !was_open || find_screen(handle);
}

ScreenSize size_of(const screen_rec& screen) { return {screen.lines, screen.columns}; }

void apply_size(screen_rec& screen, ScreenSize size) {
    const ScreenSize old = size_of(screen);
    if (size == old) return;

    if (!display_hook && is_placed(screen)) win_invalidate(screen);
    screen.lines = static_cast<std::uint8_t>(size.lines);
    screen.columns = static_cast<std::uint8_t>(size.columns);
    for (const auto& box : screen.boxes) {
        if (box->has(BoxFlag::full_width)) box->right = static_cast<std::uint8_t>(size.columns - 1);
    }
    send_notice(PX_EV_FORM_SIZE, 0, {&screen, old.lines, old.columns, size.lines, size.columns, {}, {}});
    if (!is_placed(screen)) return;

    Viewport viewport = win_viewport_of(screen);
    viewport.lines = size.lines;
    viewport.columns = size.columns;
    place_window(screen, viewport);
    if (!display_hook) win_invalidate(screen);
}

void forget_window_size(screen_rec& screen) {
    for (const PxSetting setting :
         {PxSetting::width, PxSetting::window_width, PxSetting::height, PxSetting::window_height}) {
        scr_px_flag_set(screen, setting, {});
        send_notice(PX_EV_SETTING, static_cast<int>(setting), &screen);
    }
}

// The control function that hears of size changes; none in the display-only view.
std::string resize_function_of(const screen_rec& screen) {
    return screen.has(ScreenFlag::display_only) ? std::string()
                                                : std::string(screen.items.text(ItemCode::resize_function));
}

bool is_valid_size(int lines, int columns) {
    return lines >= 1 && lines <= max_screen_size && columns >= 1 && columns <= max_screen_size;
}

}  // namespace

Viewport win_viewport_of(const screen_rec& screen) {
    return {.line = screen.first_visible_line + screen.display_line_offset,
            .column = screen.first_visible_column + screen.display_column_offset,
            .lines = lines_of(screen).shown(),
            .columns = columns_of(screen).shown(),
            .line_offset = screen.first_visible_line,
            .column_offset = screen.first_visible_column};
}

void win_set_viewport(screen_rec& screen, Viewport wanted) {
    wanted.line_offset = std::max(wanted.line_offset, 0) - border_width(screen);
    wanted.column_offset = std::max(wanted.column_offset, 0) - border_width(screen);
    place_window(screen, wanted);
}

void win_place_viewport(screen_rec& screen, const Viewport& wanted) { place_window(screen, wanted); }

int win_border_width(const screen_rec& screen) { return border_width(screen); }

void win_keep_cursor_visible() {
    if (!current_screen) return;

    screen_rec& screen = *current_screen;
    scr_update_cursor_position(screen);
    if (lines_of(screen).shows_well(screen.cursor_line) && columns_of(screen).shows_well(screen.cursor_column)) return;

    go_to_visible_field(screen);
    scr_update_cursor_position(screen);
    const int line = nearest_shown(lines_of(screen), screen.cursor_line, border_width(screen));
    const int column = nearest_shown(columns_of(screen), screen.cursor_column, border_width(screen));
    if (line != screen.cursor_line || column != screen.cursor_column) scr_move_cursor_to(line, column);
}

void win_follow_cursor(screen_rec& screen) {
    scr_update_cursor_position(screen);
    if (screen.cursor_line >= screen.lines || screen.cursor_column >= screen.columns || !is_placed(screen)) return;
    if (display_hook) {
        send_notice(PX_EV_SHOW_AREA, 0, visible_area(screen));
        return;
    }

    const int border = border_width(screen);
    const Axis columns = columns_of(screen);
    const int line_shift = shift_to_cursor(lines_of(screen), screen.cursor_line, border);
    int column_shift = shift_to_cursor(columns, screen.cursor_column, border);
    const element_rec* const element = screen.current_element;
    if (element && !element->field->grid && element->field->length <= columns.shown() - 2 * border) {
        column_shift = shift_to_include(columns, column_shift, element->column,
                                        element->column + element->field->length - 1, border);
    }
    if (line_shift == 0 && column_shift == 0) return;

    Viewport viewport = win_viewport_of(screen);
    viewport.line_offset += line_shift;
    viewport.column_offset += column_shift;
    place_window(screen, viewport);
}

ScreenSize scr_content_extent(const screen_rec& screen) {
    ScreenSize size;
    const auto include = [&size](const ObjectExtent& extent) {
        size = {std::max(size.lines, extent.bottom + 1), std::max(size.columns, extent.right + 1)};
    };
    for (const auto& field : screen.fields) {
        if (!field->grid) include(obj_extent(*field));
    }
    for (const auto& label : screen.labels) {
        if (label->origin != LabelOrigin::temporary) include(obj_extent(*label));
    }
    for (const auto& box : screen.boxes) {
        include({.bottom = box->bottom, .right = box->has(BoxFlag::full_width) ? -1 : box->right});
    }
    const int border = border_width(screen);
    return {std::min(size.lines + border, max_screen_size), std::min(size.columns + border, max_screen_size)};
}

bool scr_hears_window_size(const screen_rec& screen) { return !resize_function_of(screen).empty(); }

bool scr_window_resized(screen_rec& screen, ScreenSize from, ScreenSize to) {
    const std::string function = resize_function_of(screen);
    return function.empty() || call_resize_function(screen, function, from, to);
}

int scr_set_size_of(screen_rec& screen, int lines, int columns) {
    if (lines < 1 || columns < 1) return -1;

    const ScreenSize old = size_of(screen);
    const ScreenSize wanted{lines, columns};
    const std::string function = resize_function_of(screen);
    if (wanted == old && (!display_hook || function.empty())) return 0;

    if (!is_valid_size(lines, columns)) {
        // The function hears even of a size that is refused.
        if (!function.empty()) call_resize_function(screen, function, old, wanted);
        return -1;
    }
    if (!function.empty()) {
        // It needs room both for the widgets as they are and for where it will put them.
        apply_size(screen, {std::max(old.lines, lines), std::max(old.columns, columns)});
        if (display_hook) forget_window_size(screen);
        if (!call_resize_function(screen, function, old, wanted)) return -1;
    }

    const ScreenSize content = scr_content_extent(screen);
    const ScreenSize size{std::max(lines, std::min<int>(content.lines, screen.lines)),
                          std::max(columns, std::min<int>(content.columns, screen.columns))};
    apply_size(screen, size);
    return (size.lines > lines ? size_lines_raised : 0) | (size.columns > columns ? size_columns_raised : 0);
}

int scr_set_size(int lines, int columns) {
    return current_screen ? scr_set_size_of(*current_screen, lines, columns) : -1;
}

int disp_set_size(int lines, int columns) {
    if (!is_valid_size(lines, columns)) return -1;

    video_setup_rec& video = video_setup();
    DisplayState& display = display_state;
    const bool status_followed_windows = display.status_line == display.usable_lines + 1;
    // The key labels and a status line on the display itself take as many lines as before.
    const int reserved_lines = video.lines - (video.last_line + 1);

    display.usable_lines = std::max(lines - reserved_lines, 1);
    display.total_lines = lines;
    display.columns = columns;
    if (status_followed_windows || display.status_line > display.usable_lines + 1) {
        display.status_line = display.usable_lines + 1;
    }
    video.lines = lines;
    video.last_line = lines - reserved_lines - 1;
    video.width = video.columns = columns;

    for (DirtyRange& range : display.dirty) range.last = std::min(range.last, columns - 1);
    for (screen_rec* screen : win_open_screens()) place_window(*screen, win_viewport_of(*screen));
    return 0;
}

}  // namespace kov

using namespace kov;

void sm_viewport(int line, int column, int lines, int columns, int line_offset, int column_offset) try {
    if (current_screen) win_set_viewport(*current_screen, {line, column, lines, columns, line_offset, column_offset});
}
KOV_BOUNDARY_VOID

int sm_resize(int lines, int columns) try {
    if (display_hook || disp_set_size(lines, columns) != 0) return -1;

    for (int line = 0; line < lines; ++line) scr_mark_line_repaint(line);
    sm_rescreen();
    return 0;
}
KOV_BOUNDARY(-1)
