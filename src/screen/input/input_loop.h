// The parts of sm_input that key handlers and the mouse use. They run hooks, which may close any screen.
#pragma once

#include <cstdint>

#include "screen/input/key_result.h"

namespace kov {

enum class SyncResult { screen_gone = -1, unchanged = 0, synchronised = 1 };

// Runs the exit processing of whatever the cursor has left and the entry processing of what it has reached, and
// picks the key handler. With an `origin` (a screen handle, else 0), gives up once that screen is no longer at or
// below the current one; with `strict`, as soon as it is not the current one.
SyncResult inp_sync_field_entry(int32_t origin, bool strict);

// Makes the next synchronisation a full one, which also checks the screen's mode.
void inp_forget_synchronisation();

// The key handler of the entered field; null when its kind has none.
using KeyHandler = KeyResult (*)(int& key);
extern KeyHandler inp_field_key_handler;

// Switches off the key tables that only serve word-wrapped fields and option menus.
void inp_disable_field_key_tables();

// NCARD and PCARD, and LARR and RARR on a tab.
KeyResult inp_tab_card_key(int& key);
// The keys that mean the same in every field. Asked last; never answers `unhandled`.
KeyResult inp_common_key_action(int& key);

// Validates and leaves the current field, and its grid row and group when the key leaves groups.
// `unhandled` means go on; a refusal gives `consumed`.
KeyResult inp_leave_before_move(int key, int reason, bool validate);

// Whether the cursor can work in the screen's present mode. With `search` it may be moved to a field where it can.
bool inp_place_cursor_for_mode(bool search);

// Registers the KPL functions and constants of <kov/cursor.h>.
void cursor_install_kpl();

}  // namespace kov
