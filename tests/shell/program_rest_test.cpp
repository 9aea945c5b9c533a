// The wait for another program to come to rest, which the tests make before they look at what it shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "shell/flushing_window.h"
#include "support/windows/program.h"

namespace kov::test {
namespace {

// A loop that takes messages for as long as any come, with a slow update after each round, takes the wait's own as
// well, and the wait must not take it for the program's rest before the save that follows the loop.
TEST(ProgramRest, ComesOnlyAfterALoopThatTakesMessagesForAsLongAsAnyCome) {
    const Program program('"' + std::string(KOV_FLUSHING_WINDOW) + '"');
    const HWND window = program.wait_for_window(FLUSHING_WINDOW_CLASS);
    ASSERT_TRUE(window) << "the program is " << program.state();
    ASSERT_TRUE(program.comes_to_rest());
    PostMessageA(window, FLUSHING_WINDOW_SAVE, 0, 0);
    ASSERT_TRUE(program.comes_to_rest());
    // The title as the window system keeps it: asked, the program would answer only once it is back for messages.
    char title[32] = "";
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, FLUSHING_WINDOW_SAVED);
}

}  // namespace
}  // namespace kov::test
