// Selecting the items of groups, list boxes and buttons. A group's items are the occurrences of its members, numbered
// from 1 in field order.
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

namespace kov {

struct element_rec;
struct field_rec;
struct group_rec;
struct screen_rec;

enum class GroupKind { none = -1, other = 0, single_choice = 1, multiple_choice = 2 };
GroupKind fld_group_kind(const field_rec& field);
bool fld_is_radio_member(const element_rec& element);
bool fld_is_check_member(const element_rec& element);

// The member fields to walk, in field order.
std::vector<field_rec*> fld_group_walk(const group_rec& group);

// While one lives, the members of the screen's groups come from a single walk of its elements, so that going through
// every group costs as much as going through the screen once. Nobody may join or leave a group of it meanwhile.
class ScopedGroupMembers {
public:
    explicit ScopedGroupMembers(const screen_rec& screen);
    ~ScopedGroupMembers();
    ScopedGroupMembers(const ScopedGroupMembers&) = delete;
    ScopedGroupMembers& operator=(const ScopedGroupMembers&) = delete;

    // Null for a group of another screen.
    const std::vector<field_rec*>* members_of(const group_rec& group) const;

private:
    const screen_rec& screen_;
    std::unordered_map<const group_rec*, std::vector<field_rec*>> members_;
    const ScopedGroupMembers* outer_;
};

// The numbers of the selected items, ascending.
std::vector<int> fld_group_selection(const group_rec& group);
// The first of them, or 0.
int fld_group_selected_member(const group_rec& group);

// Selects or deselects by the group's rule: a single choice displaces the previous one. 0 or -1.
int fld_group_select(field_rec& field, int occurrence, bool selected);
int fld_group_select_item(group_rec& group, int item, bool selected);
bool fld_group_is_item_selected(const group_rec& group, int item);
// Deselects everything; a group that must have a choice gets its first item.
void fld_group_refresh(group_rec& group);

// For a field of the current screen; occurrence 0 is the one that the field number shows. Toggling leaves the choice of
// a group that must have one selected. 0 or -1.
int fld_group_toggle(int field_number, int occurrence);
bool fld_group_is_selected(int field_number, int occurrence);

// After occurrences of a member were inserted or deleted: a group that must have a choice, and lost it, gets one.
void fld_group_shift_range(field_rec& field);

// Deselects the buttons and list boxes of the current screen, as far as `fld_clear_protection_mask` allows.
void fld_clear_selections();

// Puts the cursor of the current screen on the enterable occurrence that matches the text best. False when none does.
bool fld_goto_item(std::string_view text);

}  // namespace kov
