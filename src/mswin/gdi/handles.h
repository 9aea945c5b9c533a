// Owners of GDI objects and device contexts.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace kov {

template <auto destroy>
struct HandleDeleter {
    template <typename Handle>
    void operator()(Handle handle) const {
        destroy(handle);
    }
};

template <typename Handle>
using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, HandleDeleter<DeleteObject>>;
using Bitmap = GdiObject<HBITMAP>;
using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, HandleDeleter<DestroyIcon>>;
// From CreateCompatibleDC, CreateDC and their like.
using OwnedDc = std::unique_ptr<std::remove_pointer_t<HDC>, HandleDeleter<DeleteDC>>;

// The device context of a window's client area, or for null of the whole display; with `flags`, the one GetDCEx
// gives for them (DCX_WINDOW: of the whole window).
class [[nodiscard]] WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    WindowDc(HWND window, DWORD flags) : window_(window), dc_(GetDCEx(window, nullptr, flags)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }

    operator HDC() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// Keeps what a drawing sets in a device context (objects, colours, modes, clipping) from outliving the scope.
class [[nodiscard]] SavedDc {
public:
    explicit SavedDc(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
    SavedDc(const SavedDc&) = delete;
    SavedDc& operator=(const SavedDc&) = delete;
    ~SavedDc() {
        if (saved_ != 0) RestoreDC(dc_, saved_);
    }

private:
    HDC dc_;
    int saved_;
};

// Selects a font, brush, pen or bitmap until the scope ends. A null object changes nothing.
class [[nodiscard]] SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() {
        if (previous_) SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace kov
