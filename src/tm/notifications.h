// The transaction manager's side of the screen manager's database hook, and the screen function that starts, makes
// current and finishes the transactions of screens with table views.
#pragma once

namespace kov {

struct tm_table_view_rec;

// Occurrences of the record inserted at `at` (a positive count) or deleted there (negative), as a heard insertion or
// deletion moves its images, copied ranges and the parenting occurrences of its child table views: a deleted row that
// came from the database is to be deleted. Nothing unless the record holds rows for update.
void tm_rows_moved(tm_table_view_rec& record, int at, int count);
// A clear gave the record's rows another row above than the one they were selected under: the rows it emptied were
// that row's, and count as deleted from the form, so that a row typed in their place is a new one; rows typed from
// now on name the row above now (bi_follow_row_above).
void tm_rows_given_row_above(tm_table_view_rec& record);

// Fills the screen manager's database hook (or empties it) and resets the tracking switches.
void tm_hooks_install(bool install);
// Whether changes are being noted.
bool tm_tracking();
// Switches the noting of changes, answering the old setting.
bool tm_set_tracking(bool on);

// The validation of a field through its validation link, filled by SQL generation's installation: (field number,
// occurrence, flags), 0 or a failure. While it is empty the manager does not validate fields.
inline int (*tm_field_validation_hook)(int field_number, int occurrence, int flags) = nullptr;

}  // namespace kov

// The screen function of screens with table views, called with the K_ flags of its entry, exposure or exit. 0.
int sm_tm_scr_func(int flags);
