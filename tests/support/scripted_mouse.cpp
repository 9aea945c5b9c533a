#include "support/scripted_mouse.h"

#include <kov/keys.h>
#include <kov/mouse.h>

#include "kpl/functions/registry.h"
#include "screen/mouse/mouse_hook.h"

namespace kov::test {
namespace {

constexpr std::uint32_t long_pause = 1000;

ScriptedMouse* instance = nullptr;

}  // namespace

ScriptedMouse::ScriptedMouse(ScriptedTerminal& terminal) : terminal_(terminal) {
    instance = this;
    const installed_function_rec rows[] = {hook_row("PX", serve)};
    replace_functions(HookKind::mouse_driver, rows);
    sm_mouse_init();
    sm_mouse_divisors(1, 1);
}

ScriptedMouse::~ScriptedMouse() {
    mouse_hook(MouseRequest::stop, nullptr);
    replace_functions(HookKind::mouse_driver, {});
    instance = nullptr;
}

ScriptedMouse& ScriptedMouse::report(scr_mouse_rec event) {
    event.time = time_;
    events_.push_back(event);
    terminal_.press(MOUS);
    return *this;
}

ScriptedMouse& ScriptedMouse::press(int line, int column, With modifier) {
    time_ += long_pause;
    return report(
        {.y = line, .x = column, .left = true, .shift = modifier == With::shift, .control = modifier == With::control});
}

ScriptedMouse& ScriptedMouse::release(int line, int column) { return report({.y = line, .x = column}); }

ScriptedMouse& ScriptedMouse::click(int line, int column, With modifier) {
    return press(line, column, modifier).release(line, column);
}

ScriptedMouse& ScriptedMouse::double_click(int line, int column) {
    return click(line, column).report({.y = line, .x = column, .left = true}).release(line, column);
}

int ScriptedMouse::serve(MouseDriverRequest request, void* argument) {
    switch (request) {
        case MouseDriverRequest::capabilities: return static_cast<int>(MouseCapability::shows_pointer);
        case MouseDriverRequest::poll:
        case MouseDriverRequest::take_event: return -1;
        case MouseDriverRequest::read_state:
            if (instance->events_.empty()) return -1;
            *static_cast<scr_mouse_rec*>(argument) = instance->events_.front();
            instance->events_.pop_front();
            return 0;
        default: return 0;
    }
}

}  // namespace kov::test
