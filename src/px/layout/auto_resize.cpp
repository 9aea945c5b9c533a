#include "px/layout/auto_resize.h"

#include <tuple>

#include "objects/application.h"
#include "px/fields/field.h"
#include "px/forms/form.h"
#include "px/forms/window_geometry.h"
#include "px/layout/object_geometry.h"
#include "px/layout/object_moves.h"
#include "px/widgets/widget.h"

namespace kov {
namespace {

// Parts of a pixel that the shares of heights going by whole rows are counted in, so that many small changes of the
// window add up as one large one does.
constexpr std::int64_t held_units = 1024;
// How far below the end of a row the shares may fall by the parts of a pixel dropped in dividing them.
constexpr std::int64_t dropped_parts_allowance = held_units / 16;

// `dividend` / `divisor` (positive) rounded to the nearest whole number, so that the parts dropped do not all lean one
// way.
std::int64_t nearest_quotient(std::int64_t dividend, std::int64_t divisor) {
    const std::int64_t half = divisor / 2;
    return (dividend >= 0 ? dividend + half : dividend - half) / divisor;
}

// One dimension of an object or a band, with its limits.
struct Stretch {
    int size = 0;
    int least = 1;
    int most = max_pixels;
    int step = 1;
    int share = 0;
    int held = 0;  // what the size would have but for the rounding of earlier shares to whole steps, in held_units
};

struct Resizable {
    object_rec* object = nullptr;
    RowsHeldBack* held_back = nullptr;
    PixelPoint origin;
    PerAxis<Stretch> stretch;
    PerAxis<bool> follows;
    float vertical_anchor = 0;
};

using Band = std::span<Resizable>;

Resizable resizable(px_form_rec& form, object_rec& object, const px_widget_memo_rec& memo, RowsHeldBack& held_back,
                    const PixelRect& rect) {
    Resizable result{&object, &held_back, rect.origin, {}, memo.auto_resize, memo.anchor.vertical};
    for (const Axis axis : both_axes) {
        const int size = rect.size[axis];
        const int least = px_size_to_pixels(form, memo.min_size[axis], axis).value_or(1);
        const int most = px_size_to_pixels(form, memo.max_size[axis], axis).value_or(max_pixels);
        result.stretch[axis] = {size, std::max(std::min(least, size), 1), std::max(most, size)};
    }
    return result;
}

bool follows_window(const px_widget_memo_rec& memo) { return memo.auto_resize.horizontal || memo.auto_resize.vertical; }

void collect_field(px_array_rec& array, std::vector<Resizable>& all) {
    px_field_rec& first = array.first();
    const bool shows_rows = first.kind == px_widget_kind::list_box || first.kind == px_widget_kind::multiline_text;
    const bool one_line = first.kind == px_widget_kind::single_line_text;
    if (!follows_window(array.memo) || (!shows_rows && !one_line && first.kind != px_widget_kind::activex)) return;
    const std::optional<PixelRect> rect = px_field_rect(first);
    if (!rect) return;
    Resizable& record = all.emplace_back(resizable(*array.form, *array.field, array.memo, array.rows_held_back, *rect));
    if (one_line) record.follows.vertical = false;
    if (shows_rows) record.stretch.vertical.step = px_send(PX_OP_FIELD_METRIC, first.kind_code(), first);
}

void collect_widget(px_widget_rec& widget, std::vector<Resizable>& all) {
    if (!follows_window(widget.memo) || widget.type == GraphType::box || widget.type == GraphType::bar) return;
    const std::optional<WidgetGeometry> geometry = px_widget_geometry(widget);
    if (!geometry) return;
    all.emplace_back(resizable(*widget.form, *widget.widget, widget.memo, widget.rows_held_back, geometry->rect))
        .stretch.vertical.step = geometry->grid_row_height;
}

std::vector<Resizable> collect(const px_form_rec& form) {
    std::vector<Resizable> all;
    for (const auto& field : form.screen->fields) {
        if (px_array_rec* array = px_array_of(*field)) collect_field(*array, all);
    }
    for (const auto& box : form.screen->boxes) {
        if (px_widget_rec* widget = px_widget_rec_of_object(*box)) collect_widget(*widget, all);
    }
    std::ranges::stable_sort(all, {}, [](const Resizable& r) { return std::tuple(r.origin.y, r.origin.x); });
    return all;
}

// Empty when an object starts inside a band that it does not line up with.
std::vector<Band> bands_of(std::vector<Resizable>& all) {
    const bool may_be_taller = app_flag(AppFlag::auto_resize_ex_paths);
    std::vector<Band> bands;
    for (auto first = all.begin(), next = first; first != all.end(); first = next) {
        const int top = first->origin.y;
        const int height = first->stretch.vertical.size;
        int bottom = top + height;
        for (++next; next != all.end() && next->origin.y < bottom; ++next) {
            const int other_height = next->stretch.vertical.size;
            const bool same_height = other_height == height || (may_be_taller && other_height > height);
            if (next->origin.y != top || next->vertical_anchor != first->vertical_anchor || !same_height) return {};
            bottom = std::max(bottom, top + other_height);
        }
        bands.emplace_back(first, next);
    }
    return bands;
}

// Hands each taker its part of `delta` in turn, so that the parts add up to all of it. Answers the first taker that
// would pass a limit, or null.
Stretch* hand_out(const std::vector<Stretch*>& takers, std::int64_t delta, std::int64_t total) {
    Stretch* first_beyond = nullptr;
    for (Stretch* taker : takers) {
        const std::int64_t weight = taker->size + taker->held / held_units;
        taker->share = total > 0 ? static_cast<int>(delta * weight / total) : 0;
        delta -= taker->share;
        total -= weight;
        const int size = taker->size + taker->share;
        if (!first_beyond && (size > taker->most || size < taker->least)) first_beyond = taker;
    }
    return first_beyond;
}

// In proportion to the sizes. When a taker would pass a limit, the whole delta is cut to what that taker's limit
// allows and shared once more; what passes a limit then is held back when the sizes are applied. Answers the delta.
int share_out(const std::vector<Stretch*>& takers, std::int64_t delta) {
    std::int64_t total = 0;
    for (const Stretch* taker : takers) total += taker->size + taker->held / held_units;
    if (total <= 0) return 0;
    const Stretch* beyond = hand_out(takers, delta, total);
    if (!beyond || beyond->size <= 0) return static_cast<int>(delta);
    const int limit = beyond->size + beyond->share > beyond->most ? beyond->most : beyond->least;
    delta = (limit - beyond->size) * total / beyond->size;
    hand_out(takers, delta, total);
    return static_cast<int>(delta);
}

int share_widths(Band band, int delta) {
    std::vector<Stretch*> takers;
    for (Resizable& record : band) {
        if (record.follows.horizontal) takers.push_back(&record.stretch.horizontal);
    }
    return share_out(takers, delta);
}

// Heights that go by whole rows keep back what their share leaves of a row. What a band kept back before counts in
// its height for the proportions, and is already in the delta, since the contents did not take it. The shares are
// taken as the limits allow, then counted again in parts of a pixel.
int share_rows(const std::vector<Band>& taking, const std::vector<Stretch*>& takers, int delta) {
    std::int64_t held = 0;
    std::int64_t total = 0;
    for (const Stretch* taker : takers) {
        held += taker->held;
        total += taker->size * held_units + taker->held;
    }
    std::int64_t left = share_out(takers, delta - static_cast<int>(held / held_units)) * held_units - held % held_units;
    int shared = 0;
    for (std::size_t index = 0; index < taking.size(); ++index) {
        const Stretch& taker = *takers[index];
        const std::int64_t weight = taker.size * held_units + taker.held;
        const std::int64_t part = total > 0 ? nearest_quotient(left * weight, total) : 0;
        left -= part;
        total -= weight;
        const std::int64_t due = part + taker.held;
        // A list of no known row height goes by whole pixels.
        const std::int64_t row = std::max(taking[index].front().stretch.vertical.step, 1) * held_units;
        std::int64_t kept = (due % row + row) % row;
        // The parts of a pixel dropped on the way must not cost a whole row where the exact share ends on one, as it
        // does when a window comes back to a size it had.
        if (row - kept <= dropped_parts_allowance) kept -= row;
        const int share = static_cast<int>((due - kept) / held_units);
        for (Resizable& record : taking[index]) {
            record.stretch.vertical.share = share;
            record.held_back->pending = static_cast<int>(kept);
        }
        shared += share;
    }
    return shared;
}

int share_heights(const std::vector<Band>& bands, int delta) {
    std::vector<Band> taking;
    std::vector<Stretch*> takers;
    for (const Band band : bands) {
        if (!std::ranges::all_of(band, [](const Resizable& r) { return r.follows.vertical; })) continue;
        taking.push_back(band);
        takers.push_back(&std::ranges::max_element(band, {}, [](const Resizable& r) {
                              return r.stretch.vertical.size;
                          })->stretch.vertical);
    }
    if (app_flag(AppFlag::auto_resize_by_frame_rows)) {
        for (std::size_t index = 0; index < taking.size(); ++index)
            takers[index]->held = taking[index].front().held_back->at_layout;
        return share_rows(taking, takers, delta);
    }
    share_out(takers, delta);
    int shared = 0;
    for (std::size_t index = 0; index < taking.size(); ++index) {
        const int share = takers[index]->share;
        for (Resizable& record : taking[index]) {
            record.stretch.vertical.share = share;
            record.held_back->pending = 0;
        }
        shared += share;
    }
    return shared;
}

// `again` restates every size that follows the window, for a resize that replaces one still waiting for its layout.
bool apply(const Resizable& record, bool again) {
    PixelSize size;
    PerAxis<bool> changes;
    for (const Axis axis : both_axes) {
        const Stretch& stretch = record.stretch[axis];
        size[axis] = std::clamp(stretch.size + stretch.share, stretch.least, std::max(stretch.most, stretch.least));
        changes[axis] = size[axis] != stretch.size || (again && record.follows[axis]);
    }
    // Held at a limit, it has no part of a row to keep.
    if (size.height != record.stretch.vertical.size + record.stretch.vertical.share) record.held_back->pending = 0;
    if (!changes.horizontal && !changes.vertical) return false;
    return px_object_resize_pixels(*record.object, size, changes) == px_ok;
}

// How far the objects can give way: along the widest band for widths, over the bands that share the height.
PixelSize give_of(const std::vector<Band>& bands) {
    const auto give = [](const Stretch& stretch) { return std::max(stretch.size - stretch.least, 0); };
    PixelSize result;
    for (const Band band : bands) {
        int across_band = 0;
        for (const Resizable& record : band) {
            if (record.follows.horizontal) across_band += give(record.stretch.horizontal);
        }
        result.width = std::max(result.width, across_band);
        if (!std::ranges::all_of(band, [](const Resizable& r) { return r.follows.vertical; })) continue;
        result.height += give(std::ranges::max_element(band, {}, [](const Resizable& r) {
                                  return r.stretch.vertical.size;
                              })->stretch.vertical);
    }
    return result;
}

// What the contents take of a change of the window's size along one axis. A scrolled window passes on every change
// of its edge while it stays smaller than its contents; once it holds them all it scrolls no more, and is measured as
// one that is not scrolled. Such a window grows its contents only by what it shows beyond them, and shrinks them no
// further than their smallest size. The contents are the measure even when the window had grown past them: an
// object held at its largest size must not shrink for the room it never took.
int window_delta(int old_size, int new_size, int contents, int smallest, bool scrolled) {
    int delta = new_size - old_size;
    const bool measured_by_contents = !scrolled || new_size >= contents;
    if (measured_by_contents && old_size < contents) delta = new_size < smallest ? 0 : std::max(new_size - contents, 0);
    if (measured_by_contents && old_size >= contents) delta = std::max(new_size, smallest) - contents;
    return std::max(delta, smallest - contents);
}

// The size of the contents once the objects that follow the window have given way as far as they can.
PixelSize smallest_contents(px_form_rec& form, const std::vector<Band>& bands) {
    const PixelSize extent = px_form_content_extent(form).value_or(form.client_size);
    const PixelSize give = give_of(bands);
    return {std::max(extent.width - give.width, 1), std::max(extent.height - give.height, 1)};
}

PixelSize contents_delta(px_form_rec& form, const std::vector<Band>& bands, PixelSize old_size, PixelSize new_size) {
    const PixelSize smallest = smallest_contents(form, bands);
    const PixelPoint scroll = px_form_scroll_position(form);
    PixelSize delta;
    for (const Axis axis : both_axes) {
        delta[axis] =
            window_delta(old_size[axis], new_size[axis], form.client_size[axis], smallest[axis], scroll[axis] != 0);
    }
    return delta;
}

}  // namespace

PixelSize px_form_smallest_contents(px_form_rec& form) {
    std::vector<Resizable> all = collect(form);
    return smallest_contents(form, bands_of(all));
}

bool px_form_auto_resize(px_form_rec& form, PixelSize old_size, PixelSize new_size) {
    // Until the layout runs, the objects keep the rectangles and the contents the size that the last layout gave
    // them. So a resize that comes before it is measured from where that one started, and replaces its sizes.
    const bool again = form.has(FormFlag::auto_resized);
    if (again) old_size = form.resized_from;
    if (old_size == new_size && !again) return false;
    std::vector<Resizable> all = collect(form);
    const std::vector<Band> bands = bands_of(all);
    if (bands.empty()) return false;
    // The layout has taken what the last resize left; one still waiting for it is replaced from where it started.
    if (!again)
        for (const Resizable& record : all) record.held_back->at_layout = record.held_back->pending;
    const PixelSize delta = contents_delta(form, bands, old_size, new_size);
    if (delta == PixelSize{} && !again) return false;

    PixelSize growth{0, share_heights(bands, delta.height)};
    for (const Band band : bands) {
        const int shared = share_widths(band, delta.width);
        if (std::abs(shared) > std::abs(growth.width)) growth.width = shared;
    }
    bool resized = false;
    for (const Resizable& record : all) resized |= apply(record, again);
    if (!resized) return false;
    form.resized_from = old_size;
    for (const Axis axis : both_axes) {
        form.stored_size[axis] = form.client_size[axis] + growth[axis];
        if (growth[axis] != 0) form.followed_window[axis] = true;
    }
    form.flags.clear(FormFlag::laid_out);
    form.flags.set(FormFlag::auto_resized);
    return true;
}

}  // namespace kov
