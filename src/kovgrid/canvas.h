// What a grid is painted on: its window, or a page.
#pragma once

#include "kovgrid/grid.h"

namespace kov::grid {

// From the grid's pixels to the output's units and back, in one direction.
struct Scale {
    int to_output(int pixels) const { return convert(pixels, units_per_inch, pixels_per_inch); }
    int to_pixels(int units) const { return convert(units, pixels_per_inch, units_per_inch); }
    static int convert(int length, int multiplier, int divisor);

    int pixels_per_inch = 1;
    int units_per_inch = 1;
};

struct kg_paint_context {
    // For the window.
    kg_paint_context(const Grid& painted, HDC target);
    // For the job's current page.
    kg_paint_context(const Grid& printed, const kg_print_job_rec& job);

    bool has(kg_print_flag flag) const { return (flags & flag) != 0; }
    // A rectangle of the layout, in the output's units and already scrolled, on the output; and back.
    RECT place(const RECT& rect) const;
    RECT unplace(const RECT& rect) const;
    RECT scaled(const RECT& pixels) const;
    // The font of a look for this output.
    HFONT font_for(const SharedLook& look);

    const Grid& grid;
    HDC dc;
    bool printing = false;
    DWORD flags = 0;
    Scale x, y;
    int units_per_inch = 0;  // vertically, on the window too
    POINT origin{};
    POINT scroll{};
    int width = 0;  // in which a right-to-left layout is mirrored
    int line_width = 1;
    Owned<HPEN> black_pen, light_pen, shadow_pen, highlight_pen;
    Owned<HPEN> horizontal_pen, vertical_pen, dotted_pen;  // null when there are no such lines

private:
    void make_pens();

    SharedLook printed_look_;
    Owned<HFONT> printed_font_;
};

using Canvas = kg_paint_context;

// The scales of a printer's context.
Scale horizontal_scale(HDC dc);
Scale vertical_scale(HDC dc);

// Paints all that lies in a rectangle of the output, without the selection.
void paint_grid(Canvas& canvas, const RECT& clip);
// Paints one cell, or a join, into a rectangle of the output.
void paint_cell(Canvas& canvas, kg_cell_point cell, const RECT& rect);

}  // namespace kov::grid
