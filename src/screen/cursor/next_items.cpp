#include "screen/cursor/next_items.h"

#include <string>

#include "fields/field_info.h"
#include "fields/reference.h"
#include "menus/arrays/scroll_rec.h"
#include "objects/screen.h"
#include "runtime/text.h"
#include "screen/cursor/current_field.h"
#include "screen/objects/groups.h"

namespace kov {
namespace {

constexpr char alternate_separator = '|';

std::optional<FieldPosition> position_in(const field_rec& field, int occurrence) {
    if (occurrence < 1) return std::nullopt;
    return inp_normalise_position({field.number() - 1, occurrence});
}

std::optional<FieldPosition> position_of(const reference_rec& target) {
    if (target.screen() != current_screen) return std::nullopt;
    if (target.is_field()) return position_in(*target.field, target.occurrence);

    const FieldOccurrence member = scr_group_to_field(target.group->number, target.whole ? 1 : target.occurrence);
    if (member.field_number == 0) return std::nullopt;
    return inp_normalise_position({member.field_number - 1, member.occurrence});
}

std::optional<FieldPosition> resolve_target(std::string_view text, FieldPosition from) {
    text = trim(text);
    const element_rec* element = current_screen->element(from.field_number());
    if (text.empty() || !element) return std::nullopt;

    const int occurrence = from.occurrence != 0 ? from.occurrence : fld_occurrence_of_element(*element);
    if (text.front() == '+' || text.front() == '-') {
        const std::optional<int32_t> distance = parse_integer(text);
        if (!distance) return std::nullopt;
        return position_in(*element->field, saturated_count(int64_t{occurrence} + *distance));
    }

    const bool is_array = fld_max_occurrences(*element->field) > 1;
    const auto target = ref_parse_text(text, from.field_number(), is_array ? occurrence : 0);
    return target && current_screen ? position_of(*target) : std::nullopt;
}

}  // namespace

NextFieldTargets inp_next_field_targets(FieldPosition from, Direction direction, bool of_group) {
    const object_rec* holder = current_screen->field(from.field_number());
    if (of_group && current_screen->current_group) holder = current_screen->current_group;

    // A copy: a subscript in a target may call application code.
    const std::string text(
        holder->items.text(direction == Direction::forward ? ItemCode::next_field : ItemCode::previous_field));
    const size_t separator = text.find(alternate_separator);
    const CursorWatch watch;

    NextFieldTargets targets;
    targets.main = resolve_target(std::string_view(text).substr(0, separator), from);
    if (separator != std::string::npos && watch.screen()) {
        targets.alternate = resolve_target(std::string_view(text).substr(separator + 1), from);
    }
    return targets;
}

std::optional<FieldPosition> inp_normalise_position(FieldPosition position) {
    if (position.occurrence == 0) return position;
    const int field_number = fld_element_of_occurrence(position.field_number(), position.occurrence);
    if (field_number == 0) return std::nullopt;
    return FieldPosition{field_number - 1, position.occurrence};
}

}  // namespace kov
