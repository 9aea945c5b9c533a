// Selection groups, synchronisation groups and table views.
#include "fields/selection_groups.h"
#include "fields/sync_groups.h"
#include "screen/properties/rebuild.h"
#include "screen/properties/redisplay.h"
#include "screen/properties/rows.h"

namespace kov::base_properties {
namespace {

constexpr ItemBytes marker_offset{ItemCode::group_choice, 0, 1, 3};
constexpr ItemBytes marker_attribute{ItemCode::group_choice, 1, 2, 3};

group_rec& group_of(const Request& request) { return static_cast<group_rec&>(*request.object); }

void show_members(object_rec& object) {
    auto& group = static_cast<group_rec&>(object);
    group.flags.set(GroupFlag::has_choice_item, group.items.has(ItemCode::group_choice));
    for (field_rec* member : fld_group_walk(group)) obj_show_anew(*member);
    obj_screen_rebuild(*group.owner);
}

int get_selections(Request& request) {
    const Flags<GroupFlag> flags = group_of(request).flags;
    if (!flags.has(GroupFlag::single_choice)) return answer(request, PV_ANY);
    return answer(request, flags.has(GroupFlag::no_default) ? PV_0_OR_1 : PV_1);
}

int set_selections(Request& request) {
    if (!value_between(request, PV_0_OR_1, PV_ANY)) return PR_E_VALUE;
    Flags<GroupFlag>& flags = group_of(request).flags;
    flags.set(GroupFlag::single_choice, request.value.integer != PV_ANY);
    flags.set(GroupFlag::multiple_choice, request.value.integer == PV_ANY);
    flags.set(GroupFlag::no_default, request.value.integer == PV_0_OR_1);
    return 0;
}

int check_group_item(Request& request) {
    return request.item <= group_of(request).occurrence_total ? 0 : PR_E_ITEM_RANGE;
}

int set_selected(Request& request) {
    return accepted(fld_group_select_item(group_of(request), occurrence_of(request), request.value.integer != 0) == 0);
}

constexpr PropRow group_rows[] = {
    {PR_MEMBER, integer, [](Request& r) { return answer_member(r, fld_group_walk(group_of(r))); }, nullptr, 0,
     PropFlag::multi_valued},
    {PR_NUM_OF_SELECTIONS, integer, get_selections, then<set_selections, show_members>},
    {PR_MAX_OCCURRENCES, integer, [](Request& r) { return answer(r, group_of(r).occurrence_total); }},
    {PR_SELECTED, yes_no,
     [](Request& r) { return answer(r, fld_group_is_item_selected(group_of(r), occurrence_of(r))); }, set_selected, 0,
     PropFlag::per_item},
    {PR_MARKER_OFFSET, integer, get_bytes<marker_offset>, then<set_bytes<marker_offset>, show_members>},
    {PR_MARKER_ATTRIBUTE, integer, get_bytes<marker_attribute>, then<set_bytes<marker_attribute>, show_members>},
};

sync_group_rec& sync_group_of(const Request& request) { return static_cast<sync_group_rec&>(*request.object); }

// What the members share is read and set through any one of them.
PropAddress first_member_address(const Request& request) {
    return {obj_id_of(*sync_group_of(request).members.front()), request.property};
}

constexpr PropRow shared_row(int property, PropType type = integer) {
    return {property, type,
            [](Request& r) {
                return sync_group_of(r).members.empty() ? PR_E_NOT_APPLICABLE
                                                        : prop_fetch(first_member_address(r), r.value);
            },
            [](Request& r) { return prop_store(first_member_address(r), r.value); }};
}

constexpr PropRow sync_group_rows[] = {
    {PR_MEMBER, integer, [](Request& r) { return answer_member(r, sync_group_of(r).members); }, nullptr, 0,
     PropFlag::multi_valued},
    shared_row(PR_ARRAY_SIZE),
    shared_row(PR_MAX_OCCURRENCES),
    shared_row(PR_SCROLL_INCREMENT),
    shared_row(PR_FIRST_OCCURRENCE),
    shared_row(PR_CIRCULAR, yes_no),
};

constexpr PropRow table_view_rows[] = {
    {PR_MEMBER, integer, [](Request& r) { return answer_member(r, static_cast<table_view_rec*>(r.object)->members); },
     nullptr, 0, PropFlag::multi_valued},
};

}  // namespace

void register_group_properties() {
    register_rows({ObjectKind::group}, group_rows, check_group_item);
    register_rows({ObjectKind::sync_group}, sync_group_rows);
    register_rows({ObjectKind::table_view}, table_view_rows);
}

}  // namespace kov::base_properties
