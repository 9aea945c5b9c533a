// The key handlers of fields that are chosen rather than typed into.
#pragma once

#include "screen/input/key_result.h"

namespace kov {

struct element_rec;
struct field_rec;

// Menu fields, push buttons and list boxes outside groups.
KeyResult inp_menu_field_key(int& key);
// Toggle buttons, radio buttons, check boxes, and the list boxes and plain fields of groups.
KeyResult inp_list_field_key(int& key);
KeyResult inp_scale_field_key(int& key);
// Option menus and combo boxes.
KeyResult inp_option_field_key(int& key);

// Replaces the key by the one the button stands for: JCTL bound to its control string, its return key, or the first
// character of its text. `unhandled` when it has none of these.
KeyResult inp_press_button(element_rec& element, int occurrence, int& key);
// The same after running the button's validation.
KeyResult inp_press_button_checked(element_rec& element, int occurrence, int& key);

// Gives a field the key that pressing it returns.
void inp_set_return_key(field_rec& field, int key);

// Opens the submenu of the current field; false when it has none or the screen cannot be opened.
bool inp_open_submenu();

}  // namespace kov
