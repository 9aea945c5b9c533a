#include "mswin/services/status_times.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <kov/status_bar.h>

#include "px/dispatch.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

class StatusTimes : public SessionTest {
protected:
    // The window system hears nothing: there is no status bar to tell.
    StatusTimes() {
        px_set_dispatch([](unsigned, int, void*) { return px_ok; });
    }
    ~StatusTimes() override { px_set_dispatch(window_system); }

    static std::string text_of(int section) { return sm_sb_gettext(section); }

    // Takes the messages as a loop of the window system's own would, each shown to its message filter first when
    // `filter_code` is given, until `done`, counting the thread timer's. The test's own waits would take them too.
    bool loop_until(const std::function<bool()>& done, std::optional<int> filter_code) {
        constexpr auto patience = std::chrono::seconds(20);
        const auto give_up = std::chrono::steady_clock::now() + patience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            constexpr DWORD most_milliseconds = 100;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, most_milliseconds, QS_ALLINPUT);
            MSG message;
            while (!done() && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (filter_code) mw_status_times_see_loop_message(*filter_code, message);
                ticks += message.message == WM_TIMER && !message.hwnd;
                DispatchMessageA(&message);
            }
        }
        return true;
    }

    const WindowSystemDispatch window_system = px_get_dispatch();
    int ticks = 0;
};

// The layout had no times as the loop began, and so no timer.
TEST_F(StatusTimes, ASectionOfTimesAddedWhileALoopHoldsTheProgramGoesOnAtOnce) {
    const StatusTimesGoOn times;
    const int section = sm_sb_insert(0, SBS_ELAPSED_TIME, 10);
    ASSERT_GT(section, 0);
    ASSERT_EQ(text_of(section), "");
    EXPECT_TRUE(loop_until([&] { return !text_of(section).empty(); }, {}));
}

// A loop that no scope covers, as one within another library's window, is seen by its message filter alone. Its first
// message starts the times; once the program is back in a wait of its own, their timer writes nothing more.
TEST_F(StatusTimes, ALoopSeenOnlyByItsMessageFilterKeepsTheTimesGoingForAsLongAsItLasts) {
    const int section = sm_sb_insert(0, SBS_ELAPSED_TIME, 10);
    ASSERT_GT(section, 0);
    ASSERT_EQ(sm_sb_settext(section, "x"), 0);

    const MSG first{.message = WM_MOUSEMOVE};
    mw_status_times_see_loop_message(MSGF_SCROLLBAR, first);
    EXPECT_TRUE(loop_until([&] { return text_of(section) != "x"; }, MSGF_SCROLLBAR)) << "the loop's times stand still";
    EXPECT_EQ(ticks, 1);

    ASSERT_EQ(sm_sb_settext(section, "x"), 0);
    ticks = 0;
    ASSERT_TRUE(loop_until([&] { return ticks > 0; }, {}));
    EXPECT_EQ(text_of(section), "x") << "written outside the loop";
}

}  // namespace
}  // namespace kov::test
