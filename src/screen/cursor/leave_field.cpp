#include "screen/cursor/leave_field.h"

#include <kov/options.h>

#include "fields/entry_exit.h"
#include "fields/field_info.h"
#include "menus/tabs/card_functions.h"
#include "menus/tabs/tab.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "screen/cursor/current_field.h"
#include "screen/help/zoom.h"
#include "screen/objects/groups.h"

namespace kov {
namespace {

struct Departure {
    const EnteredState& from;
    EnteredState to;
    int reason;
    bool validate;
};

int leave_field(const Departure& move) { return val_current_field(move.reason, move.validate); }

int leave_grid_row(const Departure& move) {
    const bool stays = move.from.grid_row == move.to.grid_row && move.from.grid == move.to.grid;
    return stays ? 0 : val_grid_row_exit(move.reason, move.validate);
}

int leave_group(const Departure& move) {
    return move.from.group == move.to.group ? 0 : scr_group_exit(move.reason, move.validate);
}

int leave_grid(const Departure& move) {
    return move.from.grid == move.to.grid ? 0 : val_grid_exit(move.reason, move.validate);
}

int leave_cards(const Departure& move) { return inp_leave_cards(move.to, move.reason); }

}  // namespace

EnteredState inp_target_position(const element_rec* element) {
    if (!element) return {};
    const field_rec& field = *element->field;
    const int occurrence = fld_occurrence_of_element(*element);
    const tab_card_rec* card =
        field.widget_kind == WidgetKind::tab_card ? tab_get_card_record(field) : tab_get_card_of_widget(field);
    return {.field_number = element->field_number,
            .group = field.group,
            .occurrence = occurrence,
            .grid = field.grid,
            .tab_card = card ? card->widget : nullptr,
            .grid_row = field.grid ? occurrence : 0};
}

bool inp_stays_in_wrapped_field(const element_rec& target) {
    const screen_rec& screen = *target.field->owner;
    return option(WW_COMPATIBLE) != 1 && target.bits.has(ElementBit::word_wrap) &&
           screen.field(screen.entered.field_number) == target.field;
}

int inp_leave_cards(const EnteredState& target, int reason) {
    const field_rec* entered = current_screen->entered.tab_card;
    if (!entered || entered == target.tab_card) return 0;

    const CursorWatch watch;
    tab_card_rec* card = tab_get_card_record(*entered);
    const tab_card_rec* stop = target.tab_card ? tab_get_card_record(*target.tab_card) : nullptr;
    const int result = card ? tab_raise_card_chain(*card, stop, reason) : 0;
    if (result == 0 && watch.screen()) current_screen->entered.tab_card = nullptr;
    return result;
}

int inp_leave_field(int reason, bool validate, element_rec* target) {
    if (!current_screen) return 0;
    if (current_screen->has(ScreenFlag::display_only)) {
        current_screen->entered = {};
        return 0;
    }

    // The target is found again for each step: a hook may rebuild the screen.
    const ScreenHandle target_screen = target ? target->field->owner->handle : no_screen_handle;
    const int target_number = target ? target->field_number : 0;
    const auto find_target = [&]() -> const element_rec* {
        const screen_rec* screen = target ? find_screen(target_screen) : nullptr;
        return screen ? screen->element(target_number) : nullptr;
    };

    const ZoomedFieldScope zoomed;
    if (const element_rec* element = find_target(); element && inp_stays_in_wrapped_field(*element)) return 0;

    const CursorWatch watch;
    int result = 0;
    for (const auto step : {leave_field, leave_grid_row, leave_group, leave_grid, leave_cards}) {
        const bool overruled = !validate && (!target || result != 1);
        if (!watch.screen() || (result != 0 && !overruled)) break;
        result = step({current_screen->entered, inp_target_position(find_target()), reason, validate});
    }
    return result;
}

}  // namespace kov
