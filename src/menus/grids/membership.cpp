// Members joining and leaving grids, and the synchronisation group that holds them together.
#include <algorithm>

#include <kov/fields.h>

#include "fields/field_info.h"
#include "fields/sync_groups.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/grids/grid_layout.h"
#include "menus/tabs/tab.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/properties/rebuild.h"
#include "screen/windows/window_open.h"

namespace kov {
namespace {

constexpr int recreate_widget = 1;

// The array that speaks for the settings of a group; null for an empty one.
const scroll_rec* leader_of(const sync_group_rec& group) {
    return group.members.empty() ? nullptr : group.members.front()->scroll;
}

bool has_settings(const scroll_rec& array, const GridSettings& settings) {
    return array.rows() == settings.onscreen_rows && array.asked_maximum == settings.max_occurrences &&
           array.page_step == settings.page_step && array.is_circular() == settings.circular;
}

void take_out_of_table(field_rec& member) {
    if (grid_rec* grid = grid_record_of(member)) {
        std::erase_if(grid->members, [&](const GridMember& entry) { return entry.field == &member; });
        grid_relayout(*member.grid);
    }
    member.grid = nullptr;
}

// The first member of a grid brings its group along, unless the grid's settings would upset other arrays.
sync_group_rec& group_for_first_member(const grid_rec& grid, field_rec& member) {
    sync_group_rec* own = fld_sync_group_of(member);
    const bool being_read = scr_is_being_read(*member.owner);
    if (own && (being_read || own->members.size() == 1 || has_settings(*member.scroll, grid))) return *own;
    return fld_sync_new_group(*member.owner);
}

int synchronise(const grid_rec& grid, field_rec& member) {
    sync_group_rec* existing = grid_sync_group(*grid.box);
    sync_group_rec& group = existing ? *existing : group_for_first_member(grid, member);
    if (fld_sync_group_of(member) != &group && fld_sync_add_array(group, member) < 0) return -1;
    return existing ? 0 : grid_push_settings_to_group(grid, group);
}

int join(grid_rec& grid, field_rec& member, int position) {
    const bool is_member = member.grid == grid.box;
    if (member.grid && !is_member) fld_sync_remove_array(member);
    take_out_of_table(member);
    grid_place_member(*grid.box, member);
    if (!is_member && synchronise(grid, member) != 0) return -1;

    const int count = static_cast<int>(grid.members.size());
    grid.members.insert(grid.members.begin() + (position < 1 || position > count ? count : position - 1), {&member});
    member.grid = grid.box;
    grid_place_member(*grid.box, member);
    if (member.scroll) {
        member.scroll->flags.clear(ScrollFlag::inside_bar);
        member.scroll->flags.set(ScrollFlag::circular, grid.circular);
    }
    grid.thumb_state = 0;
    if (member.scroll) grid.max_occurrences = member.scroll->asked_maximum;
    grid_relayout(*grid.box);
    tab_add_widget_to_card(tab_get_card_of_widget(*grid.box), member);
    return 0;
}

void fit_onto_screen(field_rec& field) {
    const int columns = field.owner->columns;
    if (field.first().column + field.length <= columns) return;
    for (element_rec& element : field.elements) {
        element.column = static_cast<std::uint8_t>(std::max(columns - field.length, 0));
    }
    if (field.length > columns) fld_fset_field(field, FD_TLENG, columns);
}

void leave(field_rec& member) {
    take_out_of_table(member);
    fld_sync_remove_array(member);
    send_notice(PX_EV_ARRAY_DESTROY, recreate_widget, &member);
    fit_onto_screen(member);
}

}  // namespace

int grid_set_membership(box_rec* grid, field_rec& member, int position) {
    if (!grid && !member.grid) return 0;
    send_notice(PX_EV_ARRAY_DESTROY, recreate_widget, &member);
    if (!grid) {
        leave(member);
        return 0;
    }
    grid_rec* record = grid_get_record(*grid);
    return join(record ? *record : grid_create_record(*grid), member, position);
}

int grid_insert_member_at_column(box_rec& grid, field_rec& member, int column) {
    // A member that moves to the right lands after the one now in that column, which moves left.
    const field_rec* displaced = column >= 1 ? grid_get_visible_member(grid, column) : nullptr;
    const int result = grid_set_membership(&grid, member, displaced ? grid_member_index(*displaced) : 0);
    obj_screen_rebuild(*grid.owner);
    return result;
}

void grid_forget_member(field_rec& member) { take_out_of_table(member); }

sync_group_rec* grid_sync_group(const box_rec& grid) {
    const field_rec* first = grid_get_member(grid, 1);
    return first ? fld_sync_group_of(*first) : nullptr;
}

void grid_apply_group_settings(box_rec& grid, const sync_group_rec& group) {
    grid_rec* record = grid_get_record(grid);
    const scroll_rec* leader = leader_of(group);
    if (!record || !leader) return;

    record->page_step = leader->page_step;
    record->circular = leader->is_circular();
    if (std::exchange(record->max_occurrences, leader->asked_maximum) != leader->asked_maximum) grid_relayout(grid);
    grid_adopt_rows(grid, leader->rows());
}

int grid_push_settings_to_group(const grid_rec& grid, sync_group_rec& group) {
    const scroll_rec* leader = leader_of(group);
    if (!leader) return 0;

    // A copy, for each change of the group comes back to its grids.
    const GridSettings wanted = grid;
    const auto set = [&](SyncLimit limit, int present, int value) {
        return present == value || fld_sync_set_limit(group, limit, value) == 0;
    };
    // The maximum compares with the one that was set: rows beyond it raise the one in force, and are no reason to
    // raise the set one. A new one still covers the items held.
    const auto set_maximum = [&] {
        return leader->asked_maximum == wanted.max_occurrences ||
               fld_sync_set_limit(group, SyncLimit::maximum, std::max(wanted.max_occurrences, leader->item_count)) == 0;
    };
    const bool accepted = set(SyncLimit::rows, leader->rows(), wanted.onscreen_rows) && set_maximum() &&
                          set(SyncLimit::page_step, leader->page_step, std::max(wanted.page_step, 1)) &&
                          set(SyncLimit::circular, leader->is_circular(), wanted.circular);
    return accepted ? 0 : -1;
}

}  // namespace kov
