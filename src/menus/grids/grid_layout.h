// Where the parts of a grid lie, in lines and columns of its screen, and its horizontal scrolling. The box must have
// a grid record, and elements must be of members.
#pragma once

#include "menus/grids/grid.h"
#include "screen/display/marks.h"

namespace kov {

struct GridPoint {
    int line = 0;
    int column = 0;
};

struct GridSize {
    int rows = 1;
    int width = 1;
};

// Recomputes the visible members, their offsets, the frozen width and the column map.
void grid_relayout(box_rec& grid);
// The same for the grid of a field, if it has one.
void grid_relayout_owner(const field_rec& member);
// Recomputes only the column map, after the scroll offset has changed.
void grid_map_columns(grid_rec& grid);
// Puts the elements of a field on the data rows.
void grid_place_member(const box_rec& grid, field_rec& member);
// Moves all members to the first data cell, after the frame or its titles have moved, and renumbers the fields.
void grid_place_members(box_rec& grid);
// 0, or -1 for a size below 1 or one that the members refuse.
int grid_set_size(box_rec& grid, int rows, int width);
// Fits the frame to the rows that its members now have.
void grid_adopt_rows(box_rec& grid, int rows);
// After the grid has come to another number of rows than `rows_before`: a page that turned by all the rows but one
// turns so again, and one that would now turn by more turns by the rows but one, so that turning the pages shows
// every row. Another page step is kept.
void grid_page_with_rows(box_rec& grid, int rows_before);

// The first data cell: the place of every member's first element.
GridPoint grid_data_origin(const box_rec& grid);
// The corner that the frame needs for its rows and width, and the size that fits the frame as it is.
GridPoint grid_bottom_right(const box_rec& grid);
GridSize grid_data_size(const box_rec& grid);

// The screen column of a character of the member, clipped to the grid.
int grid_member_offset_to_column(const element_rec& element, int offset);
// The reverse, clipped to the member.
int grid_column_to_offset(const element_rec& element, int column);
// The offset within the member that a screen column shows; -1 when it shows anything else.
int grid_mouse_column_at(const element_rec& element, int column);
// What is highlighted for the element: its visible part, or the whole row when the grid stripes the current row.
CellRect grid_cell_rect(const element_rec& element);

struct GridCell {
    int occurrence = 0;
    int member = 0;  // index from 1; 0 for row numbers or nothing
    int offset = 0;
};

// What is shown at a row (from 1) and a character column (from 0) of the data area.
GridCell grid_cell_position(const box_rec& grid, int row, int column);

struct GridScrollBar {
    int line = 0;
    int column = 0;
    int length = 0;
    int thumb = 0;  // position in the bar after the left arrow, from 1; 0 when there is none
};

GridScrollBar grid_scroll_thumb(const box_rec& grid);
// Scrolls to the start of the next or the previous member.
void grid_scroll_by_member(box_rec& grid, bool forward);
// Scrolls to any offset and redraws.
void grid_scroll_to_offset(box_rec& grid, int offset);
// Recomputes the cursor's position without scrolling towards it.
void grid_hold_view(box_rec& grid);
// Makes the element's row current and scrolls towards the cursor.
void grid_bring_cell_into_view(element_rec& element);

// Marks the titles, the data and the vertical bar for redrawing.
void grid_mark_borders(box_rec& grid);

}  // namespace kov
