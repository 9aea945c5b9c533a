// The size of a grid and the places of its members.
#include "menus/grids/grid_layout.h"

#include <algorithm>
#include <string>

#include "fields/sync_groups.h"
#include "menus/arrays/items.h"
#include "menus/arrays/scroll_rec.h"
#include "objects/presentation.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/objects/boxes.h"
#include "screen/properties/rebuild.h"

namespace kov {
namespace {

constexpr int widest_row_number = 5;

std::uint8_t as_coordinate(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, max_screen_size)); }

int title_lines(const GridSettings& grid) {
    if (grid.column_titles == ColumnTitles::none) return 0;
    return grid.row_separators ? 2 : 1;
}

// Numbers as wide as the maximum's, or as the last row's where more rows show than the maximum.
int row_title_width(const grid_rec& grid) {
    if (grid.row_titles == RowTitles::numbers) {
        const int last_number = std::max(grid.max_occurrences, grid.onscreen_rows);
        return std::min(static_cast<int>(std::to_string(last_number).size()), widest_row_number);
    }
    return grid.has_title_column() ? grid.members.front().field->length : 0;
}

void place_columns(grid_rec& grid) {
    int x = grid.row_titles == RowTitles::numbers ? grid.row_title_width + 1 : 0;
    int column = grid.has_title_column() ? 0 : 1;
    grid.frozen_width = x;
    grid.visible.clear();
    for (GridMember& member : grid.members) {
        member.x = member.width = 0;
        if (column > 0 && grid_member_hidden(*member.field)) continue;
        member.x = x;
        member.width = member.field->length;
        grid.visible.push_back(member.field);
        x += member.width + 1;
        if (column++ <= grid.frozen_columns) grid.frozen_width = x;
    }
    grid.total_width = x;
}

// A narrow last member can be scrolled to the left edge.
int max_scroll_offset(const grid_rec& grid) {
    // The last separator is the frame itself.
    if (grid.total_width - 1 <= grid.width || grid.visible.empty()) return 0;
    const int last = grid.visible.back()->length + 1;
    return std::max(0, grid.total_width - (last < grid.scrollable_width() ? grid.frozen_width + last : grid.width));
}

void redraw(const box_rec& grid) {
    if (grid.owner) scr_box_redraw(grid);
}

}  // namespace

void grid_map_columns(grid_rec& grid) {
    grid.column_map.assign(static_cast<size_t>(grid.width), {});
    const int title_area = grid.row_title_width > 0 ? std::min(grid.row_title_width + 1, grid.width) : 0;
    for (int column = 0; column < title_area; ++column) grid.column_map[static_cast<size_t>(column)].offset = column;

    int index = 0;
    for (const GridMember& member : grid.members) {
        ++index;
        if (member.width == 0) continue;
        const bool frozen = member.x < grid.frozen_width;
        for (int offset = 0; offset <= member.width; ++offset) {
            const int column = member.x + offset - (frozen ? 0 : grid.scroll_offset);
            if (column >= grid.width || (!frozen && column < grid.frozen_width)) continue;
            grid.column_map[static_cast<size_t>(column)] = {index, offset};
        }
    }
    grid.viewed_field_number = 0;
    redraw(*grid.box);
}

void grid_relayout(box_rec& grid) {
    grid_rec* record = grid_get_record(grid);
    if (!record) return;
    record->row_title_width = row_title_width(*record);
    place_columns(*record);
    record->max_scroll_offset = max_scroll_offset(*record);
    record->scroll_offset = std::min(record->scroll_offset, record->max_scroll_offset);
    grid_map_columns(*record);
}

void grid_relayout_owner(const field_rec& member) {
    if (member.grid) grid_relayout(*member.grid);
}

void grid_place_member(const box_rec& grid, field_rec& member) {
    const GridPoint origin = grid_data_origin(grid);
    if (!member.grid) scr_mark_object_dirty(member);
    for (element_rec& element : member.elements) {
        element.line = as_coordinate(origin.line + element.index());
        element.column = as_coordinate(origin.column);
    }
}

void grid_place_members(box_rec& grid) {
    for (field_rec* member : grid_members(grid)) grid_place_member(grid, *member);
    obj_screen_rebuild(*grid.owner);
}

void grid_adopt_rows(box_rec& grid, int rows) {
    const bool changed = std::exchange(grid_get_record(grid)->onscreen_rows, rows) != rows;
    redraw(grid);
    grid.bottom = as_coordinate(grid_bottom_right(grid).line);
    redraw(grid);
    if (changed) send_notice(PX_EV_OBJECT_SETTING, static_cast<int>(PxSetting::grid_rows), &grid);
}

int grid_set_size(box_rec& grid, int rows, int width) {
    grid_rec* record = grid_get_record(grid);
    if (!record || rows < 1 || width < 1 || rows > max_screen_size || width > max_screen_size) return -1;

    sync_group_rec* group = grid_sync_group(grid);
    const int rows_before = record->onscreen_rows;
    if (group && rows != rows_before && fld_sync_set_limit(*group, SyncLimit::rows, rows) < 0) return -1;
    // Whatever rows the grid had on the way to its size, its rows end where its occurrences do, or its own rows.
    if (group && rows < rows_before && !group->members.empty() && group->members.front()->scroll)
        scrl_release_row_cover(*group->members.front()->scroll);
    grid_adopt_rows(grid, rows);
    for (field_rec* member : grid_members(grid)) grid_place_member(grid, *member);

    const bool widened = std::exchange(record->width, width) != width;
    record->thumb_state = 0;
    grid.right = as_coordinate(grid_bottom_right(grid).column);
    grid_relayout(grid);
    if (widened) send_notice(PX_EV_OBJECT_SETTING, static_cast<int>(PxSetting::grid_columns), &grid);
    return 0;
}

void grid_page_with_rows(box_rec& grid, int rows_before) {
    const grid_rec* record = grid_get_record(grid);
    sync_group_rec* group = record ? grid_sync_group(grid) : nullptr;
    if (!group) return;
    const int page = std::max(record->onscreen_rows - 1, 1);
    if (record->page_step > page || record->page_step == std::max(rows_before - 1, 1)) {
        fld_sync_set_limit(*group, SyncLimit::page_step, page);
    }
}

GridPoint grid_data_origin(const box_rec& grid) {
    return {grid.top + 1 + title_lines(*grid_get_record(grid)), grid.left + 1};
}

GridPoint grid_bottom_right(const box_rec& grid) {
    const grid_rec& record = *grid_get_record(grid);
    const GridPoint origin = grid_data_origin(grid);
    return {origin.line + record.onscreen_rows, origin.column + record.width};
}

GridSize grid_data_size(const box_rec& grid) {
    const GridPoint origin = grid_data_origin(grid);
    return {std::max(grid.bottom - origin.line, 1), std::max(grid.right - origin.column, 1)};
}

}  // namespace kov
