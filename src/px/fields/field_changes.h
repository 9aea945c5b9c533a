// Records what the screen manager announces of a field, for the next synchronisation. A change is announced before it
// is made, so what the window shows now is saved and only the difference is sent later. Results are those of notices.
#pragma once

#include "px/geometry.h"
#include "runtime/display_hook.h"

namespace kov {

// While either is on, the rows of a window that shows all occurrences are only being moved about.
void px_field_scroll_batch(bool on);
void px_field_count_batch(bool on);

// Filled by data exchange with other programs, which must hear of every change of a field's data: an occurrence that
// no element shows changed, the rows of a field were refreshed as a whole, or a change left what the window shows as
// it was. No window shows such a change.
inline void (*px_unshown_text_hook)(field_rec& field) = nullptr;

int px_field_note_text(int occurrence, const TextChange& change);
int px_field_note_wrapped_text(const WrapTextChange& change);
int px_field_note_count(int count, element_rec& element);
int px_field_note_rows(int count, const ElementValue& where);
int px_field_note_selection(const StateChange& change);
int px_field_note_attribute(int occurrence, const AttributeChange& change);
int px_field_note_state(element_rec& element);
int px_field_note_offset(const ElementValue& change);
int px_field_note_top(const ElementValue& change);
int px_field_note_mnemonic(element_rec& element);
int px_field_note_look(element_rec& element);

int px_field_note_geometry(field_rec& field);
int px_field_note_length(int old_length, field_rec& field);
int px_field_note_scroll_bar(Axis axis, bool on, field_rec& field);
int px_field_note_hidden(bool was_hidden, field_rec& field);
int px_field_note_alignment(bool right, field_rec& field);
int px_field_note_title(field_rec& field);
int px_field_note_everything(field_rec& field);
// Has the field repainted if its colours have changed.
void px_field_colors_changed(field_rec& field);

}  // namespace kov
