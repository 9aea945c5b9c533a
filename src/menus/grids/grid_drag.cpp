#include "menus/grids/grid_drag.h"

#include <algorithm>
#include <optional>

#include <kov/cursor.h>
#include <kov/fields.h>

#include "fields/field_info.h"
#include "menus/grids/grid_mouse.h"
#include "objects/screen.h"
#include "screen/cursor/shifting.h"
#include "screen/mouse/mouse_state.h"
#include "screen/objects/labels.h"
#include "screen/properties/rebuild.h"

namespace kov {
namespace {

// The stars above and below the edges that are being dragged.
class DragMarkers {
public:
    DragMarkers(const box_rec& grid, std::initializer_list<int> columns) {
        for (const int column : columns) {
            for (const int line : {grid.top + 1, grid.bottom - 1}) {
                label_rec& label = scr_label_create(*grid.owner, line, std::max(column, 0), 1, HILIGHT | WHITE, "*");
                label.origin = LabelOrigin::temporary;
                markers_.push_back({obj_id_of(label), column});
            }
        }
    }
    DragMarkers(const DragMarkers&) = delete;
    DragMarkers& operator=(const DragMarkers&) = delete;
    ~DragMarkers() {
        for (const Marker& marker : markers_) {
            if (label_rec* label = marker.label()) scr_label_free(*label);
        }
    }

    void show_at(int distance) const {
        for (const Marker& marker : markers_) {
            label_rec* label = marker.label();
            if (label) scr_label_move(*label, label->line, std::max(marker.column + distance, 0));
        }
    }

private:
    struct Marker {
        label_rec* label() const { return object_cast<label_rec>(obj_from_id(id)); }
        ObjectId id;
        int column;
    };
    std::vector<Marker> markers_;
};

// All in screen columns.
struct DragPlan {
    int start;
    int first_edge;
    int last_edge;
    int low;  // the limits of the pointer
    int high;
    bool possible = true;
};

DragPlan plan_resize(const field_rec& member, int start) {
    const int separator = grid_member_offset_to_column(member.first(), member.length - 1) + 1;
    const int low = grid_member_offset_to_column(member.first(), 0) + 1;
    return {start, separator, separator, low, std::max<int>(member.owner->columns, low)};
}

DragPlan plan_move(const box_rec& grid, const field_rec& member, int start) {
    const grid_rec& record = *grid_get_record(grid);
    const bool all_members = grid.owner->has(ScreenFlag::display_only);
    const int count = all_members ? grid_member_count(grid) : grid_visible_count(grid);
    const int position = all_members ? grid_member_index(member) : grid_member_visible_position(member);
    const int numbers_width = record.row_titles == RowTitles::numbers ? record.row_title_width : 0;
    const int fixed = all_members ? numbers_width : record.frozen_width;

    int first = grid_member_offset_to_column(member.first(), 0);
    int last = grid_member_offset_to_column(member.first(), member.length - 1);
    if (first == grid.left + fixed) ++first;
    if (last == grid.right) --last;
    const int low = position == 1 ? start : grid.left + fixed + 1 + start - first;
    const int high = position == count ? start : grid.right - 1 + start - last;
    const bool on_frozen = start - grid.left - 1 < record.frozen_width;
    return {start, first, last, low, high, !on_frozen && count >= 2 && fixed <= record.width && low < high};
}

struct DragEnd {
    int column;
    bool stirred;  // the pointer left its column at some time
};

// Nothing when the drag is given up.
std::optional<DragEnd> track(box_rec& grid, const DragPlan& plan, ColumnDrag kind) {
    const ObjectId grid_id = obj_id_of(grid);
    std::optional<DragMarkers> markers;
    if (kind == ColumnDrag::resize) markers.emplace(grid, std::initializer_list<int>{plan.last_edge});

    int column = plan.start;
    for (DragStep step = DragStep::moved; step == DragStep::moved;) {
        step = next_drag_step(grid_id);
        if (step == DragStep::lost) return std::nullopt;
        const ScreenPoint cell = mouse_state.point_on(*grid.owner);
        if (mouse_state.window() != grid.owner || cell.line <= grid.top || cell.line >= grid.bottom) continue;
        if (!markers) {
            if (cell.column == plan.start) continue;
            if (!plan.possible) return std::nullopt;
            markers.emplace(grid, std::initializer_list<int>{plan.first_edge, plan.last_edge});
        }
        column = std::clamp(cell.column, plan.low, plan.high);
        markers->show_at(column - plan.start);
    }
    return DragEnd{column, markers.has_value()};
}

void move_member(box_rec& grid, field_rec& member, int column) {
    grid_set_membership(&grid, member, grid_cell_position(grid, 1, column - grid.left - 1).member);
    obj_screen_rebuild(*grid.owner);
}

void resize_member(field_rec& member, int growth) {
    const int length = std::clamp(member.length + growth, 1, UINT8_MAX);
    const int value_offset = inp_value_offset(member);
    const bool cursor_cut_off = member.cursor_offset >= length;
    fld_fset_field(member, length < member.data_length() ? FD_TLENG : FD_LENG, length);
    grid_relayout_owner(member);

    const element_rec* current = member.owner->current_element;
    if (cursor_cut_off && current && current->field == &member) sm_off_gofield(current->field_number, value_offset);
}

}  // namespace

DragStep next_drag_step(ObjectId grid) {
    if (!mouse_wait_for_event() || !obj_from_id(grid)) return DragStep::lost;
    return mouse_state.let_go() ? DragStep::released : DragStep::moved;
}

bool grid_mouse_drag_column(box_rec& grid, field_rec& member, ColumnDrag kind) {
    const ObjectId member_id = obj_id_of(member);
    const int start = mouse_state.point_on(*grid.owner).column;
    const DragPlan plan = kind == ColumnDrag::move ? plan_move(grid, member, start) : plan_resize(member, start);
    const std::optional<DragEnd> end =
        mouse_state.let_go() ? DragEnd{start, kind == ColumnDrag::resize} : track(grid, plan, kind);
    if (!end || !obj_from_id(member_id) || member.grid != &grid) return false;

    if (end->column == start && !grid.owner->has(ScreenFlag::display_only)) {
        if (!end->stirred) grid_column_click(member.number());
        return false;
    }
    kind == ColumnDrag::move ? move_member(grid, member, end->column) : resize_member(member, end->column - start);
    grid_hold_view(grid);
    return true;
}

}  // namespace kov
