// Draws the parts of a window into the line being composed. Each function draws what falls on the canvas.
#pragma once

#include <string>

#include "screen/display/canvas.h"
#include "screen/display/marks.h"

namespace kov {

// Everything of the window that the columns `first` to `last` of a display line show.
void draw_window(screen_rec& window, int display_line, int first, int last);

// All visible fields but grid members, the current one last.
void draw_fields(const LineCanvas& canvas);
void draw_indicators(const LineCanvas& canvas, const field_rec& field);
// The character of an array's scroll bar beside a row, counted from 0.
char scroll_bar_piece(const scroll_rec& scroll, int row);

// Generated boxes are transparent and go over the fields; all others go under them.
enum class BoxLayer { under_fields, over_fields };
void draw_boxes(const LineCanvas& canvas, BoxLayer layer);
void draw_grid(const LineCanvas& canvas, const box_rec& grid);

// The outline of a rectangle in a box style, with its inside blanked when `opaque`.
void draw_frame(const LineCanvas& canvas, CellRect rect, int style, DisplayAttribute attribute, bool opaque);
// The attribute in which that outline appears.
DisplayAttribute frame_attribute(const LineCanvas& canvas, int style, DisplayAttribute attribute);

enum class CaptionPlace { left, centre, right };
// Into the top edge of a rectangle, cut to the room between its corners.
void draw_caption(const LineCanvas& canvas, CellRect rect, std::string_view caption, CaptionPlace place,
                  DisplayAttribute attribute);

struct ElementLook {
    std::string text;  // from the shift offset on; echo characters in place of a text that is not to be displayed
    DisplayAttribute attribute;  // not yet mapped for emphasis
};
ElementLook element_look(element_rec& element);

}  // namespace kov
