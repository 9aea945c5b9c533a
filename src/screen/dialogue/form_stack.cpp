#include "screen/dialogue/form_stack.h"

#include <algorithm>

#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

auto find_entry(std::string_view name) {
    return std::ranges::find_if(form_stack(),
                                [name](const form_stack_rec& entry) { return rt_name_compare(entry.name, name) == 0; });
}

screen_rec* find_base_form(std::string_view name) {
    for (screen_rec* screen = stack_top; screen; screen = screen->below) {
        if (screen->has(ScreenFlag::base_form) && rt_name_compare(screen->name, name) == 0) return screen;
    }
    return nullptr;
}

std::optional<WindowViewport> window_place_of(screen_rec& form) {
    constexpr int unknown = -1;
    WindowViewport place{.screen = &form, .x = unknown, .y = unknown};
    send_notice(PX_EV_VIEWPORT_GET, 0, place);
    place.screen = nullptr;
    return place.x != unknown && place.y != unknown ? std::optional(place) : std::nullopt;
}

}  // namespace

std::vector<form_stack_rec>& form_stack() { return immortal<std::vector<form_stack_rec>>(); }

const form_stack_rec* formstack_find(std::string_view name) {
    const auto entry = find_entry(name);
    return entry == form_stack().end() ? nullptr : &*entry;
}

void formstack_push(std::string_view name) {
    if (name.empty()) return;
    std::vector<form_stack_rec>& stack = form_stack();
    if (const auto entry = find_entry(name); entry != stack.end()) {
        stack.erase(entry + 1, stack.end());
        if (stack.back().menu_mode) base_screen->flags.set(ScreenFlag::menu_mode);
    } else {
        stack.push_back({.name = std::string(name)});
    }
    stack.back().group_handle = current_screen->owner_handle;
}

void formstack_save_base_state() {
    screen_rec* form = form_stack().empty() ? nullptr : find_base_form(form_stack().back().name);
    if (!form) return;

    form_stack_rec& entry = form_stack().back();
    entry.menu_mode = form->has(ScreenFlag::menu_mode);
    entry.field_number = form->current_element ? form->current_element->field_number : 0;
    entry.group_handle = form->owner_handle;
    // Given back as a window's opening geometry, whose offsets count the border.
    entry.geometry = win_viewport_of(*form);
    entry.geometry.line_offset += win_border_width(*form);
    entry.geometry.column_offset += win_border_width(*form);
    if (entry.geometry.lines >= form->lines) entry.geometry.lines = 0;
    if (entry.geometry.columns >= form->columns) entry.geometry.columns = 0;
    entry.window = window_place_of(*form);
}

}  // namespace kov
