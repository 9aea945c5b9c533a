#include "fields/sync_groups.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fields/indicators.h"
#include "menus/arrays/items.h"
#include "menus/arrays/scrolling.h"
#include "menus/arrays/shown_items.h"
#include "menus/grids/grid.h"
#include "objects/ids.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "runtime/memory.h"
#include "screen/properties/object_operations.h"

namespace kov {
namespace {

constexpr std::string_view unnamed_group_base = "sync";
constexpr int most_page_step = std::numeric_limits<std::uint8_t>::max();
// Why an array did not join a group: it is on another screen, or could not take the group's rows; memory ran out while
// it waited to join; only one of it and the group is word-wrapped.
constexpr int not_joined = -1;
constexpr int out_of_memory = -1;
constexpr int mixed_wrapping = -2;

bool is_word_wrapped(const field_rec& field) { return field.first().bits.has(ElementBit::word_wrap); }

bool set_maximum(scroll_rec& scroll, int maximum) {
    if (maximum < scroll.rows()) return false;
    if (maximum < scroll.item_count) {
        scrl_store_ring(scroll);
        if (scrl_sync_item_counts(scroll, maximum) != 0) return false;
    }
    scrl_set_ring_maximum(scroll, maximum);
    return true;
}

// Makes an array that is alone in its ring move as `leader` does, and the leader's ring hold as many items as each
// other. Neither loses an occurrence. While the group's ring is known to be even, it is visited only when it must
// grow: a group is made of any number of arrays in time that grows with them.
bool follow(scroll_rec& scroll, sync_group_rec& group, scroll_rec& leader) {
    const int count = std::max(scroll.item_count, leader.item_count);
    if (count > leader.maximum) scrl_set_ring_maximum(leader, count);
    scrl_set_ring_maximum(scroll, leader.asked_maximum);
    scroll.page_step = leader.page_step;
    scroll.flags.set(ScrollFlag::circular, leader.is_circular());
    const bool ring_even = group.counts_even && count == leader.item_count;
    if (scrl_sync_item_counts(scroll, count) != 0 || (!ring_even && scrl_sync_item_counts(leader, count) != 0) ||
        scrl_scroll_to(scroll, leader.first_shown) != 0) {
        return false;
    }
    group.counts_even = scroll.item_count == leader.item_count;
    return true;
}

// By id, which names nothing once its array is closed: the arrays in the order they came, and the same as a set.
struct PendingGroup {
    std::vector<ObjectId> arrays;
    std::unordered_set<ObjectId> ids;
};

PendingGroup& pending_group() { return immortal<PendingGroup, struct PendingSyncGroup>(); }

field_rec* pending_array(ObjectId id) { return object_cast<field_rec>(obj_from_id(id)); }

// Why an array cannot join a group, or 0: those of another screen, and those wrapped unlike the group's.
int join_refusal(const sync_group_rec& group, const field_rec& field) {
    if (field.owner != group.owner) return not_joined;
    const field_rec* leader = group.members.empty() ? nullptr : group.members.front();
    return leader && is_word_wrapped(*leader) != is_word_wrapped(field) ? mixed_wrapping : 0;
}

// Takes an array that is in no group into one that it may join.
int join(sync_group_rec& group, field_rec& field) {
    field_rec* leader = group.members.empty() ? nullptr : group.members.front();
    if (!field.scroll && !scrl_make_scrolling(field, {.maximum = field.element_count()})) return not_joined;
    if (leader && field.element_count() != leader->element_count() &&
        !obj_set_element_count(field, leader->element_count())) {
        return not_joined;
    }
    if (leader && !follow(*field.scroll, group, *leader->scroll)) return not_joined;
    if (!leader) group.counts_even = true;

    // The members are in the order of their numbers, and so is their ring.
    const auto place = std::ranges::upper_bound(group.members, field.number(), {}, &field_rec::number);
    if (leader)
        scrl_ring_join(*field.scroll, *(place == group.members.begin() ? group.members.back() : place[-1])->scroll);
    group.members.insert(place, &field);
    field.scroll->sync_group = &group;
    // Joining moved none of the others: what changed in them has been marked where it changed.
    fld_mark_array_redisplay(field.first());
    return 0;
}

// The arrays of `from` join `group` in their order, each as if it were tied alone; those that may not join stay.
// `from` gives up its list whole rather than losing its front for each: a merge costs what it moves.
void merge_group(sync_group_rec& group, sync_group_rec& from) {
    std::vector<field_rec*> staying;
    for (field_rec* const array : std::exchange(from.members, {})) {
        if (join_refusal(group, *array) != 0) {
            staying.push_back(array);
            continue;
        }
        array->scroll->sync_group = nullptr;
        scrl_ring_leave(*array->scroll);
        join(group, *array);
    }
    from.members = std::move(staying);
}

}  // namespace

sync_group_rec& fld_sync_new_group(screen_rec& screen, std::string_view name) {
    const std::string unique_name = name.empty() ? obj_unique_name(screen, unnamed_group_base) : std::string(name);
    sync_group_rec& group = *screen.sync_groups.emplace_back(std::make_unique<sync_group_rec>(&screen));
    scr_item_set_text(group.items, ItemCode::name, unique_name);
    return group;
}

void fld_sync_free_group(sync_group_rec& group) {
    fld_sync_remove_all(group);
    obj_release_links(group);
    std::erase_if(group.owner->sync_groups, [&](const auto& owned) { return owned.get() == &group; });
}

sync_group_rec* fld_sync_group_of(const field_rec& field) { return field.scroll ? field.scroll->sync_group : nullptr; }

int fld_sync_add_array(sync_group_rec& group, field_rec& field) {
    if (fld_sync_group_of(field) == &group) return 0;
    if (const int refused = join_refusal(group, field)) return refused;
    fld_sync_remove_array(field);
    return join(group, field);
}

void fld_sync_remove_array(field_rec& field) {
    sync_group_rec* group = fld_sync_group_of(field);
    if (!group) return;
    // The members are in the order of their numbers, unless a field has been numbered again since it joined.
    std::vector<field_rec*>& members = group->members;
    auto place = std::ranges::lower_bound(members, field.number(), {}, &field_rec::number);
    if (place == members.end() || *place != &field) place = std::ranges::find(members, &field);
    if (place != members.end()) members.erase(place);
    field.scroll->sync_group = nullptr;
    scrl_ring_leave(*field.scroll);
}

void fld_sync_remove_all(sync_group_rec& group) {
    for (field_rec* const member : std::exchange(group.members, {})) {
        member->scroll->sync_group = nullptr;
        scrl_ring_leave(*member->scroll);
    }
}

void fld_sync_count_changed(const scroll_rec& scroll) {
    if (scroll.sync_group) scroll.sync_group->counts_even = false;
}

int fld_sync_set_limit(sync_group_rec& group, SyncLimit limit, int value) {
    const std::vector<field_rec*> members = group.members;
    if (members.empty()) return 0;
    const int old_rows = members.front()->element_count();

    for (field_rec* member : members) {
        if (fld_set_scroll_limit(*member, limit, value)) continue;
        if (limit == SyncLimit::rows) {
            for (field_rec* other : members) fld_set_scroll_limit(*other, limit, old_rows);
        }
        return -1;
    }
    for (const field_rec* member : members) {
        if (member->grid && grid_member_index(*member) == 1) grid_apply_group_settings(*member->grid, group);
    }
    return 0;
}

bool fld_set_scroll_limit(field_rec& field, SyncLimit limit, int value) {
    if (limit == SyncLimit::rows) return value == field.element_count() || obj_set_element_count(field, value);
    scroll_rec* scroll = field.scroll;
    if (!scroll) return false;

    if (limit == SyncLimit::maximum && !set_maximum(*scroll, value)) return false;
    if (limit == SyncLimit::circular) scroll->flags.set(ScrollFlag::circular, value != 0);
    if (limit == SyncLimit::page_step) {
        if (value < 0 || value > most_page_step) return false;
        scroll->page_step = static_cast<std::uint8_t>(value);
    }
    fld_mark_redisplay(field.first());
    return true;
}

int sync_group_add(field_rec& member) {
    PendingGroup& pending = pending_group();
    const ObjectId id = obj_id_of(member);
    if (pending.ids.contains(id)) return 0;
    const auto joined =
        std::ranges::find_if(pending.arrays, [](ObjectId one) { return pending_array(one) != nullptr; });
    if (joined != pending.arrays.end() && is_word_wrapped(*pending_array(*joined)) != is_word_wrapped(member)) {
        return mixed_wrapping;
    }
    try {
        pending.arrays.push_back(id);
        pending.ids.insert(id);
    } catch (const std::bad_alloc&) {
        if (pending.arrays.size() > pending.ids.size()) pending.arrays.pop_back();
        return out_of_memory;
    }
    return 0;
}

int ldb_copy_all(int flag) {
    const PendingGroup pending = std::exchange(pending_group(), {});
    if (flag != 0) return 0;
    std::vector<field_rec*> members;
    for (const ObjectId id : pending.arrays) {
        field_rec* const member = pending_array(id);
        if (member && member->owner) members.push_back(member);
    }
    if (members.empty()) return 0;
    // The arrays join a group that one of them is in already, and bring the rest of their groups along: an array
    // tied to them before, such as a grid's column that no table view holds, would otherwise stop scrolling with
    // them, and a screen that selects again and again would gather one empty group for each time.
    screen_rec& screen = *members.front()->owner;
    const auto group_on_screen = [&](const field_rec* member) {
        sync_group_rec* const present = fld_sync_group_of(*member);
        return present && present->owner == &screen ? present : nullptr;
    };
    const auto joined = std::ranges::find_if(members, group_on_screen);
    sync_group_rec& group = joined != members.end() ? *group_on_screen(*joined) : fld_sync_new_group(screen);
    for (field_rec* const member : members) {
        sync_group_rec* const present = group_on_screen(member);
        if (present && present != &group) {
            merge_group(group, *present);
        } else {
            fld_sync_add_array(group, *member);
        }
    }
    return 0;
}

}  // namespace kov
