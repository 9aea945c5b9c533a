// Keeps the place, size and scroll position of a form's window in step with its screen's viewport.
#pragma once

#include "px/forms/form.h"
#include "px/opcodes.h"

namespace kov {

// What the window system answers to an opcode that reads; nothing when it cannot.
std::optional<PixelSize> px_ask_size(Opcode<FormSize> opcode, px_form_rec& form, int argument = 0);
std::optional<PixelPoint> px_ask_point(Opcode<FormPoint> opcode, px_form_rec& form, int argument = 0);
// The scroll position, not negated.
PixelPoint px_form_scroll_position(px_form_rec& form);
// The area that holds the window; nothing when it sets no limits.
std::optional<PixelRect> px_form_parent_area(const px_form_rec& form);
// A dialog, which is never scrolled nor made smaller than its contents.
bool px_form_is_fixed(const px_form_rec& form);

// For the notices.
int px_form_request_geometry(const ScreenArea& old_area);
int px_form_get_viewport(WindowViewport& viewport);
int px_form_set_viewport(const WindowViewport& viewport);
int px_form_position_text(int which, FormPositionText& request);

// For the synchronisation.
void px_form_apply_geometry(px_form_rec& form);
void px_form_move_to_recorded_position(px_form_rec& form);

}  // namespace kov
