// An object that stands for a window and sees its messages first.
#pragma once

#include <windows.h>

#include <optional>

namespace kov::mfc {

struct Message {
    UINT id;
    WPARAM wparam;
    LPARAM lparam;
};

// Nothing leaves a message to the window's own procedure.
using Answer = std::optional<LRESULT>;

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window() { destroy(); }

    // Null before the window is made and after it is gone.
    HWND handle() const { return handle_; }

    // The object of a window, if it is of that class.
    template <typename Derived>
    static Derived* of(HWND window) {
        return dynamic_cast<Derived*>(find(window));
    }

    // Destroys the window, without `on_destroyed`.
    void destroy();

protected:
    void attach(HWND window);
    // Makes a window that does nothing of its own but paint a button-coloured background.
    void create_plain(HWND parent, DWORD style, DWORD extended_style = 0, int id = 0);
    // Lets the window live on by itself.
    HWND detach();

    virtual Answer on_message(const Message&) { return std::nullopt; }
    // Somebody else has destroyed the window. The object may delete itself.
    virtual void on_destroyed() {}
    LRESULT pass_on(const Message& message) const;

private:
    static Window* find(HWND window);
    static LRESULT CALLBACK procedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam);

    HWND handle_ = nullptr;
};

// The names of the library's own window classes begin so.
inline constexpr char own_class_prefix[] = "Afx";

inline int width_of(const RECT& rect) { return rect.right - rect.left; }
inline int height_of(const RECT& rect) { return rect.bottom - rect.top; }
inline RECT rect_at(POINT corner, SIZE size) { return {corner.x, corner.y, corner.x + size.cx, corner.y + size.cy}; }
inline RECT offset(RECT rect, int x, int y) { return {rect.left + x, rect.top + y, rect.right + x, rect.bottom + y}; }
inline RECT inflated(RECT rect, int by) { return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by}; }
inline HMENU child_id(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

RECT window_rect(HWND window);
RECT client_rect(HWND window);
// From one window's client coordinates to another's; null is the display.
RECT mapped(RECT rect, HWND from, HWND to);
POINT mapped(POINT point, HWND from, HWND to);
POINT point_of(const Message& mouse_message);
// Whether the window itself is shown, whatever its parents are.
bool is_shown(HWND window);
// In its parent's coordinates. False, and nothing is repainted, when it stands there already.
bool place_window(HWND window, const RECT& rect);

// Paints a window between BeginPaint and EndPaint.
class [[nodiscard]] Painting {
public:
    explicit Painting(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;
    ~Painting() { EndPaint(window_, &paint_); }

    operator HDC() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// The inverted frame that shows where something dragged would land.
class Outline {
public:
    Outline() = default;
    Outline(const Outline&) = delete;
    Outline& operator=(const Outline&) = delete;
    ~Outline() { invert(); }

    // In display coordinates.
    void move_to(const RECT& rect);

private:
    void invert() const;

    RECT rect_{};
};

}  // namespace kov::mfc
