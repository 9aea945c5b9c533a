#include <vector>

#include <kov/events.h>

#include "fields/bit_operations.h"
#include "fields/selection_groups.h"
#include "fields/validation.h"
#include "menus/arrays/occurrences.h"
#include "menus/arrays/scroll_rec.h"
#include "objects/screen.h"

namespace kov {
namespace {

// By field number, since validation functions may delete fields.
std::vector<int> arrays_in_field_order(scroll_rec& scroll) {
    std::vector<int> numbers;
    for (const scroll_rec* member : scrl_ring(scroll)) numbers.push_back(member->field->number());
    std::ranges::sort(numbers);
    return numbers;
}

bool needs_validation(const field_rec& field, int occurrence) {
    if (field.first().bits.protection().has(Protection::validation)) return false;
    return fld_group_kind(field) == GroupKind::none || scr_is_occurrence_selected(field, occurrence);
}

}  // namespace

int val_ring_occurrences(scroll_rec& scroll, int first, int last) {
    const std::vector<int> numbers = arrays_in_field_order(scroll);
    if (scroll.field->number() != (first == 1 ? numbers.front() : numbers.back())) return 0;
    if (first == 1) last = std::min(last, scroll.last_shown());

    const ScreenHandle handle = scroll.field->owner->handle;
    for (const int number : numbers) {
        for (std::int64_t next = first; next <= last; ++next) {
            if (!current_screen || current_screen->handle != handle) return -1;
            const field_rec* field = current_screen->field(number);
            const int occurrence = static_cast<int>(next);
            if (!field || !needs_validation(*field, occurrence)) continue;
            if (val_validate_field(number, occurrence, K_SVAL) != 0) return -1;
        }
    }
    return 0;
}

}  // namespace kov
