// Grids: a frame (a box with `BoxFlag::grid`) whose columns are synchronised arrays, its members. A member's `grid`
// points to the frame. Members and columns count from 1. Readers answer 0 or null for a box without a grid record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objects/box.h"
#include "objects/field.h"

namespace kov {

struct sync_group_rec;

enum class RowTitles : std::uint8_t { none = 0, numbers = 1, first_member = 2 };
enum class ColumnTitles : std::uint8_t { none = 0, numbers = 1, letters = 2, member_titles = 3 };

// What a screen file keeps of a grid. After changing a setting call `grid_relayout`; the rows, maximum, page step and
// circular flag also go to the members through `grid_push_settings_to_group`.
struct GridSettings {
    int onscreen_rows = 1;  // change it and the width through `grid_set_size`
    int width = 1;
    int max_occurrences = 999;
    int page_step = 1;
    int onscreen_columns = 0;
    int frozen_columns = 0;
    std::uint8_t hor_scroll_bar = 1;
    std::uint8_t vert_scroll_bar = 1;
    bool circular = false;
    bool focus_protection = false;
    bool no_validation = false;
    bool row_separators = false;
    bool column_separators = false;
    bool column_move_resize = false;
    bool stripe_current_row = false;
    RowTitles row_titles = RowTitles::none;
    ColumnTitles column_titles = ColumnTitles::none;
};

struct GridMember {
    field_rec* field;
    int x = 0;      // columns from the first data column, before horizontal scrolling
    int width = 0;  // 0 while hidden
};

// What one character column of the grid shows.
struct GridColumn {
    int member = 0;  // index in `members`, from 1; 0 for row numbers or nothing
    int offset = 0;  // within the member; its width stands for the separator after it
};

struct grid_rec : attr_rec, GridSettings {
    static constexpr AttrCode code = AttrCode::grid;

    bool has_title_column() const { return row_titles == RowTitles::first_member && !members.empty(); }
    int scrollable_width() const { return width - frozen_width; }

    box_rec* box = nullptr;
    std::vector<GridMember> members;
    int current_row = 1;
    int scroll_offset = 0;  // columns scrolled in the part that is not frozen
    int thumb_state = 0;    // the horizontal thumb: 0 computed, positive while dragged, negative where it was left

    // Kept up to date by `grid_relayout`.
    std::vector<field_rec*> visible;  // with the title column
    std::vector<GridColumn> column_map;
    int row_title_width = 0;
    int frozen_width = 0;  // of the row titles and the frozen members
    int total_width = 0;
    int max_scroll_offset = 0;
    int viewed_field_number = 0;  // the element last brought into view
};

inline grid_rec* grid_get_record(const box_rec& grid) { return attr_find<grid_rec>(grid); }
// The record of the grid that a field is a member of, or null.
inline grid_rec* grid_record_of(const field_rec& member) {
    return member.grid ? grid_get_record(*member.grid) : nullptr;
}

// The record.

// Makes the record from the frame's settings item, which is removed, or else from its rectangle.
grid_rec& grid_create_record(box_rec& grid);
// The data of the settings item, as a screen file holds it.
std::string grid_settings_item(const GridSettings& settings);
void grid_copy_settings(const box_rec& from, box_rec& to);
// For a frame that is about to be freed: its members stop being members and stay where they are.
void grid_free_data(box_rec& grid);

// Members.

bool grid_is_member_kind(WidgetKind kind);
// Makes a field the member at `position` (out of range: the last) and synchronises it with the others. With a null
// grid it leaves its grid and is fitted onto the screen. 0, or -1 when it cannot be synchronised.
int grid_set_membership(box_rec* grid, field_rec& member, int position);
// The same by data column, hidden members and the title column not counted; the fields are renumbered. It also moves
// a member to another column.
int grid_insert_member_at_column(box_rec& grid, field_rec& member, int column);
// For a member that is about to be freed: takes it out of its grid, if any, without moving it.
void grid_forget_member(field_rec& member);

// Null for anything but a member.
box_rec* grid_get_owner_grid(const object_rec& object);
int grid_member_index(const field_rec& member);
// Its data column; 0 for the title column, -1 when it is hidden or lies on a hidden card.
int grid_member_visible_position(const field_rec& member);
field_rec* grid_get_member(const box_rec& grid, int index);
field_rec* grid_get_visible_member(const box_rec& grid, int column);
int grid_member_count(const box_rec& grid);
int grid_visible_count(const box_rec& grid);  // without the title column
// A copy of the member list, which stays good while members come and go.
std::vector<field_rec*> grid_members(const box_rec& grid);
int grid_row_count(const box_rec& grid);

bool grid_member_hidden(const field_rec& member);
// Whether the member's grid is hidden or lies on a hidden card.
bool grid_is_hidden(const field_rec& member);
// Whether the member only shows text: its grid is protected from the focus, or it is the title column.
bool grid_is_label_member(const field_rec& member);
// The member's item, else that of its grid; null when neither has one.
const char* grid_find_property_text(const element_rec& element, ItemCode code);

// The synchronisation group.

sync_group_rec* grid_sync_group(const box_rec& grid);
// From the group to the grid, and back. The latter answers 0, or -1 when the group refuses.
void grid_apply_group_settings(box_rec& grid, const sync_group_rec& group);
int grid_push_settings_to_group(const grid_rec& grid, sync_group_rec& group);

// The current row, which grids of one synchronisation group share.

void grid_set_current_row(box_rec& grid, field_rec& member, int row);
void grid_current_row_from_element(element_rec& element);
// After `count` rows were inserted (deleted when negative) at `occurrence` in the ring.
void grid_rows_moved(scroll_rec& scroll, int occurrence, int count);
// The data column of the cursor; 0 when it is not in the grid.
int grid_get_current_column(const box_rec& grid);

}  // namespace kov
