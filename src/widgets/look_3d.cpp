#include "widgets/look_3d.h"

namespace kov {
namespace {

// By Color3d.
constexpr int system_colors[] = {COLOR_BTNHIGHLIGHT, COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_WINDOWFRAME};

void fill(HDC dc, const RECT& line, Color3d color) { FillRect(dc, &line, wc3d_brush(color)); }

RECT grown(RECT rect) {
    InflateRect(&rect, 1, 1);
    return rect;
}

}  // namespace

COLORREF wc3d_color(Color3d color) { return GetSysColor(system_colors[static_cast<int>(color)]); }
HBRUSH wc3d_brush(Color3d color) { return GetSysColorBrush(system_colors[static_cast<int>(color)]); }

void wc3d_frame(HDC dc, const RECT& rect, Color3d top_left, Color3d bottom_right, Flags<Edges3d> edges) {
    if (edges.has(Edges3d::horizontal)) fill(dc, {rect.left, rect.top, rect.right, rect.top + 1}, top_left);
    if (edges.has(Edges3d::vertical)) {
        fill(dc, {rect.left, rect.top, rect.left + 1, rect.bottom}, top_left);
        fill(dc, {rect.right - 1, rect.top, rect.right, rect.bottom}, bottom_right);
    }
    if (edges.has(Edges3d::horizontal)) fill(dc, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, bottom_right);
}

void wc3d_raised(HDC dc, const RECT& rect) {
    wc3d_frame(dc, grown(rect), Color3d::highlight, Color3d::shadow, Edges3d::all);
}
void wc3d_sunken(HDC dc, const RECT& rect) {
    wc3d_frame(dc, grown(rect), Color3d::shadow, Color3d::highlight, Edges3d::all);
}

void wc3d_etched(HDC dc, const RECT& rect, Flags<Edges3d> edges) {
    wc3d_frame(dc, {rect.left - 1, rect.top - 1, rect.right, rect.bottom}, Color3d::shadow, Color3d::shadow, edges);
    wc3d_frame(dc, {rect.left, rect.top, rect.right + 1, rect.bottom + 1}, Color3d::highlight, Color3d::highlight,
               edges);
}

HBRUSH wc3d_ctlcolor(HDC dc) {
    SetBkColor(dc, wc3d_color(Color3d::face));
    return wc3d_brush(Color3d::face);
}

}  // namespace kov
