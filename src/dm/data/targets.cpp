#include "dm/data/targets.h"

#include <algorithm>

#include "dm/data/binary_variables.h"
#include "dm/data/blobs.h"
#include "dm/engine.h"
#include "fields/arrays.h"
#include "fields/field_info.h"
#include "fields/put.h"
#include "menus/arrays/items.h"
#include "runtime/text.h"

namespace kov {
namespace {

bool leads_ring(scroll_rec& scroll) {
    return std::ranges::none_of(
        scrl_ring(scroll), [&](const scroll_rec* other) { return other->field->number() < scroll.field->number(); });
}

// The last occurrence of the range that has to be emptied. Those of a scrolling array that nothing is to follow are
// dropped instead, as far as they are not shown.
int last_to_clear(const reference_rec& target, int first, int last) {
    if (!target.is_field()) return std::min(last, ref_num_occurrences(target));
    scroll_rec* scroll = target.field->scroll;
    if (scroll && scroll->item_count <= last && leads_ring(*scroll)) {
        scrl_sync_item_counts(*scroll, std::max(first, scroll->last_shown()));
    }
    return std::min(last, fld_stored_occurrences(*target.field));
}

}  // namespace

std::optional<reference_rec> dm_resolve_writable(std::string_view name) {
    const auto reference = trim(name).empty() ? std::nullopt : ref_resolve(name);
    return reference && reference->kind != RefKind::constant ? reference : std::nullopt;
}

Target dm_reference_target(const reference_rec& reference) {
    Target target{.kind = Target::Kind::reference,
                  .width = reference.length,
                  .capacity = ref_max_occurrences(reference),
                  .reference = reference,
                  .type = fld_ftype_ref(reference).code,
                  .has_amount_format = fld_amount_format(reference) != nullptr,
                  .right_justified = reference.is_right_justified(),
                  .secret = reference.is_secret(),
                  .date_format = std::string(fld_date_format(reference))};
    if (reference.is_field() && dm_fetch_marks_hook) target.marks = dm_fetch_marks_hook(*reference.field);
    return target;
}

Target dm_find_target(std::string_view name) {
    if (BinaryVariable* binary = dm_binary_find(name)) {
        return {.kind = Target::Kind::binary,
                .width = binary->length(),
                .capacity = binary->occurrences(),
                .binary = binary};
    }
    if (const Blob* blob = dm_blob_find(name)) {
        return {.kind = Target::Kind::blob, .width = dm_current_engine->blob_area_size, .capacity = blob->occurrences};
    }
    const auto reference = dm_resolve_writable(name);
    if (!reference) return {};

    Target target = dm_reference_target(*reference);
    if (reference->is_word_wrapped()) {
        target.width *= std::min(target.capacity, dm_longest_text / std::max(target.width, 1));
    }
    target.keeps_occurrence = reference->is_word_wrapped() || name.ends_with(']');
    if (target.keeps_occurrence) target.capacity = 1;
    return target;
}

void dm_put_text(const reference_rec& target, std::string_view text) {
    if (target.is_word_wrapped() && !target.slot) {
        fld_ww_replace_ref(target, text, true);
    } else {
        fld_put_ref(target, text);
    }
}

void dm_clear_target(const reference_rec& target) {
    if (target.kind == RefKind::property) return;
    fld_clear_ref(target);
    dm_trim_item_count(target);
}

void dm_clear_target_range(reference_rec target, int first, int count) {
    if (target.is_word_wrapped()) {
        dm_put_text(target, {});
    } else if (target.kind == RefKind::group) {
        fld_clear_ref(target);
    } else {
        // Backwards, because emptying a value of a property moves those after it.
        const int range_last = saturated_count(std::int64_t{first} + count - 1);
        const int last = last_to_clear(target, first, range_last);
        scroll_rec* scroll = target.is_field() ? target.field->scroll : nullptr;
        const int asked_before = scroll ? scroll->asked_count : 0;
        for (int occurrence = last; occurrence >= first; --occurrence) {
            if (ref_seek_occurrence(target, occurrence)) fld_put_ref(target, {});
        }
        // The occurrences emptied for the rows to come were not asked for: those that only covered the grid's rows
        // can still go once it has fewer. Occurrences written beyond the range stay the array's own.
        if (scroll) scroll->asked_count = asked_before > range_last ? asked_before : std::min(asked_before, first - 1);
    }
}

void dm_trim_item_count(const reference_rec& target) {
    scroll_rec* scroll = target.is_field() && !target.is_word_wrapped() ? target.field->scroll : nullptr;
    if (!scroll) return;
    const int needed = std::max(scrl_sync_group_max_items(*scroll), scroll->last_shown());
    if (needed < scroll->item_count) scrl_sync_item_counts(*scroll, needed);
}

}  // namespace kov
