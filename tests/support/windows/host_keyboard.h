// Keys that reach a program under Wine as a real keyboard's would. Wine brings its idea of which keys are down into
// line with the X server's now and then, for instance when the focus moves; a modifier sent by SendInput, which the X
// server never saw, is then let go in the middle of a word. Under Wine these send the keys through the X server with
// xdotool; on Windows they are the same as type_text and press_key.
#pragma once

#include <initializer_list>
#include <string_view>

namespace kov::test {

void type_on_keyboard(std::string_view text);
// Keys and modifiers as for press_key: letters, digits and the keys of the keyboard's edges.
void press_on_keyboard(int virtual_key, std::initializer_list<int> modifiers = {});

}  // namespace kov::test
