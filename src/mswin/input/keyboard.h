// From keyboard messages to the keys on the interface's input queue.
#pragma once

#include <windows.h>

#include <vector>

namespace kov {

struct KeyEntry;

// Queues what the message stands for. True when it is finished with; else it is to be dispatched, perhaps changed.
bool mw_translate_key(MSG& message);

// Queues Alt with a letter or digit as one key.
void mw_queue_alt_key(int character);
// Queues a key that gives no character, with the Shift and Ctrl that are down.
void mw_queue_virtual_key(int virtual_key);

// Whether the message is a Ctrl+Tab that the screen wants for its tab cards, rather than Windows for the next window.
bool mw_screen_takes_control_tab(const MSG& message);

// Whether the loop of the window system's that moves or sizes a window is to drop the message: a key with Alt, which
// it would hand on to open a menu within the move, such as the window's system menu again. The move would go on under
// that menu and past it, following the keys until Enter or Esc, with the window system telling it no more, and the
// program reading nothing meanwhile: a close the user asked for would wait for a move that nothing shows.
bool mw_key_dropped_in_move(const MSG& message);

// The logical keys of the key sequences: in general, and in word-wrapped fields.
std::vector<KeyEntry> mw_key_table();
std::vector<KeyEntry> mw_word_wrap_key_table();

}  // namespace kov
