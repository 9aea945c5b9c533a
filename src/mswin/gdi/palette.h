// The application palette, for displays that work with one. On any other display it does not exist, colours stay as
// they are, and everything here does nothing.
#pragma once

#include <windows.h>

#include <memory>

#include "pictures/palette_allocator.h"

namespace kov {

// px_ok; px_not_applicable when the display has no palette; px_cannot_create.
int mw_palette_create();
void mw_palette_free();
HPALETTE mw_palette_get();
inline bool mw_palette_in_use() { return mw_palette_get() != nullptr; }

// The value to paint a colour with. Its entry is held for good; a PaletteColor gives it back.
COLORREF mw_color_to_palette_index(COLORREF rgb, Partner partner = Partner::none);
// The plain RGB colour of such a value.
COLORREF mw_color_to_palette(COLORREF value);

// Holds a colour's entry. Copies share the hold; the entry is released at the flush after the last has gone.
class PaletteColor {
public:
    PaletteColor() = default;
    PaletteColor(COLORREF rgb, Partner partner);
    COLORREF value() const { return value_; }

private:
    struct Hold;
    COLORREF value_ = 0;
    std::shared_ptr<Hold> hold_;
};
// To be called when a screen's window has gone.
void mw_palette_release_flush();

// Selects and realises the palette until the scope ends; the previous one goes back as a background palette.
class [[nodiscard]] SelectedPalette {
public:
    explicit SelectedPalette(HDC dc);
    SelectedPalette(const SelectedPalette&) = delete;
    SelectedPalette& operator=(const SelectedPalette&) = delete;
    ~SelectedPalette();

private:
    HDC dc_;
    HPALETTE previous_;
};
// The same for a device context that the system takes back, as in WM_CTLCOLOR. Returns the previous palette, or null.
HPALETTE mw_palette_select(HDC dc);

// For WM_QUERYNEWPALETTE: true when colours changed, and the thread's windows have been told to repaint.
bool mw_palette_realize(HWND window);
// For WM_PALETTECHANGED.
void mw_palette_changed(HWND changed_by, HWND window);

}  // namespace kov
