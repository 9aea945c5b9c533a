// Going to forms and windows, and back.
#include <algorithm>

#include <kov/cursor.h>
#include <kov/dialogs.h>
#include <kov/dialogue.h>
#include <kov/messages.h>
#include <kov/screens.h>

#include "fields/reference.h"
#include "fields/scanning.h"
#include "runtime/boundary.h"
#include "runtime/run_mode.h"
#include "runtime/text.h"
#include "screen/dialogue/dialogue_loop.h"
#include "screen/dialogue/form_stack.h"
#include "screen/dialogue/open_text.h"
#include "screen/windows/open_options.h"
#include "screen/windows/screen_paths.h"
#include "screen/windows/window_close.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

constexpr int refused_while_busy = 1;

bool refuse_while_busy() {
    if (!rt_busy_flags.empty()) sm_fqui_msg(KM_BUSY, nullptr);
    return !rt_busy_flags.empty();
}

int open_form(std::string_view open_text) {
    formstack_save_base_state();
    const std::string_view name = win_open_text_name(open_text);
    const std::optional<std::string> file_name = name.empty() ? std::nullopt : scr_add_file_extension(name);
    if (!file_name) return -1;

    const form_stack_rec* visited = formstack_find(*file_name);
    if (!visited) visited = formstack_find(name);
    form_stack_rec last_visit = visited ? *visited : form_stack_rec{};
    if (visited) win_open_options.geometry = visited->geometry;

    if (const int result = win_open_from_text(open_text, OpenAs::base_form); result != 0 || !current_screen) {
        return result;
    }
    if (last_visit.menu_mode && last_visit.field_number != 0) sm_gofield(last_visit.field_number);
    if (!base_screen) return 0;  // the field's hooks closed it
    formstack_push(base_screen->name);
    app_end_nested_loop();
    if (last_visit.window) {
        last_visit.window->screen = base_screen;
        send_notice(PX_EV_VIEWPORT_SET, 0, *last_visit.window);
    }
    return 0;
}

screen_rec* screen_at(int stack_number) {
    if (stack_number < 0) return nullptr;
    screen_rec* screen = base_screen;
    for (; screen && stack_number > 0; --stack_number) screen = screen->above;
    return screen;
}

// Brings the window of that name to the top if it is one of the current window's siblings.
bool win_reselect_sibling(std::string_view open_text) {
    std::string_view name = win_open_text_name(open_text);
    screen_rec* window = screen_at(ref_find_window_by_name(ref_scan_word(name)));
    if (!window) return false;
    for (const screen_rec* above = window->above; above; above = above->above) {
        if (!above->has(ScreenFlag::sibling)) return false;
    }
    if (!window->above) return true;

    if (!window->has(ScreenFlag::sibling)) {  // it heads the group, so the next window must take that part
        const CurrentScreenScope next(*window->above);
        sm_sibling(0);
    }
    win_select_screen(*window);
    if (current_screen) {
        current_screen->flags.clear(ScreenFlag::just_entered);
        sm_sibling(1);
    }
    return true;
}

// Whether everything from the window down to the base form has the window's owner.
bool shares_owner_with_base(const screen_rec& window) {
    for (const screen_rec* screen = &window; screen; screen = screen->below) {
        if (screen->has(ScreenFlag::submenu)) continue;
        if (screen->owner_handle == no_screen_handle || screen->owner_handle != window.owner_handle) return false;
    }
    return true;
}

// Whether leaving the top form would leave every form.
bool forms_are_one_group() {
    const auto differ = [](const form_stack_rec& older, const form_stack_rec& newer) {
        return newer.group_handle == no_screen_handle || newer.group_handle != older.group_handle;
    };
    return std::ranges::adjacent_find(form_stack(), differ) == form_stack().end();
}

bool return_to_previous_form(ScreenHandle group) {
    std::vector<form_stack_rec>& stack = form_stack();
    if (stack.empty()) return false;
    do {
        stack.pop_back();
    } while (!stack.empty() && group != no_screen_handle && stack.back().group_handle == group);
    if (stack.empty()) return false;

    sm_jform(std::string(stack.back().name).c_str());
    return true;
}

void close_windows_of(ScreenHandle owner) {
    std::vector<ScreenHandle> owned;
    for (const screen_rec* screen = stack_top; screen; screen = screen->below) {
        if (screen->owner_handle == owner) owned.push_back(screen->handle);
    }
    for (const ScreenHandle handle : owned) {
        const screen_rec* screen = find_screen(handle);
        if (screen && screen != current_screen) win_select_screen(*screen);
        if (current_screen && current_screen->handle == handle) sm_close_window();
    }
}

}  // namespace

int km_exit() {
    const screen_rec* screen = current_screen;
    if (!screen) return 0;
    if (screen->has(ScreenFlag::submenu) && screen->below) screen = screen->below;
    const ScreenHandle group = screen->owner_handle;

    if (screen->has(ScreenFlag::base_form) || !screen->below || shares_owner_with_base(*screen)) {
        if (forms_are_one_group() && !cfg_close_mode_option()) {
            if (!app_loop_is_nested()) km_appclose();
            return app_pending_key();
        }
        if (return_to_previous_form(group)) return 0;
    }
    sm_close_window();
    if (group != no_screen_handle) close_windows_of(group);
    return 0;
}

}  // namespace kov

using namespace kov;

int sm_jform(const char* open_text) try {
    return refuse_while_busy() ? refused_while_busy : open_form(std::string(text_view(open_text)));
}
KOV_BOUNDARY(-1)

int sm_jwindow(const char* open_text) try {
    if (refuse_while_busy()) return refused_while_busy;

    std::string_view text = text_view(open_text);
    if (text.starts_with('&')) text.remove_prefix(1);
    if (text.starts_with('&')) {
        text.remove_prefix(1);
        if (win_reselect_sibling(text)) return 0;
        if (!win_open_text_name(text).empty()) sm_setsibling();
    }
    return win_open_from_text(text, OpenAs::window);
}
KOV_BOUNDARY(-1)

int sm_jclose() try {
    if (refuse_while_busy()) return refused_while_busy;
    km_exit();
    return current_screen ? 0 : -1;
}
KOV_BOUNDARY(-1)
