// The life of a form: its record is made when its screen opens, its window at the next synchronisation; both go at the
// synchronisation after the screen has closed.
#pragma once

#include <memory>

#include "objects/presentation.h"
#include "px/forms/form.h"

namespace kov {

// On a screen that has a form.
struct FormLink : attr_rec {
    static constexpr AttrCode code = AttrCode::px_record;
    std::shared_ptr<px_form_rec> form;
};

// Values of `screen_rec::add_in_byte`: positions are to be taken from the cells again; they are kept in pixels.
inline constexpr std::uint8_t layout_readjust = 1;
inline constexpr std::uint8_t layout_done = 3;

bool px_is_report_screen(screen_rec& screen);

int px_form_open(screen_rec& screen);
// With `hold` the screen is kept for reopening, and its window is only hidden.
int px_form_close(bool hold, screen_rec& screen);
void px_form_show(px_form_rec& form);
void px_form_hide(px_form_rec& form);
void px_form_apply_setting(px_form_rec& form, PxSetting setting);

// For the synchronisation.
void px_form_create_window(px_form_rec& form);
void px_form_destroy_window(px_form_rec& form);
// Makes all windows of the form anew, after a change of its font or grid.
void px_form_rebuild_widgets(px_form_rec& form, bool font_changed);

}  // namespace kov
