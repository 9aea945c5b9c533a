// Shows a metafile page on a window of the window system: texts as labels in the report's fonts and colours, lines
// and boxes copied from template objects, pictures as labels with a pixmap and graphs as charts, at the page's real
// size or scaled to fit the window.
#pragma once

#include "rw/gui_hooks.h"

namespace kov {

// A presenter for rw_view_hook; the GUI's start-up puts it there.
int rw_graphic_presenter(ViewOp op, void* metafile, void* state);

// The pixel position of a cell of the current screen, as the presentation interface places it; 0 on success. The
// GUI's start-up fills it; without it the presenter takes cells of 8 by 16 pixels.
inline int (*rw_cell_position)(int column, int line, int* x, int* y) = nullptr;

}  // namespace kov
