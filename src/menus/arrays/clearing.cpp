#include <algorithm>

#include <kov/fields.h>

#include "fields/arrays.h"
#include "fields/bit_operations.h"
#include "fields/indicators.h"
#include "fields/selection_groups.h"
#include "menus/arrays/items.h"
#include "menus/arrays/occurrences.h"
#include "menus/arrays/scrolling.h"
#include "menus/arrays/shown_items.h"
#include "menus/wrap/wrap.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/cursor/shifting.h"
#include "screen/objects/protection.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

// The coloured occurrences that are shown now will be gone once the array has scrolled to its start.
void announce_vanishing_colours(scroll_rec& member) {
    for (int row = member.rows() - 1; row >= 0; --row) {
        element_rec& element = member.field->elements[static_cast<size_t>(row)];
        const int occurrence = member.first_shown + row;
        if (occurrence <= member.rows() || element.own_attribute == 0) continue;
        send_notice(PX_EV_FIELD_DISPLAY_ATTR, occurrence,
                    {.element = &element, .old_attribute = static_cast<int>(element.own_attribute)});
    }
}

int item_count_after_clearing(scroll_rec& scroll, Flags<ClearMode> mode) {
    int count = scroll.rows();
    for (scroll_rec* member : scrl_ring(scroll)) {
        const int used = scrl_last_used_occurrence(*member);
        if (member != &scroll && mode.has(ClearMode::this_array_only)) {
            count = std::max(count, used);
        } else if (fld_clear_protection_mask != 0 && (member != &scroll || !mode.has(ClearMode::protected_too))) {
            count = std::max(count, std::min(used, inp_last_clear_protected_occurrence(*member)));
        }
    }
    return count;
}

void clear_items(scroll_rec& member, Flags<Protection> keeping) {
    const ScrollItem fresh = scrl_item_template(member);
    ScrollItem item;
    int last_kept = member.rows();
    for (int occurrence = member.rows() + 1; occurrence <= member.item_count; ++occurrence) {
        const bool exists = scrl_item_fetch(member, occurrence, item);
        if (exists && item.bits.protection().has(keeping)) {
            last_kept = occurrence;
        } else if (!exists || item != fresh) {
            scrl_item_store(member, occurrence, fresh);
        }
    }
    member.last_used = last_kept;
    member.flags.clear(ScrollFlag::last_used_valid);
    // What was written is gone but for the protected items kept beyond the rows: the rest only cover rows, and go once
    // the grid has fewer.
    member.asked_count = last_kept > member.rows() ? std::min(member.asked_count, last_kept) : 0;
}

// The rows of a form's tables follow what their arrays hold: before the occurrences scrolled off the array are emptied,
// the database hook hears of those that hold data, as it does when a smaller count cuts them off, so that it can keep
// what they held.
void announce_emptied_occurrences(scroll_rec& member) {
    const int used = scrl_last_used_occurrence(member);
    if (used > member.rows() && member.field->owner) {
        call_database_hook(DatabaseEvent::count_cut, used - member.rows(), member.field->number(), member.rows());
    }
}

void clear_array(scroll_rec& member, bool protected_too) {
    const auto keeping = Flags<Protection>::from_bits(protected_too ? 0 : fld_clear_protection_mask);
    if (member.is_wrapped()) {
        if (!member.field->first().bits.protection().has(keeping)) scrl_wrap_recreate_store(member);
        return;
    }
    announce_emptied_occurrences(member);
    clear_items(member, keeping);
    if (protected_too) {
        fld_bitop_target(*member.field, BIT_CLR, N_OPROTECT);
        scrl_store_shown_items(member);
    }
    if (member.field->group) fld_group_shift_range(*member.field);
}

}  // namespace

int scrl_clear_occurrences(scroll_rec& scroll, Flags<ClearMode> mode) {
    field_rec& field = *scroll.field;
    const std::vector<scroll_rec*> ring = scrl_ring(scroll);
    if (display_hook) {
        for (scroll_rec* member : ring) announce_vanishing_colours(*member);
    }
    if (field.shift) inp_shift_to(field.first(), 0);
    if (scrl_scroll_to(scroll, 1) != 0) return -1;

    const int count = item_count_after_clearing(scroll, mode);
    if (count != scroll.item_count) scrl_sync_item_counts(scroll, count);

    const CurrentScreenScope scope(*field.owner);
    for (scroll_rec* member : ring) {
        if (member != &scroll && mode.has(ClearMode::this_array_only)) break;
        clear_array(*member, member == &scroll && mode.has(ClearMode::protected_too));
    }
    fld_mark_redisplay(field.first());
    return 0;
}

}  // namespace kov
