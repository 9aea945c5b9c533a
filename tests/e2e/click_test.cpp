// The driver's clicks reach the window they are meant for, also while the window system's order of windows lags
// behind what the display shows.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/windows/desktop.h"

namespace kov::test {
namespace {

constexpr UINT_PTR catch_up_timer = 1;
// How long the window system takes to bring the dialog back in front once the pointer has come over it.
constexpr UINT catch_up_ms = 200;
constexpr int button_id = 1;

struct Scene {
    HWND owner = nullptr;
    HWND dialog = nullptr;
    HWND button = nullptr;
    int clicks = 0;
};
Scene scene;

// Put over the dialog that it owns, the owner gives the dialog back its place a moment after the pointer has come over
// it, as Wine does once it has read the display's report of the pointer.
LRESULT CALLBACK owner_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_MOUSEMOVE) SetTimer(window, catch_up_timer, catch_up_ms, nullptr);
    if (message == WM_TIMER && wparam == catch_up_timer) {
        KillTimer(window, catch_up_timer);
        SetWindowPos(scene.dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK dialog_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COMMAND && LOWORD(wparam) == button_id && HIWORD(wparam) == BN_CLICKED) ++scene.clicks;
    return DefWindowProcA(window, message, wparam, lparam);
}

HWND made(const char* class_name, WNDPROC procedure, DWORD style, RECT place, HWND owner) {
    const WNDCLASSA description{
        .lpfnWndProc = procedure, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = class_name};
    RegisterClassA(&description);
    return CreateWindowExA(0, class_name, class_name, style | WS_VISIBLE, place.left, place.top,
                           place.right - place.left, place.bottom - place.top, owner, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// A click on a dialog's button while the window system puts the dialog's owner over it waits until the dialog is in
// front again there, and then presses the button. Before, the press went to the owner, and the click was lost.
TEST(Click, WaitsWhileTheWindowSystemPutsAnOwnerOverItsDialog) {
    scene = {};
    scene.owner = made("ClickOwner", owner_procedure, WS_OVERLAPPEDWINDOW, {0, 0, 600, 450}, nullptr);
    scene.dialog = made("ClickDialog", dialog_procedure, WS_POPUP | WS_CAPTION, {100, 100, 400, 300}, nullptr);
    ASSERT_TRUE(scene.owner && scene.dialog);
    scene.button =
        CreateWindowExA(0, "BUTTON", "Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 50, 50, 120, 40, scene.dialog,
                        reinterpret_cast<HMENU>(button_id), GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(scene.button);
    ASSERT_TRUE(painted(scene.dialog));

    // The owner over its dialog, which the window system lets come only from an owner given to a window below it.
    SetWindowPos(scene.dialog, scene.owner, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowLongPtrA(scene.dialog, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(scene.owner));
    ASSERT_EQ(GetWindow(scene.dialog, GW_OWNER), scene.owner);
    ASSERT_EQ(GetForegroundWindow(), scene.dialog);
    RECT client{};
    GetClientRect(scene.button, &client);
    POINT middle = middle_of(client);
    ClientToScreen(scene.button, &middle);
    ASSERT_EQ(WindowFromPoint(middle), scene.owner) << "the owner does not lie over its dialog";

    click(scene.button);
    EXPECT_TRUE(wait_until([] { return scene.clicks == 1; })) << scene.clicks << " clicks";
    DestroyWindow(scene.owner);
}

}  // namespace
}  // namespace kov::test
