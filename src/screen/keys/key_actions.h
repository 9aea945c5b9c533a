// The keys that the screen manager acts on before any reader sees them.
#pragma once

namespace kov {

// Offers a key to the menus: accelerators, the menu bar, the pop-up menu and the soft keys. Returns the key to go on
// with, 0 for none.
int key_offer_to_menus(int key);

// Performs a key such as INS or REFR when it is routed to EXECUTE. Returns whether the reader is still to get it.
bool key_perform_built_in(int key, int keys_waiting);

}  // namespace kov
