#include "mswin/services/run_program.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "px/dispatch.h"
#include "px/input/callback.h"
#include "px/opcodes.h"
#include "runtime/platform_hook.h"
#include "runtime/scope_guard.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

// The window system's part of running a command, reached as the screen manager reaches it.
class RunProgram : public SessionTest {
protected:
    RunProgram() {
        px_set_dispatch([](unsigned opcode, int argument, void* data) {
            return opcode == PX_OP_RUN_PROGRAM.code ? mw_run_program(static_cast<const char*>(data), argument != 0)
                                                    : px_ok;
        });
        rt_platform_hook = px_input_callback;
    }
    ~RunProgram() override {
        rt_platform_hook = platform;
        px_set_dispatch(window_system);
    }

    const WindowSystemDispatch window_system = px_get_dispatch();
    const PlatformHook platform = rt_platform_hook;
};

// A program may end with -1 as well: only the system's own report of a failure says that one never started, also after
// the window that the run held is given back.
TEST_F(RunProgram, AProgramThatAnsweredMinusOneIsToldFromOneThatCouldNotStart) {
    HWND held = CreateWindowExA(0, "STATIC", "held", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(held);
    const ScopeExit destroy([held] { DestroyWindow(held); });
    SetForegroundWindow(held);
    SetActiveWindow(held);
    ASSERT_EQ(GetActiveWindow(), held);
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(rt_run_command("cmd /c exit -1"), (CommandRun{.started = true, .exit_code = -1}));
    EXPECT_EQ(rt_run_command("cmd /c exit 4"), (CommandRun{.started = true, .exit_code = 4}));
    EXPECT_EQ(rt_run_command("no_such_program_here.exe"), CommandRun{});
    EXPECT_EQ(rt_system_command("no_such_program_here.exe"), command_not_started);
    EXPECT_TRUE(IsWindowEnabled(held));
}

}  // namespace
}  // namespace kov::test
