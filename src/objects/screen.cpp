#include "objects/screen.h"

namespace kov {

ScreenHandle next_screen_handle() {
    static ScreenHandle last = 0;
    return ++last;
}

screen_rec* find_screen(ScreenHandle handle) {
    for (screen_rec* screen = base_screen; screen; screen = screen->above) {
        if (screen->handle == handle) return screen;
    }
    return nullptr;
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
