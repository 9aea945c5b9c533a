// The graphs that have no window: lines, boxes, and the boxes round fields.
#pragma once

#include <windows.h>

#include "px/geometry.h"
#include "px/settings/memo.h"

namespace kov {

struct mw_screen_window_rec;
struct tab_card_rec;

// Whether a style is drawn with light and shadow on a screen that has the 3-D look.
bool wc_style_has_depth(LineStyle style);

// Where a part of the form's contents lies in its window now.
RECT wc_client_area(const mw_screen_window_rec& window, PixelRect contents);
// Has that part painted again, with the frame that may lie just outside it.
void wc_invalidate_contents(const mw_screen_window_rec& window, PixelRect contents);

void wc_paint_field_boxes(const mw_screen_window_rec& window, const tab_card_rec* card, HDC dc);

void wc_install_shapes();

}  // namespace kov
