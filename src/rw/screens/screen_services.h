// How the report writer opens and closes its screens as windows, and lets the user act on open windows while a
// report runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "objects/screen.h"

namespace kov {

namespace rw_open_flag {
inline constexpr int32_t read_file = 0x0;      // read the screen file of that name
inline constexpr int32_t from_memory = 0x1;    // open the screen image given in place of the name
inline constexpr int32_t select_window = 0x2;  // select the open window of that name; sends no notices
inline constexpr int32_t how_mask = 0x3;
inline constexpr int32_t shown = 0x100;       // the screen is not hidden
inline constexpr int32_t no_notice = 0x200;   // no notice before and after the opening
inline constexpr int32_t without_tm = 0x400;  // the transaction manager's hook rests meanwhile
inline constexpr int32_t centred = 0x4000;    // the window is centred once open
}  // namespace rw_open_flag

// Set when memory ran out as the report writer set up a screen on its entry. rw_screen_open then closes the screen
// and throws std::bad_alloc.
inline bool rw_screen_entry_ran_out = false;

// 0 when the screen is open and current. A hidden screen keeps its boxes' named line styles. With `from_memory`,
// `name` holds the bytes of a screen file.
int rw_screen_open(std::string_view name, int32_t flags);
// Closes the current screen.
void rw_screen_close(int32_t flags);

// Whatever windows come and go in front meanwhile, the screen current at the start of the scope is current again at
// its end while it is still on the window stack: the report's own work (its fields, rows, groups and totals, the KPL
// of its screen) goes on with its screen, though a Call leaves a window of its own open.
class [[nodiscard]] rw_current_screen_kept {
public:
    rw_current_screen_kept();
    ~rw_current_screen_kept();
    rw_current_screen_kept(const rw_current_screen_kept&) = delete;
    rw_current_screen_kept& operator=(const rw_current_screen_kept&) = delete;

private:
    std::optional<ScreenHandle> handle_;
};

// Lets the user act on the open windows when keys are waiting: their control strings run, CLWIN and EXIT close
// the current window, any other key ends it, as does a pause of `interval` tenths of a second. The last key read,
// or 0 when none was waiting.
int rw_pending_keys(int interval);

}  // namespace kov
