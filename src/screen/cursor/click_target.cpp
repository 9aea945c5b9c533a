#include <optional>

#include <kov/cursor.h>
#include <kov/screens.h>

#include "objects/screen.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/cursor_keys.h"
#include "screen/cursor/shifting.h"
#include "screen/input/input_state.h"
#include "screen/windows/window_close.h"

namespace kov {
namespace {

struct WindowsAbove {
    int submenus = 0;
    int siblings = 0;
};

// Nothing when any other kind of window covers the target.
std::optional<WindowsAbove> windows_above(const screen_rec& target) {
    WindowsAbove above;
    for (const screen_rec* window = current_screen; window != &target; window = window->below) {
        if (!window || !window->has({ScreenFlag::submenu, ScreenFlag::sibling})) return std::nullopt;
        ++(window->has(ScreenFlag::submenu) ? above.submenus : above.siblings);
    }
    return above;
}

// A click on the item that opened a submenu leaves that submenu open.
void close_submenus(int count, int clicked_field, int entered_field) {
    const bool on_open_item = clicked_field == entered_field;
    if (clicked_field != 0) {
        for (int closed = on_open_item ? 1 : 0; closed < count; ++closed) win_close_one();
        if (on_open_item) sm_home();
    }
    inp_submenu_latch = clicked_field == 0 || on_open_item;
}

}  // namespace

void inp_goto_click_target(screen_rec& screen, element_rec* element, int column) {
    const std::optional<WindowsAbove> above = windows_above(screen);
    if (!above) return;

    const ScreenHandle handle = screen.handle;
    const int field_number = element ? element->field_number : 0;
    if (above->siblings > 0) {
        sm_submenu_close();
        sm_wrotate(above->siblings);
    } else if (above->submenus > 0) {
        close_submenus(above->submenus, field_number, screen.entered.field_number);
    }

    if (!current_screen || current_screen->handle != handle) return;
    const element_rec* clicked = current_screen->element(field_number);
    if (clicked && (inp_can_enter(*clicked, 0, Search::menu) || inp_can_enter(*clicked))) {
        sm_off_gofield(field_number, inp_shift_offset(*clicked->field) + inp_offset_of_column(*clicked, column));
    }
}

}  // namespace kov
