#include "mswin/services/status_times.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <kov/status_bar.h>

#include "mswin/input/message_loop.h"
#include "px/dispatch.h"
#include "runtime/non_copyable.h"
#include "runtime/scope_guard.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

std::string text_of(int section) { return sm_sb_gettext(section); }

// The hidden window that takes the times' timer.
bool is_times_window(HWND window) {
    std::array<char, 32> name{};
    return window && GetClassNameA(window, name.data(), static_cast<int>(name.size())) > 0 &&
           std::string_view(name.data()) == "KovStatusTimes";
}

// How many of the times' timer's messages the loops below have taken.
int ticks = 0;

// Takes the messages as a loop of the window system's own would, each shown to its message filter first when
// `filter_code` is given, until `done`, counting the times' timer's. The test's own waits would take them too.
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
            ticks += message.message == WM_TIMER && is_times_window(message.hwnd);
            DispatchMessageA(&message);
        }
    }
    return true;
}

class StatusTimes : public SessionTest {
protected:
    // The window system hears nothing: there is no status bar to tell.
    StatusTimes() {
        px_set_dispatch([](unsigned, int, void*) { return px_ok; });
        ticks = 0;
    }
    ~StatusTimes() override { px_set_dispatch(window_system); }

    const WindowSystemDispatch window_system = px_get_dispatch();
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

// A window of a library not ours that follows a press in a loop of its own, as the window system's loops do, and holds
// the program there until the loop's `done`.
class PressedWindow : NonCopyable {
public:
    // `follow` is the loop, given the window, which answers whether it ended as done before its patience ran out.
    PressedWindow(UINT press, std::function<bool(HWND)> follow) : press_(press), follow_(std::move(follow)) {
        const WNDCLASSA description{
            .lpfnWndProc = procedure, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = class_name};
        RegisterClassA(&description);
        window_ = CreateWindowExA(0, class_name, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, description.hInstance,
                                  nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~PressedWindow() { DestroyWindow(window_); }

    HWND window() const { return window_; }
    // Once the loop has ended: whether it ended as done.
    std::optional<bool> ended_done;

private:
    static constexpr const char* class_name = "StatusTimesPressedWindow";

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<PressedWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self && message == self->press_) {
            self->ended_done = self->follow_(window);
            return 0;
        }
        return DefWindowProcA(window, message, wparam, lparam);
    }

    UINT press_;
    std::function<bool(HWND)> follow_;
    HWND window_ = nullptr;
};

// The loop begins with the press that the program's own loop hands on, and the mouse rests in it: no message reaches
// its filter before the times' own.
TEST_F(StatusTimes, APressThatBeginsALoopOfAnotherLibrarysWindowKeepsTheTimesGoingFromItsBeginning) {
    const int section = sm_sb_insert(0, SBS_ELAPSED_TIME, 10);
    ASSERT_GT(section, 0);
    ASSERT_EQ(sm_sb_settext(section, "x"), 0);
    PressedWindow other(WM_LBUTTONDOWN,
                        [&](HWND) { return loop_until([&] { return text_of(section) != "x"; }, MSGF_SCROLLBAR); });
    ASSERT_TRUE(other.window());

    ASSERT_TRUE(PostMessageA(other.window(), WM_LBUTTONDOWN, MK_LBUTTON, 0));
    mw_drain_messages(false);
    EXPECT_TRUE(other.ended_done.value_or(false)) << "the loop's times stand still";
}

// Follows a caption button held down as the window system does: in a loop that takes the mouse's messages alone, and
// sent messages within its wait, while the window holds the mouse, until `done`.
bool follow_held_button(HWND window, const std::function<bool()>& done) {
    SetCapture(window);
    const ScopeExit let_go([] { ReleaseCapture(); });
    constexpr auto patience = std::chrono::seconds(20);
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        constexpr DWORD most_milliseconds = 100;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, most_milliseconds, QS_MOUSE | QS_SENDMESSAGE);
        MSG message;
        while (PeekMessageA(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) DispatchMessageA(&message);
    }
    return true;
}

// A loop of the window system's that no scope covers, such as a dialog's of another library, takes a press on a caption
// button and hands it on to the loop that follows the button.
TEST_F(StatusTimes, APressHandedOnByALoopToOneThatTakesTheMouseAloneKeepsTheTimesGoingWhileTheButtonIsHeld) {
    const int section = sm_sb_insert(0, SBS_ELAPSED_TIME, 10);
    ASSERT_GT(section, 0);
    ASSERT_EQ(sm_sb_settext(section, "x"), 0);
    PressedWindow other(WM_NCLBUTTONDOWN, [&](HWND window) {
        return follow_held_button(window, [&] { return text_of(section) != "x"; });
    });
    ASSERT_TRUE(other.window());

    ASSERT_TRUE(PostMessageA(other.window(), WM_NCLBUTTONDOWN, HTCLOSE, 0));
    ASSERT_TRUE(loop_until([&] { return other.ended_done.has_value(); }, MSGF_DIALOGBOX));
    EXPECT_TRUE(*other.ended_done) << "the held button's times stand still";
}

// A fault within the times' writing, which the window system would hide within a timer's callback and leave the times
// stopped for the rest of the run, ends the program as a fault within any of its window procedures does.
TEST_F(StatusTimes, AFaultWithinTheTimesWritingIsNotHidden) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int section = sm_sb_insert(0, SBS_ELAPSED_TIME, 10);
    ASSERT_GT(section, 0);
    const auto held_to_the_end = [&] {
        px_set_dispatch([](unsigned, int, void*) {
            *static_cast<volatile int*>(nullptr) = 0;
            return px_ok;
        });
        const StatusTimesGoOn times;
        constexpr int seconds = 3;
        loop_until([&] { return ticks >= seconds; }, {});
        px_set_dispatch([](unsigned, int, void*) { return px_ok; });
        std::exit(0);
    };
    EXPECT_DEATH(held_to_the_end(), "");
}

}  // namespace
}  // namespace kov::test
