#include "widgets/controls/slider_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>

namespace kov {
namespace {

class SliderWindow : public testing::Test {
protected:
    void SetUp() override {
        wc_slider_register_class(GetModuleHandleA(nullptr));
        SliderScale scale = SliderScale::make(0, 100, 0, true).value();
        slider_ = CreateWindowExA(0, slider_window_class, "", WS_POPUP, 0, 0, 200, 60, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), &scale);
        ASSERT_NE(slider_, nullptr);
    }
    void TearDown() override { DestroyWindow(slider_); }

    void set(WPARAM which, float value) const {
        SendMessageA(slider_, slider_set_parameter, which, reinterpret_cast<LPARAM>(&value));
    }
    LRESULT bar(UINT message) const { return SendMessageA(GetDlgItem(slider_, slider_bar_id), message, 0, 0); }

    HWND slider_ = nullptr;
};

TEST_F(SliderWindow, TakesItsParametersOneByOneAndKeepsARangeThatCannotBeHeld) {
    set(slider_low_bound, 150);  // above the high bound until that follows
    EXPECT_EQ(bar(TBM_GETRANGEMIN), 0);
    set(slider_high_bound, 250);
    EXPECT_EQ(bar(TBM_GETRANGEMIN), 150);
    EXPECT_EQ(bar(TBM_GETRANGEMAX), 250);

    SendMessageA(slider_, slider_set_parameter, slider_precision, 9);  // 250 with nine places is beyond 32 bits
    EXPECT_EQ(bar(TBM_GETRANGEMAX), 250);
    SendMessageA(slider_, slider_set_parameter, slider_precision, 1);
    EXPECT_EQ(bar(TBM_GETRANGEMAX), 2500);
}

TEST_F(SliderWindow, LaysItsEditBoxOutAtTheHeightAsked) {
    const auto edit = reinterpret_cast<HWND>(SendMessageA(slider_, slider_edit_window, 0, 0));
    EXPECT_EQ(edit, GetDlgItem(slider_, slider_edit_id));
    EXPECT_EQ(SendMessageA(slider_, slider_lay_out, 17, 0), 17);
    EXPECT_EQ(SendMessageA(slider_, slider_edit_height, 0, 0), 17);
    EXPECT_EQ(SendMessageA(slider_, slider_lay_out, 500, 0), 60);  // the client height
}

TEST_F(SliderWindow, IsLeftAloneOncePainted) {
    ShowWindow(slider_, SW_SHOWNOACTIVATE);
    for (const HWND window : {slider_, GetDlgItem(slider_, slider_bar_id), GetDlgItem(slider_, slider_edit_id)}) {
        UpdateWindow(window);
        MSG message;
        for (int handled = 0; handled < 100 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++handled)
            DispatchMessageA(&message);
        EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    }
}

LRESULT CALLBACK recording_parent(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_HSCROLL || message == WM_VSCROLL) SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(wparam));
    return DefWindowProcA(window, message, wparam, lparam);
}

// A slider needs its scale to be made; without one no window is left.
TEST(SliderWithoutAScale, IsRefused) {
    wc_slider_register_class(GetModuleHandleA(nullptr));
    EXPECT_EQ(CreateWindowExA(0, slider_window_class, "", WS_POPUP, 0, 0, 200, 60, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr),
              nullptr);
}

TEST(SliderParent, HearsOfEveryStepOfAVerticalBarAsAHorizontalScroll) {
    wc_slider_register_class(GetModuleHandleA(nullptr));
    const WNDCLASSA parent_class{
        .lpfnWndProc = recording_parent, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = "slider parent"};
    RegisterClassA(&parent_class);
    const HWND parent = CreateWindowExA(0, parent_class.lpszClassName, "", WS_POPUP, 0, 0, 100, 200, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    SliderScale scale = SliderScale::make(0, 10, 0, false).value();
    const HWND slider = CreateWindowExA(0, slider_window_class, "", WS_CHILD, 0, 0, 60, 200, parent, nullptr,
                                        GetModuleHandleA(nullptr), &scale);
    const HWND bar = GetDlgItem(slider, slider_bar_id);
    SendMessageA(bar, TBM_SETPOS, TRUE, -4);
    SendMessageA(slider, WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, -4), LPARAM(bar));
    EXPECT_EQ(GetWindowLongPtrA(parent, GWLP_USERDATA), MAKEWPARAM(TB_THUMBPOSITION, -4));
    char text[8] = "";
    GetWindowTextA(slider, text, sizeof text);
    EXPECT_STREQ(text, "4");
    DestroyWindow(parent);
}

}  // namespace
}  // namespace kov
