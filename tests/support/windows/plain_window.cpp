#include "support/windows/plain_window.h"

namespace kov::test {
namespace {

constexpr const char* class_name = "plain test window";

// The colour is the window's own data.
LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return DefWindowProcA(window, message, wparam, lparam);
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    const HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(window, GWLP_USERDATA)));
    FillRect(paint.hdc, &paint.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
}

}  // namespace

PlainWindow::PlainWindow(COLORREF colour, POINT at, SIZE size, DWORD extended_style) {
    const WNDCLASSA description{
        .lpfnWndProc = procedure, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = class_name};
    RegisterClassA(&description);  // fails where it is registered already
    window = CreateWindowExA(extended_style, class_name, "", WS_POPUP, at.x, at.y, size.cx, size.cy, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    if (!window) return;
    SetWindowLongPtrA(window, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
}

PlainWindow::~PlainWindow() {
    if (window) DestroyWindow(window);
}

COLORREF PlainWindow::colour() const { return static_cast<COLORREF>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

void PlainWindow::paint_in(COLORREF colour) {
    SetWindowLongPtrA(window, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

}  // namespace kov::test
