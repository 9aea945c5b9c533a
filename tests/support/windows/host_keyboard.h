// Keys that reach a program under Wine as a real keyboard's would. Wine brings its idea of which keys are down into
// line with the X server's now and then, for instance when the focus moves; a modifier sent by SendInput, which the X
// server never saw, is then let go in the middle of a word. Under Wine these send the keys through the X server with
// xdotool, to the program whose window is in front; on Windows they are the same as type_text and press_key.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/called_from.h"
#include "support/windows/desktop.h"

namespace kov::test {

void type_on_keyboard(std::string_view text, CalledFrom = {});
// Keys and modifiers as for press_key: letters, digits and the keys of the keyboard's edges. The modifiers go down
// first, and the key only once Wine knows them down, or once they wait behind keys that the program has not read yet,
// which they must not overtake: a program that reads the keyboard's state late can let them go for Wine, and such a
// modifier is pressed again for Wine alone once the keys before it have been read. On return Wine knows them up again.
void press_on_keyboard(int virtual_key, std::initializer_list<int> modifiers = {}, CalledFrom = {});
// Chooses an entry of a menu as a user does with the keyboard: Alt and the underlined letter of the menu on the bar,
// then the entry's key. Both go through the X server under Wine, as press_on_keyboard sends them.
void choose_on_keyboard(int menu_key, int entry_key, CalledFrom = {});
// Under Wine a key sent through the X server reaches its program only once the program reads the display, while a
// click or a move of the mouse, or a key sent by press_key, goes into Wine's queue at once and would overtake it: Save
// clicked behind a text would save the text without its last keys. This waits, a few rounds of answers at most, until
// the program with the keyboard has read the keys sent since the last wait; with none sent, and on Windows, it does
// nothing. Every event of the mouse and every key sent by press_key or type_text waits so first.
void await_keys_read(CalledFrom = {});
// Under Wine, gives the X server's keyboard focus to the window, as its program does when it takes the focus itself;
// on Windows it does nothing. For tests of where the keys go.
void give_display_focus(HWND window, CalledFrom = {});

// Keeps modifiers such as VK_CONTROL down until the scope ends, for clicks and drags that another program must see
// with them. Held by SendInput, Wine lets them go whenever it reads the X server's keyboard, and a click may then come
// without them; so under Wine the X server holds them, and the object waits until Wine knows them down (and, at its
// end, up), as press_on_keyboard does for a chord.
class [[nodiscard]] HeldOnKeyboard {
public:
    explicit HeldOnKeyboard(std::initializer_list<int> modifiers, CalledFrom = {});
    HeldOnKeyboard(const HeldOnKeyboard&) = delete;
    HeldOnKeyboard& operator=(const HeldOnKeyboard&) = delete;
    ~HeldOnKeyboard();

private:
    std::vector<int> modifiers_;
    std::optional<HeldKeys> held_;  // on Windows
};

}  // namespace kov::test
