#include "screen/objects/groups.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <kov/fields.h>
#include <kov/group_occurrences.h>

#include "fields/bit_operations.h"
#include "fields/entry_exit.h"
#include "fields/field_info.h"
#include "fields/selection_groups.h"
#include "fields/validation.h"
#include "menus/arrays/scroll_rec.h"
#include "objects/ids.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "objects/walks.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

// What an exit function answers to keep the cursor in the group.
constexpr int stay_in_group = -2;

using Members = std::vector<field_rec*>;

void share_out(group_rec& group, const Members& members) {
    group.member_count = static_cast<int>(members.size());
    group.occurrence_total = 0;
    for (field_rec* member : members) {
        member->group_share = std::min(fld_max_occurrences(*member), unlimited_occurrences / group.member_count);
        group.occurrence_total += member->group_share;
    }
}

// Deselects all but the first selected occurrence, and tells whether there is one.
bool keep_first_selection(const Members& members) {
    bool found = false;
    for (field_rec* member : members) {
        const int held = scr_held_occurrences(*member);
        for (int occurrence = 1; occurrence <= held; ++occurrence) {
            if (scr_is_occurrence_selected(*member, occurrence) && std::exchange(found, true)) {
                scr_set_occurrence_selected(*member, occurrence, false);
            }
        }
    }
    return found;
}

void link_group(group_rec& group, const Members& members) {
    group.first_member = members.front()->number() - 1;
    group.last_member = group.first_member;
    for (const field_rec* member : members) {
        group.last_member = std::max(group.last_member, member->elements.back().field_number - 1);
    }
    group.flags.set(GroupFlag::has_choice_item, group.items.has(ItemCode::group_choice));
    share_out(group, members);

    if (group.flags.has(GroupFlag::single_choice) && !keep_first_selection(members) &&
        !group.flags.has(GroupFlag::no_default)) {
        scr_set_occurrence_selected(*members.front(), 1, true);
    }
}

void drop_unnumbered_groups(screen_rec& screen) {
    for (const auto& group : screen.groups) {
        if (group->number != 0) continue;
        obj_release_links(*group);
        if (screen.current_group == group.get()) screen.current_group = nullptr;
        if (screen.entered.group == group.get()) screen.entered.group = nullptr;
    }
    std::erase_if(screen.groups, [](const auto& group) { return group->number == 0; });
}

const char* group_of_occurrence(const std::optional<reference_rec>& target, int* group_occurrence) {
    const field_rec* const field = target && target->is_field() ? target->field : nullptr;
    const group_rec* const group = field ? field->group : nullptr;
    if (group_occurrence) *group_occurrence = group ? scr_group_occurrence(*field, target->occurrence) : 0;
    return group ? scratch_text(group->object_name()) : nullptr;
}

}  // namespace

int scr_held_occurrences(const field_rec& field) {
    return field.scroll ? field.scroll->item_count : field.element_count();
}

void scr_link_groups(screen_rec& screen) {
    for (const auto& group : screen.groups) group->number = 0;

    std::vector<Members> members;  // by group number, less one
    Members loose_radio_buttons;
    for (field_rec* field : obj_fields_in_order(screen)) {
        if (group_rec* const group = field->group) {
            if (group->number == 0) {
                members.emplace_back();
                group->number = static_cast<int>(members.size());
            }
            members[group->number - 1].push_back(field);
        } else if (field->widget_kind == WidgetKind::radio_button) {
            loose_radio_buttons.push_back(field);
        }
    }
    drop_unnumbered_groups(screen);
    std::sort(screen.groups.begin(), screen.groups.end(),
              [](const auto& a, const auto& b) { return a->number < b->number; });

    for (const auto& group : screen.groups) link_group(*group, members[group->number - 1]);
    keep_first_selection(loose_radio_buttons);
    screen.style.set(ScreenStyle::groups_linked);
}

void scr_group_count_members(group_rec& group) { share_out(group, fld_group_walk(group)); }

void scr_group_count_members(group_rec& group, const std::vector<field_rec*>& members) { share_out(group, members); }

group_rec* scr_find_group(std::string_view name, const screen_rec& screen) { return obj_find_group(screen, name); }

int scr_group_number_in(std::string_view name, const screen_rec& screen) {
    const group_rec* const group = obj_find_group(screen, name);
    return group ? group->number : 0;
}

int scr_group_number(std::string_view name) { return current_screen ? scr_group_number_in(name, *current_screen) : 0; }

FieldOccurrence scr_group_to_field(int group_number, int group_occurrence) {
    const group_rec* const group = current_screen ? current_screen->group(group_number) : nullptr;
    if (!group || group_occurrence < 0) return {};

    int occurrence = std::max(group_occurrence, 1);
    for (const field_rec* member : fld_group_walk(*group)) {
        if (occurrence <= member->group_share) {
            int unless_shown = occurrence;
            return {fld_element_of_occurrence(member->number(), unless_shown), occurrence};
        }
        occurrence -= member->group_share;
    }
    return {};
}

int scr_group_occurrence(const field_rec& member, int occurrence) {
    std::int64_t counted = occurrence;
    for (const field_rec* earlier : fld_group_walk(*member.group)) {
        if (earlier == &member) break;
        counted += earlier->group_share;
    }
    return saturated_count(counted);
}

int scr_group_exit(int reason, bool validate) {
    if (!current_screen || !current_screen->entered.group) return 0;

    const ScreenHandle handle = current_screen->handle;
    int result = validate ? val_group_validate(current_screen->entered.group->number, reason) : 0;
    if (result >= 0) result = is_current_screen(handle) ? val_group_exit(reason) : -1;
    if (screen_rec* const screen = find_screen(handle); screen && result != stay_in_group)
        screen->entered.group = nullptr;
    return result;
}

}  // namespace kov

using namespace kov;

int sm_i_gtof(const char* group_name, int group_occurrence, int* field_occurrence) try {
    const FieldOccurrence found = scr_group_to_field(scr_group_number(text_view(group_name)), group_occurrence);
    if (field_occurrence) *field_occurrence = found.occurrence;
    return found.field_number;
}
KOV_BOUNDARY(-1)

const char* sm_ftog(int field_number, int* group_occurrence) try {
    return sm_o_ftog(field_number, 0, group_occurrence);
}
KOV_BOUNDARY({})

const char* sm_o_ftog(int field_number, int occurrence, int* group_occurrence) try {
    return group_of_occurrence(ref_resolve(field_number, occurrence), group_occurrence);
}
KOV_BOUNDARY({})

const char* sm_n_ftog(const char* name, int* group_occurrence) try { return sm_i_ftog(name, 0, group_occurrence); }
KOV_BOUNDARY({})

const char* sm_e_ftog(const char* name, int element, int* group_occurrence) try {
    return sm_ftog(sm_e_fldno(name, element), group_occurrence);
}
KOV_BOUNDARY({})

const char* sm_i_ftog(const char* name, int occurrence, int* group_occurrence) try {
    return sm_o_ftog(sm_n_fldno(name), occurrence, group_occurrence);
}
KOV_BOUNDARY({})
