// The layout algorithm. It takes objects with their old rectangles and their sizes now, and places them so that each
// keeps its anchor point, those that grew push their neighbours away, and the gaps left by those that shrank close.
#pragma once

#include <cstdint>
#include <span>

#include "px/geometry.h"

namespace kov {

struct object_rec;

enum class LayoutKind { field, label, horizontal_line, vertical_line, widget, container };

// A box that is no container is four items in a row: its top, bottom, left and right edges.
enum class BoxEdge { none, first, second };
inline constexpr std::size_t box_edge_count = 4;

// The point of an item that keeps its place, in halves of its size.
enum LayoutAnchor : int { anchor_leading = 0, anchor_centre = 1, anchor_trailing = 2 };

struct LayoutAxis {
    std::int64_t start = 0;  // in old pixels
    std::int64_t span = 0;
    std::int64_t position = 0;  // the result, in output units
    std::int64_t size = 1;
    int anchor = anchor_leading;
};

struct px_layout_item_rec {
    LayoutAxis& operator[](Axis axis) { return axes[axis]; }
    const LayoutAxis& operator[](Axis axis) const { return axes[axis]; }
    bool runs_along(Axis axis) const {
        return kind == (axis == Axis::horizontal ? LayoutKind::horizontal_line : LayoutKind::vertical_line);
    }

    LayoutKind kind = LayoutKind::field;
    BoxEdge edge = BoxEdge::none;
    bool excluded = false;  // keeps its place, and is in nobody's way
    object_rec* object = nullptr;
    const void* card = nullptr;  // items on different tab cards are never seen together
    PerAxis<LayoutAxis> axes;
};

struct LayoutRules {
    int old_cell = 1;
    int new_cell = 1;
    // In old pixels.
    int min_space = 0;
    int region_margin = 0;
    std::int64_t extent = 0;  // of the container's inside
    bool may_shrink = true;
    bool keeps_gaps = false;  // an item that changed its size keeps its neighbours as far away as they were
};

// In output units.
struct LayoutOutcome {
    std::int64_t excess = 0;  // how much more room the items need than they had; negative when less
    std::int64_t trailing_margin = 0;
};

PerAxis<LayoutOutcome> px_layout_solve(std::span<px_layout_item_rec> items, const PerAxis<LayoutRules>& rules);

// Gives every item the anchor that an override names, or, for PV_HEURISTIC, anchors runs of items at the edge on
// which they line up.
void px_layout_anchor_heuristic(std::span<px_layout_item_rec> items, PixelSize cell, PerAxis<int> overrides);

}  // namespace kov
