// Lays out the objects that the bytes describe, with the cells, spaces and margins that they give, as a form file's
// objects and settings may: the anchors and the solver must keep within their arithmetic, whatever the numbers.
#include <algorithm>
#include <vector>

#include "px/layout/solver.h"
#include "runtime/bytes.h"

namespace {

using namespace kov;

// Enough for every way that items meet, and few enough that each input runs quickly.
constexpr std::size_t most_items = 300;

// Small numbers mostly, and now and then one of any size.
std::int64_t number(ByteReader& input) {
    const std::uint8_t kind = input.u8();
    if (kind < 0xf0) return input.i16() % 400;
    return input.i32();
}

LayoutAxis axis_of(ByteReader& input) {
    LayoutAxis axis;
    axis.start = number(input);
    axis.span = number(input);
    axis.size = number(input);
    axis.anchor = input.u8() % 3;
    return axis;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int objects[4];
    static int cards[3];
    ByteReader input({reinterpret_cast<const char*>(data), size});

    const std::uint8_t switches = input.u8();
    PerAxis<LayoutRules> rules;
    PerAxis<int> overrides;
    for (const Axis axis : both_axes) {
        LayoutRules& rule = rules[axis];
        rule.old_cell = static_cast<int>(number(input));
        rule.new_cell = static_cast<int>(number(input));
        rule.min_space = static_cast<int>(number(input));
        rule.region_margin = static_cast<int>(number(input));
        rule.extent = number(input);
        rule.may_shrink = (switches & (axis == Axis::horizontal ? 1 : 2)) != 0;
        rule.keeps_gaps = (switches & 4) != 0;
        overrides[axis] = input.u8() % 5;
    }

    std::vector<px_layout_item_rec> items;
    while (!input.at_end() && items.size() < most_items) {
        const std::uint8_t kind = input.u8();
        px_layout_item_rec item{.kind = static_cast<LayoutKind>(kind % 6), .excluded = (kind & 0x08) != 0};
        if (kind & 0x10) item.object = reinterpret_cast<object_rec*>(&objects[kind >> 6]);
        if (kind & 0x20) item.card = &cards[(kind >> 6) % 3];
        item.axes = {axis_of(input), axis_of(input)};
        if ((kind & 0xc0) != 0xc0 || item.excluded) {
            items.push_back(item);
            continue;
        }
        // A box, as its four edges.
        constexpr LayoutKind edges[] = {LayoutKind::horizontal_line, LayoutKind::horizontal_line,
                                        LayoutKind::vertical_line, LayoutKind::vertical_line};
        for (std::size_t edge = 0; edge < box_edge_count; ++edge) {
            item.kind = edges[edge];
            item.edge = edge % 2 == 0 ? BoxEdge::first : BoxEdge::second;
            items.push_back(item);
        }
    }
    // A form's cell, as the interface takes it.
    const auto cell = [&](Axis axis) { return std::clamp(rules[axis].new_cell, 1, max_pixels); };
    px_layout_anchor_heuristic(items, {cell(Axis::horizontal), cell(Axis::vertical)}, overrides);
    px_layout_solve(items, rules);
    return 0;
}
