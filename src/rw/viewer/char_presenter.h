// Shows a metafile page on the character display: texts as labels, lines in the terminal's line characters,
// pictures and graphs as empty boxes, one screen cell for each character cell of the report.
#pragma once

#include "rw/gui_hooks.h"

namespace kov {

// A presenter for rw_view_hook. Ops 0 to 3; the zoom ops do nothing.
int rw_char_presenter(ViewOp op, void* metafile, void* state);

}  // namespace kov
