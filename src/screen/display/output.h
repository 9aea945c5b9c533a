// Characters on their way to the terminal.
#pragma once

#include <cstdint>

namespace kov {

struct CellRect;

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
// As scr_write_segment, but of those columns only the ones that the terminal does not show already, as the display
// last wrote them there, in one segment for each stretch of changes. Cells the display has not written since the
// terminal was last cleared, or since the program came back to it, are written.
void scr_write_changed_cells(int line, int first, int last);
// The terminal was cleared, or somebody else had it meanwhile: what it shows is not known any more.
void scr_forget_terminal_picture();

// Counts the writes to the terminal, so that a window taken off the stack for a while can tell, when it comes
// back, whether anything was written over its cells meanwhile.
uint64_t scr_terminal_writes();
bool scr_written_since(CellRect cells, uint64_t writes);
// The whole terminal was cleared or written.
void scr_note_whole_terminal_written();

}  // namespace kov
