#include "px/layout/pass.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <tuple>

#include "menus/tabs/tab.h"
#include "px/forms/form.h"
#include "px/layout/object_geometry.h"
#include "px/widgets/widget.h"

namespace kov {
namespace {

using Item = px_layout_item_rec;
using Length = std::int64_t;

constexpr Length no_gap = std::numeric_limits<std::int32_t>::max();

// The room along one side of a container.
struct Side {
    int inner = 0;        // kept free in the old layout, in old pixels
    int border = 0;       // to be kept free now, in output units
    Length gap = no_gap;  // between that room and the nearest item, in the old layout
};

struct Sides {
    int inner() const { return leading.inner + trailing.inner; }
    Side leading, trailing;
};

struct px_layout_pass_rec {
    Item extent;  // the container itself
    const px_widget_memo_rec* memo = nullptr;
    PerAxis<Sides> sides;
    std::vector<Item> items;
    std::vector<std::unique_ptr<px_layout_pass_rec>> nested;  // of the items that are containers, in their order
};
using Pass = px_layout_pass_rec;

std::size_t group_size(const Item& item) { return item.edge == BoxEdge::none ? 1 : box_edge_count; }

// Visits the items with each box as one.
template <typename Visit>
void px_layout_for_each_item(const std::vector<Item>& items, Visit visit) {
    for (std::size_t index = 0; index < items.size(); index += group_size(items[index])) {
        const std::span<const Item> group = std::span(items).subspan(index, group_size(items[index]));
        visit(group.size() == 1 ? group.front() : px_layout_join_box(group), group);
    }
}

bool holds(const Item& container, const Item& item) {
    for (const Axis axis : both_axes) {
        const LayoutAxis& outer = container[axis];
        if (item[axis].start < outer.start || item[axis].start + item[axis].span > outer.start + outer.span)
            return false;
    }
    const auto* card = static_cast<const tab_card_rec*>(item.card);
    return item.card == container.card || (card && card->control && card->control->box == container.object);
}

class Layout {
public:
    Layout(px_form_rec& form, LayoutMode mode)
        : form_(form),
          mode_(mode),
          old_cell_(mode.repeat ? form.base_cell : form.cell),
          new_cell_(mode.cells ? PixelSize{1, 1} : form.cell) {}

    FormLayout run(PixelSize old_extent) {
        Pass root{.memo = &form_.memo};
        const bool bordered = form_.screen->style.has(ScreenStyle::border);
        for (const Axis axis : both_axes) {
            root.extent[axis].span = old_extent[axis];
            const Side side{bordered && !mode_.repeat ? old_cell_[axis] : 0, bordered && mode_.cells ? 1 : 0};
            root.sides[axis] = {side, side};
        }
        distribute(px_layout_items(form_, mode_), root);
        solve(root);
        for (const Axis axis : both_axes) result_.size[axis] = clamped(root.extent[axis].size);
        gather(root, {});
        return std::move(result_);
    }

private:
    static int clamped(Length length) { return static_cast<int>(std::clamp<Length>(length, 0, max_pixels)); }

    std::unique_ptr<Pass> pass_of(const Item& container) const {
        box_rec& box = static_cast<box_rec&>(*container.object);
        px_widget_rec& widget = *px_widget_rec_of_object(box);
        const WidgetGeometry geometry = px_widget_geometry(widget).value_or(WidgetGeometry{});
        auto pass = std::make_unique<Pass>(Pass{.extent = container, .memo = &widget.memo});
        for (const Axis axis : both_axes) {
            const auto side = [&](int inset) {
                const int frame_cells = box.hidden == HiddenState::always_hidden ? 0 : 1;
                return Side{mode_.repeat ? inset : old_cell_[axis], mode_.cells ? frame_cells : inset};
            };
            pass->sides[axis] = {side(geometry.leading_margins[axis]), side(geometry.trailing_margins[axis])};
        }
        return pass;
    }

    // Gives each item to the innermost container that holds it.
    void distribute(const std::vector<Item>& items, Pass& root) const {
        std::vector<Pass*> passes{&root};
        const auto innermost = [&](const Item& item) -> Pass& {
            return **std::find_if(passes.rbegin(), passes.rend() - 1,
                                  [&](Pass* pass) { return holds(pass->extent, item); });
        };
        std::vector<Item> containers;
        std::ranges::copy_if(items, std::back_inserter(containers),
                             [](const Item& i) { return i.kind == LayoutKind::container; });
        std::ranges::stable_sort(containers, {}, [](const Item& c) {
            return std::tuple(c.axes.vertical.start, c.axes.horizontal.start, -c.axes.vertical.span,
                              -c.axes.horizontal.span);
        });
        for (const Item& container : containers) {
            Pass& parent = innermost(container);
            parent.items.push_back(container);
            passes.push_back(parent.nested.emplace_back(pass_of(container)).get());
        }
        px_layout_for_each_item(items, [&](const Item& whole, std::span<const Item> group) {
            if (whole.kind == LayoutKind::container) return;
            std::vector<Item>& target = innermost(whole).items;
            target.insert(target.end(), group.begin(), group.end());
        });
    }

    // Makes the starts relative to the container's inside. A side on which an item reaches into the frame has none.
    static void normalise(Pass& pass, Axis axis) {
        Sides& sides = pass.sides[axis];
        const LayoutAxis& container = pass.extent[axis];
        Length first = no_gap;
        Length last = no_gap;
        for (const Item& item : pass.items) {
            if (item.excluded) continue;
            first = std::min(first, item[axis].start - container.start);
            last = std::min(last, container.start + container.span - item[axis].start - item[axis].span);
        }
        for (auto [side, gap] : {std::pair(&sides.leading, first), std::pair(&sides.trailing, last)}) {
            if (gap < side->inner) *side = {};
            if (gap != no_gap) side->gap = std::max<Length>(gap - side->inner, 0);
        }
        for (Item& item : pass.items) item[axis].start -= container.start + sides.leading.inner;
    }

    LayoutRules rules_of(const Pass& pass, Axis axis) const {
        const auto pixels = [&](Measure measure) { return px_size_to_pixels(form_, measure, axis); };
        const int default_space = axis == Axis::horizontal ? new_cell_[axis] : 0;
        return {.old_cell = old_cell_[axis],
                .new_cell = new_cell_[axis],
                .min_space = pixels(pass.memo->min_space[axis]).value_or(default_space),
                .region_margin = pixels(pass.memo->region_margin[axis]).value_or(0),
                .extent = pass.extent[axis].span - pass.sides[axis].inner(),
                .may_shrink = pass.memo->shrinking[axis] != Shrinking::prevent,
                .keeps_gaps = form_.has(FormFlag::auto_resized)};
    }

    void solve(Pass& pass) {
        for (std::size_t index = 0; index < pass.nested.size(); ++index) {
            solve(*pass.nested[index]);
            for (const Axis axis : both_axes) pass.items[index][axis].size = pass.nested[index]->extent[axis].size;
        }
        PerAxis<LayoutRules> rules;
        for (const Axis axis : both_axes) {
            normalise(pass, axis);
            rules[axis] = rules_of(pass, axis);
        }
        const PerAxis<LayoutOutcome> outcome = px_layout_solve(pass.items, rules);
        PerAxis<std::pair<int, int>> bounds;
        for (const Axis axis : both_axes) bounds[axis] = px_layout_place(pass, axis, rules[axis], outcome[axis]);
        if (!pass.extent.object && !mode_.cells && !form_.layout_bounds) form_.layout_bounds = bounds;
    }

    Length scaled_size(const Pass& pass, Axis axis, Length borders, Length excess) const {
        const Length span = pass.extent[axis].span;
        const Length inner = pass.sides[axis].inner();
        if (pass.memo->shrinking[axis] != Shrinking::decrease_size) excess = std::max<Length>(excess, 0);
        const bool keeps_stored_size = !pass.extent.object && !mode_.cells && form_.stored_size[axis] != 0;
        if (keeps_stored_size) return form_.stored_size[axis];
        if (pass.extent.object && form_.has(FormFlag::auto_resized) && pass.memo->auto_resize[axis]) {
            return pass.extent[axis].size;
        }
        if (inner == borders) return span * new_cell_[axis] / old_cell_[axis] + excess;
        return (span - inner) * new_cell_[axis] / old_cell_[axis] + borders + excess;
    }

    // Sizes the container, and shares its free room between both sides as it was shared before. Answers the room
    // left before the first item and after the last.
    std::pair<int, int> px_layout_place(Pass& pass, Axis axis, const LayoutRules& rules, const LayoutOutcome& outcome) {
        Sides& sides = pass.sides[axis];
        for (Side* side : {&sides.leading, &sides.trailing}) {
            if (!mode_.repeat && !mode_.cells && side->gap == 0)
                side->border += std::min(rules.region_margin, side->inner);
        }
        Length first = no_gap;
        Length end = 0;
        for (const Item& item : pass.items) {
            result_.changed |= item[axis].position != item[axis].start;
            if (item.excluded) continue;
            first = std::min(first, item[axis].position);
            end = std::max(end, item[axis].position + item[axis].size);
        }
        const Length borders = sides.leading.border + sides.trailing.border;
        const Length region_margin = std::max<Length>(rules.region_margin * new_cell_[axis] / old_cell_[axis], 0);
        const Length margin = std::clamp<Length>(outcome.trailing_margin, 0, region_margin);
        Length& size = pass.extent[axis].size;
        size = std::max<Length>({scaled_size(pass, axis, borders, outcome.excess), end + margin + borders, 1});

        Length shift = sides.leading.border;
        if (first != no_gap && !form_.has(FormFlag::auto_resized)) {
            const Length gaps = sides.leading.gap + sides.trailing.gap;
            const Length room = size - borders - end + first;
            const Length shared = gaps > 0 ? room * sides.leading.gap / gaps : 0;
            // Room too small for both margins as they were still leaves each side the region margin, or the room that
            // it had where that was less: the items keep as much before them, and the container was sized for as
            // much after them.
            const Length least = std::min(first, region_margin);
            shift += std::clamp(shared, least, std::max(room - margin, least)) - first;
        }
        for (Item& item : pass.items) item[axis].position += shift;
        if (first == no_gap) return {0, clamped(size)};
        return {clamped(first + shift), clamped(size - end - shift)};
    }

    void gather(const Pass& pass, PixelPoint origin) {
        std::size_t containers = 0;
        px_layout_for_each_item(pass.items, [&](const Item& item, std::span<const Item>) {
            PixelRect rect;
            for (const Axis axis : both_axes) {
                rect.origin[axis] = clamped(origin[axis] + item[axis].position);
                rect.size[axis] = clamped(item[axis].size);
            }
            result_.objects.push_back({item.object, rect});
            if (item.kind == LayoutKind::container) gather(*pass.nested[containers++], rect.origin);
        });
    }

    px_form_rec& form_;
    LayoutMode mode_;
    PixelSize old_cell_;
    PixelSize new_cell_;
    FormLayout result_;
};

}  // namespace

FormLayout px_layout_collect(px_form_rec& form, LayoutMode mode, PixelSize old_extent) {
    return Layout(form, mode).run(old_extent);
}

}  // namespace kov
