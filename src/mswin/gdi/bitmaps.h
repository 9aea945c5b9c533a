// Device-dependent bitmaps, and their conversion to and from device-independent ones.
#pragma once

#include <windows.h>

#include <optional>

#include "mswin/gdi/handles.h"
#include "pictures/dib.h"

namespace kov {

SIZE mw_bitmap_size(HBITMAP bitmap);
// One of the OBM_ bitmaps.
Bitmap mw_system_bitmap(int id);

// Null on failure.
Bitmap mw_capture_bitmap(HDC source, const RECT& rect);
// The bitmap must not be selected into a device context. More than 16 bits a pixel become 24.
std::optional<Dib> mw_bitmap_to_dib(HDC dc, HBITMAP bitmap);
// Pixels of the transparent colour index leave the destination as it is.
void mw_dib_draw(HDC dc, const RECT& target, const Dib& dib, std::optional<int> transparent_index = std::nullopt);

enum class Wallpaper { tiled, centred };
// `origin` is how far the contents are scrolled: tiles cover that much more.
void mw_bitmap_tile(HBITMAP bitmap, POINT origin, const RECT& rect, HDC dc, Wallpaper style);

}  // namespace kov
