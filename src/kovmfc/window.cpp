#include "kovmfc/window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>
#include <utility>

#include "mswin/boundary.h"
#include "mswin/gdi/handles.h"

namespace kov::mfc {
namespace {

constexpr char object_property[] = "AfxObject";

const char* plain_class() {
    static const std::string name = std::string(own_class_prefix) + "Wnd";
    const WNDCLASSA description{.style = CS_DBLCLKS,
                                .lpfnWndProc = DefWindowProcA,
                                .hInstance = GetModuleHandleA(nullptr),
                                .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                                .hbrBackground = GetSysColorBrush(COLOR_BTNFACE),
                                .lpszClassName = name.c_str()};
    [[maybe_unused]] static const ATOM registered = RegisterClassA(&description);
    return name.c_str();
}

}  // namespace

Window* Window::find(HWND window) { return static_cast<Window*>(GetPropA(window, object_property)); }

void Window::attach(HWND window) {
    if (!window || !SetWindowSubclass(window, procedure, 0, reinterpret_cast<DWORD_PTR>(this))) return;
    SetPropA(window, object_property, this);
    handle_ = window;
}

void Window::create_plain(HWND parent, DWORD style, DWORD extended_style, int id) {
    attach(CreateWindowExA(extended_style, plain_class(), "", style, 0, 0, 0, 0, parent, child_id(id),
                           GetModuleHandleA(nullptr), nullptr));
}

HWND Window::detach() {
    if (!handle_) return nullptr;
    RemovePropA(handle_, object_property);
    RemoveWindowSubclass(handle_, procedure, 0);
    return std::exchange(handle_, nullptr);
}

void Window::destroy() {
    if (HWND window = detach()) DestroyWindow(window);
}

LRESULT Window::pass_on(const Message& message) const {
    return DefSubclassProc(handle_, message.id, message.wparam, message.lparam);
}

LRESULT Window::procedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR object) {
    Window& self = *reinterpret_cast<Window*>(object);
    if (id == WM_NCDESTROY) {
        const LRESULT result = DefSubclassProc(window, id, wparam, lparam);
        self.detach();
        self.on_destroyed();
        return result;
    }
    // A message that cannot be handled (memory has run out) goes to the window's own procedure.
    const Answer answer = mw_within_boundary([&] { return self.on_message({id, wparam, lparam}); }, Answer());
    return answer ? *answer : DefSubclassProc(window, id, wparam, lparam);
}

RECT window_rect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT client_rect(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

POINT mapped(POINT point, HWND from, HWND to) {
    MapWindowPoints(from, to, &point, 1);
    return point;
}

RECT mapped(RECT rect, HWND from, HWND to) {
    const POINT origin = mapped(POINT{}, from, to);
    return offset(rect, origin.x, origin.y);
}

POINT point_of(const Message& mouse_message) {
    return {GET_X_LPARAM(mouse_message.lparam), GET_Y_LPARAM(mouse_message.lparam)};
}

bool is_shown(HWND window) { return window && (GetWindowStyle(window) & WS_VISIBLE) != 0; }

bool place_window(HWND window, const RECT& rect) {
    HWND parent = GetWindowStyle(window) & WS_CHILD ? GetParent(window) : nullptr;
    const RECT now = mapped(window_rect(window), nullptr, parent);
    if (EqualRect(&now, &rect)) return false;
    SetWindowPos(window, nullptr, rect.left, rect.top, width_of(rect), height_of(rect),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    return true;
}

void Outline::move_to(const RECT& rect) {
    invert();
    rect_ = rect;
    invert();
}

void Outline::invert() const {
    if (IsRectEmpty(&rect_)) return;
    const WindowDc display(nullptr);
    DrawFocusRect(display, &rect_);
    const RECT inner = inflated(rect_, -1);
    DrawFocusRect(display, &inner);
}

}  // namespace kov::mfc
