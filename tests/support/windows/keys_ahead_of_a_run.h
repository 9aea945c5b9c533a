// Keys typed ahead of a report's run with the mouse moved between them, as the viewer's tests and the bench type them.
#pragma once

#include <windows.h>

#include "support/windows/desktop.h"

namespace kov::test {

// The first screen, "Ready": F4 plays "pages.rwm" to the text file "played.txt", keeps in `seen` how many keys had
// counted by the run's end and titles the frame "played " and the play's answer; each F5 counts itself in `counted`
// and titles the frame "counted N after M", M being `seen`.
inline constexpr const char* counting_keys_screen = R"toml(
title = "Ready"
border = true
field = [{name = "counted", type = "single_line_text", line = 1, column = 1, length = 10, text = "0"},
         {name = "seen", type = "single_line_text", line = 2, column = 1, length = 10}]
kpl = '''
proc play
vars played
played = sm_rw_play_metafile("pages.rwm driver=text output=played.txt overwrite")
seen = counted
@app()->title = "played " ## played
proc count
counted = counted + 1
@app()->title = "counted " ## counted ## " after " ## seen
'''
[keys]
PF4 = "^play"
PF5 = "^count"
)toml";

// `keys` presses of F5, each followed by a move of the mouse over the middle of `window`'s client, every other one a
// little aside, so that the window system folds no two moves into one.
inline void press_counting_keys_between_moves(HWND window, int keys) {
    RECT client{};
    GetClientRect(window, &client);
    const POINT middle = middle_of(client);
    for (int key = 0; key < keys; ++key) {
        press_key(VK_F5);
        move_mouse(window, {middle.x + key % 2 * 8, middle.y});
    }
}

}  // namespace kov::test
