// Which card of a control is current, and where its tabs stand.
#include "menus/tabs/tab.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/scope_guard.h"
#include "screen/display/marks.h"
#include "screen/objects/boxes.h"
#include "screen/properties/object_operations.h"
#include "screen/properties/rebuild.h"

namespace kov {
namespace {

bool is_usable(const tab_card_rec& card) { return !card.widget->is_hidden() || tab_shows_all_cards(*card.widget); }

void announce(TabRequest request, const tab_control_rec& control, const tab_card_rec* card = nullptr, int index = 0) {
    send_notice(PX_EV_FORWARD_1000, request,
                {.control = control.box, .card = card ? card->widget : nullptr, .index = index});
}

void choose_current_card(tab_control_rec& control) {
    const tab_card_rec* current = control.card(control.current);
    if (current && is_usable(*current)) return;
    const bool past_the_end = control.current >= control.count();
    if (past_the_end) control.current = control.count();
    const int next = tab_step(control, past_the_end ? -1 : 1, current != nullptr);
    control.current = next == control.current ? no_card : next;
}

bool has_tab(const tab_control_rec& control, const tab_card_rec& card) {
    return tab_shows_all_cards(*control.box) || (!control.is_deck() && !card.widget->is_hidden());
}

// Tabs that find no room pile up in the place of the last one that does.
void place_tabs(const tab_control_rec& control) {
    const box_rec& box = *control.box;
    int column = std::min(box.left + 1, max_screen_size);
    bool full = false;
    for (const tab_card_rec* card : control.cards) {
        element_rec& tab = card->widget->first();
        scr_mark_field_changed(tab);
        tab.line = box.top;
        tab.column = static_cast<std::uint8_t>(column);
        if (!has_tab(control, *card)) continue;
        const int next = column + card->widget->length + 1;
        full = full || next > box.right;
        if (!full) column = next;
    }
}

// Going from left to right, the tabs before a card are already right: its index among them is where it is found.
void announce_tabs(const tab_control_rec& control) {
    int shown = 0;
    for (tab_card_rec* card : control.cards) {
        const bool had_tab = card->shown_index != no_card;
        if (!has_tab(control, *card)) {
            if (had_tab) announce(tab_request_delete, control, card, shown);
            card->shown_index = no_card;
            continue;
        }
        if (!had_tab) announce(tab_request_insert, control, card, shown);
        if (had_tab && card->options.has(CardOption::refresh_tab)) announce(tab_request_refresh, control, card, shown);
        card->shown_index = shown++;
    }
}

void mark_covered_lines(const box_rec& box) {
    for (int line = box.top; line <= box.bottom; ++line) scr_mark_dirty(*box.owner, line, box.left, box.width());
}

// Grid members and the tabs of nested controls go where their frames take them.
bool moves_by_itself(const object_rec& member) {
    const field_rec* field = object_cast<field_rec>(&member);
    return !field || !(field->grid || tab_get_card_record(*field));
}

}  // namespace

int tab_step(const tab_control_rec& control, int direction, bool wrap) {
    wrap = wrap && control.current != no_card;
    for (int index = control.current + direction; index != control.current; index += direction) {
        if (!control.card(index)) {
            if (!std::exchange(wrap, false) || control.count() == 0) break;
            index = direction > 0 ? 0 : control.count() - 1;
        }
        if (index == control.current || is_usable(*control.card(index))) return index;
    }
    return control.current;
}

void tab_select_default_card(box_rec& control) {
    static bool running = false;
    tab_control_rec* record = tab_get_control_record(control);
    if (running || !record) return;
    const ScopedValue guard(running, true);

    choose_current_card(*record);
    mark_covered_lines(control);
    place_tabs(*record);
    announce_tabs(*record);
    announce(tab_request_select, *record);
    obj_screen_rebuild(*control.owner);
}

bool tab_raise_card(field_rec& card_widget) {
    const tab_card_rec* card = tab_get_card_record(card_widget);
    if (!card || !card->control || tab_is_current_card(card_widget) || !is_usable(*card)) return false;

    tab_control_rec& control = *card->control;
    if (const tab_card_rec* old = control.card(control.current)) scr_mark_field_changed(old->widget->first());
    scr_mark_field_changed(card_widget.first());
    control.previous = std::exchange(control.current, control.index_of(*card));
    mark_covered_lines(*control.box);
    announce(tab_request_select, control);
    return true;
}

void tab_move_control(box_rec& control, int lines, int columns) {
    scr_box_move(control, control.top + lines, control.left + columns);
    const tab_control_rec* record = tab_get_control_record(control);
    if (!record) return;
    for (const tab_card_rec* card : record->cards) {
        for (object_rec* member : std::vector(card->members)) {
            if (moves_by_itself(*member)) obj_move_by(*member, lines, columns);
        }
    }
}

}  // namespace kov
