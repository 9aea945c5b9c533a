// The bound driver, and the pointer of the character display.
#include "screen/mouse/mouse_hook.h"

#include <string>

#include <kov/keys.h>
#include <kov/mouse.h>

#include "kpl/functions/registry.h"
#include "menus/menu/manager.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/flags.h"
#include "runtime/setup/key_tables.h"
#include "runtime/setup/video.h"
#include "runtime/text.h"
#include "screen/display/display.h"
#include "screen/display/highlights.h"
#include "screen/display/marks.h"
#include "screen/help/help.h"
#include "screen/keys/key_codes.h"
#include "screen/mouse/clicks.h"
#include "screen/mouse/mouse_events.h"
#include "screen/mouse/mouse_state.h"
#include "screen/mouse/selection.h"

namespace kov {
namespace {

constexpr int no_key = -1;
constexpr std::string_view report_key_table = "mouse";

struct BoundDriver {
    int ask(MouseDriverRequest request, void* argument = nullptr) const { return function(request, argument); }
    bool shows_pointer() const { return capabilities.has(MouseCapability::shows_pointer); }

    MouseDriver* function = nullptr;
    Flags<MouseCapability> capabilities;
    bool suspended = false;
    bool pointer_shown = false;
    bool pointer_limited = false;
    bool event_waiting = false;
} driver;

void mark_pointer_cell() {
    if (!driver.shows_pointer()) scr_mark_display_dirty(mouse_state.line, mouse_state.column, 1);
}

MouseDriver* find_driver(std::string_view name) {
    for (const installed_function_rec& row : installed_functions(HookKind::mouse_driver)) {
        const std::string_view row_name = text_view(row.name);
        if (row_name.empty() || row_name == name) return function_as<MouseDriver>(row.function);
    }
    return nullptr;
}

void translate_report_prefix() {
    const char* prefix = nullptr;
    driver.ask(MouseDriverRequest::report_prefix, &prefix);
    if (text_view(prefix).empty()) return;
    key_table_rec* existing = key_table_find(report_key_table);
    key_table_rec& table = existing ? *existing : key_table_new();
    table.name = report_key_table;
    table.entries = {{std::string(text_view(prefix).substr(0, max_key_sequence)), MOUS}};
}

void show_pointer() {
    if (std::exchange(driver.pointer_limited, false)) driver.ask(MouseDriverRequest::end_limit);
    if (std::exchange(driver.pointer_shown, true)) return;
    if (driver.shows_pointer()) driver.ask(MouseDriverRequest::show_pointer);
    mark_pointer_cell();
}

void hide_pointer() {
    if (!std::exchange(driver.pointer_shown, false)) return;
    if (driver.shows_pointer()) driver.ask(MouseDriverRequest::hide_pointer);
    mark_pointer_cell();
}

void limit_pointer(const CellRect& cells) {
    if (!driver.shows_pointer() || !driver.pointer_shown) return;
    const auto [line, column] = mouse_divisors;
    CellRect pixels{cells.top * line, cells.left * column, (cells.bottom + 1) * line - 1,
                    (cells.right + 1) * column - 1};
    driver.ask(MouseDriverRequest::limit_pointer, &pixels);
    driver.pointer_limited = true;
}

void draw_pointer(int line) {
    if (driver.shows_pointer() || !driver.pointer_shown || line != mouse_state.line) return;
    const auto column = static_cast<size_t>(mouse_state.column);
    ComposedLine& composed = display_state.line;
    if (option(MOUS_CRSR_CHAR) != 0) composed.text.at(column) = static_cast<char>(option(MOUS_CRSR_CHAR));
    composed.attributes.at(column) = highlighted(composed.attributes[column], MOUS_CRSR_MASK, MOUS_CRSR_ATTR);
}

int poll(void* tenths) {
    if (driver.event_waiting) return 1;
    const int key = driver.ask(MouseDriverRequest::poll, tenths);
    driver.event_waiting = key == MOUS;
    return driver.event_waiting ? 1 : key;
}

int take_event() {
    return std::exchange(driver.event_waiting, false) ? int{MOUS} : driver.ask(MouseDriverRequest::take_event);
}

int translate_key(int key) {
    if (key_is_packet(key) || key == close_application_key) return key;
    if (key != MOUS && key != MDBL) {
        mouse_note_other_key();
        if (!inp_help_mode_state()) return key;
        help_mode_set(false);
        return 0;
    }

    scr_mouse_rec report;
    if (driver.ask(MouseDriverRequest::read_state, &report) < 0) return 0;
    mark_pointer_cell();
    key = mouse_key_for_report(key, report, driver.capabilities.has(MouseCapability::names_window),
                               driver.capabilities.has(MouseCapability::names_element));
    mark_pointer_cell();
    return key;
}

void reset() {
    for (int no_wait = 0; driver.event_waiting || poll(&no_wait) == 1; driver.event_waiting = false) {
        scr_mouse_rec dropped;
        driver.ask(MouseDriverRequest::read_state, &dropped);
    }
    driver.ask(MouseDriverRequest::reset);
    mouse_reset_events();
    mouse_cancel_selection();
    help_mode_set(false);
}

bool request_popup() {
    if (display_hook || !mouse_state.right.pressed || menu_popup_request.pending) return false;
    const element_rec* element = mouse_state.element();
    menu_popup_request = {true, mouse_state.window(), element ? element->field : nullptr, mouse_state.line,
                          mouse_state.column};
    return true;
}

// The answers that leave everything to the keyboard.
int answer_without_mouse(MouseRequest request, const void* argument) {
    switch (request) {
        case MouseRequest::poll:
        case MouseRequest::take_event: return no_key;
        case MouseRequest::translate_key: return *static_cast<const int*>(argument);
        case MouseRequest::click: return static_cast<int>(ClickResult::not_mouse);
        default: return 0;
    }
}

int serve_with_mouse(MouseRequest request, void* argument) {
    switch (request) {
        case MouseRequest::suspend:
            driver.ask(MouseDriverRequest::suspend);
            driver.suspended = true;
            break;
        case MouseRequest::show_pointer:
        case MouseRequest::end_limit: show_pointer(); break;
        case MouseRequest::hide_pointer: hide_pointer(); break;
        case MouseRequest::limit_pointer: limit_pointer(*static_cast<const CellRect*>(argument)); break;
        case MouseRequest::draw_pointer: draw_pointer(*static_cast<const int*>(argument)); break;
        case MouseRequest::reset: reset(); break;
        case MouseRequest::poll: return poll(argument);
        case MouseRequest::take_event: return take_event();
        case MouseRequest::translate_key: return translate_key(*static_cast<const int*>(argument));
        case MouseRequest::click: return static_cast<int>(mouse_handle_click(*static_cast<int*>(argument)));
        case MouseRequest::continues_here: return mouse_click_continues();
        case MouseRequest::wants_popup: return request_popup();
        default: break;
    }
    return 0;
}

int serve(MouseRequest request, void* argument) {
    if (request == MouseRequest::start) return sm_mouse_init();
    if (request == MouseRequest::set_key_labels) {
        mouse_set_key_labels(*static_cast<const std::vector<StatusKeyRegion>*>(argument));
    } else if (request == MouseRequest::stop && driver.function) {
        std::exchange(driver, {}).ask(MouseDriverRequest::stop);
        mouse_reset_events();
        mouse_cancel_selection();
    } else if (request == MouseRequest::resume && std::exchange(driver.suspended, false)) {
        driver.ask(MouseDriverRequest::resume);
    }
    return driver.function && !driver.suspended ? serve_with_mouse(request, argument)
                                                : answer_without_mouse(request, argument);
}

}  // namespace
}  // namespace kov

using namespace kov;

int sm_mouse_init(void) try {
    mouse_hook = serve;
    if (driver.function) return 0;

    const std::string_view entry = trim(video_setup().mouse);
    const std::string_view name = entry.substr(0, entry.find(' '));
    MouseDriver* const function = find_driver(name);
    if (!function) return -1;
    std::string argument(rt_skip_blanks(entry.substr(name.size())));
    if (const int refusal = function(MouseDriverRequest::start, argument.data())) return refusal;

    driver = {.function = function, .capabilities = {}, .pointer_shown = true};
    driver.capabilities = Flags<MouseCapability>::from_bits(driver.ask(MouseDriverRequest::capabilities));
    if (driver.capabilities.has(MouseCapability::reports_in_key_stream)) translate_report_prefix();

    mouse_state = {};
    mouse_state.line = display_state.usable_lines / 2;
    mouse_state.column = display_state.columns / 2;
    mark_pointer_cell();
    return 0;
}
KOV_BOUNDARY(-1)
