#include "objects/screen.h"

#include <array>
#include <limits>

namespace kov {

namespace {

// The changes of the window stack so far: an answer of find_screen holds until the next.
std::uint64_t stack_changes = 0;

// The last answers of find_screen, by handle. Between two changes of the stack, which may hold a hundred windows, the
// same few screens are asked for again and again: the current transaction's, the one that a scope makes current again.
struct FoundScreen {
    std::uint64_t changes = std::numeric_limits<std::uint64_t>::max();
    ScreenHandle handle = no_screen_handle;
    screen_rec* screen = nullptr;
};
std::array<FoundScreen, 16> found_screens;

}  // namespace

ScreenHandle next_screen_handle() {
    static ScreenHandle last = 0;
    // The handle may be given to a screen on the stack.
    scr_stack_changed();
    return ++last;
}

void scr_stack_changed() { ++stack_changes; }

screen_rec* find_screen(ScreenHandle handle) {
    FoundScreen& found = found_screens[static_cast<std::uint32_t>(handle) % found_screens.size()];
    if (found.changes == stack_changes && found.handle == handle) return found.screen;
    screen_rec* screen = base_screen;
    while (screen && screen->handle != handle) screen = screen->above;
    found = {stack_changes, handle, screen};
    return screen;
}

CurrentScreenScope::CurrentScreenScope(screen_rec& screen)
    : previous_(current_screen), was_top_(current_screen == stack_top) {
    if (previous_ && find_screen(previous_->handle) == previous_) stacked_handle_ = previous_->handle;
    current_screen = &screen;
}

CurrentScreenScope::~CurrentScreenScope() {
    const bool closed = stacked_handle_ && !find_screen(*stacked_handle_);
    current_screen = was_top_ || closed ? stack_top : previous_;
}

const char* scr_current_item_text(ItemCode code) {
    return current_screen ? scr_item_text(*current_screen, code) : nullptr;
}

}  // namespace kov
