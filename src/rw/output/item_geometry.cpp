#include "rw/output/item_geometry.h"

#include <algorithm>
#include <climits>

namespace kov {

rw_rect rw_item_rect(const rw_output_item& item) {
    const auto scaled = [](int64_t hundredths, int32_t cell) { return static_cast<int32_t>(hundredths * cell / 100); };
    return {scaled(item.x, item.char_width), scaled(item.y % 100, item.line_height),
            scaled(item.width, item.char_width), scaled(item.height, item.line_height)};
}

int rw_item_borders(const rw_output_item& item, int32_t line_y, const rw_border_draw& draw) {
    const rw_line_data* line = item.line();
    rw_rect r = rw_item_rect(item);
    r.y += line_y;
    const auto top = [&] { draw(r.x, r.y, r.width, true); };
    const auto bottom = [&] { draw(r.x, r.y + r.height, r.width, true); };
    const auto left = [&] { draw(r.x, r.y, r.height, false); };
    const auto right = [&] { draw(r.x + r.width, r.y, r.height, false); };
    switch (line ? line->kind : 0) {
        case rw_line_kind::horizontal: bottom(); break;
        case rw_line_kind::vertical:
        case rw_line_kind::vertical_left:
        case rw_line_kind::vertical_right: left(); break;
        case rw_line_kind::top_right:
            top();
            right();
            break;
        case rw_line_kind::top_left:
            top();
            left();
            break;
        case rw_line_kind::bottom_right:
            bottom();
            right();
            break;
        case rw_line_kind::bottom_left:
            left();
            bottom();
            break;
        default: return 1;
    }
    return 0;
}

int32_t rw_placement::smallest_shift(int32_t left, int32_t right) const {
    int32_t smallest = INT32_MAX;
    for (const Span& span : spans_) {
        if (span.left < right && left < span.right) smallest = std::min(smallest, span.shift);
    }
    return smallest == INT32_MAX ? 0 : smallest;
}

void rw_placement::record(int32_t left, int32_t right, int32_t shift) {
    // A span covers those whose ends lie inside it; one that only touches it stays.
    const auto inside = [&](int32_t end) { return end > left && end < right; };
    std::erase_if(spans_, [&](const Span& span) {
        return inside(span.left) || inside(span.right) || (span.left == left && span.right == right);
    });
    spans_.push_back({left, right, shift});
}

void rw_placement::place(const rw_output_item& item, int32_t line_y, int32_t measured, const Draw& draw) {
    const rw_rect rect = rw_item_rect(item);
    const rw_text_data* text = item.text();
    const int32_t style = text ? text->style : 0;
    // A text wider than its rectangle has a negative slack: floating right, it still ends where its rectangle does,
    // as every document draws it; centred, it overhangs both sides alike.
    const int32_t slack = (style & rw_style_bit::no_slack) ? 0 : rect.width - measured;
    const int32_t right = rect.x + rect.width;
    int32_t x = rect.x;
    switch (item.placement) {
        case Placement::float_left: {
            const int32_t shift = smallest_shift(rect.x, right);
            x -= shift;
            record(rect.x, right, shift + slack);
            break;
        }
        case Placement::float_right:
        case Placement::float_right_too:
            record(rect.x, right, 0);
            waiting_.push_back({&item, rect.x + slack, line_y});
            return;
        case Placement::centred:
            x += slack / 2;
            record(rect.x, right, 0);
            break;
        case Placement::fixed:
            x = rect.x + item.column_shift * item.char_width;
            record(rect.x, right, slack);
            break;
    }
    if (!(style & rw_style_bit::not_drawn)) draw(item, x, line_y);
}

void rw_placement::finish(const Draw& draw) {
    for (const Waiting& waiting : waiting_) {
        const rw_rect rect = rw_item_rect(*waiting.item);
        draw(*waiting.item, waiting.x - smallest_shift(rect.x, rect.x + rect.width), waiting.line_y);
    }
    waiting_.clear();
    spans_.clear();
}

}  // namespace kov
