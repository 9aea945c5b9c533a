// Shares the client area of the host's frame window among its bars.
#pragma once

#include <memory>
#include <vector>

#include "kovmfc/dock_bar.h"

namespace kov::mfc {

// Asks a bar to take its place out of the RECT that lParam points to.
inline constexpr UINT size_parent_message = 0x361;

// The host's own status bar, at the bottom of the frame.
class SMPxMwStatusBar : public Window {
public:
    explicit SMPxMwStatusBar(HWND window) { attach(window); }
    ~SMPxMwStatusBar() override { detach(); }

    // For what the host's procedure passes on. False leaves the message to the host.
    bool handle_request(const Message& message);

private:
    std::optional<int> fixed_height_;
};

class SMPxMwCFrameWnd {
public:
    explicit SMPxMwCFrameWnd(HWND window);
    ~SMPxMwCFrameWnd();

    // Null once the host has let the library go, or has destroyed the window.
    HWND window() const { return IsWindow(window_) ? window_ : nullptr; }
    void release();

    void add_status_bar(HWND window);
    void add(ControlBar& bar) { bars_.push_back(&bar); }
    void remove(ControlBar& bar) { std::erase(bars_, &bar); }
    const std::vector<std::unique_ptr<DockBar>>& dock_bars() const { return dock_bars_; }
    DockBar* dock_bar(int side) const;

    void request_layout() { layout_pending_ = true; }
    bool layout_pending() const { return layout_pending_; }
    // Answers what is left for the host.
    RECT lay_out();
    // Has the host fit its client window into that.
    void notify_host();
    // Puts a floating bar that lies under the frame over it again, as a window that the frame owns lies. The window
    // system may leave the frame over them as it activates it in place of a dialog of its own that has closed, and
    // the bars would stay hidden behind it. The idle pass calls this, and so does every mouse message of the frame's
    // thread as it is taken, so that a press that follows the pointer onto a bar goes to the bar. Answers whether it
    // put one back.
    bool keep_floating_bars_above();

private:
    class EnablingWatch;
    class MouseWatch;

    // A dialog or a box that holds the frame disables it, and the window system the windows within it. The bars that
    // float, in windows of their own, follow here.
    void follow_enabling(bool enabled);
    // A press that the window system has given one of the frame's windows, at a point where a floating bar that lay
    // under the frame lies over it again, goes to the bar in its place. Answers whether it did.
    bool hand_press_to_bar(UINT message, const MOUSEHOOKSTRUCT& mouse) const;

    HWND window_;
    std::unique_ptr<EnablingWatch> enabling_watch_;
    std::unique_ptr<MouseWatch> mouse_watch_;
    std::unique_ptr<SMPxMwStatusBar> status_bar_;
    std::vector<std::unique_ptr<DockBar>> dock_bars_;
    std::vector<ControlBar*> bars_;
    RECT rest_{};
    RECT notified_rest_{};
    bool layout_pending_ = false;
};

}  // namespace kov::mfc
