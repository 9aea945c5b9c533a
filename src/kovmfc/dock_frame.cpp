#include "kovmfc/dock_frame.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "kovmfc/control_bar.h"

namespace kov::mfc {

bool SMPxMwStatusBar::handle_request(const Message& message) {
    constexpr WORD own_height = 0xFFFF;
    if (message.id == SB_SETMINHEIGHT) {
        const WORD height = LOWORD(message.wparam);
        fixed_height_ = height == own_height ? std::nullopt : std::optional<int>(height);
        return true;
    }
    if (message.id != size_parent_message) return false;
    if (!is_shown(handle())) return true;
    const int height = fixed_height_.value_or(height_of(window_rect(handle())));
    RECT strip = take_strip(*reinterpret_cast<RECT*>(message.lparam), PV_TOOLBAR_BOTTOM, height);
    strip.top = strip.bottom - height;  // It keeps its height in a frame that is too small.
    place_window(handle(), strip);
    return true;
}

// Sees the host's messages to its frame before the host does, and leaves them all to it.
class SMPxMwCFrameWnd::EnablingWatch : public Window {
public:
    EnablingWatch(SMPxMwCFrameWnd& frame, HWND window) : frame_(frame) { attach(window); }
    ~EnablingWatch() override { detach(); }

private:
    Answer on_message(const Message& message) override {
        if (message.id == WM_ENABLE) frame_.follow_enabling(message.wparam != FALSE);
        return std::nullopt;
    }

    SMPxMwCFrameWnd& frame_;
};

// Sees each mouse message of the frame's thread as it is taken. The window system chooses the window under the pointer
// as it takes the message, and the hook hears of it then: a bar put back over the frame here takes the press that
// comes after the pointer's move onto it, and a press taken while the frame lay over the bar is handed to the bar.
class SMPxMwCFrameWnd::MouseWatch {
public:
    explicit MouseWatch(SMPxMwCFrameWnd& frame) : frame_(frame) {
        const DWORD thread = GetWindowThreadProcessId(frame.window_, nullptr);
        hook_ = thread ? SetWindowsHookExA(WH_MOUSE, on_mouse, nullptr, thread) : nullptr;
        if (hook_) watched = &frame;
    }
    ~MouseWatch() {
        if (hook_) UnhookWindowsHookEx(hook_);
        if (watched == &frame_) watched = nullptr;
    }
    MouseWatch(const MouseWatch&) = delete;
    MouseWatch& operator=(const MouseWatch&) = delete;

private:
    static LRESULT CALLBACK on_mouse(int code, WPARAM wparam, LPARAM lparam) try {
        constexpr LRESULT discarded = 1;
        if (code < 0 || !watched || !watched->keep_floating_bars_above() || code != HC_ACTION)
            return CallNextHookEx(nullptr, code, wparam, lparam);
        if (watched->hand_press_to_bar(static_cast<UINT>(wparam), *reinterpret_cast<const MOUSEHOOKSTRUCT*>(lparam)))
            return discarded;
        return CallNextHookEx(nullptr, code, wparam, lparam);
    } catch (...) {
        // Nothing thrown here crosses into the system's dispatch of the mouse message, which goes on as it would.
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    // One frame is watched: the host has one.
    static inline SMPxMwCFrameWnd* watched = nullptr;
    SMPxMwCFrameWnd& frame_;
    HHOOK hook_ = nullptr;
};

SMPxMwCFrameWnd::SMPxMwCFrameWnd(HWND window)
    : window_(window),
      enabling_watch_(std::make_unique<EnablingWatch>(*this, window)),
      mouse_watch_(std::make_unique<MouseWatch>(*this)) {
    for (const Site& site : sites) {
        if (site.bit & all_sides) dock_bars_.push_back(std::make_unique<DockBar>(window, site));
    }
}

SMPxMwCFrameWnd::~SMPxMwCFrameWnd() = default;

void SMPxMwCFrameWnd::follow_enabling(bool enabled) {
    // A press on a button, or a drag, begun before the frame was disabled gives nothing when it is let go.
    if (!enabled && Window::of<ControlBar>(GetCapture())) ReleaseCapture();
    for (ControlBar* bar : bars_) bar->follow_frame_enabling(enabled);
}

bool SMPxMwCFrameWnd::keep_floating_bars_above() {
    if (!window()) return false;
    const auto lies_above_frame = [&](HWND window) {
        for (HWND upper = GetWindow(window_, GW_HWNDPREV); upper; upper = GetWindow(upper, GW_HWNDPREV)) {
            if (upper == window) return true;
        }
        return false;
    };
    bool put_back = false;
    for (const ControlBar* bar : bars_) {
        HWND floating = bar->floating_window();
        if (!floating || !mfc::is_shown(floating) || lies_above_frame(floating)) continue;
        // Just over the frame: over every other window would put it over other programs' windows too.
        HWND upper = GetWindow(window_, GW_HWNDPREV);
        if (upper && (GetWindowLongA(upper, GWL_EXSTYLE) & WS_EX_TOPMOST)) upper = HWND_TOP;
        SetWindowPos(floating, upper ? upper : HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        put_back = true;
    }
    return put_back;
}

namespace {

// A press, and the button's own messages for a press in a window's client area and in its frame; a double click's
// second press is a plain one in the window that it goes to instead.
struct Press {
    UINT client;
    UINT frame;
    WPARAM button_flag;
};

std::optional<Press> press_of(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK: return Press{WM_LBUTTONDOWN, WM_NCLBUTTONDOWN, MK_LBUTTON};
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONDBLCLK: return Press{WM_RBUTTONDOWN, WM_NCRBUTTONDOWN, MK_RBUTTON};
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_NCMBUTTONDOWN:
        case WM_NCMBUTTONDBLCLK: return Press{WM_MBUTTONDOWN, WM_NCMBUTTONDOWN, MK_MBUTTON};
        default: return std::nullopt;
    }
}

WPARAM held_keys(WPARAM pressed) {
    constexpr std::pair<int, WPARAM> flags[] = {{VK_SHIFT, MK_SHIFT},
                                                {VK_CONTROL, MK_CONTROL},
                                                {VK_LBUTTON, MK_LBUTTON},
                                                {VK_RBUTTON, MK_RBUTTON},
                                                {VK_MBUTTON, MK_MBUTTON}};
    WPARAM keys = pressed;
    for (const auto& [key, flag] : flags) {
        if (GetKeyState(key) < 0) keys |= flag;
    }
    return keys;
}

LPARAM point_parameter(POINT point) { return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)); }

}  // namespace

// The press is posted, so that it comes before the release and whatever else the user did next.
bool SMPxMwCFrameWnd::hand_press_to_bar(UINT message, const MOUSEHOOKSTRUCT& mouse) const {
    const std::optional<Press> press = press_of(message);
    if (!press || GetCapture() || GetAncestor(mouse.hwnd, GA_ROOT) != window_) return false;
    HWND under = WindowFromPoint(mouse.pt);
    const HWND top = under ? GetAncestor(under, GA_ROOT) : nullptr;
    const bool on_bar =
        top && std::ranges::any_of(bars_, [&](const ControlBar* bar) { return bar->floating_window() == top; });
    if (!on_bar || !IsWindowEnabled(under)) return false;
    const LRESULT hit = SendMessageA(under, WM_NCHITTEST, 0, point_parameter(mouse.pt));
    if (hit == HTCLIENT) {
        POINT client = mouse.pt;
        ScreenToClient(under, &client);
        return PostMessageA(under, press->client, held_keys(press->button_flag), point_parameter(client)) != 0;
    }
    if (hit == HTNOWHERE || hit == HTTRANSPARENT || hit == HTERROR) return false;
    return PostMessageA(under, press->frame, static_cast<WPARAM>(hit), point_parameter(mouse.pt)) != 0;
}

void SMPxMwCFrameWnd::release() {
    mouse_watch_.reset();
    enabling_watch_.reset();
    for (ControlBar* bar : bars_) bar->destroy_windows();
    for (const auto& dock_bar : dock_bars_) dock_bar->destroy();
    status_bar_.reset();
    window_ = nullptr;
}

void SMPxMwCFrameWnd::add_status_bar(HWND window) {
    status_bar_.reset();
    status_bar_ = std::make_unique<SMPxMwStatusBar>(window);
    lay_out();
}

DockBar* SMPxMwCFrameWnd::dock_bar(int side) const {
    for (const auto& dock_bar : dock_bars_) {
        if (dock_bar->side() == side) return dock_bar.get();
    }
    return nullptr;
}

RECT SMPxMwCFrameWnd::lay_out() {
    RECT rest = client_rect(window_);
    if (!window() || IsIconic(window_)) return rest;
    if (status_bar_) SendMessageA(status_bar_->handle(), size_parent_message, 0, reinterpret_cast<LPARAM>(&rest));
    for (const auto& dock_bar : dock_bars_) dock_bar->lay_out(rest);
    for (ControlBar* bar : bars_) bar->lay_out_undocked(rest);
    rest_ = rest;
    layout_pending_ = false;
    return rest;
}

void SMPxMwCFrameWnd::notify_host() {
    if (!window() || IsIconic(window_)) return;
    const RECT area = client_rect(window_);
    SendMessageA(window_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(area.right, area.bottom));
    // The host's window has taken along the pixels of any bar that was moved over it first.
    if (EqualRect(&rest_, &notified_rest_)) return;
    notified_rest_ = rest_;
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace kov::mfc
