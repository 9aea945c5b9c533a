// The selection groups of a screen and the numbering of their occurrences.
#pragma once

#include <string_view>
#include <vector>

namespace kov {

struct field_rec;
struct group_rec;
struct screen_rec;

// Numbers the groups in the order of their first members, frees those without members and leaves each single-choice
// group with one selection.
void scr_link_groups(screen_rec& screen);

// Recomputes how many occurrences each member gives the group, and their total.
void scr_group_count_members(group_rec& group);
// The same for members that the caller has found, in field order.
void scr_group_count_members(group_rec& group, const std::vector<field_rec*>& members);

group_rec* scr_find_group(std::string_view name, const screen_rec& screen);

// The group's number, or 0: on a screen, or on the current one.
int scr_group_number_in(std::string_view name, const screen_rec& screen);
int scr_group_number(std::string_view name);

struct FieldOccurrence {
    int field_number = 0;  // 0: there is none
    int occurrence = 0;
};

// The element that shows an occurrence (0 means 1) of a group of the current screen, or the nearest one when it is
// scrolled off, and the occurrence within that member.
FieldOccurrence scr_group_to_field(int group_number, int group_occurrence);

// The reverse: the number in its group of a member's occurrence.
int scr_group_occurrence(const field_rec& member, int occurrence);

// The occurrences that exist now, with or without data: the items of a scrolling array, else the elements.
int scr_held_occurrences(const field_rec& field);

// Validates, when asked, and leaves the group that the cursor last entered. 0 to go on.
int scr_group_exit(int reason, bool validate);

}  // namespace kov
