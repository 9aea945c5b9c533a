#include "mswin/screens/control_notifications.h"

#include <windowsx.h>

#include <optional>
#include <string>

#include <kov/fields.h>

#include "menus/choices/option_menu.h"
#include "mswin/shell_hooks.h"
#include "objects/screen.h"
#include "px/fields/caret.h"
#include "px/fields/field.h"
#include "px/fields/option_menus.h"
#include "px/forms/form.h"
#include "px/input/queue.h"
#include "runtime/memory.h"
#include "screen/objects/protection.h"

namespace kov {
namespace {

constexpr int slider_moved = 1;
constexpr int slider_released = 2;
constexpr int at_entry_position = -1;

// The entry that was highlighted when a dropped list was cancelled.
std::optional<std::string>& cancelled_choice() {
    return immortal<std::optional<std::string>, struct CancelledChoice>();
}

std::optional<std::string> highlighted_choice(HWND combo) {
    const int index = ComboBox_GetCurSel(combo);
    const int length = index < 0 ? CB_ERR : ComboBox_GetLBTextLen(combo, index);
    if (length < 0) return std::nullopt;
    std::string text(static_cast<size_t>(length), '\0');
    text.resize(static_cast<size_t>(std::max(ComboBox_GetLBText(combo, index, text.data()), 0)));
    return text;
}

void select_screen(const screen_rec& screen) {
    if (&screen != current_screen) px_pkt_goto_form(screen);
}

void go_to(const px_field_rec& field) {
    px_pkt_goto_field(*field.form().screen, field.element().field_number, 0, at_entry_position);
}

void list_drops_down(mw_window_rec& control) {
    px_field_rec& field = *control.field;
    cancelled_choice().reset();
    px_caret_reset();
    if (inp_object_protection(field.element(), static_cast<int>(Protection::tab)) != 0) return;

    select_screen(*field.form().screen);
    if (mw_hooks.combo_load_choices(control) > 0) return px_optmenu_request(field, true);
    PostMessageA(control.window, CB_SHOWDROPDOWN, FALSE, 0);
    go_to(field);
}

void choice_made(mw_window_rec& control) {
    px_field_rec& field = *control.field;
    if (menu_opt_is_static(field.field())) {
        const int index = ComboBox_GetCurSel(control.window);
        if (index >= 0) px_pkt_scroll_field(*control.form->screen, field.field().number(), index + 1, no_shift_offset);
    } else {
        std::optional<std::string> choice = std::exchange(cancelled_choice(), std::nullopt);
        if (!choice) choice = highlighted_choice(control.window);
        if (choice) px_pkt_put_field(field, 0, *choice);
    }
    px_optmenu_opened(field);
}

// Cancelling keeps the highlighted entry, which applications have come to rely on.
void choice_cancelled(mw_window_rec& control) {
    px_field_rec& field = *control.field;
    if (!ComboBox_GetDroppedState(control.window)) return;
    px_field_force_text(field, 0);
    cancelled_choice() = highlighted_choice(control.window);
    if (cancelled_choice() && px_optmenu_is_open(field)) {
        const CurrentScreenScope scope(*field.form().screen);
        sm_putfield(field.element().field_number, cancelled_choice()->c_str());
    } else {
        cancelled_choice().reset();
    }
}

bool drop_down_notification(mw_window_rec& control, int code) {
    switch (code) {
        case CBN_DROPDOWN: list_drops_down(control); return true;
        case CBN_CLOSEUP:
            if (GetCapture() == control.window) ReleaseCapture();
            px_optmenu_request(*control.field, false);
            return true;
        case CBN_SELENDOK: choice_made(control); return true;
        case CBN_SELENDCANCEL: choice_cancelled(control); return true;
        default: return false;
    }
}

void slider_changed(mw_window_rec& control) {
    constexpr int longest_slider_text = 255;
    char text[longest_slider_text + 1] = "";
    GetWindowTextA(control.window, text, sizeof text);
    select_screen(*control.form->screen);
    px_pkt_put_field(*control.field, 0, text);
    go_to(*control.field);
}

}  // namespace

bool mw_control_notification(mw_window_rec& control, int code) {
    if (!control.field || !control.form->screen) return false;
    switch (control.field->kind) {
        case px_widget_kind::multiline_text:
            if (code == EN_VSCROLL) px_occ_clear_scroll(*control.field);
            return false;
        case px_widget_kind::option_menu:
        case px_widget_kind::combo_box: return drop_down_notification(control, code);
        case px_widget_kind::slider:
            if (code == slider_moved || code == slider_released) slider_changed(control);
            return false;
        default: return false;
    }
}

}  // namespace kov
