// Which box an object lies in.
#pragma once

#include "objects/box.h"

namespace kov {

// The cells an object covers, corners included.
struct ObjectExtent {
    int top = 0;
    int left = 0;
    int bottom = -1;
    int right = -1;
};

// Empty for objects that have no place on a screen.
ObjectExtent obj_extent(const object_rec& object);

inline constexpr Flags<BoxFlag> any_container = {BoxFlag::box, BoxFlag::grid, BoxFlag::tab_control};

// The innermost box of one of `kinds` that encloses the object and lies on the same tab card, else the tab control of
// that card. A grid encloses only its members. Null when there is none.
box_rec* obj_enclosing_widget(const object_rec& object, Flags<BoxFlag> kinds);
inline box_rec* obj_container_of(const object_rec& object) { return obj_enclosing_widget(object, any_container); }

// How the tab logic answers for an object: the card it lies on and that card's tab control, or nulls.
struct CardPlace {
    object_rec* card = nullptr;
    box_rec* control = nullptr;
};
inline CardPlace (*obj_card_place_hook)(const object_rec& object) = nullptr;

}  // namespace kov
