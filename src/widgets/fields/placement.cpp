#include "widgets/fields/placement.h"

#include "mswin/monitors.h"
#include "mswin/screens/screen_window.h"

namespace kov {
namespace {

PixelPoint scroll_of(HWND parent) {
    const mw_screen_window_rec* form = mw_screen_window(parent);
    return form ? form->scroll : PixelPoint{};
}

}  // namespace

PixelSize wc_window_get_size(HWND window) {
    const RECT rect = window_rect(window);
    return {width_of(rect), height_of(rect)};
}

void wc_window_set_size(HWND window, PixelSize size) {
    SetWindowPos(window, nullptr, 0, 0, size.width, size.height, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

PixelPoint wc_window_get_pos(HWND window) {
    const RECT rect = window_rect(window);
    POINT corner{rect.left, rect.top};
    ScreenToClient(GetParent(window), &corner);
    const PixelPoint scroll = scroll_of(GetParent(window));
    return {corner.x + scroll.x, corner.y + scroll.y};
}

// A screen window does not clip its children. A child that was moved with its old pixels into a part of the form
// that still waits to be erased, such as room that a shrinking neighbour left, would be painted over there; so a moved
// child paints itself anew, after the form.
void wc_window_move(HWND window, PixelPoint point) {
    const PixelPoint scroll = scroll_of(GetParent(window));
    SetWindowPos(window, nullptr, point.x - scroll.x, point.y - scroll.y, 0, 0,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE | SWP_NOCOPYBITS);
}

void wc_window_repaint(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    if ((GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) == 0) return;
    RECT area = window_rect(window);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&area), 2);
    RedrawWindow(GetParent(window), &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void wc_window_change_style(HWND window, int index, DWORD set, DWORD clear) {
    const auto old_style = static_cast<DWORD>(GetWindowLongA(window, index));
    const DWORD style = (old_style & ~clear) | set;
    if (style != old_style) SetWindowLongA(window, index, static_cast<LONG>(style));
}

}  // namespace kov
