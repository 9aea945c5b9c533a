// A tab card is shown by stacking its windows above the tab control, whose body covers those of the other cards.
#pragma once

#include <windows.h>

#include <vector>

namespace kov {

struct object_rec;
struct screen_rec;
struct tab_card_rec;

// The children of the screen's window that show a field, label or widget.
std::vector<HWND> wc_windows_of(const object_rec& object);

// Puts all the screen's windows in order: fields over labels over grids and charts over tab controls.
void wc_order_windows(const screen_rec& screen);

// Shows or hides the windows of what lies on a card, and on the cards within it, by whether the card is hidden.
void wc_show_card_widgets(const tab_card_rec& card);

// Puts the object's windows above all others, and shows those that may be seen.
void wc_raise_widget(object_rec& object);

}  // namespace kov
