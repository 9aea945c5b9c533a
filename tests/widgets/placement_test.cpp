#include "widgets/fields/placement.h"

#include <gtest/gtest.h>

#include "support/windows/picture.h"

namespace kov {
namespace {

using test::Picture;

constexpr char form_class[] = "placement_test_form";

void pump() {
    MSG message;
    for (int handled = 0; handled < 1000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++handled)
        DispatchMessageA(&message);
}

// A form that erases its background and, as a screen window, does not clip its children.
class Placement : public testing::Test {
protected:
    void SetUp() override {
        const WNDCLASSA description{.lpfnWndProc = DefWindowProcA,
                                    .hInstance = GetModuleHandleA(nullptr),
                                    .hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                                    .lpszClassName = form_class};
        RegisterClassA(&description);
        form_ = CreateWindowExA(WS_EX_TOPMOST, form_class, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(form_, nullptr);
        heading_ = CreateWindowExA(0, "static", "Orders of the customer", WS_CHILD | WS_VISIBLE, 10, 120, 200, 20,
                                   form_, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(heading_, nullptr);
        UpdateWindow(form_);
        pump();
    }
    void TearDown() override { DestroyWindow(form_); }

    HWND form_ = nullptr;
    HWND heading_ = nullptr;
};

// A list above the heading has shrunk and left room that waits to be erased; the heading moves up into it.
TEST_F(Placement, AControlMovedIntoRoomThatWaitsToBeErasedShowsWhole) {
    const RECT room{0, 60, 300, 110};
    InvalidateRect(form_, &room, TRUE);
    wc_window_move(heading_, {10, 70});
    RedrawWindow(form_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    pump();
    const Picture shown = Picture::of_screen(heading_);
    EXPECT_GT(shown.count(GetSysColor(COLOR_WINDOWTEXT)), 0) << "the text shows";

    RedrawWindow(heading_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    pump();
    EXPECT_TRUE(shown == Picture::of_screen(heading_)) << "what shows is what it paints";
}

}  // namespace
}  // namespace kov
