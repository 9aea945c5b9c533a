// Copying, moving and deleting the objects of a screen, whatever their kind. The presentation interface is
// told of each change. Field numbers are only right again after obj_screen_rebuild, unless a function says otherwise.
#pragma once

#include <functional>
#include <string>

#include "objects/screen.h"

namespace kov {

// A copy of the field with its data, unnamed when the screen already uses its name. It joins no group or grid.
// The screen is rebuilt.
field_rec* fld_copy_to_screen(screen_rec& screen, const field_rec& field);

// Frees a field with everything attached to it. The element table loses its entries but is not renumbered.
void obj_destroy_widget(field_rec& field);
// Takes a field off its screen and frees it; the other fields are renumbered.
void obj_delete_widget(field_rec& field);
// Deletes a field, label, box, group, synchronisation group or table view; false for any other object.
bool obj_delete_by_kind(object_rec& object);

// Moves a field, label or box, as far as the edges of the largest screen allow.
void obj_move_by(object_rec& object, int lines, int columns);

// These change the shape of one field and keep its data; the screen is rebuilt. They leave the other arrays of its
// synchronisation group to the caller. False, changing nothing, when the result would not fit on any screen.
bool obj_set_element_count(field_rec& field, int count);
bool obj_set_element_steps(field_rec& field, int line_step, int column_step);
// A field holds at most 255 characters, unless `longest` allows more (up to 65535); such a field cannot be saved.
bool obj_set_field_length(field_rec& field, int onscreen_length, int data_length, int longest = 255);

// Runs a change of how the field stores its occurrences (length, mask, justification, word wrap, scroll method),
// then puts the occurrences back and has the field's window made again.
void obj_change_storage(field_rec& field, const std::function<void()>& change);

// Whether a widget carries data rather than a caption.
bool fld_object_has_value(const object_rec& object);

// The tooltip of an occurrence (0: none in particular), else of the object; empty when it has none.
std::string obj_tooltip_text(object_rec& object, int occurrence);

// Deletion of the objects that other areas own: answers 0, a PR_E_ code, or PR_E_NO_HANDLER to pass it on.
using ObjectDeleter = int (*)(object_rec& object);
void obj_add_deleter(ObjectDeleter deleter);

}  // namespace kov
