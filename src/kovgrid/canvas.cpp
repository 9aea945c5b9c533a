#include "kovgrid/canvas.h"

#include <algorithm>

namespace kov::grid {
namespace {

constexpr int tenth_millimetres_per_inch = 254;
constexpr int printed_line_tenths = 3;

int units_per_inch_of(HDC dc, int resolution) {
    switch (GetMapMode(dc)) {
        case MM_LOMETRIC: return tenth_millimetres_per_inch;
        case MM_HIMETRIC: return 10 * tenth_millimetres_per_inch;
        case MM_LOENGLISH: return 100;
        case MM_HIENGLISH: return 1000;
        case MM_TWIPS: return 1440;
        default: return std::max(GetDeviceCaps(dc, resolution), 1);
    }
}

Scale scale_of(HDC dc, int resolution) {
    return {units_per_inch_of(WindowDc(nullptr), resolution), units_per_inch_of(dc, resolution)};
}

Owned<HPEN> solid_pen(int width, COLORREF color) { return Owned<HPEN>(CreatePen(PS_SOLID, width, color)); }

}  // namespace

int Scale::convert(int length, int multiplier, int divisor) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{length} * multiplier / divisor, INT32_MIN / 2, INT32_MAX / 2));
}

Scale horizontal_scale(HDC dc) { return scale_of(dc, LOGPIXELSX); }
Scale vertical_scale(HDC dc) { return scale_of(dc, LOGPIXELSY); }

kg_paint_context::kg_paint_context(const Grid& painted, HDC target)
    : grid(painted),
      dc(target),
      units_per_inch(units_per_inch_of(target, LOGPIXELSY)),
      scroll{painted.columns.offset, painted.rows.offset},
      width(client_rect(painted.window).right) {
    make_pens();
}

kg_paint_context::kg_paint_context(const Grid& printed, const kg_print_job_rec& job)
    : grid(printed),
      dc(job.dc),
      printing(true),
      flags(job.flags),
      x(horizontal_scale(job.dc)),
      y(vertical_scale(job.dc)),
      units_per_inch(y.units_per_inch),
      origin{job.page_rect.left, job.page_rect.top},
      scroll{job.scroll_x, job.scroll_y},
      width(width_of(job.page_rect)),
      line_width(x.units_per_inch * printed_line_tenths / tenth_millimetres_per_inch) {
    make_pens();
}

void kg_paint_context::make_pens() {
    black_pen = solid_pen(line_width, black);
    light_pen = solid_pen(line_width, default_background);
    shadow_pen = solid_pen(line_width, GetSysColor(COLOR_BTNSHADOW));
    highlight_pen = solid_pen(line_width, GetSysColor(COLOR_BTNHIGHLIGHT));
    // A host's grid without any column shows as a plain area.
    if (!printing && !grid.column_host_pointers[1]) return;

    const auto line_pen = [&](kg_style_ex wanted, COLORREF color) -> Owned<HPEN> {
        if (!grid.has(KG_GRID_LINES) || !(grid.style_flags_ex & wanted)) return nullptr;
        return printing ? solid_pen(x.units_per_inch / tenth_millimetres_per_inch, black) : solid_pen(1, color);
    };
    horizontal_pen = line_pen(KG_EX_HORIZONTAL_LINES, grid.rows.line_color);
    vertical_pen = line_pen(KG_EX_VERTICAL_LINES, grid.columns.line_color);
    const LOGBRUSH dots{BS_SOLID, black, 0};
    dotted_pen.reset(ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &dots, 0, nullptr));
}

RECT kg_paint_context::place(const RECT& rect) const {
    return moved(grid.has(KG_RIGHT_TO_LEFT) ? mirrored(rect, width) : rect, origin.x, origin.y);
}

RECT kg_paint_context::unplace(const RECT& rect) const {
    const RECT at_origin = moved(rect, -origin.x, -origin.y);
    return grid.has(KG_RIGHT_TO_LEFT) ? mirrored(at_origin, width) : at_origin;
}

RECT kg_paint_context::scaled(const RECT& pixels) const {
    return {x.to_output(pixels.left), y.to_output(pixels.top), x.to_output(pixels.right), y.to_output(pixels.bottom)};
}

HFONT kg_paint_context::font_for(const SharedLook& look) {
    if (!printing || look->attr().font) return look->font();
    if (look != printed_look_) {
        printed_look_ = look;
        printed_font_ = make_font(look->attr(), units_per_inch);
    }
    return printed_font_.get();
}

}  // namespace kov::grid
