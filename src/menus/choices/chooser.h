#pragma once

#include "menus/choices/option_menu.h"
#include "menus/choices/widget_place.h"

namespace kov {

// An option menu or combo box while one key is being handled. It works on a copy of the list, since putting a choice
// into the field has the field's own list rebuilt.
class Chooser {
public:
    Chooser(element_rec& element, const option_menu_list& list);

    // Null when application code has closed the widget's screen.
    element_rec* element() const { return place_.element(); }
    const std::vector<std::string>& choices() const { return list_.choices; }
    int count() const { return static_cast<int>(list_.choices.size()); }
    int visible_rows() const { return list_.visible_rows; }
    // Of the choice shown, from 1; the first when the field shows none of them.
    int index() const { return index_ > 0 ? index_ : 1; }

    // Shows a choice in the field.
    void choose(int index);
    // Moves by an arrow key, a page key or a choice's first character; false when no choice begins with it.
    bool step(int key);

private:
    int index_after(int distance) const;
    int index_starting_with(char first) const;

    WidgetPlace place_;
    option_menu_list list_;
    int index_;
};

}  // namespace kov
