#include "px/forms/form.h"

#include <kov/dialogs.h>
#include <kov/presentation.h>

#include "fields/text_edits.h"
#include "objects/presentation.h"
#include "px/forms/form_window.h"
#include "px/setup.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

struct StyleFlag {
    PxFlag setting;
    FormStyle style;
};

constexpr StyleFlag style_settings[] = {
    {PxFlag::no_maximize, FormStyle::no_maximize},
    {PxFlag::no_minimize, FormStyle::no_minimize},
    {PxFlag::start_maximized, FormStyle::start_maximized},
    {PxFlag::start_minimized, FormStyle::start_minimized},
    {PxFlag::no_close_item, FormStyle::no_close},
    {PxFlag::no_move, FormStyle::no_move},
    {PxFlag::topmost, FormStyle::topmost},
    {PxFlag::top_level, FormStyle::top_level},
    {PxFlag::owned_by_frame, FormStyle::owned_by_frame},
};

// Whether every screen from `upper` down to just above `lower` belongs with the one below it.
bool joined_downwards(const screen_rec* upper, const screen_rec& lower) {
    while (upper && upper != &lower && upper->has(ScreenFlag::sibling)) upper = upper->below;
    return upper == &lower;
}

}  // namespace

px_form_rec* px_form_of_object(const object_rec* object) {
    const FormLink* link = object && object->owner ? attr_find<FormLink>(*object->owner) : nullptr;
    return link ? link->form.get() : nullptr;
}

std::optional<bool> px_screen_three_d(const screen_rec& screen) {
    if (!screen.items.has(ItemCode::three_d)) return std::nullopt;
    return screen.items.text(ItemCode::three_d) == "1";
}

bool px_screens_in_one_group(const screen_rec& one, const screen_rec& other) {
    return joined_downwards(&one, other) || joined_downwards(&other, one);
}

// Kept below, such a dialog would stand in front of the screens above it with the input taken back from it at each
// click, where nothing reached or closed it.
bool px_dialog_open_below(const screen_rec& screen) {
    const px_form_rec* form = px_form_of_object(&screen);
    if (&screen == current_screen || !form || !px_form_is_stacked(*form)) return false;
    for (const screen_rec* above = stack_top; above && above != &screen; above = above->below) {
        const px_form_rec* upper = px_form_of_object(above);
        if (upper && px_form_is_stacked(*upper)) return false;
    }
    return true;
}

std::string px_form_get_title(const px_form_rec& form) {
    return form.screen ? fld_translate_chars(win_build_title(*form.screen)) : std::string();
}

bool px_form_is_stacked(const px_form_rec& form) {
    return form.screen && form.screen->has(ScreenFlag::dialog) && !form.has(FormFlag::suppressed) &&
           !px_screen_is_hidden(*form.screen);
}

Flags<FormStyle> px_form_style_flags(const px_form_rec& form) {
    if (!form.screen || px_screen_is_hidden(*form.screen)) return FormStyle::no_maximize;
    const screen_rec& screen = *form.screen;

    Flags<FormStyle> style;
    for (const StyleFlag& row : style_settings) style.set(row.style, scr_px_flag_value(screen, row.setting));
    style.set(FormStyle::no_caption, screen.has(ScreenFlag::no_title));
    style.set(FormStyle::no_sizing, screen.has(ScreenFlag::not_resizable));
    style.set(FormStyle::no_border, !screen.style.has(ScreenStyle::border));
    style.set(FormStyle::no_system_menu, !screen.style.has(ScreenStyle::system_menu));
    if (px_form_is_stacked(form)) {
        style.set({FormStyle::no_maximize, FormStyle::no_minimize, FormStyle::no_sizing, FormStyle::top_level,
                   FormStyle::owned_by_frame});
    }
    if (!style.has(FormStyle::top_level) || style.has(FormStyle::topmost)) style.set(FormStyle::owned_by_frame);
    if (!style.has(FormStyle::top_level)) style.clear(FormStyle::topmost);
    return style;
}

bool px_form_can_resize(const px_form_rec& form) { return !px_form_style_flags(form).has(FormStyle::top_level); }

}  // namespace kov

using namespace kov;

int sm_translatecoords(int column, int line, int* x, int* y) try {
    const px_form_rec* form = px_form_of_object(current_screen);
    if (!form || column < 0 || column >= current_screen->columns || line < 0 || line >= current_screen->lines)
        return -1;
    if (x) *x = column * form->cell.width;
    if (y) *y = line * form->cell.height;
    return 0;
}
KOV_BOUNDARY(-1)

void sm_fake_wselect(void* screen) try {
    auto& selections = immortal<std::vector<std::unique_ptr<CurrentScreenScope>>>();
    if (screen) {
        selections.push_back(std::make_unique<CurrentScreenScope>(*static_cast<screen_rec*>(screen)));
    } else if (selections.empty()) {
        sm_quiet_err("Internal error on sm_fake_wselect!!!");
    } else {
        selections.pop_back();
    }
}
KOV_BOUNDARY_VOID
