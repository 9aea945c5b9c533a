// The tab records, and questions about them.
#include "menus/tabs/tab.h"

#include <algorithm>

#include "objects/containers.h"
#include "objects/screen.h"
#include "runtime/run_mode.h"

namespace kov {
namespace {

template <typename Option>
Flags<Option> take_options(object_rec& object, ItemCode code) {
    const std::optional<item_rec> item = scr_item_scan(object.items, code);
    const auto options = Flags<Option>::from_bits(item ? item->be16(0) : 0);
    scr_item_set(object.items, code, std::nullopt);
    return options;
}

CardPlace card_place(const object_rec& object) {
    const tab_card_rec* card = tab_get_card_of_widget(object);
    return card ? CardPlace{card->widget, card->control ? card->control->box : nullptr} : CardPlace{};
}

bool has_hidden_state(const object_rec& object) {
    if (const field_rec* field = object_cast<field_rec>(&object)) return field->is_hidden();
    const box_rec* box = object_cast<box_rec>(&object);
    return box && box->is_hidden();
}

bool has_tabs_to_go_to(const tab_control_rec* control) {
    return control && (!control->is_deck() || tab_shows_all_cards(*control->box));
}

tab_control_rec* only_visible_control(const screen_rec& screen) {
    tab_control_rec* found = nullptr;
    for (const std::unique_ptr<box_rec>& box : screen.boxes) {
        tab_control_rec* control = tab_get_control_record(*box);
        if (!control || control->is_deck() || box->is_hidden() || tab_widget_hidden(*box)) continue;
        if (found) return nullptr;
        found = control;
    }
    return found;
}

}  // namespace

tab_control_rec::~tab_control_rec() {
    for (tab_card_rec* member : cards) member->control = nullptr;
}

int tab_control_rec::index_of(const tab_card_rec& member) const {
    const auto found = std::ranges::find(cards, &member);
    return found == cards.end() ? no_card : static_cast<int>(found - cards.begin());
}

tab_card_rec::~tab_card_rec() {
    if (control) std::erase(control->cards, this);
    for (const object_rec* member : members) {
        if (tab_card_link_rec* link = tab_get_card_link(*member)) link->card = nullptr;
    }
}

tab_card_link_rec::~tab_card_link_rec() {
    // Screens free their objects last first, so the widget is looked for from the end.
    if (!card) return;
    const auto place = std::find(card->members.rbegin(), card->members.rend(), widget);
    if (place != card->members.rend()) card->members.erase(std::next(place).base());
}

tab_control_rec& tab_make_control_record(box_rec& box) {
    if (tab_control_rec* existing = tab_get_control_record(box)) return *existing;
    tab_control_rec& control = attr_get_or_add<tab_control_rec>(box);
    control.box = &box;
    control.options = take_options<TabOption>(box, ItemCode::tab_control_options);
    if (box.owner) box.owner->flags.set(ScreenFlag::has_tab_controls);
    obj_card_place_hook = card_place;
    return control;
}

tab_card_rec& tab_make_card_record(field_rec& widget) {
    if (tab_card_rec* existing = tab_get_card_record(widget)) return *existing;
    tab_card_rec& card = attr_get_or_add<tab_card_rec>(widget);
    card.widget = &widget;
    card.options = take_options<CardOption>(widget, ItemCode::tab_card_options);
    return card;
}

tab_card_rec* tab_get_card_of_widget(const object_rec& object) {
    const field_rec* field = object_cast<field_rec>(&object);
    const tab_card_link_rec* link = tab_get_card_link(field && field->grid ? *field->grid : object);
    return link ? link->card : nullptr;
}

tab_card_rec* tab_enclosing_card(const tab_card_rec& card) {
    return card.control ? tab_get_card_of_widget(*card.control->box) : nullptr;
}

bool tab_shows_all_cards(const object_rec& object) {
    return (object.owner && object.owner->has(ScreenFlag::display_only)) ||
           rt_busy_flags.has(BusyFlag::no_presentation);
}

bool tab_is_current_card(const object_rec& card_widget) {
    const tab_card_rec* card = tab_get_card_record(card_widget);
    return card && card->control && card->control->card(card->control->current) == card;
}

bool tab_is_on_hidden_card(const object_rec& widget, bool ignore_own_card) {
    const tab_card_rec* card = tab_get_card_of_widget(widget);
    if (!card) return false;
    const bool shown_though_hidden = has_hidden_state(widget) && widget.owner->has(ScreenFlag::display_only);
    for (card = ignore_own_card ? tab_enclosing_card(*card) : card; card; card = tab_enclosing_card(*card)) {
        if (!card->control) return false;
        if (!tab_is_current_card(*card->widget)) return true;
        if (card->control->box->is_hidden() && !shown_though_hidden) return true;
    }
    return false;
}

bool tab_card_contains(const tab_card_rec& card, const object_rec& object) {
    const tab_card_rec* holder = tab_get_card_of_widget(object);
    while (holder && holder != &card) holder = tab_enclosing_card(*holder);
    return holder != nullptr;
}

bool tab_widget_on_disabled_card(const object_rec& object) {
    if (tab_shows_all_cards(object)) return false;
    for (const tab_card_rec* card = tab_get_card_of_widget(object); card; card = tab_enclosing_card(*card)) {
        if (card->widget->is_hidden() || (card->control && card->control->box->is_hidden())) return true;
    }
    return false;
}

bool tab_card_is_disabled(const field_rec& card_widget) {
    const tab_card_rec* card = tab_get_card_record(card_widget);
    if (!card || !card->control || tab_shows_all_cards(card_widget)) return false;
    return card_widget.is_hidden() || card->control->is_deck() || card->control->box->is_hidden();
}

TabPosition tab_control_for_position(bool from_anywhere, const screen_rec& screen) {
    if (!screen.current_element) return {};
    const field_rec& field = *screen.current_element->field;

    TabPosition position;
    if (const tab_card_rec* own = tab_get_card_record(field)) {
        position = {TabPlace::on_tab, own->control};
    } else if (const tab_card_rec* holder = tab_get_card_of_widget(field)) {
        position = {TabPlace::on_card, from_anywhere ? holder->control : nullptr};
    }
    if (!has_tabs_to_go_to(position.control)) position.control = nullptr;
    if (position.control || !from_anywhere) return position;

    tab_control_rec* only = only_visible_control(screen);
    return only ? TabPosition{TabPlace::on_card, only} : position;
}

}  // namespace kov
