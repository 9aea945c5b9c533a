// Ties the members of a grid to its window. Data columns count from 0; the settings are those of the `grid_rec`.
#pragma once

namespace kov {

struct field_rec;
struct px_array_rec;
struct px_widget_rec;

inline constexpr int grid_title_column = -1;
inline constexpr int grid_no_column = -2;  // of a field that is hidden, or no member

int px_grid_member_column(const field_rec& member);
// Null when there is no such column, or its field has no record yet. `grid_title_column` gives the row titles' member.
px_array_rec* px_grid_member_rec(const px_widget_rec& grid, int column);
px_widget_rec* px_grid_rec_of_member(const px_array_rec& member);

// The columns and the rows that the window is made to show, and the rows it holds.
int px_grid_columns_field(const px_widget_rec& grid);
int px_grid_get_rows_field(const px_widget_rec& grid);
int px_grid_first_member_rows(const px_widget_rec& grid);

// Inserts rows into the window, from row `first` (counted from 1) on, or deletes them when `count` is negative.
void px_grid_insert_rows(px_widget_rec& grid, int first, int count);

// What the user did to a column; false when the grid does not allow it. The windows are synchronised at once, which
// may make the member's records anew.
bool px_grid_move_column(px_array_rec& member, int position);
bool px_grid_set_column_width(px_array_rec& member, int characters);

}  // namespace kov
