// The Java hook slot: while the Java bridge runs it holds the bridge's service entry, through which the screen manager
// offers events to Java handlers. Empty otherwise, when every offer costs one test.
#pragma once

#include "objects/item_codes.h"
#include "objects/object.h"

namespace kov {

struct box_rec;
struct element_rec;
struct group_rec;
struct reference_rec;
struct screen_rec;
struct tab_card_rec;

// The entry takes an event or operation number and that number's arguments, and answers an int.
using JavaHook = int (*)(int operation, ...);
inline JavaHook java_hook_slot = nullptr;

// Starts the bridge once, on the first need; 0 when it runs. A start that failed is not tried again.
inline int (*java_start_hook)() = nullptr;

// The events that Java handlers receive, with what the raiser passes after the number.
enum class JavaEvent : int {
    screen_entry = 0,     // screen_rec*, int flags
    screen_exit = 1,      // screen_rec*, int flags
    field_entry = 2,      // element_rec*, int flags
    field_exit = 3,       // element_rec*, int flags
    field_validate = 4,   // const reference_rec*, int flags; non-zero refuses
    group_entry = 5,      // group_rec*, int flags
    group_exit = 6,       // group_rec*, int flags
    group_validate = 7,   // group_rec*, int flags
    grid_entry = 8,       // box_rec*, element_rec*, int occurrence, int flags
    grid_exit = 9,        // as grid_entry
    grid_validate = 10,   // as grid_entry; non-zero refuses
    grid_row_entry = 11,  // as grid_entry
    grid_row_exit = 12,   // as grid_entry
    activate = 13,        // element_rec*, int occurrence, int flags
    double_click = 14,    // element_rec*, int flags
    card_entry = 15,      // tab_card_rec*, int flags
    card_expose = 16,     // as card_entry
    card_exit = 17,       // as card_entry
    card_hide = 18,       // as card_entry
    screen_key = 19,      // screen_rec*, int key
    web_entry = 20,       // screen_rec*
    web_exit = 21,        // screen_rec*
};

// Offers the event of an object to Java, starting the bridge when the object is the first with a java tag; 0 when
// there is nobody to hear it. The object may be gone afterwards.
template <typename... Arguments>
int java_offer(JavaEvent event, const object_rec& subject, Arguments... arguments) {
    if (!java_hook_slot) {
        if (!java_start_hook || subject.items.text(ItemCode::java_tag).empty() || java_start_hook() != 0) return 0;
        if (!java_hook_slot) return 0;
    }
    return java_hook_slot(static_cast<int>(event), arguments...);
}

}  // namespace kov
