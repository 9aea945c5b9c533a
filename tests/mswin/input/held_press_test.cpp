#include <gtest/gtest.h>

#include "mswin/context.h"
#include "mswin/input/mouse.h"
#include "mswin/shell_hooks.h"

namespace kov {
namespace {

// A status bar that says it was pressed.
LRESULT CALLBACK pressed_bar(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == status_bar_query_mouse) return MAKELRESULT(0, WM_LBUTTONDOWN);
    return DefWindowProcA(window, message, wparam, lparam);
}

struct Windows {
    Windows() {
        const WNDCLASSA bar_class{.lpfnWndProc = pressed_bar, .lpszClassName = "pressed bar"};
        RegisterClassA(&bar_class);
        frame = CreateWindowA("Static", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        bar = CreateWindowA("pressed bar", "", WS_CHILD, 0, 80, 100, 20, frame, nullptr, nullptr, nullptr);
        other = CreateWindowA("Static", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        inside_other = CreateWindowA("Static", "", WS_CHILD, 0, 0, 10, 10, other, nullptr, nullptr, nullptr);
    }
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;
    ~Windows() {
        DestroyWindow(other);
        DestroyWindow(frame);
        UnregisterClassA("pressed bar", nullptr);
    }
    HWND frame, bar, other, inside_other;
};

bool held() { return mw_context().has(ShellFlag::mouse_held); }

// A window that goes ends the press that it, or a window inside it, took, or one whose window has gone before it; a
// press held elsewhere goes on.
TEST(HeldPress, EndsOnlyWithTheWindowThatTookIt) {
    Windows windows;
    for (const HWND closing : {windows.bar, windows.frame}) {
        ASSERT_TRUE(mw_status_bar_mouse(windows.bar));
        ASSERT_TRUE(held());
        mw_mouse_window_closing(windows.other);
        mw_mouse_window_closing(windows.inside_other);
        EXPECT_TRUE(held()) << "a press held elsewhere ends as another window goes";
        mw_mouse_window_closing(closing);
        EXPECT_FALSE(held());
    }
    ASSERT_TRUE(mw_status_bar_mouse(windows.bar));
    DestroyWindow(windows.bar);
    mw_mouse_window_closing(windows.frame);
    EXPECT_FALSE(held()) << "the press's window went first";
}

}  // namespace
}  // namespace kov
