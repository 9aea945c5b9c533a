// The classic three-dimensional look: four system colours, and frames of one-pixel lines.
#pragma once

#include <windows.h>

#include "runtime/flags.h"

namespace kov {

enum class Color3d { highlight, face, shadow, frame };
enum class Edges3d : unsigned { horizontal = 0x1, vertical = 0x2, all = 0x3 };

COLORREF wc3d_color(Color3d color);
// Belongs to the system, and follows its colours.
HBRUSH wc3d_brush(Color3d color);

void wc3d_frame(HDC dc, const RECT& rect, Color3d top_left, Color3d bottom_right, Flags<Edges3d> edges);
// These draw just outside the rectangle.
void wc3d_raised(HDC dc, const RECT& rect);
void wc3d_sunken(HDC dc, const RECT& rect);
void wc3d_etched(HDC dc, const RECT& rect, Flags<Edges3d> edges);

// The answer to a WM_CTLCOLOR message for something that has the face colour.
HBRUSH wc3d_ctlcolor(HDC dc);

}  // namespace kov
