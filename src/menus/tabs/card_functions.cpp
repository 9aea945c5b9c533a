#include "menus/tabs/card_functions.h"

#include <vector>

#include <kov/events.h>

#include "kpl/functions/dispatcher.h"
#include "menus/tabs/tab.h"
#include "objects/ids.h"
#include "objects/java_hook.h"
#include "objects/screen.h"
#include "runtime/scope_guard.h"

namespace kov {

static_assert(sizeof(void*) != 4 || sizeof(tab_event_rec) == 5 * 4);

const tab_event_rec* tab_current_event = nullptr;

namespace {

constexpr int position_changed = -1;
constexpr int screen_changed = -2;

ScreenHandle current_handle() { return current_screen ? current_screen->handle : no_screen_handle; }
const element_rec* current_element() { return current_screen ? current_screen->current_element : nullptr; }

int run_card_hook(const tab_card_rec* card, ItemCode function, int flags) {
    if (!card || !card->widget->items.has(function)) return 0;
    const ScreenHandle handle = current_handle();
    const element_rec* element = current_element();

    const tab_event_rec event{card->widget->number(), nullptr, 1, flags, obj_id_of(*card->widget)};
    const ScopedValue running(tab_current_event, &event);
    run_hook(card->widget->items.text(function),
             HookCall::tab_card(event.field_number, event.occurrence, event.flags, event.object_id));
    const bool undisturbed = current_handle() == handle && current_element() == element && obj_from_id(event.object_id);
    return undisturbed ? 0 : position_changed;
}

JavaEvent java_event_of(ItemCode function) {
    switch (function) {
        case ItemCode::card_entry_function: return JavaEvent::card_entry;
        case ItemCode::card_expose_function: return JavaEvent::card_expose;
        case ItemCode::card_exit_function: return JavaEvent::card_exit;
        default: return JavaEvent::card_hide;
    }
}

// The card's Java handler hears of the event after its function, unless that moved the cursor.
int run_card_function(const tab_card_rec* card, ItemCode function, int flags) {
    const int result = run_card_hook(card, function, flags);
    if (result == 0 && card && card->widget) java_offer(java_event_of(function), *card->widget, card, flags);
    return result;
}

int run_entry_function(tab_control_rec& control, int flags) {
    if (std::exchange(control.entered, control.current) == control.current) return 0;
    return run_card_function(control.card(control.current), ItemCode::card_entry_function, flags | K_ENTRY);
}

int run_expose_function(tab_control_rec& control, int flags) {
    if (control.exposed == control.current || control.box->is_hidden() || tab_widget_hidden(*control.box)) return 0;
    control.exposed = control.current;
    return run_card_function(control.card(control.current), ItemCode::card_expose_function, flags | K_EXPOSE);
}

enum class Nesting { outermost_first, innermost_first };

void collect_controls(object_rec& object, Nesting order, std::vector<ObjectId>& controls) {
    const tab_control_rec* control = tab_get_control_record(object);
    if (!control) return;
    if (order == Nesting::outermost_first) controls.push_back(obj_id_of(object));
    if (object.owner->has(ScreenFlag::nested_tab_controls)) {
        for (const tab_card_rec* card : control->cards) {
            for (object_rec* member : card->members) collect_controls(*member, order, controls);
        }
    }
    if (order == Nesting::innermost_first) controls.push_back(obj_id_of(object));
}

// Visits the controls of the current screen until `visit` answers false. They are held by id, as it runs hooks.
template <typename Visit>
int for_each_control(Nesting order, Visit visit) {
    if (!current_screen || !current_screen->has(ScreenFlag::has_tab_controls)) return 0;
    std::vector<ObjectId> controls;
    for (const std::unique_ptr<box_rec>& box : current_screen->boxes) {
        if (!tab_get_card_of_widget(*box)) collect_controls(*box, order, controls);
    }
    for (const ObjectId id : controls) {
        const object_rec* box = obj_from_id(id);
        if (box && !visit(*tab_get_control_record(*box))) return position_changed;
    }
    return 0;
}

bool in_chain_of(const tab_card_rec& card, const tab_card_rec* innermost) {
    return innermost &&
           (innermost == &card || (innermost->control && tab_card_contains(card, *innermost->control->box)));
}

}  // namespace

int tab_run_exit_function(tab_control_rec& control, int flags) {
    const tab_card_rec* card = control.card(std::exchange(control.entered, no_card));
    return run_card_function(card, ItemCode::card_exit_function, flags | K_EXIT);
}

int tab_run_hide_function(tab_control_rec& control, int flags) {
    const tab_card_rec* card = control.card(std::exchange(control.exposed, no_card));
    return run_card_function(card, ItemCode::card_hide_function, flags);
}

int tab_visibility_pass(int flags) {
    const auto hide = [&](tab_control_rec& control) {
        return control.exposed == control.current || tab_run_hide_function(control, flags) == 0;
    };
    const auto expose = [&](tab_control_rec& control) { return run_expose_function(control, flags) == 0; };
    const int hidden = for_each_control(Nesting::innermost_first, hide);
    return hidden != 0 ? hidden : for_each_control(Nesting::outermost_first, expose);
}

int tab_hide_all_cards(int flags) {
    const ScreenHandle handle = current_handle();
    return for_each_control(Nesting::innermost_first, [&](tab_control_rec& control) {
        tab_run_hide_function(control, flags);
        return current_handle() == handle;
    });
}

int tab_enter_card_chain(tab_card_rec& card, int flags) {
    const ObjectId id = obj_id_of(*card.widget);
    EnteredState& entered = card.widget->owner->entered;
    tab_card_rec* enclosing = tab_enclosing_card(card);
    if (enclosing && enclosing->widget != entered.tab_card) {
        if (tab_enter_card_chain(*enclosing, flags) != 0 || !obj_from_id(id)) return position_changed;
    }
    entered.tab_card = card.widget;
    return card.control ? run_entry_function(*card.control, flags) : 0;
}

int tab_raise_card_chain(tab_card_rec& card, const tab_card_rec* stop, int flags) {
    const ScreenHandle handle = current_handle();
    screen_rec& screen = *card.widget->owner;

    std::vector<ObjectId> leaving;
    for (const tab_card_rec* next = &card; next && !in_chain_of(*next, stop); next = tab_enclosing_card(*next)) {
        leaving.push_back(obj_id_of(*next->widget));
    }
    for (const ObjectId id : leaving) {
        const object_rec* widget = obj_from_id(id);
        const tab_card_rec* left = widget ? tab_get_card_record(*widget) : nullptr;
        if (!left) continue;
        const tab_card_rec* enclosing = tab_enclosing_card(*left);
        screen.entered.tab_card = enclosing ? enclosing->widget : nullptr;
        if (left->control) tab_run_exit_function(*left->control, flags);
        if (current_handle() != handle) return screen_changed;
    }
    return 0;
}

}  // namespace kov
