#pragma once

#include <deque>

#include "screen/mouse/mouse_driver.h"
#include "support/scripted_terminal.h"

namespace kov::test {

// A mouse whose events are steps of the terminal's script. Positions are cells of the display. It becomes the
// screen manager's driver; there can be one at a time.
class ScriptedMouse {
public:
    enum class With { nothing, shift, control };

    explicit ScriptedMouse(ScriptedTerminal& terminal);
    ScriptedMouse(const ScriptedMouse&) = delete;
    ScriptedMouse& operator=(const ScriptedMouse&) = delete;
    ~ScriptedMouse();

    // The left button. A press while it is down is a drag. Clicks are too far apart in time to be double clicks.
    ScriptedMouse& press(int line, int column, With modifier = With::nothing);
    ScriptedMouse& release(int line, int column);
    ScriptedMouse& click(int line, int column, With modifier = With::nothing);
    ScriptedMouse& double_click(int line, int column);
    ScriptedMouse& report(scr_mouse_rec event);

private:
    static int serve(MouseDriverRequest request, void* argument);

    ScriptedTerminal& terminal_;
    std::deque<scr_mouse_rec> events_;
    std::uint32_t time_ = 1;
};

}  // namespace kov::test
