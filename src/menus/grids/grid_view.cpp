// What the columns of the screen show of a grid's members, and the horizontal scrolling that changes it.
#include <algorithm>

#include "menus/arrays/scroll_rec.h"
#include "menus/grids/grid_layout.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/cursor/current_field.h"

namespace kov {
namespace {

// A member with its grid. Positions count from the grid's first data column.
struct MemberView {
    explicit MemberView(const element_rec& element)
        : grid(*grid_record_of(*element.field)),
          index(grid_member_index(*element.field)),
          member(grid.members[static_cast<size_t>(index - 1)]) {}

    bool frozen() const { return member.x < grid.frozen_width; }
    int left_edge() const { return frozen() ? 0 : grid.frozen_width; }
    int position(int offset) const { return member.x + offset - (frozen() ? 0 : grid.scroll_offset); }
    bool shows(int offset) const { return position(offset) >= left_edge() && position(offset) < grid.width; }
    int first_shown() const { return std::max(position(0), left_edge()); }
    int last_shown() const { return std::min(position(member.width), grid.width) - 1; }

    grid_rec& grid;
    int index;
    const GridMember& member;
};

GridColumn column_at(const grid_rec& grid, int position) {
    const bool inside = position >= 0 && position < static_cast<int>(grid.column_map.size());
    return inside ? grid.column_map[static_cast<size_t>(position)] : GridColumn{};
}

// The scroll offsets at which a member starts at the left edge, ascending.
std::vector<int> member_stops(const grid_rec& grid) {
    std::vector<int> stops;
    for (const GridMember& member : grid.members) {
        if (member.width > 0 && member.x >= grid.frozen_width) stops.push_back(member.x - grid.frozen_width);
    }
    return stops;
}

// Whether the cursor can be seen, in a member of which no more could be.
bool well_in_view(const MemberView& view) {
    if (view.shows(0) && view.shows(view.member.width - 1)) return true;
    return view.member.width > view.grid.scrollable_width() && view.position(0) <= view.left_edge();
}

int offset_that_shows(const MemberView& view, int cursor) {
    const grid_rec& grid = view.grid;
    const int start = view.member.x - grid.frozen_width;
    int offset = start;
    if (start > grid.scroll_offset) {
        const std::vector<int> stops = member_stops(grid);
        const auto fitting = std::ranges::lower_bound(stops, start + view.member.width - grid.scrollable_width());
        if (fitting != stops.end()) offset = std::min(*fitting, start);
    }
    return std::max(offset, start + cursor - grid.scrollable_width() + 1);
}

}  // namespace

int grid_member_offset_to_column(const element_rec& element, int offset) {
    const MemberView view(element);
    return element.column + std::min(std::max(view.position(offset), view.left_edge() - 1), view.grid.width);
}

int grid_column_to_offset(const element_rec& element, int column) {
    const MemberView view(element);
    return std::max(std::min(column - element.column - view.position(0), view.member.width - 1), 0);
}

int grid_mouse_column_at(const element_rec& element, int column) {
    const MemberView view(element);
    const bool is_title = view.grid.has_title_column() && view.index == 1;
    if (is_title && !element.field->owner->has(ScreenFlag::display_only)) return -1;
    const GridColumn shown = column_at(view.grid, column - element.column);
    return shown.member == view.index ? shown.offset : -1;
}

CellRect grid_cell_rect(const element_rec& element) {
    const MemberView view(element);
    const bool whole_row = view.grid.stripe_current_row;
    return {.top = element.line,
            .left = element.column + (whole_row ? 0 : view.first_shown()),
            .bottom = element.line,
            .right = element.column + (whole_row ? view.grid.width - 1 : view.last_shown())};
}

GridCell grid_cell_position(const box_rec& grid, int row, int column) {
    const field_rec* first = grid_get_member(grid, 1);
    const GridColumn shown = column_at(*grid_get_record(grid), column);
    return {first && first->scroll ? first->scroll->first_shown + (row - 1) : row, shown.member, shown.offset};
}

GridScrollBar grid_scroll_thumb(const box_rec& grid) {
    const grid_rec& record = *grid_get_record(grid);
    GridScrollBar bar{grid.bottom, grid.left + record.frozen_width + 1, record.scrollable_width()};
    const int track = bar.length - 2;
    if (record.thumb_state != 0) {
        bar.thumb = std::abs(record.thumb_state);
    } else if (track > 1 && record.max_scroll_offset > 0) {
        bar.thumb = std::min(1 + record.scroll_offset * track / record.max_scroll_offset, track);
    }
    return bar;
}

void grid_scroll_to_offset(box_rec& grid, int offset) {
    grid_rec& record = *grid_get_record(grid);
    record.scroll_offset = std::clamp(offset, 0, record.max_scroll_offset);
    grid_mark_borders(grid);
    grid_map_columns(record);
}

void grid_hold_view(box_rec& grid) {
    grid_rec& record = *grid_get_record(grid);
    const int state = std::exchange(record.thumb_state, 1);
    grid.owner->flags.set(ScreenFlag::cursor_moved);
    scr_update_cursor_position(*grid.owner);
    record.thumb_state = state;
}

void grid_scroll_by_member(box_rec& grid, bool forward) {
    grid_rec& record = *grid_get_record(grid);
    int offset = forward ? record.max_scroll_offset : 0;
    for (const int stop : member_stops(record)) {
        if (forward && stop > record.scroll_offset) offset = std::min(offset, stop);
        if (!forward && stop < record.scroll_offset) offset = stop;
    }
    if (offset == record.scroll_offset) return;

    record.thumb_state = 0;
    grid_scroll_to_offset(grid, offset);
    grid_hold_view(grid);
    record.thumb_state = -grid_scroll_thumb(grid).thumb;
}

void grid_bring_cell_into_view(element_rec& element) {
    const MemberView view(element);
    grid_rec& grid = view.grid;
    if (grid.thumb_state > 0) return;
    grid_current_row_from_element(element);
    if (view.frozen() || view.member.width == 0) return;

    const int cursor = element.field->cursor_offset;
    if (view.shows(cursor)) {
        if (grid.viewed_field_number == element.field_number) return;
        if (!element.field->owner->has(ScreenFlag::display_only)) grid.viewed_field_number = element.field_number;
        if (well_in_view(view)) return;
    }
    send_notice(PX_EV_CARET_MOVE);
    grid.thumb_state = 0;
    grid.scroll_offset = offset_that_shows(view, cursor);
    grid_map_columns(grid);
}

void grid_mark_borders(box_rec& grid) {
    for (int line = grid.top + 1; line <= grid.bottom; ++line) {
        scr_mark_dirty(*grid.owner, line, grid.left + 1, grid.width() - 1);
    }
    grid.owner->flags.set(ScreenFlag::cursor_moved);
}

}  // namespace kov
