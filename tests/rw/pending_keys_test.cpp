// The loops in which a report run lets the user act on its windows.
#include "rw/viewer/pending_keys.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include <kov/dialogue.h>
#include <kov/keys.h>
#include <kov/status_bar.h>

#include "kpl/functions/registry.h"
#include "rw/screens/screen_services.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

int plain_calls = 0;
int flagged_calls = 0;

int count_plain(int) {
    ++plain_calls;
    return 0;
}

int count_flagged(int) {
    ++flagged_calls;
    return 0;
}

using PendingKeys = SessionTest;

// The loops in which the user acts on a run's progress window and on its viewer, each with the interval it is given.
const struct {
    const char* name;
    int (*loop)(int);
} pending_key_loops[] = {{"the run's windows", rw_pending_keys}, {"the viewer", rw_viewer_pending_keys}};

// Each loop sets the application's timers aside as a clearing of their list would: one with a flag goes on, as do the
// status line's times, which go by the clock. Afterwards the list is as it was.
TEST_F(PendingKeys, TheStatusLinesTimesAndTheTimersThatAClearingKeepsGoOnWhileTheUserActsOnTheRunsWindows) {
    install_functions(HookKind::control, {hook_row(
                                             "nothing", +[](const char*) { return 0; })});
    ASSERT_EQ(sm_putjctrl(PF1, "^nothing", 1), 0);
    const std::array timers{hook_row("s", count_plain, 1),
                            hook_row("s", count_flagged, 1, FunctionFlag::not_in_test_mode)};
    replace_functions(HookKind::idle_timer, timers);
    const int section = sm_sb_insert(0, SBS_ELAPSED_TIME, 10);

    for (const auto& [name, loop] : pending_key_loops) {
        SCOPED_TRACE(name);
        plain_calls = flagged_calls = 0;
        ASSERT_EQ(sm_sb_settext(section, "none"), 0);
        // The bound key keeps the loop going until the user has left the keyboard alone for its interval.
        terminal.press(PF1);
        constexpr int three_seconds = 30;
        EXPECT_EQ(loop(three_seconds), APP20);
        EXPECT_EQ(plain_calls, 0);
        EXPECT_GE(flagged_calls, 2);
        EXPECT_NE(std::string(sm_sb_gettext(section)), "none");

        const std::span<const installed_function_rec> after = installed_functions(HookKind::idle_timer);
        ASSERT_EQ(after.size(), timers.size());
        for (std::size_t row = 0; row < timers.size(); ++row) {
            EXPECT_EQ(after[row].function, timers[row].function) << row;
            EXPECT_EQ(after[row].flags, timers[row].flags) << row;
        }
    }
}

}  // namespace
}  // namespace kov::test
