#pragma once

namespace kov {

struct px_form_rec;

// Sends the pending changes of the form's fields to their windows. A call from inside one does nothing.
void px_field_apply_changes(px_form_rec& form);

}  // namespace kov
