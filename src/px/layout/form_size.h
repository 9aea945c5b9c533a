// The two sizes of a form: that of its contents, which sets the scroll bars, and that of its window's client area.
#pragma once

#include "px/forms/form.h"

namespace kov {

void px_form_set_client_size(px_form_rec& form, PixelSize contents);
// `with_bars`: `size` is one the window measured, with the room of its scroll bars, as a window is given back the
// size it had.
void px_form_set_window_size(px_form_rec& form, PixelSize size, bool with_bars = false);
// Has the scroll bars set if either size has changed.
void px_form_flush_window_size(px_form_rec& form);

// Once the objects are in their windows, the contents become what the objects reach, less or more than before.
void px_form_fit_contents(px_form_rec& form);

// Stretches the full-width bars over the contents.
void px_form_fit_bars(px_form_rec& form);

// For the notices.
int px_form_request_size(int by_measures, const FormSizeChange& change);
int px_form_min_cells(FormCells& request);

}  // namespace kov
