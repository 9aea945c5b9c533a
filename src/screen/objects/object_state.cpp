#include "screen/objects/object_state.h"

#include <utility>

#include "menus/grids/grid_layout.h"
#include "menus/tabs/tab.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/display/marks.h"
#include "screen/objects/boxes.h"

namespace kov {
namespace {

void show_card_state(field_rec& card_widget) {
    const tab_card_rec* const card = tab_get_card_record(card_widget);
    if (!card || !card->control) return;

    box_rec& control = *card->control->box;
    tab_select_default_card(control);
    if (!card_widget.owner->has(ScreenFlag::display_only)) {
        send_notice(PX_EV_FORWARD_1000, tab_request_card_state, {&control, &card_widget, card->shown_index});
    }
}

}  // namespace

HiddenState scr_set_object_state_bits(field_rec& field, HiddenState state) {
    const HiddenState old = std::exchange(field.hidden, state);
    if (old == state) return old;

    if (field.widget_kind == WidgetKind::tab_card) {
        show_card_state(field);
    } else if (!field.owner->has(ScreenFlag::display_only)) {
        field.changes.set(FieldChange::all_elements);
        scr_list_for_redisplay(field);
        send_notice(PX_EV_ARRAY_HIDDEN, old != HiddenState::shown, &field);
        if (field.grid) grid_relayout(*field.grid);
    }
    return old;
}

HiddenState scr_set_box_state_bits(box_rec& box, HiddenState state) {
    const HiddenState old = std::exchange(box.hidden, state);
    if (old != state && !box.owner->has(ScreenFlag::display_only)) {
        scr_box_redraw(box);
        send_notice(PX_EV_WIDGET_STATE, 0, &box);
    }
    return old;
}

int scr_field_state_bits(int field_number, int mode) {
    field_rec* const field = current_screen ? current_screen->field(field_number) : nullptr;
    if (!field) return -1;

    const bool only_asks = mode < 0 || mode > static_cast<int>(HiddenState::always_hidden);
    return static_cast<int>(only_asks ? field->hidden
                                      : scr_set_object_state_bits(*field, static_cast<HiddenState>(mode)));
}

}  // namespace kov
