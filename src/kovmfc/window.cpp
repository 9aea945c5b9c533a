#include "kovmfc/window.h"

#include <windowsx.h>

#include <string>
#include <unordered_map>
#include <utility>

#include "mswin/boundary.h"
#include "mswin/gdi/handles.h"
#include "runtime/memory.h"

namespace kov::mfc {
namespace {

// A window that this library has subclassed. Its object is null once the object has let the window go while others
// had subclassed it after us: the procedure then stays in the window's chain and passes every message on.
struct Subclass {
    Window* object;
    WNDPROC previous;
    bool unicode;  // the window's messages are wide, and so are those passed on
};

// Looked up for every message: a window's own properties would each cost a call into the window system. Windows are
// used on one thread.
using SubclassTable = std::unordered_map<HWND, Subclass>;
SubclassTable& subclasses() { return immortal<SubclassTable>(); }

LRESULT call_previous(const Subclass& subclass, HWND window, UINT id, WPARAM wparam, LPARAM lparam) {
    const auto call = subclass.unicode ? CallWindowProcW : CallWindowProcA;
    return call(subclass.previous, window, id, wparam, lparam);
}

LONG_PTR set_procedure(HWND window, bool unicode, LONG_PTR procedure) {
    return (unicode ? SetWindowLongPtrW : SetWindowLongPtrA)(window, GWLP_WNDPROC, procedure);
}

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

Window* Window::find(HWND window) {
    const SubclassTable& table = subclasses();
    const auto found = table.find(window);
    return found != table.end() ? found->second.object : nullptr;
}

void Window::attach(HWND window) {
    if (!window) return;
    SubclassTable& table = subclasses();
    const auto [found, added] = table.try_emplace(window, Subclass{this, nullptr, IsWindowUnicode(window) != FALSE});
    if (!added) {
        // Still in the window's chain from an object before.
        found->second.object = this;
        handle_ = window;
        return;
    }
    const LONG_PTR own = reinterpret_cast<LONG_PTR>(&procedure);
    found->second.previous = reinterpret_cast<WNDPROC>(set_procedure(window, found->second.unicode, own));
    if (!found->second.previous) {
        table.erase(found);
        return;
    }
    handle_ = window;
}

void Window::create_plain(HWND parent, DWORD style, DWORD extended_style, int id) {
    attach(CreateWindowExA(extended_style, plain_class(), "", style, 0, 0, 0, 0, parent, child_id(id),
                           GetModuleHandleA(nullptr), nullptr));
}

HWND Window::detach() {
    HWND window = std::exchange(handle_, nullptr);
    SubclassTable& table = subclasses();
    const auto found = window ? table.find(window) : table.end();
    if (found == table.end() || found->second.object != this) return window;
    Subclass& subclass = found->second;
    const auto get_procedure = subclass.unicode ? GetWindowLongPtrW : GetWindowLongPtrA;
    if (get_procedure(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&procedure)) {
        subclass.object = nullptr;
        return window;
    }
    set_procedure(window, subclass.unicode, reinterpret_cast<LONG_PTR>(subclass.previous));
    table.erase(found);
    return window;
}

void Window::destroy() {
    if (HWND window = detach()) DestroyWindow(window);
}

LRESULT Window::pass_on(const Message& message) const {
    const SubclassTable& table = subclasses();
    const auto found = handle_ ? table.find(handle_) : table.end();
    if (found == table.end()) return 0;
    return call_previous(found->second, handle_, message.id, message.wparam, message.lparam);
}

LRESULT CALLBACK Window::procedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam) try {
    SubclassTable& table = subclasses();
    const auto found = table.find(window);
    if (found == table.end()) return DefWindowProcA(window, id, wparam, lparam);
    // A copy: the object may let the window go, or be deleted, while it handles the message.
    const Subclass subclass = found->second;
    if (id == WM_NCDESTROY) {
        const LRESULT result = call_previous(subclass, window, id, wparam, lparam);
        table.erase(window);
        if (subclass.object) {
            subclass.object->handle_ = nullptr;
            subclass.object->on_destroyed();
        }
        return result;
    }
    if (!subclass.object) return call_previous(subclass, window, id, wparam, lparam);
    // A message that cannot be handled (memory has run out) goes to the window's own procedure.
    Window& self = *subclass.object;
    const Answer answer = mw_within_boundary([&] { return self.on_message({id, wparam, lparam}); }, Answer());
    if (answer) return *answer;
    // Nothing is passed on for a window that the object destroyed.
    return IsWindow(window) ? call_previous(subclass, window, id, wparam, lparam) : 0;
} catch (...) {
    // Nothing thrown here crosses into the system's dispatch of the message.
    return DefWindowProcA(window, id, wparam, lparam);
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
