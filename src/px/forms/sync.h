// Notices only record what is pending; a synchronisation then brings all windows in line at once.
#pragma once

#include "px/forms/form.h"

namespace kov {

// In the order in which they are carried out.
enum class FormRequest { hide, update, create, status_line, geometry, callback, show, destroy };

// A form stands in each list at most once.
void px_form_registry_add(px_form_rec& form, FormRequest request);
void px_form_registry_remove(px_form_rec& form, FormRequest request);
bool px_form_registry_has(const px_form_rec& form, FormRequest request);

// Notes what changed and asks for an update.
void px_form_changed(px_form_rec& form, Flags<FormChange> changes = {});
// Asks for a layout that takes the objects' sizes anew.
void px_form_relayout(px_form_rec& form);
// Puts an object into one of its form's queues of windows to be made, for the next synchronisation. px_no_object
// without a form; nothing while the form has no window (making it makes them all) or is closed.
int px_form_queue_new(object_rec& object, ObjectQueue px_form_rec::*queue);

// Both may be entered again from a window procedure.
void px_sync();
void px_sync_form(px_form_rec& form);

// When the screen manager has stopped: the windows of the forms it closed are destroyed, and every other request is
// dropped, so that a new start begins with none.
void px_forms_finish();

// Synchronises and lets the window system work until nothing is left to do.
void px_flush();
// The same, after the window system has been told to draw the topmost form at once.
void px_flush_display();

}  // namespace kov
