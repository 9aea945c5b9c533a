// The fields, labels and boxes of a screen source, each made from its own table alone.
#pragma once

#include "kovpack/source.h"
#include "objects/screen.h"

namespace kov::pack {

// The field has no field numbers until the screen is rebuilt.
field_rec& make_field(screen_rec& screen, const Value& table);
label_rec& make_label(screen_rec& screen, const Value& table);
box_rec& make_box(screen_rec& screen, const Value& table);

void make_scrolling(field_rec& field, const Value& table);
// The texts and the selections.
void fill_field(field_rec& field, const Value& table);

// Pixel geometry, which only a source that asks for it gets: the screen's cell `[width, height]` in display units
// (items 44 and 45), and an object's `pixels = [left, top, width, height]` with the grid cells that they give;
// without a line and column of its own, the object moves to the cells its pixels cover.
void set_pixel_cell(screen_rec& screen, const Value& cell);
void set_pixel_geometry(object_rec& object, const Value& table, const screen_rec& screen);

// Checks the table's KPL module, if it has one, and stores it with the object.
void attach_module(object_rec& object, const Value& table);

DisplayAttribute attribute_of(const Value& table, DisplayAttribute fallback);

// The table's integer of that key, from `lowest` up to the size of the largest screen.
int cells_of(const Value& table, std::string_view key, int fallback, int lowest = 0);

}  // namespace kov::pack
