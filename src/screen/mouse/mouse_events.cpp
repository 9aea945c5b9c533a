#include "screen/mouse/mouse_events.h"

#include <algorithm>

#include <kov/keys.h>
#include <kov/mouse.h>
#include <kov/options.h>

#include "menus/menu/character_menus.h"
#include "menus/menu/manager.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/platform_hook.h"
#include "runtime/setup/video.h"
#include "screen/cursor/current_field.h"
#include "screen/display/display.h"
#include "screen/keys/key_codes.h"
#include "screen/mouse/hit_test.h"
#include "screen/mouse/mouse_state.h"

namespace kov {
namespace {

// The menu bar has no lasting handle: it is only on the window stack while it is in use.
constexpr ScreenHandle menu_bar_handle = -2;
// Where a presentation interface reports a click on its status bar.
constexpr int interface_status_line = 255;

enum class ClickState { none, counted, double_click };

struct LastClick {
    ClickState state = ClickState::none;
    uint32_t time = 0;
    ScreenHandle window = 0;
    int line = 0;
    int column = 0;
} last_click;

std::vector<StatusKeyRegion>& key_labels() { return immortal<std::vector<StatusKeyRegion>, LastClick>(); }

// True when the button changed.
bool update_button(MouseButton& button, bool down) {
    button = {.down = down, .pressed = down && !button.down, .released = !down && button.down};
    return button.pressed || button.released;
}

void update_position(const scr_mouse_rec& report) {
    mouse_state.line = report.y / mouse_divisors.line;
    mouse_state.column = report.x / mouse_divisors.column;
    if (display_hook) return;
    mouse_state.line = scr_display_line(std::clamp(mouse_state.line, 0, display_state.total_lines - 1));
    mouse_state.column = std::clamp(mouse_state.column, 0, display_state.columns - 1);
}

// False when neither a button changed nor the pointer was dragged.
bool update_buttons(const scr_mouse_rec& report) {
    bool changed = update_button(mouse_state.left, report.left);
    changed |= update_button(mouse_state.middle, report.middle);
    changed |= update_button(mouse_state.right, report.right);
    mouse_state.shift = report.shift;
    mouse_state.control = report.control;
    mouse_state.alt = report.alt;
    mouse_state.time = report.time != 0 ? report.time : rt_tick_count();
    if (mouse_state.fresh_press() || mouse_state.right.pressed) send_notice(PX_EV_MOUSE_TARGET, 0, report.element);
    return changed || mouse_state.held();
}

void update_target(const scr_mouse_rec& report, bool names_window, bool names_element) {
    const screen_rec* window =
        names_window ? report.window : win_at_display_position(mouse_state.line, mouse_state.column);
    MouseHit hit;
    if (window && !names_element) {
        hit = mouse_find_element(*window, mouse_state.point_on(*window));
    } else if (window && report.element) {
        hit = {report.element, MousePart::text};
    }
    mouse_state.window_handle = !window ? 0 : window == menu_char_bar_window() ? menu_bar_handle : window->handle;
    mouse_state.field_number = hit.element ? hit.element->field_number : 0;
    mouse_state.part = hit.part;

    if (menu_popup_request.pending) return;
    menu_popup_request.line = mouse_state.line;
    menu_popup_request.column = mouse_state.column;
}

bool is_menu_window(const screen_rec* window) {
    for (const screen_rec* menu = menu_char_bar_window(); menu && window; menu = menu->above) {
        if (menu == window) return true;
    }
    return false;
}

// The menus of the character display open, or close, before the click itself is handled.
bool toggles_menu_bar() {
    const screen_rec* bar = menu_char_bar_window();
    const screen_rec* window = mouse_state.window();
    if (!menu_char_is_open()) return bar && window == bar && mouse_state.left.pressed;
    if (!window && mouse_state.line < display_state.last_line()) {
        return mouse_state.fresh_press() || mouse_state.let_go() || mouse_state.right.pressed ||
               mouse_state.right.released;
    }
    return bar && !is_menu_window(window) && (mouse_state.left.pressed || mouse_state.left.released);
}

int status_line_key() {
    const auto label = std::find_if(key_labels().begin(), key_labels().end(),
                                    [](const StatusKeyRegion& region) { return region.column <= mouse_state.column; });
    return label != key_labels().end() ? label->key : MOUS;
}

int soft_key_at(int column) {
    const video_setup_rec& video = video_setup();
    if (!video.soft_keys_shown || video.soft_key_count <= 0) return MOUS;

    // The usual layout has two groups of four labels with a wider gap between them.
    constexpr int usual_columns = 80;
    constexpr int usual_count = 8;
    constexpr int usual_pitch = 9;
    constexpr int second_group_column = 36;
    constexpr int group_gap = 8;
    if (display_state.columns == usual_columns && video.soft_key_count == usual_count &&
        video.soft_key_width == usual_pitch - 1) {
        const int place = column + 1 - (column < second_group_column ? 0 : group_gap);
        return place % usual_pitch == 0 ? MOUS : key_soft(place / usual_pitch + 1);
    }
    const int pitch = std::max(display_state.columns / video.soft_key_count, video.soft_key_width + 1);
    const bool on_label = column % pitch < video.soft_key_width && column / pitch < video.soft_key_count;
    return on_label ? key_soft(column / pitch + 1) : MOUS;
}

int key_outside_windows() {
    const int status_line = display_hook ? interface_status_line : display_state.last_line();
    if (!mouse_state.fresh_press() || mouse_state.line < status_line) return MOUS;
    return mouse_state.line == status_line ? status_line_key() : soft_key_at(mouse_state.column);
}

bool completes_double_click() {
    // A window system tells a double click by its own rule, from the presses' own times and places, and says so. A
    // press that it reports as a single one stays one, however soon after the last the program reads it: two clicks on
    // one row of a grid, in two of its columns, name the same cell here.
    if (!mouse_state.left.pressed || display_hook) return false;
    const bool on_bar_or_mark = mouse_state.part >= MousePart::scroll_up && mouse_state.part <= MousePart::shift_bar;
    if (on_bar_or_mark || mouse_state.shift || mouse_state.control || mouse_state.alt) {
        last_click = {};
        return false;
    }
    const LastClick previous = last_click;
    last_click = {ClickState::counted, mouse_state.time, mouse_state.window_handle, mouse_state.line,
                  mouse_state.column};
    return previous.state == ClickState::counted && previous.window == last_click.window &&
           previous.line == last_click.line && previous.column == last_click.column &&
           last_click.time - previous.time < static_cast<uint32_t>(option(CLICK_TIME));
}

int bits_of(const MouseButton& button) {
    return (button.down ? MOUSE_DOWN : 0) | (button.pressed ? MOUSE_PRESSED : 0) |
           (button.released ? MOUSE_RELEASED : 0);
}

}  // namespace

screen_rec* MouseState::window() const {
    return window_handle == menu_bar_handle ? menu_char_bar_window() : find_screen(window_handle);
}

element_rec* MouseState::element() const {
    const screen_rec* screen = window();
    return screen ? screen->element(field_number) : nullptr;
}

ScreenPoint MouseState::point_on(const screen_rec& screen) const {
    if (display_hook) return {line, column};
    return {line - screen.display_line_offset, column - screen.display_column_offset};
}

int mouse_key_for_report(int key, const scr_mouse_rec& report, bool driver_names_window, bool driver_names_element) {
    update_position(report);
    const bool is_event = update_buttons(report);
    if (last_click.state == ClickState::double_click) {
        // A window system does not report a release outside its windows.
        if (display_hook && !report.window) mouse_state.left = {};
        if (!mouse_state.left.down) last_click = {};
        return 0;
    }
    if (!is_event && key != MDBL) return 0;

    update_target(report, driver_names_window, driver_names_element);
    if (toggles_menu_bar()) {
        sm_ungetkey(MOUS);
        return MNBR;
    }
    if (!mouse_state.window()) return key_outside_windows();
    if (key != MDBL && !completes_double_click()) return MOUS;
    last_click.state = ClickState::double_click;
    return MDBL;
}

void mouse_note_other_key() {
    if (last_click.state != ClickState::double_click) last_click = {};
}

void mouse_reset_events() {
    last_click = {};
    mouse_state.left = mouse_state.middle = mouse_state.right = {};
}

void mouse_set_key_labels(const std::vector<StatusKeyRegion>& labels) { key_labels() = labels; }

bool mouse_wait_for_event() {
    const CursorWatch watch;
    while (true) {
        const int key = sm_getkey();
        if (key == close_application_key) sm_ungetkey(key);
        if (key == close_application_key || key == ABORT || !watch.screen()) return false;
        if (key == MOUS) return true;
    }
}

}  // namespace kov

using namespace kov;

int sm_mouse_divisors(int lines, int columns) try {
    if (lines <= 0 || columns <= 0) return -1;
    mouse_divisors = {lines, columns};
    return 0;
}
KOV_BOUNDARY(-1)

const char* sm_mus_form() try {
    const screen_rec* const window = mouse_state.window();
    return window ? scratch_text(window->name) : nullptr;
}
KOV_BOUNDARY({})

int sm_ms_inquire(int code) try {
    const MouseState& mouse = mouse_state;
    switch (code) {
        case MOUSE_LINE: return mouse.line;
        case MOUSE_COLM: return mouse.column;
        case MOUSE_SHIFT:
            return (mouse.shift ? MOUSE_WITH_SHIFT : 0) | (mouse.control ? MOUSE_WITH_CTRL : 0) |
                   (mouse.alt ? MOUSE_WITH_ALT : 0);
        case MOUSE_BUTTONS:
            return bits_of(mouse.left) | bits_of(mouse.middle) << MOUSE_BUTTON_BITS |
                   bits_of(mouse.right) << 2 * MOUSE_BUTTON_BITS;
        default: return -1;
    }
}
KOV_BOUNDARY(-1)
