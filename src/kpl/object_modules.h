// KPL modules that are stored in the item list of a screen, a field or a grid.
#pragma once

#include <string_view>

namespace kov {

struct box_rec;
struct field_rec;
struct screen_rec;

// Attaches the screen's module, if it has one, and runs its entry code, which may close the screen.
void kpl_run_screen_module(screen_rec& screen);

// Lets go of the screen's module; a procedure of it that is running keeps it until it returns.
void kpl_detach_screen_module(screen_rec& screen);

// Run the entry code of the object's module with the standard arguments of a field or a grid function. They return
// its result: 0 when the object has no module, -1 when it fails.
int kpl_run_item_module(const field_rec& owner, int field, std::string_view contents, int occurrence, int event_flags);
int kpl_run_item_module(const box_rec& grid, int field, int occurrence, int event_flags);

}  // namespace kov
