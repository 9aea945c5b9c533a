#include "fields/selection_groups.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <kov/cursor.h>

#include "fields/arrays.h"
#include "fields/bit_operations.h"
#include "fields/field_info.h"
#include "objects/screen.h"
#include "objects/walks.h"
#include "runtime/text.h"
#include "screen/cursor/field_search.h"

namespace kov {
namespace {

struct Item {
    field_rec* field = nullptr;  // null when the group has no such item
    int occurrence = 0;
};

int share_of(const field_rec& member) {
    return member.group_share > 0 ? member.group_share : fld_max_occurrences(member);
}

Item find_item(const group_rec& group, int item) {
    if (item < 1) return {};
    for (field_rec* member : fld_group_walk(group)) {
        if (item <= share_of(*member)) return {member, item};
        item -= share_of(*member);
    }
    return {};
}

bool must_have_choice(const group_rec* group) {
    return group && group->flags.has(GroupFlag::single_choice) && !group->flags.has(GroupFlag::no_default);
}

// The fields of which only one occurrence may be selected together with this one. Radio buttons outside any group
// count as one group.
std::vector<field_rec*> rivals_of(field_rec& field) {
    if (fld_group_kind(field) == GroupKind::single_choice) return fld_group_walk(*field.group);
    if (field.group || field.widget_kind != WidgetKind::radio_button) return {};

    std::vector<field_rec*> buttons = obj_fields_in_order(*field.owner);
    std::erase_if(
        buttons, [](const field_rec* other) { return other->group || other->widget_kind != WidgetKind::radio_button; });
    return buttons;
}

void deselect_all(field_rec& field, Item except = {}) {
    for (int occurrence = 1; occurrence <= fld_stored_occurrences(field); ++occurrence) {
        if (&field != except.field || occurrence != except.occurrence)
            scr_set_occurrence_selected(field, occurrence, false);
    }
}

bool holds_selection(WidgetKind kind) {
    return kind == WidgetKind::toggle_button || kind == WidgetKind::radio_button || kind == WidgetKind::check_box ||
           kind == WidgetKind::list_box;
}

// An entry that equals the text beats any that only shares its beginning.
std::size_t likeness(std::string_view entry, std::string_view text) {
    if (equals_caseless(entry, text)) return text.size() + 1;
    const auto same = [](char a, char b) { return to_upper(a) == to_upper(b); };
    return static_cast<std::size_t>(std::mismatch(text.begin(), text.end(), entry.begin(), entry.end(), same).first -
                                    text.begin());
}

}  // namespace

GroupKind fld_group_kind(const field_rec& field) {
    if (!field.group) return GroupKind::none;
    if (field.group->flags.has(GroupFlag::single_choice)) return GroupKind::single_choice;
    return field.group->flags.has(GroupFlag::multiple_choice) ? GroupKind::multiple_choice : GroupKind::other;
}

bool fld_is_radio_member(const element_rec& element) {
    return fld_group_kind(*element.field) == GroupKind::single_choice;
}

bool fld_is_check_member(const element_rec& element) {
    return fld_group_kind(*element.field) == GroupKind::multiple_choice;
}

namespace {

const ScopedGroupMembers* group_members_in_force = nullptr;

}  // namespace

ScopedGroupMembers::ScopedGroupMembers(const screen_rec& screen)
    : screen_(screen), outer_(std::exchange(group_members_in_force, this)) {
    for (const element_rec* element : screen.elements) {
        if (element && element->field->group && element->is_first())
            members_[element->field->group].push_back(element->field);
    }
}

ScopedGroupMembers::~ScopedGroupMembers() { group_members_in_force = outer_; }

const std::vector<field_rec*>* ScopedGroupMembers::members_of(const group_rec& group) const {
    if (group.owner != &screen_) return outer_ ? outer_->members_of(group) : nullptr;
    static const std::vector<field_rec*> none;
    const auto found = members_.find(&group);
    return found == members_.end() ? &none : &found->second;
}

std::vector<field_rec*> fld_group_walk(const group_rec& group) {
    if (group_members_in_force) {
        if (const std::vector<field_rec*>* const members = group_members_in_force->members_of(group)) return *members;
    }
    std::vector<field_rec*> members;
    for (const element_rec* element : group.owner->elements) {
        if (element && element->field->group == &group && element->is_first()) members.push_back(element->field);
    }
    return members;
}

std::vector<int> fld_group_selection(const group_rec& group) {
    std::vector<int> items;
    std::int64_t items_before = 0;
    for (const field_rec* member : fld_group_walk(group)) {
        const int count = std::min(fld_stored_occurrences(*member), share_of(*member));
        for (int occurrence = 1; occurrence <= count; ++occurrence) {
            if (scr_is_occurrence_selected(*member, occurrence))
                items.push_back(static_cast<int>(items_before + occurrence));
        }
        items_before += share_of(*member);
    }
    return items;
}

int fld_group_selected_member(const group_rec& group) {
    const std::vector<int> items = fld_group_selection(group);
    return items.empty() ? 0 : items.front();
}

int fld_group_select(field_rec& field, int occurrence, bool selected) {
    const auto reference = ref_from_field(field, occurrence);
    if (!reference) return -1;
    if (selected) {
        for (field_rec* rival : rivals_of(field)) deselect_all(*rival, {&field, reference->occurrence});
    }
    return scr_set_occurrence_selected(field, reference->occurrence, selected);
}

int fld_group_select_item(group_rec& group, int item, bool selected) {
    const Item found = find_item(group, item);
    return found.field ? fld_group_select(*found.field, found.occurrence, selected) : -1;
}

bool fld_group_is_item_selected(const group_rec& group, int item) {
    const Item found = find_item(group, item);
    return found.field && scr_is_occurrence_selected(*found.field, found.occurrence);
}

void fld_group_refresh(group_rec& group) {
    for (field_rec* member : fld_group_walk(group)) deselect_all(*member);
    if (must_have_choice(&group)) fld_group_select_item(group, 1, true);
}

int fld_group_toggle(int field_number, int occurrence) {
    const auto reference = ref_resolve(field_number, occurrence);
    if (!reference) return -1;
    field_rec& field = *reference->field;
    const bool select = must_have_choice(field.group) || !scr_is_occurrence_selected(field, reference->occurrence);
    return fld_group_select(field, reference->occurrence, select);
}

bool fld_group_is_selected(int field_number, int occurrence) {
    const auto reference = ref_resolve(field_number, occurrence);
    return reference && scr_is_occurrence_selected(*reference->field, reference->occurrence);
}

void fld_group_shift_range(field_rec& field) {
    if (must_have_choice(field.group) && fld_group_selection(*field.group).empty()) {
        fld_group_select_item(*field.group, 1, true);
    }
}

void fld_clear_selections() {
    if (!current_screen) return;
    for (field_rec* field : obj_fields_in_order(*current_screen)) {
        if (!holds_selection(field->widget_kind)) continue;
        for (int occurrence = 1; occurrence <= fld_stored_occurrences(*field); ++occurrence) {
            const ElementBits bits = ref_fetch(*ref_from_field(*field, occurrence)).bits;
            const bool is_kept =
                ((bits.protection() | bits.field_protection()).bits() & fld_clear_protection_mask) != 0;
            if (!is_kept) scr_set_occurrence_selected(*field, occurrence, false);
        }
    }
}

bool fld_goto_item(std::string_view text) {
    if (!current_screen) return false;
    text = trim(text);
    const SearchFlags request = inp_mode_search_flags() | Search::by_occurrence;

    Item best;
    std::size_t best_likeness = 0;
    for (field_rec* field : obj_fields_in_order(*current_screen)) {
        int occurrence = 0;
        for (const std::string& entry : ref_get_all_texts(*ref_from_field(*field))) {
            ++occurrence;
            const std::size_t entry_likeness = text.empty() ? 0 : likeness(trim(entry), text);
            if (entry_likeness <= best_likeness || !inp_can_enter(field->first(), occurrence, request)) continue;
            best = {field, occurrence};
            best_likeness = entry_likeness;
        }
    }
    return best.field && sm_o_gofield(best.field->number(), best.occurrence) == 0;
}

}  // namespace kov
