#include "menus/arrays/items.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "fields/edit_mask.h"
#include "fields/field_info.h"
#include "fields/indicators.h"
#include "fields/sync_groups.h"
#include "fields/text_edits.h"
#include "menus/arrays/scrolling.h"
#include "menus/arrays/shown_items.h"
#include "menus/wrap/wrap.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/scope_guard.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

// The widgets whose stored items went unannounced, by screen and number: the screen may close in the meantime.
struct UnannouncedWidget {
    ScreenHandle screen;
    int number;
    bool operator==(const UnannouncedWidget&) const = default;
};

bool holding_notices = false;
int notice_batches = 0;
std::vector<UnannouncedWidget> unannounced;

void announce_store(const scroll_rec& scroll, int occurrence) {
    field_rec& field = *scroll.field;
    // A shown occurrence is redrawn from its element, whatever its item says.
    if (!holding_notices || !field.owner || scrl_element_showing(field, occurrence)) {
        send_notice(PX_EV_FIELD_TEXT, occurrence, {.element = &field.first()});
        return;
    }
    const UnannouncedWidget widget{field.owner->handle, field.number()};
    if (std::find(unannounced.rbegin(), unannounced.rend(), widget) == unannounced.rend()) {
        unannounced.push_back(widget);
    }
}

void refresh_unannounced() {
    for (const UnannouncedWidget& widget : std::exchange(unannounced, {})) {
        screen_rec* const screen = find_screen(widget.screen);
        field_rec* const field = screen ? screen->field(widget.number) : nullptr;
        if (field && !field->elements.empty()) send_notice(PX_EV_FIELD_REFRESH, 0, field->first());
    }
}

// The item bits lie in different places of their bytes, so one byte holds them all.
int pack_item_bits(ElementBits bits) {
    const ElementBits kept = bits & item_bits;
    return kept.byte(0) | kept.byte(2) | kept.byte(3);
}

ElementBits unpack_item_bits(int packed) {
    ElementBits spread;
    for (const int byte : {0, 2, 3}) spread.set_byte(byte, static_cast<std::uint8_t>(packed));
    return spread & item_bits;
}

size_t item_length(const scroll_rec& scroll) { return static_cast<size_t>(fld_onscreen_length(*scroll.field)); }

bool holds_data(const std::optional<std::string>& null_text, const scroll_rec& scroll, std::string_view text) {
    return !val_text_is_null(null_text, text, scroll.field->first().bits);
}

int scan_last_used(const scroll_rec& scroll) {
    const std::optional<std::string> null_text = val_null_text(*scroll.field);
    int occurrence = scroll.last_used > 0 ? std::min(scroll.last_used, scroll.item_count) : scroll.item_count;
    ScrollItem item;
    while (occurrence > 0 && !(scrl_item_fetch(scroll, occurrence, item) && holds_data(null_text, scroll, item.text))) {
        --occurrence;
    }
    return occurrence;
}

// Only a change at the last used occurrence calls for a search, so paging through blank rows costs nothing.
void note_stored(scroll_rec& scroll, int occurrence, std::string_view text) {
    const bool valid = scroll.flags.has(ScrollFlag::last_used_valid);
    if (scroll.is_wrapped() || occurrence < scroll.last_used || (!valid && scroll.last_used == 0)) return;
    if (holds_data(val_null_text(*scroll.field), scroll, text)) {
        scroll.last_used = occurrence;
        scroll.flags.set(ScrollFlag::last_used_valid);
    } else if (occurrence == scroll.last_used) {
        scroll.flags.clear(ScrollFlag::last_used_valid);
    }
}

void announce_lost_occurrences(scroll_rec& scroll, int count) {
    if (database_hook && scroll.field->owner) {
        const CurrentScreenScope scope(*scroll.field->owner);
        call_database_hook(DatabaseEvent::count_cut, scroll.last_used - count, scroll.field->number(), count);
    }
    scroll.flags.clear(ScrollFlag::last_used_valid);
}

void resize_store(scroll_rec& scroll, int count) {
    if (scroll.item_count != 0) send_notice(PX_EV_OCC_COUNT, count, &scroll.field->first());
    ScrollItem fresh = scrl_item_template(scroll);
    scroll_method_call_rec call = scrl_call_record(scroll);
    scrl_attach_item(call, fresh);
    call.count = count;
    const int reached = scrl_call_method(scroll, call, SCROLL_OP_SET_COUNT);
    if (reached >= 0) scroll.item_count = reached;
}

// The highest occurrence above `floor` that holds more than a new one would, such as an attribute or a protection of
// its own: it is the array's, even without a text. Whether it was changed or checked is not its own: every write
// leaves that, the emptying of the rows that a fetch comes to fill too. Asks only the items above `floor`.
int last_own_item(const scroll_rec& scroll, int floor) {
    constexpr Flags<ElementBit> entry_state{ElementBit::modified, ElementBit::validated};
    ScrollItem fresh = scrl_item_template(scroll);
    fresh.bits = fresh.bits.without(entry_state);
    ScrollItem item;
    for (int occurrence = scroll.item_count; occurrence > floor; --occurrence) {
        if (!scrl_item_fetch(scroll, occurrence, item)) continue;
        item.bits = item.bits.without(entry_state);
        if (item != fresh) return occurrence;
    }
    return floor;
}

}  // namespace

scroll_method_call_rec scrl_call_record(const scroll_rec& scroll) {
    scroll_method_call_rec call{};
    call.state = scroll.store ? scroll.store->state : nullptr;
    call.item_count = scroll.item_count;
    call.maximum = scroll.maximum;
    call.used_count = scroll.flags.has(ScrollFlag::last_used_valid) ? scroll.last_used : scroll.item_count;
    call.item_length = fld_onscreen_length(*scroll.field);
    return call;
}

void scrl_attach_item(scroll_method_call_rec& call, ScrollItem& item) {
    item.text.resize(static_cast<size_t>(call.item_length), ' ');
    call.item_text = item.text.data();
    call.item_value = static_cast<std::uint16_t>(item.own_attribute);
    call.item_attributes = pack_item_bits(item.bits);
}

int scrl_call_method(scroll_rec& scroll, scroll_method_call_rec& call, scroll_operation operation) {
    if (!scroll.store) return -1;
    scrl_wrap_set_owner(scroll);
    return scroll.store->method(&call, operation);
}

bool scrl_item_fetch(const scroll_rec& scroll, int occurrence, ScrollItem& item) {
    // The lines of a word-wrapped field have no state of their own.
    item.bits = scroll.is_wrapped() ? scroll.field->first().bits : scroll.field->first().bits.without(item_bits);
    item.own_attribute = 0;
    item.text.assign(item_length(scroll), ' ');
    if (occurrence < 1 || occurrence > scroll.item_count || !scroll.store) return false;

    scroll_method_call_rec call = scrl_call_record(scroll);
    scrl_attach_item(call, item);
    call.occurrence = occurrence;
    if (scroll.store->method(&call, SCROLL_OP_FETCH) < 0 || !call.item_text) {
        item.text.assign(item.text.size(), ' ');
        return false;
    }
    if (call.item_text != item.text.data()) item.text.assign(call.item_text, item.text.size());
    item.own_attribute = static_cast<std::uint16_t>(call.item_value);
    item.bits.take(unpack_item_bits(call.item_attributes), item_bits);
    return true;
}

int scrl_item_store(scroll_rec& scroll, int occurrence, const ScrollItem& item) {
    if (occurrence < 1 || occurrence > scroll.maximum || !scroll.store) return -1;
    if (occurrence > scroll.item_count) scrl_sync_item_counts(scroll, occurrence);
    if (occurrence > scroll.item_count) return -1;

    announce_store(scroll, occurrence);
    ScrollItem stored = item;
    scroll_method_call_rec call = scrl_call_record(scroll);
    scrl_attach_item(call, stored);
    call.occurrence = occurrence;
    return scrl_call_method(scroll, call, SCROLL_OP_STORE);
}

StoredItemNotices::StoredItemNotices(bool hold)
    : held_before_(std::exchange(holding_notices, hold)), outermost_(notice_batches++ == 0) {}

StoredItemNotices::~StoredItemNotices() {
    holding_notices = held_before_;
    --notice_batches;
    if (outermost_) refresh_unannounced();
}

int scrl_store_and_note(scroll_rec& scroll, int occurrence, const ScrollItem& item) {
    const int result = scrl_item_store(scroll, occurrence, item);
    if (result >= 0) note_stored(scroll, occurrence, item.text);
    return result;
}

ScrollItem scrl_item_template(const scroll_rec& scroll) {
    const field_rec& field = *scroll.field;
    return {.text = val_cleared_text(field, val_mask_strip_ref(field, field.first().data)),
            .bits = scroll.field->first().bits.without(item_bits)};
}

int scrl_last_used_occurrence(scroll_rec& scroll) {
    scrl_store_shown_items(scroll);
    if (scroll.flags.has(ScrollFlag::last_used_valid)) return scroll.last_used;
    scroll.last_used = scroll.is_wrapped() ? scrl_wrap_used_lines(scroll) : scan_last_used(scroll);
    scroll.flags.set(ScrollFlag::last_used_valid);
    return scroll.last_used;
}

int scrl_sync_group_max_items(scroll_rec& scroll) {
    int highest = 0;
    for (scroll_rec* member : scrl_ring(scroll)) highest = std::max(highest, scrl_last_used_occurrence(*member));
    return highest;
}

int scrl_set_item_count(scroll_rec& scroll, int count) {
    // A hook that it calls may set the count of another array, but not that of this one again.
    static std::vector<const scroll_rec*> running;
    if (std::ranges::find(running, &scroll) != running.end()) return -1;
    running.push_back(&scroll);
    const ScopeExit guard([] { running.pop_back(); });

    count = std::min(count, scroll.maximum);
    if (count < scroll.last_used) announce_lost_occurrences(scroll, count);
    // A count within the rows may only cover them.
    scroll.asked_count = count > scroll.rows() ? count : std::min(count, scroll.asked_count);
    count = std::max(count, scroll.rows());
    if (scroll.store && count != scroll.item_count) {
        resize_store(scroll, count);
        fld_sync_count_changed(scroll);
    }

    const int last_first = scroll.item_count - scroll.rows() + 1;
    if (last_first < scroll.first_shown) scrl_scroll_to(scroll, last_first);
    if (scroll.item_count < scroll.last_used) {
        scroll.last_used = scroll.item_count;
        scroll.flags.clear(ScrollFlag::last_used_valid);
    }
    return scroll.item_count == count ? 0 : -1;
}

void scrl_release_row_cover(scroll_rec& scroll) {
    const std::vector<scroll_rec*> ring = scrl_ring(scroll);
    int needed = std::max(scroll.rows(), scrl_sync_group_max_items(scroll));
    for (const scroll_rec* member : ring) needed = std::max(needed, member->asked_count);
    const element_rec* cursor = scroll.field->owner ? scroll.field->owner->current_element : nullptr;
    if (cursor && cursor->field->scroll && scrl_in_same_ring(*cursor->field->scroll, scroll))
        needed = std::max(needed, fld_occurrence_of_element(*cursor));
    for (const scroll_rec* member : ring) needed = last_own_item(*member, needed);
    if (needed >= scroll.item_count) return;
    // What covers the rows that stay was not asked for either.
    std::vector<int> asked;
    for (const scroll_rec* member : ring) asked.push_back(member->asked_count);
    scrl_sync_item_counts(scroll, needed);
    for (size_t index = 0; index < ring.size(); ++index) ring[index]->asked_count = asked[index];
}

int scrl_sync_item_counts(scroll_rec& scroll, int count) {
    const int old_count = scroll.item_count;
    const std::vector<scroll_rec*> ring = scrl_ring(scroll);
    bool failed = false;
    for (scroll_rec* member : ring) failed |= scrl_set_item_count(*member, count) != 0;
    if (failed) {
        const int reached = std::ranges::min(ring, {}, &scroll_rec::item_count)->item_count;
        for (scroll_rec* member : ring) {
            if (member->item_count != reached) scrl_set_item_count(*member, reached);
        }
    }
    if (scroll.item_count != old_count) fld_mark_redisplay(scroll.field->first());
    return failed ? -1 : 0;
}

}  // namespace kov
