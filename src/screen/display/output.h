// Characters on their way to the terminal.
#pragma once

#include <cstdint>

namespace kov {

// Hands a byte to the terminal, unless the application's output function takes it.
void rt_put_char(int character);
void rt_flush_output();

// What the character set of a character adds to the attribute of its cell.
uint32_t scr_character_set_attribute(char character);

// Writes one cell of the display: moves the cursor there if need be, sends the attribute and the character set if
// they changed, and the character as the video setup maps it. A terminal calls this for each cell of a segment.
void scr_write_cell(int line, int column, char character, uint32_t attribute);
// Has the terminal write the columns `first` to `last` of the composed line.
void scr_write_segment(int line, int first, int last);

}  // namespace kov
