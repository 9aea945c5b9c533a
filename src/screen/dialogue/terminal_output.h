// The state of the terminal: who has it, where its cursor stands and which attribute it writes in.
#pragma once

#include <cstdint>
#include <optional>

namespace kov {

// False between sm_leave and sm_return.
inline bool scr_display_active = false;

// Moves the terminal's cursor (or tells the presentation interface) unless it is there. A negative line means none.
void scr_place_display_cursor(int line, int column);
// Rings a pending bell and puts the terminal's cursor where the current screen has it.
void scr_update_display_cursor();

// Brings the display up to date before a wait for input. With the option TYPE_AHEAD_REPAINT it gives up as soon as
// `key_is_waiting` says so.
void scr_idle_display(bool (*key_is_waiting)());

// While a prompt stands on the status line, the cursor is there too, in this column.
inline std::optional<int> scr_status_cursor_column;

// Makes the terminal write in that attribute from now on.
void scr_set_display_attr(std::uint32_t attribute);
// The next attribute is sent even if it seems to be in force.
void scr_forget_display_attr();
// An attribute as the terminal can show it: on a colour terminal reverse video becomes a pair of colours.
std::uint32_t scr_map_attr(std::uint32_t attribute);

}  // namespace kov
