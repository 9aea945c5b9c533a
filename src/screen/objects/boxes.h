// The boxes, lines and layout areas of a screen, grid frames and tab controls among them. The screen owns them and
// keeps them in the order of their top left corners, an enclosing box first.
#pragma once

#include <cstdint>
#include <string_view>

#include "objects/box.h"

namespace kov {

struct screen_rec;

// Without a `kind` it is a box, a vertical line or a horizontal line, as its shape suggests. The caller gives a grid or
// a tab control its record.
box_rec& scr_box_create(screen_rec& screen, int top, int left, int bottom, int right, uint32_t attribute,
                        Flags<BoxFlag> kind = {});

// A copy at the same place in `target`. It loses its name when that is in use there.
box_rec& scr_box_copy(screen_rec& target, const box_rec& box);

void scr_box_move(box_rec& box, int top, int left);

// 0, or -1 when a grid refuses the size.
int scr_box_resize(box_rec& box, int lines, int columns);

// Gives the box a line style by name. 0, or -1 when the name is too long.
int scr_box_set_style(box_rec& box, std::string_view style_name);

// Takes the line style from the name that the box holds.
void scr_box_apply_style(box_rec& box);

// Marks all the box covers for redrawing.
void scr_box_redraw(const box_rec& box);

void scr_box_free(box_rec& box);

// The innermost box around the cell that is neither generated nor on a hidden tab card.
box_rec* scr_box_at(const screen_rec& screen, int line, int column);
box_rec* scr_box_by_name(std::string_view name, const screen_rec& screen);

}  // namespace kov
