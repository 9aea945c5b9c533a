// A bar that docks at the sides of the frame or floats over it, and that the user drags from one to the other.
#pragma once

#include <memory>
#include <string>

#include "kovmfc/dock_frame.h"

namespace kov::mfc {

// Until it is docked or floated, it lies across the top of the frame.
class ControlBar : public Window {
public:
    ControlBar(SMPxMwCFrameWnd& frame, std::string title);
    ~ControlBar() override;

    // The size of its window, once the contents are arranged for the place where it stands.
    virtual SIZE fit() = 0;

    bool is_shown() const { return mfc::is_shown(handle()); }
    bool is_floating() const { return floating_; }
    bool is_vertical() const { return dock_bar_ && dock_bar_->is_vertical(); }
    bool may_float() const { return (allowed_sites_ & PV_TOOLBAR_FLOAT) != 0; }
    // Null unless it floats.
    HWND floating_window() const;
    // 0 unless it is docked.
    int docked_side() const { return dock_bar_ ? dock_bar_->side() : 0; }

    // These take effect with the frame's next layout. Coordinates are the display's.
    void allow_sites(int allowed);
    void show(bool on);
    void dock(int side, const RECT& wanted);
    void float_at(POINT corner);
    // Of the floating frame; the contents wrap within it.
    void set_floating_width(int width) { floating_width_ = width; }

    void lay_out_undocked(RECT& rest);
    void destroy_windows();
    // Its floating frame takes input while the host's frame does.
    void follow_frame_enabling(bool enabled);

protected:
    SMPxMwCFrameWnd& frame() const { return frame_; }
    const std::string& title() const { return title_; }
    // What the floating frame leaves for the bar's window.
    int floating_room() const;

    // Whether a point of the client area is one that the bar is dragged by.
    virtual bool is_handle(POINT point) const = 0;
    virtual void on_placed_by_user() = 0;
    Answer on_message(const Message& message) override;

private:
    class FloatingFrame;
    struct Drag;

    void enter(HWND parent);
    void begin_drag(POINT pointer);
    void follow_drag(POINT pointer, bool keep_floating);
    void end_drag();
    void toggle_floating();
    void settle();

    SMPxMwCFrameWnd& frame_;
    std::string title_;
    int allowed_sites_ = 0;
    DockBar* dock_bar_ = nullptr;
    bool floating_ = false;
    int floating_width_ = MAXSHORT;
    std::unique_ptr<FloatingFrame> floating_frame_;  // kept, hidden, while the bar is docked
    int last_side_ = PV_TOOLBAR_TOP;
    RECT last_docked_{};
    std::unique_ptr<Drag> drag_;
};

}  // namespace kov::mfc
