#include "kovmfc/control_bar.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kov::mfc {
namespace {

constexpr DWORD floating_style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
// How near a side of the frame the pointer must come for a bar to dock there.
constexpr int docking_reach = 12;

SIZE floating_frame_size(SIZE inside) {
    RECT rect = rect_at({}, inside);
    AdjustWindowRectEx(&rect, floating_style, FALSE, WS_EX_TOOLWINDOW);
    return {width_of(rect), height_of(rect)};
}

void recalculate_borders(HWND window) {
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

class ControlBar::FloatingFrame : public Window {
public:
    explicit FloatingFrame(ControlBar& bar) : bar_(bar) {
        HWND frame = bar.frame_.window();
        create_plain(frame, floating_style, WS_EX_TOOLWINDOW);
        if (frame && !IsWindowEnabled(frame)) EnableWindow(handle(), FALSE);
        SetWindowTextA(handle(), bar.title_.c_str());
        dock_bar_.emplace(handle(), floating_site);
    }

    HWND holder() const { return dock_bar_->handle(); }

    void lay_out() {
        const SIZE size = bar_.fit();
        const RECT now = window_rect(handle());
        place_window(handle(), rect_at({now.left, now.top}, floating_frame_size(size)));
        place_window(holder(), rect_at({}, size));
        place_window(bar_.handle(), rect_at({}, size));
        if (!mfc::is_shown(handle())) ShowWindow(handle(), SW_SHOWNA);
    }

private:
    Answer on_message(const Message& message) override {
        const bool on_caption = message.wparam == HTCAPTION;
        switch (message.id) {
            case WM_NCLBUTTONDOWN:
                if (!on_caption) return std::nullopt;
                bar_.begin_drag(point_of(message));
                return 0;
            case WM_NCLBUTTONDBLCLK:
                if (on_caption) bar_.toggle_floating();
                return 0;
            case WM_GETMINMAXINFO: reinterpret_cast<MINMAXINFO*>(message.lparam)->ptMinTrackSize = {}; return 0;
            case WM_EXITSIZEMOVE: bar_.set_floating_width(width_of(window_rect(handle()))); break;
            case WM_CLOSE: bar_.show(false); break;
            default: return std::nullopt;
        }
        bar_.settle();
        return 0;
    }

    ControlBar& bar_;
    std::optional<DockBar> dock_bar_;
};

struct ControlBar::Drag {
    POINT start;
    RECT origin;                // of what was picked up
    std::optional<int> site{};  // where it would land; nothing while it would stay
    RECT place{};
    Outline outline{};
};

ControlBar::ControlBar(SMPxMwCFrameWnd& frame, std::string title) : frame_(frame), title_(std::move(title)) {
    frame.add(*this);
}

ControlBar::~ControlBar() {
    destroy_windows();
    frame_.remove(*this);
    frame_.request_layout();
}

void ControlBar::destroy_windows() {
    if (dock_bar_) dock_bar_->remove(*this);
    dock_bar_ = nullptr;
    floating_ = false;
    destroy();
    floating_frame_.reset();
}

// The window system disables the frame's own windows with it, but not a window of another that it owns.
void ControlBar::follow_frame_enabling(bool enabled) {
    if (floating_frame_) EnableWindow(floating_frame_->handle(), enabled);
}

HWND ControlBar::floating_window() const { return floating_ ? floating_frame_->handle() : nullptr; }

int ControlBar::floating_room() const { return floating_width_ - floating_frame_size({}).cx; }

void ControlBar::allow_sites(int allowed) {
    if (std::exchange(allowed_sites_, allowed) != allowed) recalculate_borders(handle());
}

void ControlBar::show(bool on) {
    if (!handle() || on == is_shown()) return;
    ShowWindow(handle(), on ? SW_SHOWNA : SW_HIDE);
    if (floating_ && !on) ShowWindow(floating_window(), SW_HIDE);
    frame_.request_layout();
}

void ControlBar::enter(HWND parent) {
    if (GetParent(handle()) != parent) SetParent(handle(), parent);
    recalculate_borders(handle());
    frame_.request_layout();
}

void ControlBar::dock(int side, const RECT& wanted) {
    DockBar* target = frame_.dock_bar(side);
    if (!target) return;
    if (dock_bar_ && dock_bar_ != target) dock_bar_->remove(*this);
    if (floating_) ShowWindow(floating_window(), SW_HIDE);
    floating_ = false;
    dock_bar_ = target;
    target->insert(*this, wanted);
    enter(target->handle());
}

void ControlBar::float_at(POINT corner) {
    if (dock_bar_) {
        last_side_ = dock_bar_->side();
        last_docked_ = mapped(window_rect(handle()), nullptr, frame_.window());
        std::exchange(dock_bar_, nullptr)->remove(*this);
    }
    if (!floating_frame_) floating_frame_ = std::make_unique<FloatingFrame>(*this);
    floating_ = true;
    SetWindowPos(floating_window(), nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    enter(floating_frame_->holder());
}

void ControlBar::lay_out_undocked(RECT& rest) {
    if (dock_bar_ || !is_shown()) return;
    if (floating_) return floating_frame_->lay_out();
    place_window(handle(), take_strip(rest, PV_TOOLBAR_TOP, fit().cy));
}

void ControlBar::begin_drag(POINT pointer) {
    if (!(allowed_sites_ & all_sites)) return;
    SetCapture(handle());
    drag_ = std::make_unique<Drag>(pointer, window_rect(floating_ ? floating_window() : handle()));
}

void ControlBar::follow_drag(POINT pointer, bool keep_floating) {
    Drag& drag = *drag_;
    const POINT moved{pointer.x - drag.start.x, pointer.y - drag.start.y};
    if (!drag.site && std::abs(moved.x) + std::abs(moved.y) < GetSystemMetrics(SM_CXDRAG)) return;

    drag.site = may_float() ? std::optional<int>(PV_TOOLBAR_FLOAT) : std::nullopt;
    drag.place = offset(drag.origin, moved.x, moved.y);
    for (const auto& target : frame_.dock_bars()) {
        const RECT reach = inflated(window_rect(target->handle()), docking_reach);
        if ((keep_floating && may_float()) || !(allowed_sites_ & target->side()) || !PtInRect(&reach, pointer))
            continue;

        // The pointer chooses the row, so the bar is centred on it.
        const RECT own = window_rect(handle());
        const bool turns = target->is_vertical() != is_vertical();
        const SIZE size = turns ? SIZE{height_of(own), width_of(own)} : SIZE{width_of(own), height_of(own)};
        const POINT corner = turns ? pointer : POINT{drag.place.left, drag.place.top};
        drag.place = rect_at(
            target->is_vertical() ? POINT{pointer.x - size.cx / 2, corner.y} : POINT{corner.x, pointer.y - size.cy / 2},
            size);
        drag.site = target->side();
        break;
    }
    drag.outline.move_to(drag.site ? drag.place : RECT{});
}

void ControlBar::end_drag() {
    const std::optional<int> site = drag_->site;
    const RECT place = drag_->place;
    drag_.reset();
    ReleaseCapture();
    if (!site) return;
    if (*site == PV_TOOLBAR_FLOAT) {
        float_at({place.left, place.top});
    } else {
        dock(*site, place);
    }
    settle();
}

void ControlBar::toggle_floating() {
    if (floating_) {
        const int side = allowed_sites_ & last_side_ ? last_side_ : first_site(allowed_sites_ & all_sides);
        dock(side, mapped(last_docked_, frame_.window(), nullptr));
    } else if (may_float()) {
        const RECT last = window_rect(floating_frame_ ? floating_frame_->handle() : handle());
        float_at({last.left, last.top});
    }
    settle();
}

void ControlBar::settle() {
    frame_.lay_out();
    frame_.notify_host();
    on_placed_by_user();
}

Answer ControlBar::on_message(const Message& message) {
    switch (message.id) {
        case WM_NCHITTEST: return HTCLIENT;  // The borders and the gripper are handles too.
        case WM_LBUTTONDOWN:
            if (!is_handle(point_of(message))) break;
            begin_drag(mapped(point_of(message), handle(), nullptr));
            return 0;
        case WM_LBUTTONDBLCLK:
            if (!is_handle(point_of(message))) break;
            toggle_floating();
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            if (!drag_) break;
            follow_drag(mapped(point_of(message), handle(), nullptr), message.wparam & MK_CONTROL);
            if (message.id == WM_LBUTTONUP) end_drag();
            return 0;
        case WM_CAPTURECHANGED: drag_.reset(); break;
        default: break;
    }
    return std::nullopt;
}

}  // namespace kov::mfc
