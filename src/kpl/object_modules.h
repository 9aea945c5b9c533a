// KPL modules that are stored in the item list of a screen, a field or a grid.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kov {

struct screen_rec;

// Attaches the screen's module, if it has one, and runs its entry code, which may close the screen.
void kpl_run_screen_module(screen_rec& screen);

// Lets go of the screen's module; a procedure of it that is running keeps it until it returns.
void kpl_detach_screen_module(screen_rec& screen);

// Run the entry code of the module in an item list (its bytes: length, code, data, ...) with the standard arguments
// of a field or a grid. They return its result: 0 when the list holds no module, -1 when it fails.
int kpl_run_item_module(std::span<const std::uint8_t> items, int field, std::string_view contents, int occurrence,
                        int event_flags);
int kpl_run_item_module(std::span<const std::uint8_t> items, int field, int occurrence, int event_flags);

}  // namespace kov
