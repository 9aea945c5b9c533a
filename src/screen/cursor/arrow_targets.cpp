#include "screen/cursor/arrow_targets.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include <kov/options.h>

#include "objects/options.h"
#include "objects/screen.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/shifting.h"

namespace kov {
namespace {

struct ColumnSpan {
    int left;
    int right;

    bool meets(ColumnSpan other) const { return left <= other.right && other.left <= right; }
    int edge(Direction direction) const { return direction == Direction::forward ? right : left; }
    int near_edge(Direction direction) const { return direction == Direction::forward ? left : right; }
};

ColumnSpan columns_of(const element_rec& element) {
    return {inp_column_of_offset(element, 0), inp_column_of_offset(element, element.field->length - 1)};
}

struct Distance {
    int lines = 0;
    int columns = 0;

    // A character cell is two and a half times as high as it is wide.
    int cost() const {
        constexpr int line_weight = 25;
        constexpr int column_weight = 4;
        return line_weight * lines * lines + column_weight * columns * columns;
    }
};

// The best candidate so far; the earlier one wins a tie.
struct Nearest {
    void offer(const element_rec& candidate, Distance candidate_distance, bool (*is_nearer)(Distance, Distance)) {
        if (element && !is_nearer(candidate_distance, distance)) return;
        element = &candidate;
        distance = candidate_distance;
    }

    const element_rec* element = nullptr;
    Distance distance;
};

bool nearer_by_cost(Distance one, Distance other) { return one.cost() < other.cost(); }

bool nearer_by_column(Distance one, Distance other) {
    return std::tie(one.columns, one.lines) < std::tie(other.columns, other.lines);
}

// The element `steps` places along the field list from the current one; null past an end that does not wrap.
const element_rec* element_ahead(const screen_rec& screen, int steps, Direction direction, bool wrap) {
    const int count = screen.field_count();
    const int index = screen.current_element->field_number - 1 + steps * step_of(direction);
    return screen.element((wrap ? (index + count) % count : index) + 1);
}

bool wraps_at_edges() { return option(IN_WRAP) != OK_NOWRAP; }

ArrowTarget target_at_column(const element_rec& element, int column) {
    return {inp_position_of(&element), inp_shift_offset(*element.field) + inp_offset_of_column(element, column)};
}

std::optional<ArrowTarget> target_in_tab_order(int style, Direction direction, SearchFlags request) {
    const element_rec& current = *current_screen->current_element;
    const FieldPosition start = inp_position_of(&current);
    request.set(Search::no_next_items, style != OK_TABNXT && style != OK_SKIPTBNXT);
    const std::optional<FieldPosition> found = inp_find_field(start, request, direction);
    if (!found) return std::nullopt;

    const bool wrapped = found->occurrence == 0 && (found->index - start.index) * step_of(direction) <= 0;
    if (wrapped && !wraps_at_edges()) return std::nullopt;
    if (direction == Direction::forward) return ArrowTarget{*found, std::nullopt};
    return ArrowTarget{*found, current_screen->field(found->field_number())->data_length() - 1};
}

ColumnSpan vertical_swath(const screen_rec& screen, int style) {
    if (style == OK_COLM) return {screen.cursor_column, screen.cursor_column};
    if (style == OK_SWATH) return columns_of(*screen.current_element);
    return {0, max_screen_size};
}

std::optional<ArrowTarget> nearest_on_other_line(int style, Direction direction, SearchFlags request) {
    const screen_rec& screen = *current_screen;
    const ColumnSpan swath = vertical_swath(screen, style);
    const int cursor = screen.cursor_column;
    if (screen.current_element->bits.has(ElementBit::menu)) request.set(Search::menu);

    Nearest nearest;
    for (int steps = 1; steps < screen.field_count(); ++steps) {
        const element_rec* candidate = element_ahead(screen, steps, direction, wraps_at_edges());
        if (!candidate) break;
        if (style != OK_NXTFLD && nearest.element && candidate->line != nearest.element->line) break;

        const ColumnSpan span = columns_of(*candidate);
        if (candidate->line == screen.current_element->line || !span.meets(swath)) continue;
        if (!inp_can_enter(*candidate, 0, request)) continue;

        const int lines = (candidate->line - screen.cursor_line) * step_of(direction);
        const Distance distance{lines < 0 ? lines + screen.lines : lines,
                                std::max({0, span.left - cursor, cursor - span.right})};
        nearest.offer(*candidate, distance, style == OK_NXTFLD ? nearer_by_cost : nearer_by_column);
    }
    if (!nearest.element) return std::nullopt;
    ArrowTarget target = target_at_column(*nearest.element, cursor);
    target.sets_mode = true;
    return target;
}

// From the current field's edge to a candidate; nothing when it lies behind the edge and the cursor does not wrap.
std::optional<int> columns_ahead(int edge, ColumnSpan span, Direction direction) {
    const int to_near_edge = (span.near_edge(direction) - edge) * step_of(direction);
    const bool reaches_past_edge = (span.edge(direction) - edge) * step_of(direction) > 0;
    if (reaches_past_edge) return std::max(to_near_edge, 1);
    return wraps_at_edges() ? std::optional(to_near_edge + current_screen->columns) : std::nullopt;
}

std::optional<ArrowTarget> nearest_beside(int style, Direction direction, SearchFlags request) {
    const screen_rec& screen = *current_screen;
    const int edge = columns_of(*screen.current_element).edge(direction);
    const bool any_line = style == OK_NXTLINE || style == OK_NXTFLD;

    Nearest nearest;
    for (int steps = 1; steps < screen.field_count(); ++steps) {
        const element_rec& candidate = *element_ahead(screen, steps, direction, true);
        const int lines = std::abs(candidate.line - screen.cursor_line);
        if ((lines != 0 && !any_line) || !inp_can_enter(candidate, 0, request)) continue;
        if (const std::optional<int> columns = columns_ahead(edge, columns_of(candidate), direction)) {
            nearest.offer(candidate, {lines, *columns}, style == OK_NXTFLD ? nearer_by_cost : nearer_by_column);
        }
    }
    if (!nearest.element) return std::nullopt;

    const int beyond = edge + step_of(direction);
    if (columns_of(*nearest.element).meets({beyond, beyond})) return target_at_column(*nearest.element, beyond);
    const int offset = direction == Direction::forward ? 0 : nearest.element->field->data_length() - 1;
    return ArrowTarget{inp_position_of(nearest.element), offset};
}

bool goes_by_distance(int style) { return style >= OK_COLM && style <= OK_NXTFLD; }

}  // namespace

std::optional<ArrowTarget> inp_vertical_target(Direction direction, SearchFlags request) {
    const int style = option(IN_VARROW) == OK_FREE ? int{OK_NXTLINE} : option(IN_VARROW);
    return goes_by_distance(style) ? nearest_on_other_line(style, direction, request)
                                   : target_in_tab_order(style, direction, request);
}

std::optional<ArrowTarget> inp_horizontal_target(Direction direction, SearchFlags request) {
    const int style = option(IN_HARROW);
    return goes_by_distance(style) ? nearest_beside(style, direction, request)
                                   : target_in_tab_order(style, direction, request);
}

}  // namespace kov
