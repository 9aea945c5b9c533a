#include "px/layout/solver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <queue>
#include <set>
#include <tuple>
#include <vector>

namespace kov {
namespace {

using Item = px_layout_item_rec;
using Units = std::int64_t;

// A run of overlapping items this small is compared in every pair rather than swept.
constexpr std::size_t every_pair_up_to = 16;

// While overlaps are resolved, this many pushes move every item one by one; later ones move the places kept in order
// (PushedPlaces), which would cost a small form more than it saves.
constexpr std::size_t pushes_of_every_item = 32;

// While gaps close, pulls move every item one by one until they have moved this many in all.
constexpr std::size_t pulled_one_by_one = 1 << 16;

// A pair in line is first tested for an item between them against this many of the nearest items that its first one
// leads: one that they do not show to be left out is kept, or, where gaps are kept, tested against every item.
constexpr std::size_t items_between_compared = 8;

// Diagonal neighbours are compared by their overlap in this many parts of their extent.
constexpr Units overlap_parts = 256;

// Lines that pushes stretch count as grown and push in turn, so some forms would grow without end. Past this growth
// along an axis no pair is separated further: every place then stays far within 64 bits, and so does each product
// of two places but those that `proportion` takes.
constexpr Units farthest_growth = Units{1} << 48;

// A cell has sixteen bits, as a form takes it, and a place those of a screen's pixels, whatever a form file says; so
// bounded, a unit is at most 2^16 of a pixel and every place in units keeps below 2^48 before any push.
constexpr Units largest_cell = max_pixels;
constexpr Units farthest_pixel = 0x7fff'ffff;
Units within_pixels(Units pixels) { return std::clamp(pixels, -farthest_pixel, farthest_pixel); }

Units anchor_point(const LayoutAxis& a) { return a.position + a.anchor * a.size / 2; }
Units end_of(const LayoutAxis& a) { return a.position + a.size; }

// Twice the centre of an item in the old layout. Places that are level are taken in the order of the centres of their
// items: an item of no size at its neighbour's edge shares the neighbour's anchor point, though it stood beyond it.
Units old_centre(const LayoutAxis& a) { return 2 * a.start + a.span; }

Units floor_divide(Units value, Units divisor) { return value / divisor - (value % divisor < 0 ? 1 : 0); }

// `amount` x `part` / `whole`, for 0 <= `part` <= `whole`, rounded down or to the nearest (halves up). Exact wherever
// the product has 64 bits; beyond that, near enough, for a form whose places have run far beyond any screen.
enum class Division { down, nearest };
Units proportion(Units amount, Units part, Units whole, Division division) {
    const Units half = division == Division::nearest ? whole / 2 : 0;
    Units product = 0;
    if (!__builtin_mul_overflow(amount, part, &product) && !__builtin_add_overflow(product, half, &product)) {
        return product / whole;
    }
    const long double exact =
        static_cast<long double>(amount) * static_cast<long double>(part) / static_cast<long double>(whole);
    return static_cast<Units>(division == Division::nearest ? std::floor(exact + 0.5L) : std::floor(exact));
}

// The arithmetic of one axis, in units of which both an old pixel and an output unit hold a whole, even number.
struct Scale {
    explicit Scale(const LayoutRules& rules = {}) {
        const Units old_cell = std::clamp<Units>(rules.old_cell, 1, largest_cell);
        const Units new_cell = std::clamp<Units>(rules.new_cell, 1, largest_cell);
        const Units cell = 2 * std::lcm(old_cell, new_cell);
        old_pixel = cell / old_cell;
        output = cell / new_cell;
        min_space = within_pixels(rules.min_space) * old_pixel;
        region_margin = within_pixels(rules.region_margin) * old_pixel;
        extent = within_pixels(rules.extent) * old_pixel;
    }

    Units old_pixel, output, min_space, region_margin, extent;
};

// How a place that a push moves in proportion comes to a whole unit: the part of the shift that it takes is truncated,
// which keeps it on the side of its old place, or the place is rounded to the nearest unit, halves away from zero.
enum class Rounding { towards_old_place, to_nearest };

// `amount` x `part` / `whole` for 0 <= `part` < `whole`, as a quotient towards zero and the size of what remains,
// exact for every place: their product may pass 64 bits far out, where it is taken in two halves.
struct Share {
    Units quotient;
    Units remainder;  // 0 <= remainder < whole
};
// Inline: as a call, it would cost every place that a push moves, not only those that it moves in proportion.
inline Share share_of(Units amount, Units part, Units whole) {
    const std::uint64_t size = amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    const auto to = static_cast<std::uint64_t>(whole);
    std::uint64_t quotient = 0;
    std::uint64_t remainder = 0;
    if (std::uint64_t product = 0; !__builtin_mul_overflow(size, static_cast<std::uint64_t>(part), &product)) {
        quotient = product / to;
        remainder = product % to;
    } else {
        // The product in halves of 32 bits, then divided a bit at a time: the remainder stays below `whole`, which is
        // below 2^63, so twice it fits.
        const std::uint64_t low_mask = 0xffff'ffff;
        const std::uint64_t p = static_cast<std::uint64_t>(part);
        const std::uint64_t low_low = (size & low_mask) * (p & low_mask);
        const std::uint64_t high_low = (size >> 32) * (p & low_mask);
        const std::uint64_t low_high = (size & low_mask) * (p >> 32);
        const std::uint64_t middle = (low_low >> 32) + (high_low & low_mask) + (low_high & low_mask);
        const std::uint64_t high = (size >> 32) * (p >> 32) + (high_low >> 32) + (low_high >> 32) + (middle >> 32);
        const std::uint64_t low = (middle << 32) | (low_low & low_mask);
        for (int bit = 127; bit >= 0; --bit) {
            remainder = remainder << 1 | ((bit >= 64 ? high >> (bit - 64) : low >> bit) & 1);
            quotient <<= 1;
            if (remainder >= to) {
                remainder -= to;
                quotient |= 1;
            }
        }
    }
    const Units sign = amount < 0 ? -1 : 1;
    return {sign * static_cast<Units>(quotient), static_cast<Units>(remainder)};
}

// Moves what lies beyond `target`, seen from `source`, by `shift`, and what lies between them in proportion.
struct Push {
    Units moved(Units point) const {
        const Units passed = target > source ? point - source : source - point;
        const Units length = std::abs(target - source);
        if (passed <= 0) return point;
        if (passed >= length) return point + shift;
        const auto [part, remainder] = share_of(shift, passed, length);
        const Units whole = point + part;
        if (rounding == Rounding::towards_old_place || remainder == 0) return whole;
        // The place lies between `whole` and the next unit away from it by the shift; halves go away from zero.
        const bool on = shift > 0 ? whole >= 0 : whole <= 0;
        const bool beyond_half = on ? remainder >= length - remainder : remainder > length - remainder;
        return beyond_half ? whole + (shift > 0 ? 1 : -1) : whole;
    }

    Units source, target, shift;
    Rounding rounding = Rounding::towards_old_place;
};

// How two items stand to each other along one axis; a gap is a negative overlap.
struct Contact {
    bool overlapped() const { return old_overlap > 0; }
    Units conflict() const { return overlap + kept_gap; }

    Units old_overlap = 0;
    Units overlap = 0;
    Units kept_gap = 0;
    Units old_extent = 1;  // of both together
};

// The room that an item left free when it shrank.
struct Slack {
    const Item* item;
    bool trailing;
    Units amount;
};

// How far an item reaches towards another that must keep `room` away from it.
Units reach(const LayoutAxis& a, Units room) { return end_of(a) + room; }
bool within_reach(const LayoutAxis& a, const LayoutAxis& b, Units room) {
    return b.position <= reach(a, room) && a.position <= reach(b, room);
}

// The items of a sweep along an axis that its front has not yet passed, ordered by their place on the other axis,
// so that those beside an item are found without looking at the rest.
class OpenItems {
public:
    OpenItems(std::span<Item* const> run, Axis axis, PerAxis<Units> room) : run_(run), axis_(axis), room_(room) {}

    void close_before(Units position) {
        while (!by_reach_.empty() && by_reach_.top().first < position) {
            const std::size_t index = by_reach_.top().second;
            by_reach_.pop();
            by_place_.erase({beside(index).position, index});
            extents_.erase(extents_.find(extent_beside(index)));
        }
    }

    void add(std::size_t index) {
        by_place_.emplace(beside(index).position, index);
        extents_.insert(extent_beside(index));
        by_reach_.emplace(reach((*run_[index])[axis_], room_[axis_]), index);
    }

    template <typename Visit>
    void for_each_beside(std::size_t index, Visit visit) const {
        if (by_place_.empty()) return;
        const LayoutAxis& item = beside(index);
        const Units last = reach(item, room_[across(axis_)]);
        for (auto open = by_place_.lower_bound({item.position - *extents_.rbegin(), 0});
             open != by_place_.end() && open->first <= last; ++open) {
            if (within_reach(beside(open->second), item, room_[across(axis_)])) visit(open->second);
        }
    }

private:
    using Entry = std::pair<Units, std::size_t>;  // a place and an item's index in the run
    const LayoutAxis& beside(std::size_t index) const { return (*run_[index])[across(axis_)]; }
    Units extent_beside(std::size_t index) const {
        return reach(beside(index), room_[across(axis_)]) - beside(index).position;
    }

    std::span<Item* const> run_;
    Axis axis_;
    PerAxis<Units> room_;
    std::set<Entry> by_place_;                                                 // on the other axis
    std::multiset<Units> extents_;                                             // on the other axis, up to the reach
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> by_reach_;  // along the axis
};

// The places along an axis of items that are being separated, or whose gaps close. A push that separates two items
// moves every place away from its source, and a pull that closes a gap moves every place beyond it back by no more
// than the gap, so none passes another and the places stay in the order in which they were taken. Those beyond the
// push move together, by one change to a Fenwick tree of shifts over that order; only those that it moves in
// proportion move one by one.
class PushedPlaces {
public:
    // Takes the places, each with the old centre of its item, which orders those that are level, and its own number,
    // by which `order_of` finds it in the order.
    void take(std::vector<std::tuple<Units, Units, std::size_t>> places) {
        std::ranges::sort(places);
        base_.resize(places.size());
        centres_.resize(places.size());
        order_of_.resize(places.size());
        shifts_.assign(places.size() + 1, 0);
        for (std::size_t at = 0; at < places.size(); ++at) {
            std::tie(base_[at], centres_[at], std::ignore) = places[at];
            order_of_[std::get<2>(places[at])] = at;
        }
    }

    std::size_t order_of(std::size_t taken) const { return order_of_[taken]; }

    // How many times the places have moved since they were taken: a place read since the last move is still true.
    std::size_t moves() const { return moves_; }

    Units at(std::size_t order) const {
        Units shift = 0;
        for (std::size_t index = order + 1; index > 0; index -= index & -index) shift += shifts_[index];
        return base_[order] + shift;
    }

    // The push moves forward (target beyond source) by a shift of 0 or more, or backward by one of 0 or less; or it is
    // a pull, forward by a shift of 0 or less and no longer than its stretch.
    void push(const Push& push) {
        ++moves_;
        const bool forward = push.target > push.source;
        // Moved by the whole shift: beyond the target, and not on the near side of the source.
        const auto whole = [&](Units place) {
            return forward ? place >= push.target : place <= push.target && place < push.source;
        };
        const auto kept = [&](Units place) { return forward ? place <= push.source : place >= push.source; };
        const std::size_t count = base_.size();
        std::size_t between_from = 0;
        std::size_t between_to = 0;
        if (forward) {
            between_from = first_where([&](Units place) { return !kept(place); });
            between_to = first_where(whole);
            shift(between_to, count, push.shift);
        } else {
            between_from = first_where([&](Units place) { return !whole(place); });
            between_to = first_where(kept);
            shift(0, between_from, push.shift);
        }
        for (std::size_t order = between_from; order < between_to; ++order) {
            const Units place = at(order);
            shift(order, order + 1, push.moved(place) - place);
        }
    }

    // Moves the places up to that at `place` of an item whose centre was `centre` back, and the rest forth: places that
    // are level stay in the order of their items' centres, since a push moves them alike.
    void part(Units place, Units centre, Units back, Units forth) {
        ++moves_;
        std::size_t low = 0;
        std::size_t high = base_.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            std::pair(at(middle), centres_[middle]) > std::pair(place, centre) ? high = middle : low = middle + 1;
        }
        shift(0, low, -back);
        shift(low, base_.size(), forth);
    }

private:
    // The first place in the order for which `holds` holds, where it holds for a place once it does for one before.
    template <typename Holds>
    std::size_t first_where(Holds holds) const {
        std::size_t low = 0;
        std::size_t high = base_.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            holds(at(middle)) ? high = middle : low = middle + 1;
        }
        return low;
    }

    void shift(std::size_t from, std::size_t to, Units by) {
        if (by == 0 || from >= to) return;
        add(from, by);
        if (to < base_.size()) add(to, -by);
    }

    void add(std::size_t order, Units by) {
        for (std::size_t index = order + 1; index < shifts_.size(); index += index & -index) shifts_[index] += by;
    }

    std::vector<Units> base_;
    std::vector<Units> centres_;
    std::vector<std::size_t> order_of_;
    std::vector<Units> shifts_;
    std::size_t moves_ = 0;
};

// Values at places 0 to `count` - 1, none at first, with the largest below each node of a tree over them: finds those
// within a range of places whose value is above a bound, in time for each that it finds.
class LargestBelow {
public:
    explicit LargestBelow(std::size_t count) {
        while (leaves_ < count) leaves_ *= 2;
        largest_.assign(2 * leaves_, none);
        held_.assign(leaves_, 0);
    }

    void set(std::size_t place, std::size_t held, Units value) {
        held_[place] = held;
        std::size_t node = leaves_ + place;
        largest_[node] = value;
        for (node /= 2; node > 0; node /= 2) largest_[node] = std::max(largest_[2 * node], largest_[2 * node + 1]);
    }

    // Visits what is held at each place from `from` to before `to` whose value is above `bound`.
    template <typename Visit>
    void for_each_above(std::size_t from, std::size_t to, Units bound, Visit visit) const {
        visit_below(1, 0, leaves_, from, to, bound, visit);
    }

private:
    static constexpr Units none = std::numeric_limits<Units>::min();

    template <typename Visit>
    void visit_below(std::size_t node, std::size_t low, std::size_t high, std::size_t from, std::size_t to, Units bound,
                     Visit& visit) const {
        if (high <= from || to <= low || largest_[node] <= bound) return;
        if (high - low == 1) return visit(held_[low]);
        const std::size_t middle = low + (high - low) / 2;
        visit_below(2 * node, low, middle, from, to, bound, visit);
        visit_below(2 * node + 1, middle, high, from, to, bound, visit);
    }

    std::size_t leaves_ = 1;
    std::vector<Units> largest_;
    std::vector<std::size_t> held_;
};

class Solver {
public:
    Solver(std::span<Item> items, const PerAxis<LayoutRules>& rules)
        : items_(items), rules_(rules), scales_{Scale(rules.horizontal), Scale(rules.vertical)} {
        for (Item& item : items_) {
            for (const Axis axis : both_axes) convert_to_units(item[axis], scales_[axis]);
            if (!item.excluded) active_.push_back(&item);
        }
    }

    PerAxis<LayoutOutcome> solve() {
        PerAxis<LayoutOutcome> outcome;
        for (const Axis axis : both_axes) {
            axis_ = axis;
            growth_ = 0;
            if (std::ranges::any_of(active_, [&](const Item* item) { return grew(*item); })) {
                resolve_overlaps(false);
                resolve_overlaps(true);
            }
            if (rules_[axis].may_shrink) close_gaps();
            outcome[axis] = {growth_ / scale().output, keep_margins()};
            snap();
            join_box_edges();
        }
        for (Item& item : items_) {
            for (const Axis axis : both_axes) convert_from_units(item[axis], scales_[axis]);
        }
        return outcome;
    }

private:
    const Scale& scale() const { return scales_[axis_]; }
    bool grew(const Item& item) const { return item[axis_].size > item[axis_].span; }

    static void convert_to_units(LayoutAxis& a, const Scale& scale) {
        a.start = within_pixels(a.start) * scale.old_pixel;
        a.span = std::clamp<Units>(a.span, 0, farthest_pixel) * scale.old_pixel;
        a.size = std::clamp<Units>(a.size, 0, farthest_pixel) * scale.output;
        a.position = a.start + a.anchor * (a.span - a.size) / 2;
    }

    static void convert_from_units(LayoutAxis& a, const Scale& scale) {
        a.start /= scale.old_pixel;
        a.span /= scale.old_pixel;
        a.position = floor_divide(a.position, scale.output);
        a.size = (a.size + scale.output / 2) / scale.output;
    }

    static bool seen_together(const Item& a, const Item& b) {
        return (a.card == b.card || !a.card || !b.card) && (a.object != b.object || !a.object);
    }

    bool keeps_gap(const Item& a, const Item& b, Axis axis) const {
        return rules_[axis].keeps_gaps && (a[axis].size != a[axis].span || b[axis].size != b[axis].span);
    }

    Units min_space_between(const Item& a, const Item& b, Axis axis) const {
        if (rules_[axis].keeps_gaps) {
            const LayoutAxis& one = a[axis];
            const LayoutAxis& other = b[axis];
            const Units old_gap =
                std::max<Units>({other.start - one.start - one.span, one.start - other.start - other.span, 0});
            return keeps_gap(a, b, axis) ? old_gap : std::min(old_gap, scales_[axis].min_space);
        }
        return a.runs_along(across(axis)) && b.runs_along(across(axis)) ? 0 : scales_[axis].min_space;
    }

    Contact contact(const Item& one, const Item& other, Axis axis) const {
        const LayoutAxis& a = one[axis];
        const LayoutAxis& b = other[axis];
        const bool a_was_first = 2 * a.start + a.anchor * a.span <= 2 * b.start + b.anchor * b.span;
        Contact result;
        result.old_overlap = a_was_first ? a.start + a.span - b.start : b.start + b.span - a.start;
        result.overlap = anchor_point(a) <= anchor_point(b) ? end_of(a) - b.position : end_of(b) - a.position;
        if (!result.overlapped()) result.kept_gap = std::min(-result.old_overlap, min_space_between(one, other, axis));
        result.old_extent =
            std::max<Units>(std::max(a.start + a.span, b.start + b.span) - std::min(a.start, b.start), 1);
        return result;
    }

    // Runs of items whose ranges on the other axis touch, so that only those are compared in pairs.
    void resolve_overlaps(bool overlapped_before) {
        const Axis other = across(axis_);
        may_keep_places_ = true;
        pushes_of_every_item_ = 0;
        std::vector<Item*> sorted = active_;
        std::ranges::stable_sort(sorted, {},
                                 [&](const Item* i) { return std::tuple((*i)[other].position, (*i)[axis_].position); });
        std::vector<std::size_t> run_of(items_.size());
        std::size_t runs = 0;
        // Items that overlap across may conflict whatever the minimum space, which may be negative.
        const Units room = std::max<Units>(scales_[other].min_space, 0);
        for (auto first = sorted.begin(); first != sorted.end();) {
            auto last = first;
            for (Units reach = (**first)[other].position; last != sorted.end() && (**last)[other].position <= reach;
                 ++last) {
                reach = std::max(reach, end_of((**last)[other]) + room);
            }
            const std::span<Item*> run(first, last);
            for (Item* item : run) settle(*item);
            std::ranges::stable_sort(run, {},
                                     [&](const Item* i) { return std::tuple((*i)[axis_].start, (*i)[other].start); });
            for_each_pair_that_may_meet(run, overlapped_before, [&](std::size_t one, std::size_t another) {
                resolve_pair(*run[one], *run[another], overlapped_before);
            });
            for (const Item* item : run) run_of[index_of(*item)] = runs;
            ++runs;
            first = last;
        }
        // Those that overlapped before are in one run.
        if (runs > 1 && !overlapped_before && rules_[axis_].keeps_gaps && rules_[other].keeps_gaps) {
            part_runs(run_of);
        }
        for (Item* item : active_) settle(*item);
        pushed_.reset();
        may_keep_places_ = false;
    }

    // With gaps kept, items farther apart on the other axis than the minimum space, and so in runs of their own, still
    // conflict where one changed its size there and they came nearer than they were on both axes. Those pairs, as
    // they stand once the runs are resolved, are resolved in the order of one run of all items. What this leaves in
    // conflict is, as far as forms have shown, a pair with a line along the axis that pushes have stretched: the line
    // counts as grown and keeps its old gaps, but its share of the parting, pushed from a place on the line, moves its
    // near end with the other item and only stretches it further. It is left so: looking again until nothing moves
    // stretches lines much farther, and giving a line no share changes the layout of most forms with lines.
    void part_runs(const std::vector<std::size_t>& run_of) {
        const Axis other = across(axis_);
        // How far the edges of an item have come from where they were: a pair that was apart conflicts on an axis where
        // the trailing edge of the first came farther than the leading edge of the second.
        struct Drift {
            Item* item;
            Units leading, trailing, leading_across, trailing_across;
        };
        std::vector<Drift> drifts;
        for (Item* item : active_) {
            const LayoutAxis& a = current(*item);
            const LayoutAxis& o = (*item)[other];
            drifts.push_back({item, a.position - a.start, end_of(a) - a.start - a.span, o.position - o.start,
                              end_of(o) - o.start - o.span});
        }
        const auto in_order_of = [&](auto key) {
            std::vector<std::size_t> order(drifts.size());
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::ranges::stable_sort(order, {}, [&](std::size_t d) { return key(*drifts[d].item, drifts[d]); });
            return order;
        };
        const auto old_start = [&](const Item& i, const Drift&) { return i[axis_].start; };
        const auto old_end = [&](const Item& i, const Drift&) { return i[axis_].start + i[axis_].span; };
        const std::vector<std::size_t> by_start = in_order_of(old_start);
        const std::vector<std::size_t> by_end = in_order_of(old_end);
        const std::vector<std::size_t> by_trailing =
            in_order_of([](const Item&, const Drift& d) { return d.trailing; });
        std::vector<std::size_t> rank(drifts.size());
        std::vector<Units> trailing_edges;
        for (std::size_t at = 0; at < by_trailing.size(); ++at) {
            rank[by_trailing[at]] = at;
            trailing_edges.push_back(drifts[by_trailing[at]].trailing);
        }
        // Of the items that ended before one starts, those whose trailing edge came farther along than its leading one,
        // by how far their trailing edge came across, and by how little their leading one did.
        LargestBelow trailing_across(drifts.size());
        LargestBelow leading_across_back(drifts.size());
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        auto ended = by_end.begin();
        for (const std::size_t second : by_start) {
            const Item& b = *drifts[second].item;
            for (; ended != by_end.end() && old_end(*drifts[*ended].item, {}) <= b[axis_].start; ++ended) {
                trailing_across.set(rank[*ended], *ended, drifts[*ended].trailing_across);
                leading_across_back.set(rank[*ended], *ended, -drifts[*ended].leading_across);
            }
            const auto add = [&](std::size_t first) {
                if (first != second && run_of[index_of(*drifts[first].item)] != run_of[index_of(b)])
                    pairs.emplace_back(first, second);
            };
            const auto beyond = static_cast<std::size_t>(
                std::ranges::upper_bound(trailing_edges, drifts[second].leading) - trailing_edges.begin());
            trailing_across.for_each_above(beyond, drifts.size(), drifts[second].leading_across, add);
            leading_across_back.for_each_above(beyond, drifts.size(), -drifts[second].trailing_across, add);
        }
        if (pairs.empty()) return;
        const std::vector<std::size_t> in_order =
            in_order_of([&](const Item& i, const Drift&) { return std::tuple(i[axis_].start, i[other].start); });
        std::vector<std::size_t> order_of(drifts.size());
        for (std::size_t at = 0; at < in_order.size(); ++at) order_of[in_order[at]] = at;
        for (auto& [one, another] : pairs) std::tie(one, another) = std::minmax(order_of[one], order_of[another]);
        std::ranges::sort(pairs);
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        for (const auto& [one, another] : pairs)
            resolve_pair(*drifts[in_order[one]].item, *drifts[in_order[another]].item, false);
    }

    // While overlaps are resolved, the places along the axis may be kept in `pushed_`, since the pushes of separating
    // items move every place away from where they start; an item's own are then brought up to date where they are
    // read.
    void keep_places() {
        std::vector<std::tuple<Units, Units, std::size_t>> places;
        first_place_.resize(items_.size());
        for (const Item* item : active_) {
            const LayoutAxis& a = (*item)[axis_];
            first_place_[index_of(*item)] = places.size();
            if (item->runs_along(axis_)) {
                places.emplace_back(a.position, old_centre(a), places.size());
                places.emplace_back(end_of(a), old_centre(a), places.size());
            } else {
                places.emplace_back(anchor_point(a), old_centre(a), places.size());
            }
        }
        pushed_.emplace();
        pushed_->take(std::move(places));
        settled_after_.assign(items_.size(), none_settled);
    }

    void settle(Item& item) const {
        if (!pushed_) return;
        std::size_t& settled = settled_after_[index_of(item)];
        if (settled == pushed_->moves()) return;
        settled = pushed_->moves();
        const std::size_t first = first_place_[index_of(item)];
        LayoutAxis& a = item[axis_];
        const Units place = pushed_->at(pushed_->order_of(first));
        if (item.runs_along(axis_)) {
            a.position = place;
            a.size = std::max<Units>(pushed_->at(pushed_->order_of(first + 1)) - place, 0);
        } else {
            a.position = place - a.anchor * a.size / 2;
        }
    }

    std::size_t index_of(const Item& item) const { return static_cast<std::size_t>(&item - items_.data()); }

    // An item along the axis, brought up to date.
    const LayoutAxis& current(const Item& item) const {
        settle(items_[index_of(item)]);
        return item[axis_];
    }

    // Visits the pairs of the run that can be in conflict, in the order of the run. A push never brings two items
    // closer together, so a pair that does not touch now never will while the run is resolved; only a kept gap,
    // which changes with the size of a line, can. Small runs are compared in every pair.
    template <typename Visit>
    void for_each_pair_that_may_meet(std::span<Item* const> run, bool overlapped_before, Visit visit) const {
        if (rules_[axis_].keeps_gaps) {
            for_each_pair_that_may_part(run, overlapped_before, visit);
        } else if (run.size() <= every_pair_up_to) {
            for (std::size_t one = 0; one < run.size(); ++one) {
                for (std::size_t another = one + 1; another < run.size(); ++another) visit(one, another);
            }
        } else {
            for (const auto& [one, another] : touching_pairs(run)) visit(one, another);
        }
    }

    // Only a pair with an item that grew parts, and only a line along the axis, which pushes stretch, grows while the
    // run is resolved: the pairs of which one is such an item, in the order of the run, but those that no push can
    // leave in conflict.
    //
    // Every push moves each place by no less than it moves the places before it, so how far an item's leading place
    // has come since the run began grows with that place. A pair that was apart along conflicts by how much farther
    // the trailing edge of the first came than the leading edge of the second, at most. The leading edge of each item
    // beyond one came at least as far as the least of theirs had come as the run began, and then as far again as the
    // lowest of their places came since: once the trailing edge of the first came less than 1 farther than that, its
    // pairs with those items are left out. Items of each anchor, and lines, are bounded apart, since an item that grew
    // about its centre or its end began before its old place. Of the pairs that overlapped along, only those that
    // overlapped across too may part.
    template <typename Visit>
    void for_each_pair_that_may_part(std::span<Item* const> run, bool overlapped_before, Visit visit) const {
        const PartingPairs pairs(*this, run, overlapped_before);
        for (std::size_t one = 0; one < run.size(); ++one) pairs.visit_from(one, visit);
    }

    // The items of a run in its order, by what they spanned across in the old layout: finds the next that touched a
    // range there.
    class Touching {
    public:
        Touching(std::span<Item* const> run, Axis other) : other_(other) {
            while (leaves_ < run.size()) leaves_ *= 2;
            first_start_.assign(2 * leaves_, std::numeric_limits<Units>::max());
            last_end_.assign(2 * leaves_, std::numeric_limits<Units>::min());
            for (std::size_t at = 0; at < run.size(); ++at) {
                const LayoutAxis& a = (*run[at])[other];
                first_start_[leaves_ + at] = a.start;
                last_end_[leaves_ + at] = a.start + a.span;
            }
            for (std::size_t node = leaves_ - 1; node > 0; --node) {
                first_start_[node] = std::min(first_start_[2 * node], first_start_[2 * node + 1]);
                last_end_[node] = std::max(last_end_[2 * node], last_end_[2 * node + 1]);
            }
        }

        // The first from `from` to before `to` whose old range meets or touches that of `item`, or `to`.
        std::size_t next(std::size_t from, std::size_t to, const Item& item) const {
            const LayoutAxis& a = item[other_];
            return std::min(next_below(1, 0, leaves_, from, to, a.start, a.start + a.span), to);
        }

    private:
        std::size_t next_below(std::size_t node, std::size_t low, std::size_t high, std::size_t from, std::size_t to,
                               Units start, Units end) const {
            if (high <= from || to <= low || first_start_[node] > end || last_end_[node] < start) return leaves_;
            if (high - low == 1) return low;
            const std::size_t middle = low + (high - low) / 2;
            const std::size_t left = next_below(2 * node, low, middle, from, to, start, end);
            return left != leaves_ ? left : next_below(2 * node + 1, middle, high, from, to, start, end);
        }

        Axis other_;
        std::size_t leaves_ = 1;
        std::vector<Units> first_start_;  // of the items below a node
        std::vector<Units> last_end_;
    };

    // The pairs of one run that may part, found from each item of the run in turn.
    class PartingPairs {
    public:
        PartingPairs(const Solver& solver, std::span<Item* const> run, bool overlapped_before)
            : solver_(solver),
              run_(run),
              overlapped_before_(overlapped_before),
              touching_(overlapped_before ? run : run.first(0), across(solver.axis_)) {
            for (std::size_t index = 0; index < run.size(); ++index) {
                if (may_grow(*run[index])) growing_.push_back(index);
                if ((*run[index])[solver.axis_].span == 0) of_no_span_.push_back(index);
            }
            if (!overlapped_before) take_drifts();
        }

        // Visits the pairs of the item at `one` with those after it that may part.
        template <typename Visit>
        void visit_from(std::size_t one, Visit& visit) const {
            const Item& a = *run_[one];
            if (!may_grow(a) && std::ranges::upper_bound(growing_, one) == growing_.end()) return;
            const std::size_t apart = first_apart(one);
            if (overlapped_before_) return visit_overlapped(one, apart, visit);
            visit_of_no_span(one, apart, visit);
            visit_apart(one, apart, visit);
        }

    private:
        // Of items as the run begins: how far their leading edges have come from where they were, the least, and
        // the least of the places whose pushes move those edges (of those level, the one whose item's centre came
        // first), with the item at that place.
        struct Drift {
            static constexpr std::size_t no_item = std::numeric_limits<std::size_t>::max();

            Units leading = std::numeric_limits<Units>::max();
            Units place = std::numeric_limits<Units>::max();
            Units centre = std::numeric_limits<Units>::max();
            std::size_t lowest = no_item;
        };
        // Taken apart for items of each anchor, and for lines, whose edges come from their places in different ways:
        // an item anchored at its centre or its end that grew began before its old place. Only the kinds that the run
        // holds have room.
        static constexpr std::size_t drift_kinds = 4;

        std::size_t drift_kind(const Item& item) const {
            return item.runs_along(axis()) ? drift_kinds - 1
                                           : static_cast<std::size_t>(std::clamp<int>(item[axis()].anchor, 0, 2));
        }

        static void take_least(Drift& least, const Drift& drift) {
            least.leading = std::min(least.leading, drift.leading);
            if (std::pair(drift.place, drift.centre) <= std::pair(least.place, least.centre)) {
                least.place = drift.place;
                least.centre = drift.centre;
                least.lowest = drift.lowest;
            }
        }

        Axis axis() const { return solver_.axis_; }
        bool may_grow(const Item& item) const { return solver_.grew(item) || item.runs_along(axis()); }
        Units leading_place(const Item& item, const LayoutAxis& a) const {
            return item.runs_along(axis()) ? a.position : anchor_point(a);
        }

        // The least drifts of the items from each one on, of all and of those that may grow: only pairs that were
        // apart need them.
        void take_drifts() {
            constexpr std::size_t absent = drift_kinds;
            std::array<std::size_t, drift_kinds> slot_of;
            slot_of.fill(absent);
            for (const Item* item : run_) {
                std::size_t& slot = slot_of[drift_kind(*item)];
                if (slot == absent) slot = kinds_++;
            }
            const std::size_t count = run_.size();
            least_of_all_.assign((count + 1) * kinds_, Drift{});
            least_of_growing_.assign((count + 1) * kinds_, Drift{});
            for (std::size_t index = count; index-- > 0;) {
                const Item& item = *run_[index];
                const LayoutAxis& a = solver_.current(item);
                const Drift drift{a.position - a.start, leading_place(item, a), old_centre(a), index};
                const std::size_t slot = slot_of[drift_kind(item)];
                for (std::vector<Drift>* least : {&least_of_all_, &least_of_growing_}) {
                    const auto from = least->begin() + static_cast<std::ptrdiff_t>((index + 1) * kinds_);
                    std::copy(from, from + static_cast<std::ptrdiff_t>(kinds_),
                              from - static_cast<std::ptrdiff_t>(kinds_));
                }
                take_least(least_of_all_[index * kinds_ + slot], drift);
                if (may_grow(item)) take_least(least_of_growing_[index * kinds_ + slot], drift);
            }
        }

        // The least drifts of the items from the one at `from` on, of all or of those that may grow.
        std::span<const Drift> beyond(const std::vector<Drift>& least, std::size_t from) const {
            return std::span(least).subspan(from * kinds_, kinds_);
        }

        // The first item after the one at `one` that begins where that one ends or beyond: those before it
        // overlapped that one, but one of no size where it begins.
        std::size_t first_apart(std::size_t one) const {
            const Units end = (*run_[one])[axis()].start + (*run_[one])[axis()].span;
            const auto after = run_.begin() + static_cast<std::ptrdiff_t>(one) + 1;
            return static_cast<std::size_t>(
                std::partition_point(after, run_.end(), [&](const Item* i) { return (*i)[axis()].start < end; }) -
                run_.begin());
        }

        // Pairs that overlapped along, before `apart`, and touched across: of an item that cannot grow only those
        // with one that may.
        template <typename Visit>
        void visit_overlapped(std::size_t one, std::size_t apart, Visit& visit) const {
            const Item& a = *run_[one];
            if (!may_grow(a)) {
                for (auto another = std::ranges::upper_bound(growing_, one);
                     another != growing_.end() && *another < apart; ++another)
                    visit(one, *another);
            } else if (apart - one <= every_pair_up_to) {
                for (std::size_t another = one + 1; another < apart; ++another) visit(one, another);
            } else {
                for (std::size_t another = touching_.next(one + 1, apart, a); another < apart;
                     another = touching_.next(another + 1, apart, a))
                    visit(one, another);
            }
        }

        // Items of no size where the one at `one` begins, which were apart from it though they begin before it ends.
        template <typename Visit>
        void visit_of_no_span(std::size_t one, std::size_t apart, Visit& visit) const {
            const Item& a = *run_[one];
            const bool with_all = may_grow(a);
            const Units start = a[axis()].start;
            for (auto another = std::ranges::upper_bound(of_no_span_, one);
                 another != of_no_span_.end() && *another < apart && (*run_[*another])[axis()].start == start;
                 ++another) {
                if (with_all || may_grow(*run_[*another])) visit(one, *another);
            }
        }

        // The items from `apart` on, until no pair of the one at `one` with those beyond can conflict; of an item
        // that cannot grow only those that may.
        template <typename Visit>
        void visit_apart(std::size_t one, std::size_t apart, Visit& visit) const {
            const Item& a = *run_[one];
            const bool may_stop = !a.runs_along(axis());
            if (may_grow(a)) {
                for (std::size_t another = apart; another < run_.size(); ++another) {
                    visit(one, another);
                    if (may_stop && none_beyond(a, beyond(least_of_all_, another + 1))) break;
                }
            } else {
                for (auto another = std::ranges::lower_bound(growing_, apart); another != growing_.end(); ++another) {
                    visit(one, *another);
                    if (may_stop && none_beyond(a, beyond(least_of_growing_, *another + 1))) break;
                }
            }
        }

        // Whether no pair of `a` with an item of those beyond, whose least drifts are `beyond`, can conflict now or
        // later. The place of each of those came at least as far as the lowest of the places of its kind since the
        // run began, and will, so its leading edge came at least as far as the least of theirs had come then, and
        // that much again.
        bool none_beyond(const Item& a, std::span<const Drift> beyond) const {
            const LayoutAxis& first = solver_.current(a);
            const Units trailing = end_of(first) - first.start - first.span;
            return std::ranges::all_of(beyond, [&](const Drift& least) {
                if (least.lowest == Drift::no_item) return true;
                const Item& lowest = *run_[least.lowest];
                const Units place = leading_place(lowest, solver_.current(lowest));
                return trailing - (least.leading + place - least.place) < 1 &&
                       std::pair(anchor_point(first), old_centre(first)) <= std::pair(place, least.centre);
            });
        }

        const Solver& solver_;
        std::span<Item* const> run_;
        bool overlapped_before_;
        Touching touching_;
        std::vector<std::size_t> growing_;     // the items that may grow, by their index in the run
        std::vector<std::size_t> of_no_span_;  // the items of no size along
        std::size_t kinds_ = 0;                // of drift, in the run
        std::vector<Drift> least_of_all_;      // `kinds_` for each item of the run and one beyond
        std::vector<Drift> least_of_growing_;
    };

    std::vector<std::pair<std::size_t, std::size_t>> touching_pairs(std::span<Item* const> run) const {
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        std::vector<std::size_t> by_position(run.size());
        std::iota(by_position.begin(), by_position.end(), std::size_t{0});
        std::ranges::sort(by_position, {}, [&](std::size_t index) { return (*run[index])[axis_].position; });
        const auto room = [&](Axis axis) { return std::max<Units>(scales_[axis].min_space, 0); };
        OpenItems open(run, axis_, {room(Axis::horizontal), room(Axis::vertical)});
        for (const std::size_t index : by_position) {
            open.close_before((*run[index])[axis_].position);
            open.for_each_beside(index, [&](std::size_t seen) { pairs.emplace_back(std::minmax(seen, index)); });
            open.add(index);
        }
        std::ranges::sort(pairs);
        return pairs;
    }

    void resolve_pair(Item& a, Item& b, bool overlapped_before) {
        settle(a);
        settle(b);
        if ((!grew(a) && !grew(b)) || !seen_together(a, b)) return;
        if (anchor_point(a[axis_]) == anchor_point(b[axis_])) return resolve_level_pair(a, b, overlapped_before);
        const Contact along = contact(a, b, axis_);
        if (!parts_here(a, b, along, overlapped_before)) return;
        anchor_point(a[axis_]) < anchor_point(b[axis_]) ? separate(a[axis_], b[axis_], along)
                                                        : separate(b[axis_], a[axis_], along);
    }

    // Whether a pair that stands so along conflicts, and is parted in this resolution and along this axis.
    bool parts_here(const Item& a, const Item& b, const Contact& along, bool overlapped_before) const {
        if (along.conflict() < 1) return false;
        const Contact beside = contact(a, b, across(axis_));
        if (beside.conflict() < 1 || (along.overlapped() && beside.overlapped()) != overlapped_before) return false;
        return belongs_to_this_axis(a, b, along, beside);
    }

    // Items whose anchor points are level are left as they are, but where one of no size stood at the other's edge,
    // apart from it: then the one whose centre came first goes back, and the other forth.
    void resolve_level_pair(Item& one, Item& another, bool overlapped_before) {
        const bool swapped = old_centre(another[axis_]) < old_centre(one[axis_]);
        const Item& a = swapped ? another : one;
        const Item& b = swapped ? one : another;
        if (old_centre(a[axis_]) == old_centre(b[axis_]) || a.runs_along(axis_) || b.runs_along(axis_)) return;
        const Contact along = contact(a, b, axis_);
        if (along.overlapped() || !parts_here(a, b, along, overlapped_before)) return;
        if (const std::optional<Shares> shares = shares_of(a[axis_], b[axis_], along)) {
            growth_ += shares->excess;
            part_level(anchor_point(a[axis_]), old_centre(a[axis_]), shares->excess - shares->forward, shares->forward);
        }
    }

    bool belongs_to_this_axis(const Item& a, const Item& b, const Contact& along, const Contact& beside) const {
        if (along.overlapped()) return beside.overlapped() && !a.runs_along(axis_) && !b.runs_along(axis_);
        if (beside.overlapped()) return true;
        // What the horizontal pass has left to the vertical one is resolved there in any case.
        return axis_ == Axis::vertical || along.conflict() * overlap_parts / along.old_extent <=
                                              beside.conflict() * overlap_parts / beside.old_extent;
    }

    // How far two items must part, and how much of that the growth of the first pushes the second forward: the rest
    // the growth of the second pushes the first back.
    struct Shares {
        Units excess;
        Units forward;
    };
    std::optional<Shares> shares_of(const LayoutAxis& first, const LayoutAxis& second, const Contact& contact) const {
        const Units first_growth = std::max<Units>((first.size - first.span) * (2 - first.anchor) / 2, 0);
        const Units second_growth = std::max<Units>((second.size - second.span) * second.anchor / 2, 0);
        const Units growth = first_growth + second_growth;
        Units excess = contact.conflict();
        if (contact.overlapped()) {
            const Units spans = std::max<Units>(first.span + second.span, 1);
            excess -= proportion(first.size + second.size, contact.old_overlap, spans, Division::nearest);
        }
        if (growth == 0 || excess <= 0 || growth_ >= farthest_growth) return std::nullopt;
        return Shares{excess, proportion(excess, first_growth, growth, Division::nearest)};
    }

    // Each of the two pushes by its share of the growth that brought them together.
    void separate(LayoutAxis first, LayoutAxis second, const Contact& contact) {
        const std::optional<Shares> shares = shares_of(first, second, contact);
        if (!shares) return;
        const auto [excess, forward] = *shares;
        const Rounding rounding = rounding_after(forward);
        const Units from_first = anchor_point(first);
        push({from_first, std::max(std::min(anchor_point(second), end_of(first)), from_first + 1), forward, rounding});
        const Units from_second = anchor_point(second) + forward;
        const Units second_start = second.position + forward;
        push({from_second, std::min(std::max(from_first, second_start), from_second - 1), forward - excess, rounding});
        growth_ += excess;
    }

    // The places that the pushes of a pair, or a pull, move in proportion are rounded as its first shift asks: after
    // a negative one, as a pull's is, to the nearest unit where the items keep a minimum space.
    Rounding rounding_after(Units first_shift) const {
        return first_shift < 0 && scale().min_space > 0 ? Rounding::to_nearest : Rounding::towards_old_place;
    }

    // No push parts places that are level: this moves those at `place` whose items' centres came no later than
    // `centre`, and all before them, back by `back`, and the rest forth by `forth`.
    void part_level(Units place, Units centre, Units back, Units forth) {
        if (may_keep_places_ && !pushed_ && ++pushes_of_every_item_ > pushes_of_every_item) keep_places();
        if (pushed_) return pushed_->part(place, centre, back, forth);
        const auto moved = [&](Units point, const LayoutAxis& a) {
            return std::pair(point, old_centre(a)) <= std::pair(place, centre) ? point - back : point + forth;
        };
        for (Item* item : active_) {
            LayoutAxis& a = (*item)[axis_];
            if (item->runs_along(axis_)) {
                const Units end = moved(end_of(a), a);
                a.position = moved(a.position, a);
                a.size = std::max<Units>(end - a.position, 0);
            } else {
                a.position += moved(anchor_point(a), a) - anchor_point(a);
            }
        }
    }

    void push(const Push& push) {
        if (push.shift == 0) return;
        if (may_keep_places_ && !pushed_ && ++pushes_of_every_item_ > pushes_of_every_item) keep_places();
        if (pushed_) {
            pushed_->push(push);
            return;
        }
        for (Item* item : active_) {
            LayoutAxis& a = (*item)[axis_];
            if (item->runs_along(axis_)) {
                const Units end = push.moved(end_of(a));
                a.position = push.moved(a.position);
                a.size = std::max<Units>(end - a.position, 0);
            } else {
                a.position += push.moved(anchor_point(a)) - anchor_point(a);
            }
        }
    }

    std::vector<Slack> slack_list() const {
        std::vector<Slack> list;
        for (const Item* item : active_) {
            const LayoutAxis& a = (*item)[axis_];
            if (a.span <= a.size || item->runs_along(axis_) || item->runs_along(across(axis_)) ||
                item->edge != BoxEdge::none)
                continue;
            if (a.anchor != anchor_leading) list.push_back({item, false, (a.span - a.size) * a.anchor / 2});
            if (a.anchor != anchor_trailing) list.push_back({item, true, (a.span - a.size) * (2 - a.anchor) / 2});
        }
        return list;
    }

    Push closing(const Slack& slack) const {
        const LayoutAxis& a = current(*slack.item);
        const Units start = slack.trailing ? end_of(a) : a.position - slack.amount;
        return {start, start + slack.amount, -slack.amount, rounding_after(-slack.amount)};
    }

    using Pair = std::pair<const Item*, const Item*>;

    // Whether `a` would meet `b` if it were moved forward along this axis.
    bool leads(const Item& a, const Item& b) const {
        const Axis other = across(axis_);
        const bool in_line = a[other].position < end_of(b[other]) && b[other].position < end_of(a[other]);
        return in_line && end_of(a[axis_]) <= b[axis_].position && &a != &b && seen_together(a, b);
    }

    // Which pairs in line are left out of those whose room may limit a pull.
    enum class LeftOut {
        none,  // where a minimum space is negative
        // Without kept gaps and with a minimum space of 0 or more, a pair with an item between them that is no line
        // never allows less of a pull than one of the two pairs that it makes with that item: its room is at least
        // theirs together, and so is the part of the pull's stretch that lies between its two points. Such an item
        // is taken in the order of the items by place, end and their order as active, which keeps both of those pairs
        // nearer than the one left out. Leaving out fewer costs time only.
        with_an_item_between,
        whose_gap_is_anothers,  // where gaps are kept
    };

    std::vector<Pair> pairs_in_line() const {
        const LeftOut left_out = rules_[axis_].keeps_gaps ? LeftOut::whose_gap_is_anothers
                                 : scale().min_space < 0  ? LeftOut::none
                                                          : LeftOut::with_an_item_between;
        std::vector<const Item*> in_order(active_.begin(), active_.end());
        std::ranges::stable_sort(in_order, {},
                                 [&](const Item* i) { return std::pair((*i)[axis_].position, end_of((*i)[axis_])); });
        const InLine in_line(in_order, across(axis_));
        const std::vector<bool> seen_with_all = seen_with_every_other(in_order);
        std::vector<Pair> pairs;
        // For each item in turn, reused: the items it leads that may lead the second of a pair too (the nearest are
        // tried first), and all those it leads.
        std::vector<const Item*> between;
        std::vector<std::size_t> led;
        for (std::size_t first = 0; first < in_order.size(); ++first) {
            const LedItems led_items(*this, in_order, in_line, seen_with_all, first);
            switch (left_out) {
                case LeftOut::none:
                    led_items.for_each([&](std::size_t next) {
                        pairs.emplace_back(&led_items.first(), in_order[next]);
                        return true;
                    });
                    break;
                case LeftOut::with_an_item_between: add_pairs_with_none_between(led_items, between, pairs); break;
                case LeftOut::whose_gap_is_anothers:
                    add_pairs_whose_gaps_are_their_own(led_items, between, led, pairs);
                    break;
            }
        }
        return pairs;
    }

    // Which items of `in_order` every other item is seen together with: those on no tab card whose object has no
    // other item.
    static std::vector<bool> seen_with_every_other(std::span<const Item* const> in_order) {
        std::vector<const object_rec*> objects;
        for (const Item* item : in_order) objects.push_back(item->object);
        std::ranges::sort(objects);
        std::vector<bool> with_all;
        for (const Item* item : in_order) {
            with_all.push_back(!item->card &&
                               (!item->object || std::ranges::equal_range(objects, item->object).size() == 1));
        }
        return with_all;
    }

    // The items in an order, by what they span on the other axis: finds the next that is in line with a range there.
    class InLine {
    public:
        InLine(std::span<const Item* const> in_order, Axis other) {
            while (leaves_ < in_order.size()) leaves_ *= 2;
            first_start_.assign(2 * leaves_, std::numeric_limits<Units>::max());
            last_end_.assign(2 * leaves_, std::numeric_limits<Units>::min());
            for (std::size_t at = 0; at < in_order.size(); ++at) {
                first_start_[leaves_ + at] = (*in_order[at])[other].position;
                last_end_[leaves_ + at] = end_of((*in_order[at])[other]);
            }
            for (std::size_t node = leaves_ - 1; node > 0; --node) {
                first_start_[node] = std::min(first_start_[2 * node], first_start_[2 * node + 1]);
                last_end_[node] = std::max(last_end_[2 * node], last_end_[2 * node + 1]);
            }
        }

        // The first at or after `from` whose range overlaps that of `beside`, or one past the last.
        std::size_t next(std::size_t from, const LayoutAxis& beside) const {
            return next_below(1, 0, leaves_, from, beside.position, end_of(beside));
        }

    private:
        std::size_t next_below(std::size_t node, std::size_t low, std::size_t high, std::size_t from, Units start,
                               Units end) const {
            if (high <= from || first_start_[node] >= end || last_end_[node] <= start) return leaves_;
            if (high - low == 1) return low;
            const std::size_t middle = low + (high - low) / 2;
            const std::size_t left = next_below(2 * node, low, middle, from, start, end);
            return left != leaves_ ? left : next_below(2 * node + 1, middle, high, from, start, end);
        }

        std::size_t leaves_ = 1;
        std::vector<Units> first_start_;  // of the items below a node
        std::vector<Units> last_end_;
    };

    // The items that one item of an order by place leads, which the pairs of that item are taken from.
    class LedItems {
    public:
        LedItems(const Solver& solver, std::span<const Item* const> in_order, const InLine& in_line,
                 const std::vector<bool>& seen_with_all, std::size_t first)
            : solver_(solver), in_order_(in_order), in_line_(in_line), seen_with_all_(seen_with_all), first_(first) {
            // Those it leads begin at or beyond its end.
            const Units end = end_of(this->first()[solver.axis_]);
            led_from_ = static_cast<std::size_t>(
                std::ranges::partition_point(in_order,
                                             [&](const Item* i) { return (*i)[solver.axis_].position < end; }) -
                in_order.begin());
        }

        const Item& first() const { return *in_order_[first_]; }
        const Item& at(std::size_t index) const { return *in_order_[index]; }
        bool after_first(std::size_t index) const { return index > first_; }

        // Whether the one at `index`, seen with every item, stands across all that the first does, and so leads every
        // item beyond it that the first leads.
        bool stands_across(std::size_t index) const {
            const LayoutAxis& beside = first()[across(solver_.axis_)];
            const LayoutAxis& other = at(index)[across(solver_.axis_)];
            return seen_with_all_[index] && other.position <= beside.position && end_of(other) >= end_of(beside);
        }

        // Visits the index of each item that the first leads, in order, until `visit` answers false.
        template <typename Visit>
        void for_each(Visit visit) const {
            const LayoutAxis& beside = first()[across(solver_.axis_)];
            for (std::size_t next = in_line_.next(led_from_, beside); next < in_order_.size();
                 next = in_line_.next(next + 1, beside)) {
                if (solver_.leads(first(), at(next)) && !visit(next)) return;
            }
        }

    private:
        const Solver& solver_;
        std::span<const Item* const> in_order_;
        const InLine& in_line_;
        const std::vector<bool>& seen_with_all_;
        std::size_t first_;
        std::size_t led_from_ = 0;
    };

    // Without kept gaps: the pairs of the first item but those with an item between them. Where one between them,
    // seen with every item, stands across all that the first does, all beyond it are led by it too.
    void add_pairs_with_none_between(const LedItems& led_items, std::vector<const Item*>& between,
                                     std::vector<Pair>& pairs) const {
        const auto is_line = [&](const Item& i) { return i.runs_along(axis_) || i.runs_along(across(axis_)); };
        between.clear();
        Units led_by_one_between_from = std::numeric_limits<Units>::max();
        led_items.for_each([&](std::size_t next) {
            const Item& c = led_items.at(next);
            const bool after = led_items.after_first(next);
            if (after && c[axis_].position >= led_by_one_between_from) return false;
            if (after && led_by_a_nearer(between, c)) return true;
            if (after && !is_line(c)) {
                between.push_back(&c);
                if (led_items.stands_across(next))
                    led_by_one_between_from = std::min(led_by_one_between_from, end_of(c[axis_]));
            }
            pairs.emplace_back(&led_items.first(), &c);
            return true;
        });
    }

    // With kept gaps: the pairs of the first item but those whose gap is another's. Where the first changed its size,
    // every gap of a pair of it is kept, and none beyond one that it leads, seen with every item and across all that
    // the first stands, is its own. Those that begin where it ends are still taken: one of no size there may stand in
    // the gap of another.
    void add_pairs_whose_gaps_are_their_own(const LedItems& led_items, std::vector<const Item*>& between,
                                            std::vector<std::size_t>& led, std::vector<Pair>& pairs) const {
        const Item& a = led_items.first();
        const bool changed = a[axis_].size != a[axis_].span;
        between.clear();
        led.clear();
        Units anothers_from = std::numeric_limits<Units>::max();
        led_items.for_each([&](std::size_t next) {
            const Item& c = led_items.at(next);
            if (c[axis_].position > anothers_from) return false;
            if (changed && led_items.stands_across(next)) anothers_from = std::min(anothers_from, end_of(c[axis_]));
            return led.push_back(next), true;
        });
        for (const std::size_t next : led) {
            const Item& c = led_items.at(next);
            const bool nearer_leads = led_by_a_nearer(between, c);
            between.push_back(&c);
            if (keeps_gap(a, c, axis_) && (nearer_leads || gap_is_anothers(c, led_items, led))) continue;
            pairs.emplace_back(&a, &c);
        }
    }

    // Whether one of the nearest items that the first of a pair leads leads `c` too.
    bool led_by_a_nearer(std::span<const Item* const> between, const Item& c) const {
        const auto nearer = between.last(std::min(between.size(), items_between_compared));
        return std::ranges::any_of(nearer, [&](const Item* b) { return leads(*b, c); });
    }

    // A gap that is to be kept is one between neighbours: a longer one changes with what stands in it.
    bool gap_is_anothers(const Item& b, const LedItems& led_items, std::span<const std::size_t> led) const {
        return keeps_gap(led_items.first(), b, axis_) &&
               std::ranges::any_of(led, [&](std::size_t c) { return leads(led_items.at(c), b); });
    }

    // Where a pair measures its approach from and to.
    Units approach_from(const Pair& pair) const {
        const LayoutAxis& a = current(*pair.first);
        return pair.first->runs_along(axis_) ? end_of(a) : anchor_point(a);
    }
    Units approach_to(const Pair& pair) const {
        const LayoutAxis& b = current(*pair.second);
        return pair.second->runs_along(axis_) ? b.position : anchor_point(b);
    }

    // The pairs in line in the order of the places from which they measure their approach, with the pair that measures
    // it to the farthest place below each node of a tree over that order. A pull moves every such place by one function
    // that keeps their order, so the order and the farthest of each node hold however far the pulls move them.
    class PairsByPlace {
    public:
        PairsByPlace(const Solver& solver, const std::vector<Pair>& pairs) : solver_(solver), pairs_(pairs) {
            by_from_.resize(pairs.size());
            std::iota(by_from_.begin(), by_from_.end(), std::size_t{0});
            std::ranges::sort(by_from_, {}, [&](std::size_t pair) { return solver.approach_from(pairs[pair]); });
            while (leaves_ < pairs.size()) leaves_ *= 2;
            farthest_.assign(2 * leaves_, none);
            for (std::size_t at = 0; at < pairs.size(); ++at) farthest_[leaves_ + at] = by_from_[at];
            for (std::size_t node = leaves_ - 1; node > 0; --node) {
                farthest_[node] = farther(farthest_[2 * node], farthest_[2 * node + 1]);
            }
        }

        // Visits each pair that measures its approach from before `target` to beyond `source`, until `visit` answers
        // false: only those can come nearer when the stretch between them closes.
        template <typename Visit>
        void for_each_across(Units source, Units target, Visit visit) const {
            const auto before = std::ranges::partition_point(
                by_from_, [&](std::size_t pair) { return solver_.approach_from(pairs_[pair]) < target; });
            const auto count = static_cast<std::size_t>(before - by_from_.begin());
            visit_below(1, 0, leaves_, count, source, visit);
        }

    private:
        static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

        std::size_t farther(std::size_t one, std::size_t other) const {
            if (one == none || other == none) return one == none ? other : one;
            return solver_.approach_to(pairs_[other]) > solver_.approach_to(pairs_[one]) ? other : one;
        }

        template <typename Visit>
        bool visit_below(std::size_t node, std::size_t low, std::size_t high, std::size_t count, Units source,
                         Visit& visit) const {
            const std::size_t pair = farthest_[node];
            if (low >= count || pair == none || solver_.approach_to(pairs_[pair]) <= source) return true;
            if (high - low == 1) return visit(pairs_[pair]);
            const std::size_t middle = low + (high - low) / 2;
            return visit_below(2 * node, low, middle, count, source, visit) &&
                   visit_below(2 * node + 1, middle, high, count, source, visit);
        }

        const Solver& solver_;
        const std::vector<Pair>& pairs_;
        std::vector<std::size_t> by_from_;
        std::size_t leaves_ = 1;
        std::vector<std::size_t> farthest_;  // of the pairs below a node, by where they measure to
    };

    // The part of a closing push that brings no two items nearer than the minimum space.
    Units possible_pull(const Push& full, const PairsByPlace& pairs) const {
        Units pull = -full.shift;
        pairs.for_each_across(full.source, full.target, [&](const Pair& pair) {
            const auto& [first, second] = pair;
            const LayoutAxis& a = current(*first);
            const LayoutAxis& b = current(*second);
            const Units room = std::max<Units>(b.position - end_of(a) - min_space_between(*first, *second, axis_), 0);
            if (room >= pull) return true;
            const Units from = approach_from(pair);
            const Units to = approach_to(pair);
            const Units approach = (full.moved(from) - from) - (full.moved(to) - to);
            if (approach > room) pull = std::min(pull, proportion(-full.shift, room, approach, Division::down));
            return pull != 0;
        });
        return pull;
    }

    void close_gaps() {
        std::vector<Slack> list = slack_list();
        if (list.empty()) return;
        join_box_edges();
        const std::vector<Pair> pairs = pairs_in_line();
        // Growing pushed nothing on a side without a neighbour, so shrinking must pull nothing there.
        if (rules_[axis_].keeps_gaps) {
            std::vector<bool> leads_one(items_.size());
            std::vector<bool> led_by_one(items_.size());
            for (const auto& [first, second] : pairs) {
                leads_one[index_of(*first)] = true;
                led_by_one[index_of(*second)] = true;
            }
            std::erase_if(list, [&](const Slack& slack) {
                return !(slack.trailing ? leads_one : led_by_one)[index_of(*slack.item)];
            });
        }
        const PairsByPlace by_place(*this, pairs);
        // The largest slack first, and the first of the list among equals. Slacks only shrink, so an entry of the queue
        // whose amount is no longer its slack's is left behind when it comes up.
        using Entry = std::pair<Units, std::size_t>;
        const auto comes_later = [](const Entry& one, const Entry& other) {
            return one.first != other.first ? one.first < other.first : one.second > other.second;
        };
        std::priority_queue<Entry, std::vector<Entry>, decltype(comes_later)> largest(comes_later);
        for (std::size_t index = 0; index < list.size(); ++index) largest.emplace(list[index].amount, index);
        // The slacks by the anchor points of their items, whose order the pulls keep. A slack's range reaches from its
        // item's edge, so one that shares some of a range no longer than itself lies near by.
        const auto anchor_of = [&](std::size_t slack) { return anchor_point(current(*list[slack].item)); };
        std::vector<std::size_t> by_anchor(list.size());
        std::iota(by_anchor.begin(), by_anchor.end(), std::size_t{0});
        std::ranges::stable_sort(by_anchor, {}, anchor_of);
        Units end_beyond_anchor = 0;
        Units start_before_anchor = 0;
        for (const Slack& slack : list) {
            const LayoutAxis& a = (*slack.item)[axis_];
            end_beyond_anchor = std::max(end_beyond_anchor, end_of(a) - anchor_point(a));
            start_before_anchor = std::max(start_before_anchor, anchor_point(a) - a.position);
        }
        std::size_t moved_one_by_one = 0;
        while (!largest.empty()) {
            const auto [amount, index] = largest.top();
            largest.pop();
            Slack& slack = list[index];
            if (amount != slack.amount || amount <= 0) continue;
            const Push full = closing(slack);
            slack.amount = 0;
            const Units pull = possible_pull(full, by_place);
            const Units length = -full.shift;  // no other slack is larger
            const auto near = std::ranges::partition_point(by_anchor, [&](std::size_t other) {
                return anchor_of(other) < full.source - length - end_beyond_anchor;
            });
            for (auto at = near; at != by_anchor.end() && anchor_of(*at) <= full.target + length + start_before_anchor;
                 ++at) {
                Slack& other = list[*at];
                if (other.amount <= 0) continue;
                const Push range = closing(other);
                const Units shared = std::min(range.target, full.target) - std::max(range.source, full.source);
                if (shared <= 0) continue;
                // A range that could not close for one item cannot for another.
                other.amount -=
                    pull == 0 && shared == other.amount ? shared : proportion(shared, pull, length, Division::down);
                if (other.amount > 0) largest.emplace(other.amount, *at);
            }
            // Once the pulls have moved many items, they move the places kept in order, and the items come up to date
            // where they are read.
            if (!pushed_ && (moved_one_by_one += active_.size()) > pulled_one_by_one) keep_places();
            push({full.source, full.target, -pull, full.rounding});
            growth_ -= pull;
        }
        for (Item* item : active_) settle(*item);
        pushed_.reset();
    }

    // Keeps the leading margin that the items had, and answers the trailing one.
    Units keep_margins() {
        if (active_.empty()) return 0;
        const auto least = [&](auto value) {
            return value((*std::ranges::min(active_, {}, [&](const Item* i) { return value((*i)[axis_]); }))[axis_]);
        };
        const Units old_first = least([](const LayoutAxis& a) { return a.start; });
        const Units old_end = -least([](const LayoutAxis& a) { return -a.start - a.span; });
        const Units first = least([](const LayoutAxis& a) { return a.position; });

        Units wanted = std::max<Units>(first, 0);
        if (wanted > old_first || rules_[axis_].keeps_gaps) {
            wanted = old_first;
        } else if (wanted < scale().region_margin) {
            wanted = std::min(old_first, scale().region_margin);
        }
        for (Item* item : active_) (*item)[axis_].position += wanted - first;
        const Units trailing = scale().extent - old_end;
        return floor_divide(trailing + scale().output / 2, scale().output);
    }

    void snap() {
        const Units unit = scale().output;
        for (Item& item : items_)
            item[axis_].position = floor_divide(item[axis_].position + (unit - 1) / 2, unit) * unit;
    }

    // The edges that run along this axis reach from one of the others to the other.
    void join_box_edges() {
        for (std::size_t index = 0; index < items_.size(); ++index) {
            if (items_[index].edge == BoxEdge::none) continue;
            const std::span<Item> box = items_.subspan(index, box_edge_count);
            index += box_edge_count - 1;
            const std::span<Item> ends = axis_ == Axis::vertical ? box.first(2) : box.last(2);
            const auto [from, to] = std::minmax({anchor_point(ends[0][axis_]), anchor_point(ends[1][axis_])});
            for (Item& side : axis_ == Axis::vertical ? box.last(2) : box.first(2)) {
                side[axis_].position = from;
                side[axis_].size = to - from;
            }
        }
    }

    std::span<Item> items_;
    std::vector<Item*> active_;
    const PerAxis<LayoutRules>& rules_;
    PerAxis<Scale> scales_;
    Axis axis_ = Axis::horizontal;
    Units growth_ = 0;
    bool may_keep_places_ = false;
    std::size_t pushes_of_every_item_ = 0;
    std::optional<PushedPlaces> pushed_;
    std::vector<std::size_t> first_place_;  // in `pushed_`, by the item's index
    // By the item's index, how many moves of `pushed_` its own places had seen when it was last brought up to date.
    static constexpr std::size_t none_settled = std::numeric_limits<std::size_t>::max();
    mutable std::vector<std::size_t> settled_after_;
};

}  // namespace

PerAxis<LayoutOutcome> px_layout_solve(std::span<Item> items, const PerAxis<LayoutRules>& rules) {
    return Solver(items, rules).solve();
}

}  // namespace kov
