#include "screen/windows/window_open.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <kov/screens.h>

#include "menus/menu/character_menus.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/qz/libraries.h"
#include "runtime/qz/memory_images.h"
#include "runtime/qz/search.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/cursor/current_field.h"
#include "screen/dialogue/dialogue_loop.h"
#include "screen/display/display.h"
#include "screen/display/emphasis.h"
#include "screen/file/screen_reader.h"
#include "screen/help/zoom.h"
#include "screen/input/input_state.h"
#include "screen/windows/open_options.h"
#include "screen/windows/resident_screens.h"
#include "screen/windows/screen_entry.h"
#include "screen/windows/window_close.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

// What a kept record must forget of its last stay on the stack.
constexpr Flags<ScreenFlag> flags_of_one_stay{
    ScreenFlag::base_form,     ScreenFlag::sibling,  ScreenFlag::submenu,
    ScreenFlag::emphasis,      ScreenFlag::entered,  ScreenFlag::clear_area,
    ScreenFlag::entry_pending, ScreenFlag::internal, ScreenFlag::cursor_moved};

void cover_current_window() {
    if (current_screen->has(ScreenFlag::zoom_open)) {
        if (scr_internal_open) {
            scr_zoom_refresh();
        } else {
            zoom_close_all();
        }
    }
    if (scr_internal_open) return;
    const ScreenHandle handle = current_screen->handle;
    try {
        scr_cover_current_screen();
    } catch (const std::exception&) {
        // Memory ran out before the window opened: the screen stays on top, entered again (what it had not left yet
        // stays as it is). Told once, by the caller.
        if (is_current_screen(handle) && current_screen == stack_top) {
            const FailureOnItsWay told_by_the_caller;
            rt_boundary<OnFailure::quiet>([] { scr_expose_current_screen(Exposure::by_staying); });
        }
        throw;
    }
}

// Runs the application code that precedes an open. Windows that it opens do not take the requests meant for this one.
void make_room(OpenPlace place) {
    const ScopedValue saved_options(win_open_options, {});
    if (current_screen && place.line >= 0) {
        cover_current_window();
    } else {
        win_close_all();
        inp_submenu_latch = option(OP_SUBMENU) != 0;
    }
}

void init_screen(screen_rec& screen) {
    screen.first_visible_line = screen.first_visible_column = screen_rec::unplaced;
    screen.last_visible_line = screen.last_visible_column = screen_rec::unplaced;
    screen.display_line_offset = screen.display_column_offset = screen_rec::unplaced;
    screen.cursor_line = screen.cursor_column = 0;
    screen.flags.clear(flags_of_one_stay);
    screen.flags.set({ScreenFlag::just_entered, ScreenFlag::newly_read,
                      scr_internal_open ? ScreenFlag::internal : ScreenFlag::entry_pending});
    screen.handle = next_screen_handle();
    screen.owner_handle = app_owner_context;
    screen.current_element = nullptr;
    screen.current_group = nullptr;
    screen.focused_button = nullptr;
    screen.entered = {};
}

Viewport default_viewport(const screen_rec& screen, OpenPlace place) {
    if (place.line < 0 || place.column < 0) place = {std::max(place.line, 0), 0};

    if (screen.has(ScreenFlag::dialog) && place.line == 0 && place.column == 0 &&
        !rt_busy_flags.has(BusyFlag::no_presentation)) {
        place = {std::max(display_state.usable_lines - screen.lines, 0) / 2,
                 std::max(display_state.columns - screen.columns, 0) / 2};
    }
    return {.line = place.line, .column = place.column};
}

void clear_place_requests() {
    win_open_options.sibling = false;
    win_open_options.geometry.reset();
}

int read_found_stream(Stream stream, OpenPlace place) {
    if (!stream) {
        clear_place_requests();
        return scr_open_error_report(screen_not_found);
    }
    const std::string name = stream->found_name.empty() ? win_open_name() : stream->found_name;
    return scr_read_named_stream(std::move(stream), name, place);
}

int open_library_member(int library_number, const char* name, OpenPlace place) {
    const ScopedValue open_name(win_open_name(), std::string(text_view(name)));
    Library* const library = lib_find_by_number(library_number);
    return read_found_stream(library ? lib_member_read(*library, text_view(name), FileKind::screen) : nullptr, place);
}

// Memory that runs out in an open is told, and answered as the reader answers its failures: -3 once a window had been
// made for the screen, else -5; `before_reading` when it ran out before the reader began (an image over which no
// stream could be made answers -1).
template <typename Open>
int answer_open(int before_reading, Open&& open) noexcept {
    const ScopedValue answer(scr_open_ran_out_answer, before_reading);
    try {
        return open();
    } catch (const std::exception& caught) {
        rt_boundary_report(caught);
        return scr_open_ran_out_answer;
    }
}

int open_unsized_image(const char* image, OpenPlace place) {
    return image ? win_open_image({image, unsized_image_size}, win_open_name(), place) : screen_damaged;
}

}  // namespace

std::string& win_open_name() {
    struct OpenName;
    return immortal<std::string, OpenName>();
}

bool scr_is_being_read(const screen_rec& screen) {
    return screen.flags.has_all({ScreenFlag::clear_area, ScreenFlag::newly_read});
}

OpenPlace win_cursor_position() {
    send_notice(PX_EV_CENTRE_NEXT);
    screen_rec* const screen = current_screen;
    if (!screen) return {0, 0};

    scr_update_cursor_position(*screen);
    OpenPlace place{screen->cursor_line + 1, screen->cursor_column};
    if (const element_rec* item = screen->current_element; item && item->bits.has(ElementBit::menu)) {
        place = screen->has(ScreenFlag::submenu) ? OpenPlace{item->line - 1, item->column + item->field->length}
                                                 : OpenPlace{item->line + 1, item->column};
    }
    return {std::max(place.line + screen->display_line_offset, 0),
            std::max(place.column + screen->display_column_offset, 0)};
}

// An open tells the user once that memory ran out, however often it does as the screens go that it closes, and as
// the new one is read.
int win_open_by_name(std::string_view name, OpenPlace place) {
    return rt_one_report([name, place] {
        // The caller's text may belong to a screen that this open closes.
        const std::string wanted(name);
        const ScopedValue open_name(win_open_name(), wanted);
        if (scr_resident_reopen(wanted, place)) return 0;
        return read_found_stream(qz_find_open(wanted, FileKind::screen), place);
    });
}

int win_open_image(std::string_view image, std::string_view name, OpenPlace place) {
    return scr_read_named_stream(qz_mem_open_image(image), name, place);
}

int scr_read_named_stream(Stream stream, std::string_view name, OpenPlace place) {
    return rt_one_report([&stream, name, place] {
        const ScopedValue open_name(win_open_name(), std::string(name));
        return scr_read_screen_file(std::move(stream), place);
    });
}

void win_open_screen(screen_rec& screen, OpenPlace place, bool kept) {
    make_room(place);

    screen_rec* const covered = stack_top;
    init_screen(screen);
    win_link_on_top(screen);
    screen.flags.set(ScreenFlag::base_form, !covered);
    if (win_open_options.sibling) sm_sibling(1);
    win_set_viewport(screen, win_open_options.geometry.value_or(default_viewport(screen, place)));
    clear_place_requests();

    win_emphasis_move(&screen, covered);
    display_state.full_repaint = true;
    if (!menu_char_is_open()) {
        win_submenu_depth = 0;
        inp_submenu_latch = option(OP_SUBMENU) != 0;
    }
    if (kept) {
        screen.flags.set(ScreenFlag::redraw_all);
    } else {
        win_clear_area(screen);
    }
}

}  // namespace kov

using namespace kov;

int sm_r_window(const char* name, int line, int column) try {
    return answer_open(screen_no_memory, [=] { return win_open_by_name(text_view(name), {line, column}); });
}
KOV_BOUNDARY(-1)
int sm_r_form(const char* name) try {
    return answer_open(screen_no_memory, [=] { return win_open_by_name(text_view(name), as_base_form); });
}
KOV_BOUNDARY(-1)
int sm_r_at_cur(const char* name) try {
    return answer_open(screen_no_memory, [=] { return win_open_by_name(text_view(name), win_cursor_position()); });
}
KOV_BOUNDARY(-1)

int sm_d_window(const char* image, int line, int column) try {
    return answer_open(screen_damaged, [=] { return open_unsized_image(image, {line, column}); });
}
KOV_BOUNDARY(-1)
int sm_d_at_cur(const char* image) try {
    return answer_open(screen_damaged, [=] { return open_unsized_image(image, win_cursor_position()); });
}
KOV_BOUNDARY(-1)

int sm_l_window(int library, const char* name, int line, int column) try {
    return answer_open(screen_no_memory, [=] { return open_library_member(library, name, {line, column}); });
}
KOV_BOUNDARY(-1)
int sm_l_form(int library, const char* name) try {
    return answer_open(screen_no_memory, [=] { return open_library_member(library, name, as_base_form); });
}
KOV_BOUNDARY(-1)
int sm_l_at_cur(int library, const char* name) try {
    return answer_open(screen_no_memory, [=] { return open_library_member(library, name, win_cursor_position()); });
}
KOV_BOUNDARY(-1)
