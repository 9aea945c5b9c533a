// Makes and destroys the windows of a field as a whole.
#pragma once

#include "objects/presentation.h"
#include "px/fields/field.h"

namespace kov {

// For the form: with its window, at a synchronisation, and when it closes. Flushing answers whether any field that
// takes room of its own was made; those are shown after the layout.
void px_form_create_fields(px_form_rec& form);
bool px_form_flush_arrays(px_form_rec& form);
void px_form_show_new_arrays(px_form_rec& form);
void px_form_destroy_fields(px_form_rec& form, bool closing);

// Takes the geometry from the settings again.
void px_array_refresh_memo(px_array_rec& array);
void px_array_apply_setting(px_array_rec& array, PxSetting setting);

// For the notices.
int px_array_queue(field_rec& field);
int px_array_remove(bool again, field_rec& field);
// How many of `count` rows or columns of the screen's cells the field's window fills.
int px_array_fit(Axis axis, int count, field_rec& field);

// Whether a window of all occurrences shows one, counted from 0. One that cannot tell shows them all.
bool px_array_occ_shown(px_array_rec& array, int occurrence);
// Sends the marks of the selected ones among a list box's occurrences.
void px_array_send_marks(px_field_rec& list, int first, int last);

}  // namespace kov
