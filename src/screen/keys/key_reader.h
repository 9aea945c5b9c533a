// Reading keys: the one place where the dialogue waits. Any hook or timer may run, and close screens, in here.
#pragma once

#include <utility>

#include <kov/keys.h>

#include "runtime/flags.h"

namespace kov {

// The exchanges with the user that are in progress. Menus do not react to keys while any is.
enum class InputState {
    acknowledging = 0x1,
    status_question = 0x2,
    message_window = 0x4,
    system_menu = 0x8,
    message_box = 0x10,
};
inline Flags<InputState> inp_input_state;

// Values of sm_isabort.
enum AbortState : int { abort_query = -2, abort_refused = -1, abort_none = 0, abort_pending = 1 };

// As sm_getkey, for a reader that handles packets itself: PX_KEY_NEXT_OCC arrives as it is.
int key_get_unmapped();
// Forgets every key that was typed ahead or pushed back.
void key_discard_typeahead();
// Once sm_keyhit has found a key, the key that comes next, which stays waiting; 0 when none waits.
int key_next_waiting();
// Looks through the keys typed ahead, in their order, for one that `wanted` accepts, reading them from the device as
// far as they have come. That key is moved ahead of the others, which stay waiting in their order. False when none
// is, and then every key read stays waiting.
bool key_bring_forward(bool (*wanted)(int key));
// As key_bring_forward, and that key is taken: it reaches no reader. False when none is.
bool key_take_forward(bool (*wanted)(int key));

// Both modes are on when the screen manager starts. Select mode changes what SPACE and TAB do on selection widgets.
bool inp_insert_mode();
void inp_toggle_insert_mode();
bool key_select_mode();
void key_toggle_select_mode();

// While it lives, `key` is the key whose bound control string runs, as the loop that took the key runs it; 0 for code
// run for no key (a timer, another program's command, a control string that code runs). Waiting for keys makes it 0
// for the wait, since timers and other programs' commands run there. Code that acts otherwise for a key than for the
// same command run from elsewhere asks now(), not which key was read last. Scopes nest.
class [[nodiscard]] KeyInAction {
public:
    explicit KeyInAction(int key) : outer_(std::exchange(key_, key)) {}
    KeyInAction(const KeyInAction&) = delete;
    KeyInAction& operator=(const KeyInAction&) = delete;
    ~KeyInAction() { key_ = outer_; }

    static int now() { return key_; }

private:
    int outer_;
    static inline int key_ = 0;
};

// Puts the reader into its starting state.
void key_reader_start();

}  // namespace kov
