#include "screen/windows/window_stack.h"

#include <algorithm>
#include <cstdint>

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

// A window taken off the stack whose picture the character display may still show: where it lay, with its shadow,
// and the count of terminal writes then. Kept by handle, which no later window takes. A record whose cells have been
// written since tells no more than none, so such records go whenever a window is taken off: a closed window's area is
// painted again, and its record goes with it.
struct ParkedPicture {
    ScreenHandle screen = 0;
    CellRect cells;
    uint64_t writes = 0;
};
std::vector<ParkedPicture> parked_pictures;

// The window with its shadow.
CellRect covered_cells(const screen_rec& screen) {
    CellRect cells = win_display_area(screen);
    cells.bottom += 1;
    cells.right += shadow_width;
    return cells;
}

std::vector<ParkedPicture>::iterator parked_picture_of(const screen_rec& screen) {
    return std::ranges::find(parked_pictures, screen.handle, &ParkedPicture::screen);
}

void forget_parked_picture(const screen_rec& screen) {
    if (const auto found = parked_picture_of(screen); found != parked_pictures.end()) parked_pictures.erase(found);
}

// Whether the terminal still shows the window as it was when it was taken off the stack, where it is now.
bool picture_intact(const screen_rec& screen) {
    if (screen.handle == 0 || screen.first_visible_line == screen_rec::unplaced) return false;
    const auto found = parked_picture_of(screen);
    return found != parked_pictures.end() && found->cells == covered_cells(screen) &&
           !scr_written_since(found->cells, found->writes);
}

bool overlap(const CellRect& a, const CellRect& b) {
    return a.top <= b.bottom && b.top <= a.bottom && a.left <= b.right && b.left <= a.right;
}

// Whether the picture of another window lies over the screen's cells on the terminal: a window above it on the
// stack, or one taken off before it whose picture nothing has written over since. Either way the terminal does not
// show the screen whole.
bool covered_on_terminal(const screen_rec& screen, const CellRect& cells) {
    for (const screen_rec* above = screen.above; above; above = above->above) {
        if (above->first_visible_line != screen_rec::unplaced && overlap(covered_cells(*above), cells)) return true;
    }
    return std::ranges::any_of(parked_pictures, [&](const ParkedPicture& picture) {
        return picture.screen != screen.handle && overlap(picture.cells, cells);
    });
}

// Notes the picture of a screen about to be taken off the stack, when the terminal shows it whole. A picture that
// memory does not let it note is drawn again when the screen comes back.
void note_parked_picture(const screen_rec& screen) noexcept {
    std::erase_if(parked_pictures,
                  [&](const ParkedPicture& picture) { return scr_written_since(picture.cells, picture.writes); });
    forget_parked_picture(screen);
    // Without a handle of its own a window cannot be told from one that later takes its place.
    if (display_hook || screen.handle == 0 || screen.first_visible_line == screen_rec::unplaced) return;
    const CellRect cells = covered_cells(screen);
    if (covered_on_terminal(screen, cells)) return;
    try {
        parked_pictures.push_back({screen.handle, cells, scr_terminal_writes()});
    } catch (const std::exception&) {
        // Only a repaint is lost.
    }
}

// The menu bar of the character display lies under the whole stack without being part of it.
void set_base_screen(screen_rec* screen) {
    base_screen = screen;
    screen_rec* const bar = menu_char_bar_window();
    if (bar && bar != screen && !bar->below) bar->above = screen;
}

// Takes the screen out of the chain of windows.
void detach(screen_rec& screen) {
    (screen.above ? screen.above->below : stack_top) = screen.below;
    if (screen.below) {
        screen.below->above = screen.above;
    } else {
        set_base_screen(screen.above);
    }
    screen.below = screen.above = nullptr;
    if (current_screen == &screen) current_screen = stack_top;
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
    forget_parked_picture(screen);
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
    const bool intact = picture_intact(screen);
    // One that is still on the stack moves to the top.
    if (win_stack_number(screen) >= 0) detach(screen);
    win_link_on_top(screen);
    if (display_hook) return;
    if (intact) {
        win_redisplay_emphasis(screen);
    } else {
        win_invalidate(screen);
    }
}

void win_unlink(screen_rec& screen) noexcept {
    if (win_stack_number(screen) < 0) return;
    note_parked_picture(screen);
    detach(screen);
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
