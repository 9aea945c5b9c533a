// Screens and their windows.
#include <kov/menus.h>

#include "runtime/display_hook.h"
#include "runtime/text.h"
#include "screen/display/marks.h"
#include "screen/properties/redisplay.h"
#include "screen/properties/rows.h"
#include "screen/windows/viewport.h"

namespace kov::base_properties {
namespace {

void show_title(object_rec& screen) {
    obj_mark_dirty(screen);
    send_notice(PX_EV_FORM_TITLE, 0, screen.owner);
}

template <bool inverted = false>
constexpr PropRow flag_row(int property, ScreenFlag flag) {
    return {property, yes_no,
            [](Request& r) { return answer(r, screen_of(r).has(argument_of<ScreenFlag>(r)) != inverted); },
            [](Request& r) {
                screen_of(r).flags.set(argument_of<ScreenFlag>(r), (r.value.integer != 0) != inverted);
                obj_show_anew(*r.object);
                return 0;
            },
            with(flag)};
}

constexpr PropRow style_row(int property, ScreenStyle style) {
    return {property, yes_no, [](Request& r) { return answer(r, screen_of(r).style.has(argument_of<ScreenStyle>(r))); },
            [](Request& r) {
                screen_of(r).style.set(argument_of<ScreenStyle>(r), r.value.integer != 0);
                obj_show_anew(*r.object);
                return 0;
            },
            with(style)};
}

int set_border_style(Request& request) {
    if (!value_between(request, 0, max_border_style)) return PR_E_VALUE;
    Flags<ScreenStyle>& style = screen_of(request).style;
    style.clear(ScreenStyle::border_style_mask);
    style.set(static_cast<ScreenStyle>(request.value.integer));
    return 0;
}

int set_border_attribute(Request& request) {
    if (!value_between(request, 0, UINT16_MAX)) return PR_E_VALUE;
    screen_of(request).window_attribute = static_cast<DisplayAttribute>(request.value.integer);
    return 0;
}

int set_size(Request& request) {
    if (!value_between(request, 1, max_screen_size)) return PR_E_VALUE;
    screen_rec& screen = screen_of(request);
    const bool is_height = request.property == PR_HEIGHT;
    const int size = request.value.integer;
    if (scr_set_size_of(screen, is_height ? size : screen.lines, is_height ? screen.columns : size) < 0)
        return PR_E_VALUE;

    const std::string measure = std::to_string(is_height ? screen.lines : screen.columns);
    FormSizeChange change;
    change.screen = &screen;
    (is_height ? change.height : change.width) = measure;
    send_notice(PX_EV_FORM_SIZE, 1, change);
    return 0;
}

// The window's place on the display, from 1.
template <int Viewport::*coordinate>
constexpr PropRow place_row(int property) {
    return {property, integer, [](Request& r) { return answer(r, win_viewport_of(screen_of(r)).*coordinate + 1); },
            [](Request& request) -> int {
                if (!value_between(request, 1, max_screen_size)) return PR_E_VALUE;
                Viewport viewport = win_viewport_of(screen_of(request));
                viewport.*coordinate = request.value.integer - 1;
                win_place_viewport(screen_of(request), viewport);
                return 0;
            }};
}

int set_hidden(Request& request) {
    screen_rec& screen = screen_of(request);
    const bool hidden = request.value.integer != 0;
    screen.flags.set(ScreenFlag::window_hidden, hidden);
    send_notice(hidden ? PX_EV_FORM_HIDE : PX_EV_FORM_SHOW, 0, &screen);
    return 0;
}

int set_sibling(Request& request) {
    screen_rec& screen = screen_of(request);
    if (!screen.below || screen.has(ScreenFlag::dialog)) return PR_E_NOT_APPLICABLE;
    screen.flags.set(ScreenFlag::sibling, request.value.integer != 0);
    return 0;
}

int get_window_state(Request& request) {
    const int state = send_notice(PX_EV_FORWARD_321, window_state_query, &screen_of(request));
    return state < 0 ? PR_E_NO_WINDOW : answer(request, state);
}

int set_window_state(Request& request) {
    if (!value_between(request, PV_NORMAL, PV_MAXIMIZED)) return PR_E_VALUE;
    if (!display_hook) return PR_E_NO_WINDOW;
    send_notice(PX_EV_FLUSH);  // a screen that has just opened has no window yet
    return send_notice(PX_EV_FORWARD_321, request.value.integer, &screen_of(request)) < 0 ? PR_E_NO_WINDOW : 0;
}

int get_three_d(Request& request) {
    const std::string_view look = request.object->items.text(ItemCode::three_d);
    return answer(request, look.empty() ? PV_DEFAULT : leading_integer(look));
}

int set_three_d(Request& request) {
    if (!value_between(request, PV_DEFAULT, PV_YES)) return PR_E_VALUE;
    screen_rec& screen = screen_of(request);
    scr_item_set(screen.items, ItemCode::three_d, std::nullopt);
    if (request.value.integer != PV_DEFAULT)
        scr_item_set_text(screen.items, ItemCode::three_d, std::to_string(request.value.integer));
    send_notice(PX_EV_FORM_WINDOW_KIND, 0, &screen);
    return 0;
}

// A screen that is still being made gets its menu when it is read.
int set_menu(Request& request) {
    if (const int result = prop_item_set(request)) return result;
    screen_rec& screen = screen_of(request);
    if (!screen.has(ScreenFlag::entered)) return 0;
    const CurrentScreenScope scope(screen);
    const std::string script(screen.items.text(ItemCode::menu_script));
    const std::string menu(screen.items.text(ItemCode::menu_name));
    if (request.property == PR_MENU_SCRIPT_FILE && !script.empty() &&
        sm_mnscript_load(MNL_SCREEN, script.c_str()) != 0) {
        return PR_E_VALUE;
    }
    if (script.empty() && menu.empty()) {
        sm_menu_remove(MNS_SCREEN);
        return 0;
    }
    return accepted(sm_menu_install(MNS_SCREEN, MNL_ANY, script.c_str(), menu.c_str()) == 0);
}

int set_reset_layout(Request& request) {
    screen_of(request).add_in_byte = static_cast<std::uint8_t>(request.value.integer);
    return 0;
}

constexpr PropRow rows[] = {
    {PR_NAME, text, [](Request& r) { return answer(r, screen_of(r).name); }},
    item_row(PR_TITLE, ItemCode::title, text, then<prop_item_set, show_title>),
    item_row(PR_ENTRY_FUNCTION, ItemCode::screen_entry_function),
    item_row(PR_EXIT_FUNCTION, ItemCode::screen_exit_function),
    item_row(PR_RESIZE_FUNCTION, ItemCode::resize_function),
    item_row(PR_MENU_NAME, ItemCode::menu_name, text, set_menu),
    item_row(PR_MENU_SCRIPT_FILE, ItemCode::menu_script, text, set_menu),
    {PR_NUMFLDS, integer, [](Request& r) { return answer(r, screen_of(r).field_count()); }},
    {PR_NUMGRPS, integer, [](Request& r) { return answer(r, std::ssize(screen_of(r).groups)); }},

    // The size asked for is also the window's, which the user may have made smaller: asking for the size the screen
    // has still sizes its window.
    {PR_HEIGHT, integer, [](Request& r) { return answer(r, screen_of(r).lines); }, set_size, 0, PropFlag::always_set},
    {PR_WIDTH, integer, [](Request& r) { return answer(r, screen_of(r).columns); }, set_size, 0, PropFlag::always_set},
    place_row<&Viewport::line>(PR_START_ROW),
    place_row<&Viewport::column>(PR_START_COLUMN),
    {PR_HIDDEN, yes_no, [](Request& r) { return answer(r, screen_of(r).has(ScreenFlag::window_hidden)); }, set_hidden},
    {PR_SIBLING, yes_no, [](Request& r) { return answer(r, screen_of(r).has(ScreenFlag::sibling)); }, set_sibling},
    {PR_WINDOW_STATE, integer, get_window_state, set_window_state},

    flag_row(PR_DIALOG, ScreenFlag::dialog),
    flag_row<true>(PR_RESIZEABLE, ScreenFlag::not_resizable),
    flag_row<true>(PR_TITLE_BAR, ScreenFlag::no_title),
    flag_row(PR_LOCAL_DATA_BLOCK, ScreenFlag::local_data_block),
    flag_row(PR_READ_ONLY, ScreenFlag::ldb_read_only),
    style_row(PR_BORDER, ScreenStyle::border),
    style_row(PR_SYSTEM_MENU, ScreenStyle::system_menu),
    {PR_BORDER_STYLE, integer, [](Request& r) { return answer(r, screen_of(r).border_style()); },
     then<set_border_style, obj_mark_dirty>},
    {PR_BORDER_ATTRIBUTE, integer, [](Request& r) { return answer(r, screen_of(r).window_attribute); },
     then<set_border_attribute, obj_mark_dirty>},
    {PR_THREE_D, integer, get_three_d, set_three_d},
    {PR_RESET_LAYOUT, yes_no, [](Request& r) { return answer(r, screen_of(r).add_in_byte); }, set_reset_layout},
    item_row(PR_SHOW_GRID, ItemCode::editor_grid, yes_no, then<prop_item_set, obj_mark_dirty>),
};

}  // namespace

void register_screen_properties() { register_rows({ObjectKind::screen}, rows); }

}  // namespace kov::base_properties
