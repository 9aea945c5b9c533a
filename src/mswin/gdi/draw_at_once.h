// Drawing that reaches a device context in one go.
#pragma once

#include <windows.h>

#include "mswin/gdi/handles.h"

namespace kov {

// Draws `area` of `dc` on a sheet first and puts it there in one go. A window that clears its place and then draws on
// it holds each stage of its drawing for a moment, and whoever shows or copies its pixels meanwhile (the display, as
// it takes them while the program paints) shows it blank or half drawn; so it goes from its last picture straight to
// the next. Without the memory for a sheet, `draw` draws on `dc` itself.
template <typename Draw>
void draw_at_once(HDC dc, const RECT& area, Draw&& draw) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const OwnedDc sheet_dc(width > 0 && height > 0 ? CreateCompatibleDC(dc) : nullptr);
    const Bitmap sheet(sheet_dc ? CreateCompatibleBitmap(dc, width, height) : nullptr);
    if (!sheet) return draw(dc);
    const SelectedObject selected(sheet_dc.get(), sheet.get());
    SetViewportOrgEx(sheet_dc.get(), -area.left, -area.top, nullptr);
    draw(sheet_dc.get());
    BitBlt(dc, area.left, area.top, width, height, sheet_dc.get(), area.left, area.top, SRCCOPY);
}

}  // namespace kov
