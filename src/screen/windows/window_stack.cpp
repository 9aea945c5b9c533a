#include "screen/windows/window_stack.h"

#include <cstdint>
#include <unordered_map>

#include <kov/screens.h>

#include "menus/menu/character_menus.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "screen/display/emphasis.h"
#include "screen/display/marks.h"
#include "screen/display/output.h"
#include "screen/windows/open_options.h"

namespace kov {
namespace {

constexpr std::size_t max_title_length = 255;

// The count of terminal writes when each screen was last taken off the stack. Parking always goes through
// win_unlink, which sets the entry, so an entry left by a screen that was closed is never read.
std::unordered_map<const screen_rec*, uint64_t> unlinked_at;

// The window with its shadow.
CellRect covered_cells(const screen_rec& screen) {
    CellRect cells = win_display_area(screen);
    cells.bottom += 1;
    cells.right += shadow_width;
    return cells;
}

// The menu bar of the character display lies under the whole stack without being part of it.
void set_base_screen(screen_rec* screen) {
    base_screen = screen;
    screen_rec* const bar = menu_char_bar_window();
    if (bar && bar != screen && !bar->below) bar->above = screen;
}

}  // namespace

std::vector<screen_rec*> win_open_screens() {
    std::vector<screen_rec*> screens;
    for (screen_rec* screen = base_screen; screen; screen = screen->above) screens.push_back(screen);
    return screens;
}

int win_stack_number(const screen_rec& screen) {
    int number = 0;
    for (const screen_rec* open = base_screen; open; open = open->above, ++number) {
        if (open == &screen) return number;
    }
    return -1;
}

std::string win_build_title(const screen_rec& screen) {
    const std::string_view title =
        screen.has(ScreenFlag::display_only) ? std::string_view(screen.name) : screen.items.text(ItemCode::title);
    return std::string(title.substr(0, max_title_length));
}

void win_link_on_top(screen_rec& screen) {
    screen.below = stack_top;
    screen.above = nullptr;
    if (stack_top) {
        stack_top->above = &screen;
    } else {
        set_base_screen(&screen);
    }
    current_screen = stack_top = &screen;
}

void win_bring_back(screen_rec& screen) {
    const auto unlinked = unlinked_at.find(&screen);
    const bool written_over = unlinked == unlinked_at.end() || screen.first_visible_line == screen_rec::unplaced ||
                              scr_written_since(covered_cells(screen), unlinked->second);
    if (unlinked != unlinked_at.end()) unlinked_at.erase(unlinked);
    win_link_on_top(screen);
    if (display_hook) return;
    // The terminal still shows the window as it was unless something was written over it meanwhile.
    if (written_over) {
        win_invalidate(screen);
    } else {
        win_redisplay_emphasis(screen);
    }
}

void win_unlink(screen_rec& screen) {
    if (win_stack_number(screen) < 0) return;

    (screen.above ? screen.above->below : stack_top) = screen.below;
    if (screen.below) {
        screen.below->above = screen.above;
    } else {
        set_base_screen(screen.above);
    }
    screen.below = screen.above = nullptr;
    if (current_screen == &screen) current_screen = stack_top;
    unlinked_at[&screen] = scr_terminal_writes();
}

void win_restack(const std::vector<screen_rec*>& order) {
    stack_top = nullptr;
    for (screen_rec* screen : order) win_link_on_top(*screen);
}

}  // namespace kov

using namespace kov;

int sm_wcount() try { return stack_top ? win_stack_number(*stack_top) : -1; }
KOV_BOUNDARY(-1)

void sm_sibling(int sibling) try {
    screen_rec* const screen = current_screen;
    if (!screen) return;

    const bool is_dialog = screen->has(ScreenFlag::dialog) && !screen->has(ScreenFlag::display_only);
    screen->flags.set(ScreenFlag::sibling, sibling != 0 && screen->below && !is_dialog);
}
KOV_BOUNDARY_VOID

int sm_setsibling() try {
    win_open_options.sibling = true;
    return 1;
}
KOV_BOUNDARY(-1)
