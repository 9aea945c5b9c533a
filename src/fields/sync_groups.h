// Synchronisation groups: arrays that scroll together. A group keeps its members' scroll records linked in a ring.
#pragma once

#include <string_view>

namespace kov {

struct field_rec;
struct screen_rec;
struct scroll_rec;
struct sync_group_rec;

// The screen owns the group. Without a name it gets a unique one.
sync_group_rec& fld_sync_new_group(screen_rec& screen, std::string_view name = {});
// Releases the members and destroys the group.
void fld_sync_free_group(sync_group_rec& group);

// The group that holds the field, or null.
sync_group_rec* fld_sync_group_of(const field_rec& field);

// The field leaves any other group, becomes a scrolling array and takes the rows, maximum and position of the members
// before it. 0; -1 when it is on another screen or cannot take the members' rows; -2 when only one of it and the
// members is word-wrapped.
int fld_sync_add_array(sync_group_rec& group, field_rec& field);
// The group stays, even if empty.
void fld_sync_remove_array(field_rec& field);
// Removes every member at once; the group stays, empty.
void fld_sync_remove_all(sync_group_rec& group);
// The array's item count changed without the rest of its ring.
void fld_sync_count_changed(const scroll_rec& scroll);

// Arrays can be gathered first and tied together at the end. sync_group_add adds the member's array to the pending
// group: 0; -1 when memory runs out; -2 when only one of it and the pending arrays is word-wrapped.
int sync_group_add(field_rec& member);
// Ends the pending group: 0 ties its arrays together as one group on the first one's screen (arrays of other screens
// and arrays closed meanwhile stay out): a group that one of them is in already, which the rest of their groups
// join, or else a new one. Any other flag drops it. The pending group is empty afterwards. 0.
int ldb_copy_all(int flag);

enum class SyncLimit { rows = 1, maximum = 2, page_step = 3, circular = 4 };
// Sets it for every member. 0, or -1 when the value is out of range.
int fld_sync_set_limit(sync_group_rec& group, SyncLimit limit, int value);
// The same for an array that is in no group.
bool fld_set_scroll_limit(field_rec& field, SyncLimit limit, int value);

}  // namespace kov
