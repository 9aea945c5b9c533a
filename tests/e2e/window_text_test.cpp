// The driver of other programs reads their windows as they are, also while they change.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "support/windows/desktop.h"

namespace kov::test {
namespace {

constexpr std::string_view title_before = "Order Desk - [Customers]", title_after = "Order Desk - [Report Viewer]";

// A frame whose title changes once, as soon as it has been asked how long it is: as the desk's may, between another
// program's two questions, when a window comes to fill it.
LRESULT CALLBACK changing_frame(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const LRESULT answer = DefWindowProcA(window, message, wparam, lparam);
    if (message == WM_GETTEXTLENGTH && answer == static_cast<LRESULT>(title_before.size()))
        SetWindowTextA(window, title_after.data());
    return answer;
}

// A window's text that changes while it is read is read whole, as it is now. Before, the desk's title read as the
// viewer came to fill the frame was "Order Desk - [Report Vie": the new title in the room of the one before it.
TEST(WindowText, ATextThatChangesWhileItIsReadIsReadWhole) {
    const WNDCLASSA description{
        .lpfnWndProc = changing_frame, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = "ChangingFrame"};
    ASSERT_TRUE(RegisterClassA(&description));
    const HWND frame = CreateWindowA(description.lpszClassName, title_before.data(), WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                     100, nullptr, nullptr, description.hInstance, nullptr);
    ASSERT_TRUE(frame);
    EXPECT_EQ(window_text(frame), title_after);
    EXPECT_EQ(window_text(frame), title_after);
    DestroyWindow(frame);
}

// A window that fills whatever room it is given, as a text growing faster than it is read would, is read a few times
// with more room, and its text then ends where the last room did. Before, it was asked again with ever more room.
TEST(WindowText, AWindowThatFillsAnyRoomIsReadAFewTimes) {
    const WNDPROC filling = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) CALLBACK -> LRESULT {
        if (message != WM_GETTEXT || wparam == 0) return DefWindowProcA(window, message, wparam, lparam);
        char* const room = reinterpret_cast<char*>(lparam);
        std::fill_n(room, wparam - 1, 'x');
        room[wparam - 1] = '\0';
        return static_cast<LRESULT>(wparam - 1);
    };
    const WNDCLASSA description{
        .lpfnWndProc = filling, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = "FillingWindow"};
    ASSERT_TRUE(RegisterClassA(&description));
    const HWND window = CreateWindowA(description.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                      nullptr, description.hInstance, nullptr);
    ASSERT_TRUE(window);
    const std::string text = window_text(window);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, std::string(text.size(), 'x'));
    DestroyWindow(window);
}

}  // namespace
}  // namespace kov::test
