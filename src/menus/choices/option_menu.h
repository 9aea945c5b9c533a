// The choices of option menus and combo boxes, and the keys that move through them.
#pragma once

#include <string>
#include <vector>

#include "objects/attributes.h"

namespace kov {

struct element_rec;
struct field_rec;
struct screen_rec;

// The first byte of a field's source specification. Any other value names a source screen that is read at each use.
enum class ChoiceSource : int { screen_once = 0, screen = 1, own_items = 2, own_occurrences = 3 };

struct option_menu_list : attr_rec {
    static constexpr AttrCode code = AttrCode::option_menu_list;

    ChoiceSource source = ChoiceSource::own_occurrences;
    int visible_rows = 0;  // 0: all the choices
    std::vector<std::string> choices;
    bool needs_rebuild = false;
};

// The field's list, filled when it is missing or marked for rebuilding; it holds at least one choice. Null for another
// kind of widget, when the source cannot be read, and with `eager` for any source but screen_once.
option_menu_list* menu_opt_build_list(field_rec& field, bool eager);
// Builds the lists that are filled when the screen opens.
void menu_opt_build_screen_lists(screen_rec& screen);
// With `free` removes the list, else marks it for rebuilding. Does nothing while a source screen is being opened.
void menu_opt_free_list(field_rec& field, bool free);
void menu_opt_free_screen_lists(screen_rec& screen);

// The 1-based index of the choice that the element shows; 0 when it shows none.
int menu_opt_current_index(element_rec& element);
// An option menu or combo box whose choices are its own occurrences.
bool menu_opt_is_static(const field_rec& field);

// Offers a key to the current field, an option menu or combo box, which may replace it. 0: not consumed; 1: handled;
// -2: refused or cancelled; 2: the application is to close.
int menu_opt_key(int& key);

// Whether empty choices at the end of a source screen are dropped: 0 or 1 sets it, -1 only asks.
int menu_opt_mode(int value);

}  // namespace kov
