#pragma once

#include <windows.h>

namespace kov {

// Draws a window, chosen as by sm_mw_PrintScreen, at the top left of the printer's current page. Shows its failures.
void mw_print_window_image(HDC printer, int what);

// The size on the page of a picture from the display: as large as it is there, but reduced to fit.
SIZE mw_printed_size(SIZE picture, SIZE display_resolution, SIZE printer_resolution, SIZE page);

}  // namespace kov
