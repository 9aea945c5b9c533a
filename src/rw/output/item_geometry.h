// Where items stand on proportional devices (PostScript, PDF, the printer, the viewer): their rectangles in twips,
// the border pieces of box items, and floating placement against the text's measured width.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "rw/output/output_item.h"

namespace kov {

struct rw_rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// y is the item's own offset within its line.
rw_rect rw_item_rect(const rw_output_item& item);

// Calls draw(x, y, length, horizontal) for each border piece of a box item, the rectangle being taken from the line
// at `line_y`. 1 for a style that draws nothing.
using rw_border_draw = std::function<void(int32_t x, int32_t y, int32_t length, bool horizontal)>;
int rw_item_borders(const rw_output_item& item, int32_t line_y, const rw_border_draw& draw);

namespace rw_style_bit {
inline constexpr int32_t no_slack = 1 << 30;   // the text fills its rectangle
inline constexpr int32_t not_drawn = 1 << 31;  // placed, but drawn by the caller itself
}  // namespace rw_style_bit

// Floating placement on one page. Spans of the page's items remember the shift that applies below them; float-right
// items are drawn when the page is finished.
class rw_placement {
public:
    using Draw = std::function<void(const rw_output_item& item, int32_t x, int32_t line_y)>;

    // Places an item whose text measures `measured` twips; draws it unless it floats right or asks not to be.
    void place(const rw_output_item& item, int32_t line_y, int32_t measured, const Draw& draw);
    // Draws the float-right items, each moved by the shift recorded for its span by then.
    void finish(const Draw& draw);

private:
    struct Span {
        int32_t left;
        int32_t right;
        int32_t shift;
    };
    struct Waiting {
        const rw_output_item* item;
        int32_t x;
        int32_t line_y;
    };
    void record(int32_t left, int32_t right, int32_t shift);
    int32_t smallest_shift(int32_t left, int32_t right) const;

    std::vector<Span> spans_;
    std::vector<Waiting> waiting_;
};

}  // namespace kov
