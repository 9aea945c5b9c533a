#include <kov/keys.h>

#include "fields/indicators.h"
#include "fields/selection_groups.h"
#include "menus/arrays/items.h"
#include "menus/arrays/occurrences.h"
#include "menus/arrays/scrolling.h"
#include "menus/arrays/shown_items.h"
#include "menus/arrays/value_arrays.h"
#include "menus/grids/grid.h"
#include "runtime/display_hook.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

// An insertion or a deletion at one occurrence of a ring, whose shown rows are stored and whose last used occurrences
// are known.
class RingEdit {
public:
    RingEdit(scroll_rec& array, int occurrence, bool force)
        : array_(array), ring_(scrl_ring(array)), occurrence_(occurrence), force_(force || database_forces()) {}

    int insert(int count);
    // Answers the count asked, as callers have always been told; the rows really removed are `removed()`.
    int remove(int count);

    // The item count that the ring needs after a deletion.
    int extent() const { return extent_; }
    // How many occurrences the array itself lost in the last deletion.
    int removed() const { return removed_; }

private:
    bool database_forces() const {
        const field_rec& field = *array_.field;
        return call_database_hook(DatabaseEvent::may_edit_rows, INSL, field.number(), 0, &field.first()) != 0;
    }

    bool takes_part(const scroll_rec& member) const {
        return force_ || &member == &array_ || !member.field->first().bits.field_protection().has(Protection::clearing);
    }

    void tell_database(int count) const {
        const field_rec& field = *array_.field;
        call_database_hook(DatabaseEvent::occurrences_moved, count, field.number(), occurrence_, &field.first());
        call_database_hook(DatabaseEvent::occurrences_moved, 0, 0, 0, &field.first());
    }

    int make_room(int count);
    int send(scroll_rec& member, scroll_operation operation, int count, int used_count) const;
    void follow_move(scroll_rec& member, int moved) const;

    scroll_rec& array_;
    std::vector<scroll_rec*> ring_;
    int occurrence_;
    bool force_;
    int extent_ = 0;
    int removed_ = 0;
};

int RingEdit::send(scroll_rec& member, scroll_operation operation, int count, int used_count) const {
    ScrollItem fresh = scrl_item_template(member);
    scroll_method_call_rec call = scrl_call_record(member);
    scrl_attach_item(call, fresh);
    call.occurrence = occurrence_;
    call.count = count;
    call.used_count = used_count;
    return scrl_call_method(member, call, operation);
}

void RingEdit::follow_move(scroll_rec& member, int moved) const {
    if (moved == 0) return;
    send_notice(PX_EV_OCC_INSERT, moved, {.element = &member.field->first(), .value = occurrence_});
    attr_shift_item_sources(*member.field, occurrence_, moved);
    if (member.is_wrapped() || member.last_used < occurrence_) return;  // A wrapped field has counted its lines.

    member.last_used += moved;
    if (member.last_used < occurrence_) {
        member.last_used = occurrence_ - 1;
        member.flags.set(ScrollFlag::last_used_valid, member.last_used == 0);
    }
}

// Answers how many occurrences fit below the maximum. An array that has grown beyond its rows keeps all its items.
int RingEdit::make_room(int count) {
    int needed = array_.item_count;
    for (const scroll_rec* member : ring_) {
        if (!takes_part(*member)) continue;
        const int kept = member->item_count > member->rows() ? member->item_count : member->last_used;
        count = std::min(count, member->maximum - kept);
        needed = std::max(needed, kept + count);
    }
    if (count <= 0) return 0;
    if (needed > array_.item_count) scrl_sync_item_counts(array_, needed);
    return array_.item_count >= needed ? count : -1;
}

int RingEdit::insert(int count) {
    count = make_room(count);
    if (count <= 0) return count;

    // Blank rows move too, for they may have a colour or a protection.
    const int moving = array_.item_count - count;
    int inserted = 0;
    for (scroll_rec* member : ring_) {
        if (!takes_part(*member)) continue;
        inserted = send(*member, SCROLL_OP_INSERT, count, moving);
        if (inserted < 0) return -1;
        follow_move(*member, inserted);
    }
    tell_database(inserted);
    return inserted;
}

int RingEdit::remove(int count) {
    const int old_count = array_.item_count;
    removed_ = 0;
    tell_database(-count);
    for (scroll_rec* member : ring_) {
        if (!takes_part(*member) && member->last_used >= occurrence_) {
            extent_ = std::max(extent_, member->last_used);
            continue;
        }
        const int removed = send(*member, SCROLL_OP_DELETE, count, old_count);
        if (removed < 0) {
            extent_ = old_count;
            return -1;
        }
        follow_move(*member, -removed);
        extent_ = std::max(extent_, old_count - removed);
        if (member == &array_) removed_ = removed;
    }
    return count;
}

void shrink_ring(scroll_rec& scroll, int extent) {
    extent = std::max(extent, scroll.rows());
    if (scroll.last_shown() > extent) scrl_scroll_to(scroll, extent - scroll.rows() + 1);
    if (extent >= scroll.item_count) return;
    // Between these two calls the database hook takes no cut for a loss of data.
    call_database_hook(DatabaseEvent::count_cut);
    scrl_sync_item_counts(scroll, extent);
    call_database_hook(DatabaseEvent::count_cut);
}

}  // namespace

int scrl_insert_delete_occurrences(scroll_rec& scroll, int occurrence, int count, bool force) {
    if (occurrence < 1 || count == 0) return 0;
    count = saturated_count(count);
    scrl_sync_group_max_items(scroll);

    send_notice(PX_EV_SCROLL_BATCH_2, 1);
    RingEdit edit(scroll, occurrence, force);
    int result = 0;
    {
        const StaleElements stale(scroll);
        result = count > 0 ? edit.insert(count) : edit.remove(-count);
        scrl_load_ring(scroll);
    }
    if (count < 0) shrink_ring(scroll, edit.extent());
    send_notice(PX_EV_SCROLL_BATCH_2, 0);
    if (result <= 0) return result;

    for (scroll_rec* member : scrl_ring(scroll)) {
        if (member->field->group) fld_group_shift_range(*member->field);
    }
    fld_mark_redisplay(scroll.field->first());
    grid_rows_moved(scroll, occurrence, count > 0 ? result : -edit.removed());
    return result;
}

}  // namespace kov
