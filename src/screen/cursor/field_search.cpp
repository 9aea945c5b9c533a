#include "screen/cursor/field_search.h"

#include <algorithm>

#include <kov/cursor.h>
#include <kov/options.h>

#include "fields/field_info.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/tabs/tab.h"
#include "menus/wrap/wrap.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/scope_guard.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/next_items.h"
#include "screen/keys/key_options.h"

namespace kov {
namespace {

using Found = std::optional<FieldPosition>;

Direction reversed(Direction direction) {
    return direction == Direction::forward ? Direction::backward : Direction::forward;
}

// The synchronised array that comes next by field number; null at that end of the ring.
const field_rec* ring_neighbour(const field_rec& field, Direction direction) {
    if (!field.scroll) return nullptr;
    const auto distance = [&](const field_rec& other) {
        return (other.number() - field.number()) * step_of(direction);
    };
    const field_rec* nearest = nullptr;
    for (const scroll_rec* member = field.scroll->ring_next; member != field.scroll; member = member->ring_next) {
        const field_rec& other = *member->field;
        if (distance(other) > 0 && (!nearest || distance(other) < distance(*nearest))) nearest = &other;
    }
    return nearest;
}

// The farthest synchronised array in that direction, which is where following neighbours ends.
const field_rec& ring_end(const field_rec& field, Direction direction) {
    const field_rec* end = &field;
    if (!field.scroll) return *end;
    for (const scroll_rec* member = field.scroll->ring_next; member != field.scroll; member = member->ring_next) {
        if ((member->field->number() - end->number()) * step_of(direction) > 0) end = member->field;
    }
    return *end;
}

bool is_edge_element(const element_rec& element, Direction direction) {
    return direction == Direction::forward ? &element == &element.field->elements.back() : element.is_first();
}

// One search over the current screen.
class FieldSearch {
public:
    FieldSearch(SearchFlags request, Direction direction, SearchReach reach)
        : screen_(*current_screen),
          request_(request),
          direction_(direction),
          one_step_(reach == SearchReach::one_step),
          follow_items_(!request.has(Search::no_next_items)) {
        // The old rule: only the first step follows an item.
        if (option(KOV5_COMPATIBLE) == 1) request_.set(Search::no_next_items);
    }

    Found run(FieldPosition start) {
        const bool from_outside = !screen_.element(start.field_number());
        const FieldPosition origin = normalised(from_outside ? edge_of_screen() : begin_at(start));

        Found found = from_outside ? accept(origin) : std::nullopt;
        if (!found && !(from_outside && one_step_)) found = scan(origin);
        // Items may lead round in a circle that misses most of the screen.
        if (!found && jumped_ && !one_step_) {
            follow_items_ = false;
            request_.set(Search::no_next_items);
            found = scan(origin);
        }
        return found ? Found(entry_point(*found)) : std::nullopt;
    }

private:
    const element_rec& element_at(FieldPosition position) const { return *screen_.element(position.field_number()); }

    bool leaves_group() const {
        return request_.has_all({Search::group_scope, Search::leave_group}) && !request_.has(Search::menu);
    }

    FieldPosition normalised(FieldPosition position) const {
        const FieldPosition as_shown{position.index, 0};
        return request_.has(Search::by_occurrence) ? inp_normalise_position(position).value_or(as_shown) : as_shown;
    }

    FieldPosition edge_of_screen() const {
        if (direction_ == Direction::forward) return {0, 1};
        return {screen_.field_count() - 1, inp_occurrence_extent(*screen_.elements.back()->field)};
    }

    FieldPosition begin_at(FieldPosition start) {
        const element_rec& element = element_at(start);
        const field_rec& field = *element.field;
        if (request_.has(Search::within_card)) card_ = tab_get_card_record(field);

        if (leaves_group() && field.group && screen_.element(field.group->first_member + 1)) {
            return {field.group->first_member, 0};
        }
        const bool leaves_list = leaves_group() && field.widget_kind == WidgetKind::list_box;
        return leaves_list || starts_at_first_line(element) ? inp_position_of(&field.first()) : start;
    }

    bool starts_at_first_line(const element_rec& element) const {
        return request_.has(Search::wrapped_at_start) && element.bits.has(ElementBit::word_wrap);
    }

    FieldPosition entry_point(FieldPosition found) const {
        if (!starts_at_first_line(element_at(found))) return found;
        return inp_normalise_position({found.index, 1}).value_or(found);
    }

    Found scan(FieldPosition origin) {
        FieldPosition position = origin;
        for (int64_t visited = 0; may_visit_more(visited); ++visited) {
            Found detour;
            if (follow_items_) {
                const CursorWatch watch;
                const int field_count = screen_.field_count();
                const NextFieldTargets targets = inp_next_field_targets(position, direction_, leaves_group());
                if (!watch.screen() || screen_.field_count() != field_count) return abandon();
                if (const Found target = enterable_target(targets)) return target;
                follow_items_ = !request_.has(Search::no_next_items);
                if (follow_items_) detour = targets.main ? targets.main : targets.alternate;
            }
            jumped_ = jumped_ || detour.has_value();
            position = normalised(detour ? *detour : step(position));

            if (const Found found = accept(position)) return found;
            if (one_step_ || position == origin) break;
        }
        return std::nullopt;
    }

    Found abandon() {
        jumped_ = false;
        return std::nullopt;
    }

    // Counting the occurrences takes a pass over the screen, which the usual short search does without.
    bool may_visit_more(int64_t visited) {
        if (visited < screen_.field_count()) return true;
        if (!request_.has(Search::by_occurrence)) return false;
        if (candidate_count_ == 0) {
            candidate_count_ = screen_.field_count();
            for (const auto& field : screen_.fields) {
                if (field->scroll) candidate_count_ += inp_occurrence_extent(*field);
            }
        }
        return visited < candidate_count_;
    }

    Found enterable_target(const NextFieldTargets& targets) const {
        const SearchFlags request = (request_ & Search::menu) | Search::by_occurrence;
        if (targets.main && can_enter(*targets.main, request | Search::hidden_cards)) return targets.main;
        if (targets.alternate && can_enter(*targets.alternate, request)) return targets.alternate;
        return std::nullopt;
    }

    static bool can_enter(FieldPosition position, SearchFlags request) {
        return inp_field_can_enter(position.index, position.occurrence, request) == Enterable::yes;
    }

    Found accept(FieldPosition candidate) {
        if (candidate.index == passed_index_ || !can_enter(candidate, request_)) return std::nullopt;
        const Found found = accept_in_scope(candidate);
        if (!found) passed_index_ = candidate.index;
        return found;
    }

    Found accept_in_scope(FieldPosition candidate) {
        const field_rec& field = *element_at(candidate).field;
        if (card_ && (field.widget_kind == WidgetKind::tab_card || !tab_card_contains(*card_, field))) {
            return std::nullopt;
        }
        if (!field.group) return candidate;
        if (leaves_group() && candidate.index != field.group->first_member) return std::nullopt;
        if (field.group == screen_.current_group) return candidate;

        // Another group is only worth entering at a member that can be entered. Next-field items stay out of this
        // search, so no application code runs while the screen's current group is borrowed.
        const ScopedValue borrowed(screen_.current_group, field.group);
        const SearchFlags inside =
            request_.without(Search::leave_group) | SearchFlags{Search::by_occurrence, Search::no_next_items};
        return can_enter(candidate, inside) ? candidate : inp_find_field(candidate, inside, direction_);
    }

    int next_index(int index) const {
        return (index + step_of(direction_) + screen_.field_count()) % screen_.field_count();
    }

    FieldPosition step(FieldPosition from) const {
        if (!request_.has(Search::by_occurrence)) return {next_index(from.index), 0};
        return step_within_ring(from).value_or(step_to_next_element(from));
    }

    // Rows that are scrolled off have no field numbers; they are walked array by array, row by row.
    Found step_within_ring(FieldPosition from) const {
        const element_rec& element = element_at(from);
        const field_rec& field = *element.field;
        const field_rec* neighbour = ring_neighbour(field, direction_);

        int64_t occurrence = from.occurrence;
        if (occurrence == 0) {
            if (neighbour || !is_edge_element(element, direction_)) return std::nullopt;
            occurrence = fld_occurrence_of_element(element);
        }
        if (!neighbour) occurrence += step_of(direction_);
        if (occurrence < 1 || occurrence > inp_occurrence_extent(field)) return std::nullopt;

        const field_rec& next = neighbour ? *neighbour : ring_end(field, reversed(direction_));
        return FieldPosition{next.number() - 1, static_cast<int>(occurrence)};
    }

    // A ring is entered at its very first or last occurrence, wherever it is scrolled to.
    FieldPosition step_to_next_element(FieldPosition from) const {
        FieldPosition next{next_index(from.index), 0};
        const element_rec& element = element_at(next);
        const Direction behind = reversed(direction_);
        if (is_edge_element(element, behind) && !ring_neighbour(*element.field, behind)) {
            next.occurrence = direction_ == Direction::forward ? 1 : inp_occurrence_extent(*element.field);
        }
        return next;
    }

    screen_rec& screen_;
    SearchFlags request_;
    const Direction direction_;
    const bool one_step_;
    bool follow_items_;
    bool jumped_ = false;
    const tab_card_rec* card_ = nullptr;
    int passed_index_ = -1;  // refused by its card or group, whichever occurrence is asked for
    int64_t candidate_count_ = 0;
};

}  // namespace

SearchFlags inp_mode_search_flags() {
    return current_screen && current_screen->has(ScreenFlag::menu_mode) ? Search::menu : SearchFlags();
}

SearchFlags inp_key_search_flags(int key) {
    return SearchFlags::from_bits(static_cast<SearchFlags::Bits>(key_group(key))) | inp_mode_search_flags();
}

FieldPosition inp_position_of(const element_rec* element) {
    return element ? FieldPosition{element->field_number - 1, 0} : outside_fields;
}

int inp_occurrence_extent(const field_rec& field) {
    if (!field.scroll) return field.element_count();
    const scroll_rec& scroll = *field.scroll;
    // The empty line after a final line break is no item, yet the cursor can stand on it.
    const int lines = scroll.is_wrapped() ? std::min(scrl_wrap_line_count(field.first()), scroll.maximum) : 0;
    return std::max(scroll.item_count, lines);
}

std::optional<FieldPosition> inp_find_field(FieldPosition start, SearchFlags request, Direction direction,
                                            SearchReach reach) {
    if (!current_screen || current_screen->field_count() == 0) return std::nullopt;
    return FieldSearch(request, direction, reach).run(start);
}

void inp_adopt_mode_of(FieldPosition position) {
    const ElementBits bits = current_screen->element(position.field_number())->bits;
    if (!bits.has(ElementBit::menu)) {
        sm_mnutogl(IN_DATA);
    } else if (bits.protection().has(Protection::tab)) {
        sm_mnutogl(IN_MENU);
    }
}

std::optional<FieldPosition> inp_next_field(FieldPosition start, SearchFlags request, Direction direction,
                                            SearchReach reach) {
    const Found found = inp_find_field(start, request, direction, reach);
    if (found) inp_adopt_mode_of(*found);
    return found;
}

}  // namespace kov
