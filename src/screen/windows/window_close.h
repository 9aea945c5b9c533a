// Closing screens. Each function runs application code, which may open and close other screens.
#pragma once

#include <string_view>

namespace kov {

struct screen_rec;

enum class CloseScope {
    window,     // the top window; the base form stays
    any_screen  // the base form too, with the exit flags that tell a screen that everything is being closed
};

// Whether closing a window may close the base form: the option asks for it and the window system agrees.
bool cfg_close_mode_option();

// Closes the top screen, and with a split screen its whole group. 0, or -1 when there is nothing to close or a hook
// refused.
int win_close_one(CloseScope scope = CloseScope::window);

// Closes every screen from the top down.
void win_close_all();

// Takes every screen away without asking them, as the program ends, whatever memory does.
void win_discard_all() noexcept;

// Frees the current screen, which could not be read to its end, and returns to the window below. Should memory not
// let it be freed, it leaves the stack all the same and is freed at a later close. Memory that runs out is told, unless
// a failure is on its way to be told already.
void win_discard_screen() noexcept;

// The same for a kept screen that could not be opened again: it is kept again under `resident_key`, the key of its
// entry taken before the open, with all it held, even when memory does not let it be freed. Unless that name is no
// longer registered: then it goes as any other.
void win_put_back_screen(std::string_view resident_key) noexcept;

// Takes the current screen off the stack without any exit processing and frees it, unless it is to be kept in memory.
void scr_free_screen();

// Frees a screen that is on no stack, with all it holds. Memory that runs out before anything of it goes is thrown,
// with the record whole; once it goes it goes, and a failure then is told here.
void scr_destroy_screen(screen_rec& screen);

// The same, when memory lets it; otherwise the record waits, whole, to be freed at a later close.
void scr_free_when_possible(screen_rec& screen) noexcept;

}  // namespace kov
