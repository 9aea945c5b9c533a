// Ownership of GDI objects, and small conveniences over them.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <memory>
#include <type_traits>

namespace kov::grid {

struct ObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
template <typename Handle>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, ObjectDeleter>;

// The context of a window's client area; of the screen for a null window.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() { ReleaseDC(window_, dc_); }

    operator HDC() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// Selects an object, unless it is null, until the scope ends.
class [[nodiscard]] Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;
    ~Selected() {
        if (previous_) SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Narrows the clipping until the scope ends, and then restores all the context's state.
class [[nodiscard]] Clipped {
public:
    Clipped(HDC dc, const RECT& rect) : dc_(dc), state_(SaveDC(dc)) {
        IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    }
    Clipped(const Clipped&) = delete;
    Clipped& operator=(const Clipped&) = delete;
    ~Clipped() { RestoreDC(dc_, state_); }

private:
    HDC dc_;
    int state_;
};

inline int width_of(const RECT& rect) { return rect.right - rect.left; }
inline int height_of(const RECT& rect) { return rect.bottom - rect.top; }
inline bool is_empty(const RECT& rect) { return width_of(rect) <= 0 || height_of(rect) <= 0; }
inline RECT moved(const RECT& rect, int dx, int dy) {
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}
inline RECT shrunk(const RECT& rect, int dx, int dy) {
    return {rect.left + dx, rect.top + dy, rect.right - dx, rect.bottom - dy};
}
inline RECT mirrored(const RECT& rect, int width) {
    return {width - rect.right, rect.top, width - rect.left, rect.bottom};
}

inline RECT intersection(const RECT& a, const RECT& b) {
    RECT both{};
    IntersectRect(&both, &a, &b);
    return both;
}

inline RECT client_rect(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

inline RECT to_window(RECT rect, HWND from, HWND to) {
    MapWindowPoints(from, to, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

inline TEXTMETRICA text_metrics(HDC dc) {
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    return metrics;
}

// The last point is not drawn.
inline void draw_lines(HDC dc, HGDIOBJ pen, std::initializer_list<POINT> points) {
    const Selected selected(dc, pen);
    Polyline(dc, points.begin(), static_cast<int>(points.size()));
}

inline void draw_frame(HDC dc, HGDIOBJ pen, const RECT& rect) {
    const Selected selected_pen(dc, pen);
    const Selected no_brush(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
}

// What goes on one side when `spare` room is shared out; a lack of room counts one less.
inline int half_of(int spare) {
    const int half = spare / 2;
    return half < 0 ? half + 1 : half;
}

}  // namespace kov::grid
