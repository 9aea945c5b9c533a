// The frame's watch for the front, on a frame of the test's own: it owes its activation while it is active behind
// another window, and is watched for the front only while it can come there.
#include <windows.h>

#include <gtest/gtest.h>

#include "mswin/context.h"
#include "mswin/shell/frame_placement.h"
#include "runtime/scope_guard.h"
#include "support/windows/desktop.h"

namespace kov::test {
namespace {

// Whether the frame's watch runs, which asking stops.
bool stop_watch(HWND frame) { return KillTimer(frame, mw_front_watch_timer) != FALSE; }

TEST(FrameWatch, RunsWhileTheFrameOwesItsActivationAndCanComeToTheFront) {
    const auto window = [](const char* title) {
        return CreateWindowA("STATIC", title, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr, nullptr, nullptr,
                             nullptr);
    };
    const HWND frame = window("frame");
    const HWND front = window("front");
    const ScopedValue frame_window(mw_context().frame_wnd, frame);
    ShowWindow(frame, SW_SHOWNOACTIVATE);
    ShowWindow(front, SW_SHOW);
    ASSERT_TRUE(wait_until([&] { return SetForegroundWindow(front) && GetForegroundWindow() == front; }));

    mw_frame_activation_changed(true);
    EXPECT_TRUE(stop_watch(frame)) << "active behind the window in front";

    ShowWindow(frame, SW_SHOWMINNOACTIVE);
    mw_frame_activation_changed(true);
    EXPECT_FALSE(stop_watch(frame)) << "minimised, it cannot come to the front";
    mw_frame_catch_up_activation();
    EXPECT_FALSE(stop_watch(frame)) << "still minimised";

    // Restored, it moves: the move arms the watch again, and once in front it owes nothing.
    ShowWindow(frame, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(wait_until([&] { return SetForegroundWindow(front) && GetForegroundWindow() == front; }));
    mw_frame_catch_up_activation();
    EXPECT_TRUE(stop_watch(frame)) << "restored behind the window in front";
    ASSERT_TRUE(wait_until([&] { return SetForegroundWindow(frame) && GetForegroundWindow() == frame; }));
    mw_frame_catch_up_activation();
    EXPECT_FALSE(stop_watch(frame)) << "in front";

    DestroyWindow(front);
    DestroyWindow(frame);
}

}  // namespace
}  // namespace kov::test
