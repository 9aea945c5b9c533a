// Cards joining and leaving controls, and objects joining and leaving cards.
#include <kov/events.h>

#include "menus/grids/grid.h"
#include "menus/tabs/card_functions.h"
#include "menus/tabs/tab.h"
#include "objects/containers.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/properties/object_operations.h"
#include "screen/windows/window_open.h"

namespace kov {
namespace {

constexpr int not_a_control = -1;
constexpr int not_a_card = -2;

void lay_out_unless_reading(box_rec& control) {
    if (!scr_is_being_read(*control.owner)) tab_select_default_card(control);
}

// Whether the card is the object, or lies at any depth on one of the object's cards.
bool belongs_to(const tab_card_rec* card, const object_rec& object) {
    for (; card; card = tab_enclosing_card(*card)) {
        if (card->widget == &object || (card->control && card->control->box == &object)) return true;
    }
    return false;
}

void link(tab_card_rec* card, object_rec& widget) {
    const tab_card_link_rec* old = tab_get_card_link(widget);
    if (old && old->card == card) return;
    tab_remove_card_link(widget);
    if (!card) return;

    tab_card_link_rec& fresh = attr_get_or_add<tab_card_link_rec>(widget);
    fresh.widget = &widget;
    fresh.card = card;
    card->members.push_back(&widget);
}

// False when a function has deleted the card.
bool run_parting_functions(tab_card_rec& card) {
    const auto is_due = [&](int tab_control_rec::*index) {
        return card.control && card.control->card(card.control->*index) == &card;
    };
    if (!is_due(&tab_control_rec::entered) && !is_due(&tab_control_rec::exposed)) return true;

    const ObjectId id = obj_id_of(*card.widget);
    const CurrentScreenScope scope(*card.widget->owner);
    if (is_due(&tab_control_rec::entered)) tab_run_exit_function(*card.control, K_OTHER);
    if (obj_from_id(id) && is_due(&tab_control_rec::exposed)) tab_run_hide_function(*card.control, K_OTHER);
    return obj_from_id(id) != nullptr;
}

void take_out_of_control(tab_card_rec& card) {
    tab_control_rec& control = *std::exchange(card.control, nullptr);
    const int index = control.index_of(card);
    control.cards.erase(control.cards.begin() + index);
    for (int* kept : {&control.current, &control.exposed, &control.entered}) {
        if (*kept > index) --*kept;
    }

    EnteredState& entered = card.widget->owner->entered;
    if (entered.tab_card == card.widget) entered.tab_card = nullptr;
    if (const int tab = std::exchange(card.shown_index, no_card); tab != no_card) {
        send_notice(PX_EV_FORWARD_1000, tab_request_delete,
                    {.control = control.box, .card = card.widget, .index = tab});
    }
}

}  // namespace

int tab_move_widget(box_rec& control, field_rec& card_widget, int index) {
    if (card_widget.widget_kind != WidgetKind::tab_card) return not_a_card;
    tab_card_rec& card = tab_make_card_record(card_widget);
    if (!control.has(BoxFlag::tab_control) || tab_card_contains(card, control)) return not_a_control;

    if (card.control) {
        const ObjectId control_id = obj_id_of(control);
        const ObjectId card_id = obj_id_of(card_widget);
        tab_detach_card(card);
        if (!obj_from_id(card_id)) return not_a_card;
        if (!obj_from_id(control_id) || card.control || tab_card_contains(card, control)) return not_a_control;
    }

    tab_control_rec& record = tab_make_control_record(control);
    if (index < 0 || index > record.count()) index = record.count();
    record.cards.insert(record.cards.begin() + index, &card);
    card.control = &record;
    for (int* kept : {&record.current, &record.exposed, &record.entered}) {
        if (*kept >= index) ++*kept;
    }
    link(tab_get_card_of_widget(control), card_widget);
    lay_out_unless_reading(control);
    return index;
}

void tab_detach_card(tab_card_rec& card) {
    if (!run_parting_functions(card) || !card.control) return;
    box_rec& control = *card.control->box;
    take_out_of_control(card);
    lay_out_unless_reading(control);
}

void tab_add_widget_to_card(tab_card_rec* card, object_rec& widget) {
    if (belongs_to(card, widget)) return;
    link(card, widget);

    const box_rec* box = object_cast<box_rec>(&widget);
    if (!box) return;
    for (field_rec* member : grid_members(*box)) link(card, *member);
    if (card && box->has(BoxFlag::tab_control)) widget.owner->flags.set(ScreenFlag::nested_tab_controls);
    if (const tab_control_rec* control = tab_get_control_record(*box)) {
        for (const tab_card_rec* own : control->cards) link(card, *own->widget);
    }
}

void tab_remove_card_link(object_rec& widget) { attr_remove<tab_card_link_rec>(widget); }

void tab_copy_options(const box_rec& source, box_rec& target) {
    const tab_control_rec* from = tab_get_control_record(source);
    if (!from) return;
    tab_control_rec& to = tab_make_control_record(target);
    to.options = from->options;
    to.current = to.previous = to.exposed = to.entered = no_card;
}

void tab_free_control(box_rec& control) {
    const tab_control_rec* record = tab_get_control_record(control);
    if (!record) return;
    tab_remove_card_link(control);
    while (!record->cards.empty()) {
        tab_card_rec& card = *record->cards.back();
        take_out_of_control(card);
        obj_delete_by_kind(*card.widget);
    }
}

void tab_free_card(field_rec& card_widget) {
    tab_card_rec* card = tab_get_card_record(card_widget);
    if (!card) return;
    tab_remove_card_link(card_widget);
    while (!card->members.empty()) {
        object_rec& member = *card->members.back();
        tab_remove_card_link(member);
        obj_delete_by_kind(member);
    }
    tab_detach_card(*card);
}

}  // namespace kov
