// Tab controls. A control is a box whose cards are fields of `WidgetKind::tab_card`, shown as its tabs. Any field,
// label or box may lie on one card and is seen only while that card is current; so may another control. The records
// unlink themselves from each other when they are destroyed. Card indexes count from 0.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/box.h"
#include "objects/field.h"

namespace kov {

struct tab_card_rec;

inline constexpr int no_card = -1;

enum class TabOption : std::uint16_t { deck = 0x1 };  // no tabs are shown
enum class CardOption : std::uint16_t { refresh_tab = 0x1 };

struct tab_control_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::tab_control;
    ~tab_control_rec() override;

    bool is_deck() const { return options.has(TabOption::deck); }
    int count() const { return static_cast<int>(cards.size()); }
    tab_card_rec* card(int index) const {
        return index >= 0 && index < count() ? cards[static_cast<std::size_t>(index)] : nullptr;
    }
    int index_of(const tab_card_rec& member) const;

    Flags<TabOption> options;
    box_rec* box = nullptr;
    std::vector<tab_card_rec*> cards;
    int current = no_card;
    int previous = no_card;
    int exposed = no_card;  // whose expose function ran last
    int entered = no_card;  // whose entry function ran last
};

struct tab_card_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::tab_card;
    ~tab_card_rec() override;

    Flags<CardOption> options;
    field_rec* widget = nullptr;
    tab_control_rec* control = nullptr;  // null while detached
    int shown_index = no_card;           // of its tab among those shown
    int order_counter = 0;               // the window system's, while it orders windows
    std::vector<object_rec*> members;
};

// On every object that lies on a card.
struct tab_card_link_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::tab_member;
    ~tab_card_link_rec() override;

    object_rec* widget = nullptr;
    tab_card_rec* card = nullptr;
};

inline tab_control_rec* tab_get_control_record(const object_rec& box) { return attr_find<tab_control_rec>(box); }
inline tab_card_rec* tab_get_card_record(const object_rec& widget) { return attr_find<tab_card_rec>(widget); }
inline tab_card_link_rec* tab_get_card_link(const object_rec& object) { return attr_find<tab_card_link_rec>(object); }

// The same records, made on first use; the options item is then taken out of the object's items.
tab_control_rec& tab_make_control_record(box_rec& box);
tab_card_rec& tab_make_card_record(field_rec& widget);

// The card that an object lies on (a grid member through its grid), or null.
tab_card_rec* tab_get_card_of_widget(const object_rec& object);
// The card that a card's control lies on, or null.
tab_card_rec* tab_enclosing_card(const tab_card_rec& card);

// Building and changing.

// Makes a card the control's card at `index` (out of range: the last) and, unless the screen is being read, lays the
// tabs out. Answers the index; -2 for a field that is no card; -1 for a box that is no tab control or lies on the card.
int tab_move_widget(box_rec& control, field_rec& card_widget, int index);
// Runs the card's exit and hide functions if they are due.
void tab_detach_card(tab_card_rec& card);
// Puts an object on a card, with its cards or grid members; a null card takes it off. A control cannot be put on one
// of its own cards, however indirectly: it stays where it was.
void tab_add_widget_to_card(tab_card_rec* card, object_rec& widget);
void tab_remove_card_link(object_rec& widget);

// Chooses the current card if need be, lays the tabs out and renumbers the screen's fields.
void tab_select_default_card(box_rec& control);
// Makes a card current. False when nothing changed.
bool tab_raise_card(field_rec& card_widget);
// The next usable card from the current one; that one itself when there is none.
int tab_step(const tab_control_rec& control, int direction, bool wrap);

// Moves the box with everything on its cards.
void tab_move_control(box_rec& control, int lines, int columns);
void tab_copy_options(const box_rec& source, box_rec& target);
// For an object that is about to be freed: deletes a control's cards, or what lies on a card.
void tab_free_control(box_rec& control);
void tab_free_card(field_rec& card_widget);

// Questions.

// Whether hidden cards, and those of decks, have tabs on the object's screen too.
bool tab_shows_all_cards(const object_rec& object);
bool tab_is_current_card(const object_rec& card_widget);
// Whether the object lies on a card that is not current, at any level of nesting.
bool tab_is_on_hidden_card(const object_rec& widget, bool ignore_own_card);
inline bool tab_widget_hidden(const object_rec& widget) { return tab_is_on_hidden_card(widget, false); }
bool tab_card_contains(const tab_card_rec& card, const object_rec& object);
// Whether the object's card, its control or one around it has the hidden state.
bool tab_widget_on_disabled_card(const object_rec& object);
// Whether the card has no tab to go to.
bool tab_card_is_disabled(const field_rec& card_widget);

enum class TabPlace { elsewhere = -1, on_tab = 0, on_card = 1 };

struct TabPosition {
    TabPlace place = TabPlace::elsewhere;
    tab_control_rec* control = nullptr;
};

// The control that the cursor's keys act on. Without `from_anywhere` there is one only while the cursor is on a tab;
// with it, also on a card, and elsewhere when the screen has just one.
TabPosition tab_control_for_position(bool from_anywhere, const screen_rec& screen);

}  // namespace kov
