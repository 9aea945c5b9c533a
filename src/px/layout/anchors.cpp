#include <algorithm>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <vector>

#include <kov/properties.h>

#include "px/layout/solver.h"

namespace kov {
namespace {

using Item = px_layout_item_rec;

constexpr double tolerance_of_span = 0.1;
constexpr double tolerance_of_cell = 0.5;

bool is_edge_across(const Item& item, Axis axis) { return item.edge != BoxEdge::none && item.runs_along(across(axis)); }

// The edge on which two neighbours line up; the centre when they do on both.
std::optional<int> shared_edge(const LayoutAxis& a, const LayoutAxis& b, int cell) {
    const double smaller = static_cast<double>(std::min(a.span, b.span));
    const auto tolerance =
        static_cast<std::int64_t>(std::min(tolerance_of_span * smaller, tolerance_of_cell * cell) + 0.5);
    const bool leading = std::abs(a.start - b.start) <= tolerance;
    const bool trailing = std::abs(a.start + a.span - b.start - b.span) <= tolerance;
    if (!leading && !trailing) return std::nullopt;
    return leading && trailing ? anchor_centre : leading ? anchor_leading : anchor_trailing;
}

void anchor_runs(const std::vector<Item*>& items, Axis axis, int cell) {
    constexpr int no_run = -1;
    int run = no_run;  // its anchor; the centre while it is undecided
    std::size_t run_start = 0;
    for (std::size_t i = 0; i + 1 < items.size() && !items[i]->excluded; ++i) {
        if (is_edge_across(*items[i], axis) || is_edge_across(*items[i + 1], axis)) continue;
        const std::optional<int> edge = shared_edge((*items[i])[axis], (*items[i + 1])[axis], cell);
        if (!edge || (run != no_run && run != anchor_centre && *edge != anchor_centre && *edge != run)) {
            run = no_run;
            continue;
        }
        if (run == no_run) run_start = i;
        const bool decides = run == no_run || (run == anchor_centre && *edge != anchor_centre);
        if (decides) run = *edge;
        for (std::size_t member = decides ? run_start : i; member <= i + 1; ++member)
            (*items[member])[axis].anchor = run;
    }
}

}  // namespace

void px_layout_anchor_heuristic(std::span<Item> items, PixelSize cell, PerAxis<int> overrides) {
    for (const Axis axis : {Axis::vertical, Axis::horizontal}) {
        if (overrides[axis] == PV_DO_NOT_OVERRIDE) continue;
        std::vector<Item*> sorted;
        for (Item& item : items) {
            // A box's edges keep the anchors that hold them to the box.
            if (overrides[axis] != PV_HEURISTIC && !is_edge_across(item, axis)) item[axis].anchor = overrides[axis];
            sorted.push_back(&item);
        }
        if (overrides[axis] != PV_HEURISTIC) continue;
        // Then the edges of boxes, then the items that keep their place: the first of those can still join a run
        // with the last item before it.
        const auto key = [axis](const Item* item) {
            return std::tuple(item->excluded, is_edge_across(*item, axis), (*item)[axis].start,
                              (*item)[across(axis)].start);
        };
        std::ranges::stable_sort(sorted, {}, key);
        anchor_runs(sorted, axis, cell[axis]);
    }
}

}  // namespace kov
