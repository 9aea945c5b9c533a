// A zoom array and its original share one item store, but each has elements of its own. Whichever of the two screens
// is current has the true text of its shown rows; changing sides stores those and reloads the other side.
#include "screen/help/zoom.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <kov/dialogs.h>
#include <kov/messages.h>

#include "fields/field_info.h"
#include "fields/indicators.h"
#include "fields/selection_groups.h"
#include "fields/sync_groups.h"
#include "menus/arrays/items.h"
#include "menus/arrays/scrolling.h"
#include "menus/arrays/shown_items.h"
#include "menus/wrap/wrap.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/scope_guard.h"
#include "screen/cursor/array_walk.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/shifting.h"
#include "screen/help/zoom_layout.h"
#include "screen/windows/screen_entry.h"
#include "screen/windows/window_close.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

// Hangs on a zoom window.
struct zoom_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::zoom;

    std::vector<ObjectId> originals;  // of the arrays with the field numbers 1, 2...
    int item_count_before = 0;
    bool made_scrolling = false;  // the original only shifts, and has a scroll record for the sake of the zoom
};

struct ZoomPair {
    field_rec* copy;
    field_rec* original;
};

// Without those whose original has been deleted or has stopped scrolling.
std::vector<ZoomPair> pairs_of(const screen_rec& window) {
    std::vector<ZoomPair> pairs;
    const zoom_rec* zoom = attr_find<zoom_rec>(window);
    for (size_t index = 0; zoom && index < zoom->originals.size(); ++index) {
        field_rec* original = object_cast<field_rec>(obj_from_id(zoom->originals[index]));
        field_rec* copy = window.field(static_cast<int>(index) + 1);
        if (copy && copy->scroll && original && original->scroll) pairs.push_back({copy, original});
    }
    return pairs;
}

bool is_zoom_window(const screen_rec* screen) { return screen && screen->has(ScreenFlag::zoom_window); }

screen_rec& zoomed_screen_of(screen_rec& screen) {
    screen_rec* zoomed = &screen;
    while (is_zoom_window(zoomed) && zoomed->below) zoomed = zoomed->below;
    return *zoomed;
}

// Null when the screen has none open.
screen_rec* top_zoom_window(const screen_rec& zoomed) {
    screen_rec* top = nullptr;
    for (screen_rec* window = zoomed.above; is_zoom_window(window); window = window->above) top = window;
    return top;
}

void announce_item_count(scroll_rec& scroll, int count) {
    if (scroll.item_count == count) return;
    send_notice(PX_EV_SCROLL_BATCH_2, 1);
    send_notice(PX_EV_OCC_COUNT, count, &scroll.field->first());
    scroll.item_count = count;
    fld_sync_count_changed(scroll);
    send_notice(PX_EV_SCROLL_BATCH_2, 0);
}

// `to` takes over the store, whose items are up to date.
void take_over(scroll_rec& to, const scroll_rec& from) {
    announce_item_count(to, from.item_count);
    to.last_used = from.last_used;
    to.flags.clear(ScrollFlag::last_used_valid);
    to.first_shown = std::max(1, std::min(to.first_shown, to.item_count - to.rows() + 1));
    if (to.is_wrapped()) scrl_wrap_set_owner(to);
    scrl_load_shown_items(*to.field);
    fld_mark_redisplay(to.field->first());
    fld_update_shift_indicators(*to.field);
}

bool shares_a_store(const std::vector<ZoomPair>& pairs, const scroll_rec& original) {
    return std::ranges::any_of(pairs, [&](const ZoomPair pair) { return pair.copy->scroll->store == original.store; });
}

void give_to_originals(const screen_rec& window) {
    const std::vector<ZoomPair> pairs = pairs_of(window);
    for (const auto [copy, original] : pairs) scrl_store_shown_items(*copy->scroll);
    for (const auto [copy, original] : pairs) {
        if (shares_a_store(pairs, *original->scroll)) {
            take_over(*original->scroll, *copy->scroll);
        } else {
            // The array has been given another method meanwhile: of what the window shows, only the count is its.
            scrl_sync_item_counts(*original->scroll, copy->scroll->item_count);
        }
    }
    // Arrays of the ring that are not zoomed grow with those that are.
    if (pairs.empty()) return;
    scroll_rec& ring = *pairs.front().original->scroll;
    if (!ring.is_wrapped()) scrl_sync_item_counts(ring, ring.item_count);
}

void take_from_originals(const screen_rec& window) {
    const std::vector<ZoomPair> pairs = pairs_of(window);
    for (const auto [copy, original] : pairs) {
        scroll_rec& source = *original->scroll;
        scrl_store_shown_items(source);
        const int rows = copy->element_count();
        if (source.item_count < rows) scrl_sync_item_counts(source, rows);
    }
    for (const auto [copy, original] : pairs) {
        copy->scroll->store = original->scroll->store;
        copy->scroll->maximum = original->scroll->maximum;
        copy->scroll->asked_maximum = original->scroll->asked_maximum;
        take_over(*copy->scroll, *original->scroll);
    }
}

// A place of the cursor on the zoomed screen.
struct ZoomCursor {
    ObjectId original;
    int occurrence;
    int position;
};

std::optional<ZoomCursor> cursor_of(const screen_rec& screen) {
    element_rec* element = screen.current_element;
    if (!element) return std::nullopt;
    field_rec& original = fld_mirror_field(*element->field);
    if (original.owner == &screen && is_zoom_window(&screen)) return std::nullopt;
    return ZoomCursor{obj_id_of(original), fld_occurrence_of_element(*element), inp_value_offset(*element->field)};
}

// The field of the screen that the cursor is in or that shows it.
field_rec* field_for(const screen_rec& screen, const ZoomCursor& cursor) {
    field_rec* original = object_cast<field_rec>(obj_from_id(cursor.original));
    if (original && original->owner == &screen) return original;
    for (const ZoomPair pair : pairs_of(screen)) {
        if (pair.original == original) return pair.copy;
    }
    return nullptr;
}

void make_current(screen_rec& screen, const std::optional<ZoomCursor>& cursor) {
    current_screen = &screen;
    if (field_rec* field = cursor ? field_for(screen, *cursor) : nullptr) {
        inp_goto_occurrence(*field, cursor->occurrence, cursor->position);
    }
}

// Leaves the zoomed screen current, with all the data.
void return_to_zoomed_screen(screen_rec& window) {
    const std::optional<ZoomCursor> cursor = cursor_of(window);
    give_to_originals(window);
    make_current(zoomed_screen_of(window), cursor);
}

// The rows that were added to fill the window go again, unless they have been typed into.
void restore_original(scroll_rec& scroll, const zoom_rec& zoom) {
    if (zoom.made_scrolling) return scrl_item_release(scroll);
    if (scroll.is_wrapped()) return;
    const int count = std::max({zoom.item_count_before, scrl_sync_group_max_items(scroll), scroll.last_shown()});
    if (count < scroll.item_count) scrl_sync_item_counts(scroll, count);
}

// The zoomed screen must be current, and is so again afterwards.
void close_window(screen_rec& window) {
    screen_rec& zoomed = zoomed_screen_of(window);
    const std::vector<ZoomPair> pairs = pairs_of(window);
    const std::unique_ptr<zoom_rec> zoom = attr_remove<zoom_rec>(window);
    window.flags.clear(ScreenFlag::zoom_window);
    current_screen = &window;
    win_close_one();

    current_screen = &zoomed;
    zoomed.flags.set(ScreenFlag::zoom_open, top_zoom_window(zoomed) != nullptr);
    if (!pairs.empty()) restore_original(*pairs.front().original->scroll, *zoom);
}

void close_all_windows(screen_rec& zoomed) {
    while (screen_rec* window = top_zoom_window(zoomed)) close_window(*window);
    zoomed.flags.clear(ScreenFlag::zoom_open);
}

bool can_be_zoomed(const element_rec& element) {
    if (!element.field->scroll && !inp_is_shiftable(*element.field)) return false;
    if (fld_is_check_member(element) || fld_is_radio_member(element)) return false;
    return !display_hook || !element.bits.has(ElementBit::word_wrap);
}

ZoomResult open_window(element_rec& element, int occurrence) {
    screen_rec& covered = *current_screen;
    screen_rec& zoomed = zoomed_screen_of(covered);
    field_rec& original = fld_mirror_field(*element.field);
    const ZoomCursor cursor{obj_id_of(original), occurrence, inp_value_offset(*element.field)};

    auto zoom = std::make_unique<zoom_rec>();
    zoom->made_scrolling = !original.scroll;
    if (zoom->made_scrolling && !scrl_make_scrolling(original, {.maximum = original.element_count(), .page_step = 0})) {
        return ZoomResult::cannot_open;
    }
    const std::optional<ZoomLayout> layout = zoom_plan(original, element.field->length, &covered != &zoomed);
    if (!layout) {
        if (zoom->made_scrolling) scrl_item_release(*original.scroll);
        return ZoomResult::nothing_to_zoom;
    }

    if (&covered != &zoomed) give_to_originals(covered);
    zoom->item_count_before = original.scroll->item_count;
    for (const ZoomColumn& column : layout->arrays) zoom->originals.push_back(obj_id_of(*column.original));

    screen_rec* const opened = zoom_open_window(*layout, zoomed);
    if (!opened) {
        if (zoom->made_scrolling) scrl_item_release(*original.scroll);
        return ZoomResult::cannot_open;
    }
    screen_rec& window = *opened;
    attr_insert(window, std::move(zoom));
    window.flags.set(ScreenFlag::zoom_window);
    zoomed.flags.set(ScreenFlag::zoom_open);
    take_from_originals(window);
    scr_screen_entry();
    make_current(window, cursor);
    return ZoomResult::zoomed;
}

}  // namespace

field_rec& fld_mirror_field(field_rec& field) {
    if (!is_zoom_window(field.owner)) return field;
    for (const ZoomPair pair : pairs_of(*field.owner)) {
        if (pair.copy == &field) return *pair.original;
    }
    return field;
}

ZoomResult zoom_field(int field_number, int occurrence) {
    element_rec* element = current_screen ? current_screen->element(field_number) : nullptr;
    if (!element || occurrence < 0 || occurrence > std::max(1, fld_max_occurrences(*element->field))) {
        sm_fqui_msg(SM_FNUM, nullptr);
        return ZoomResult::bad_field;
    }
    if (current_screen->has({ScreenFlag::no_empty_test, ScreenFlag::zoom_open}) || !can_be_zoomed(*element)) {
        return ZoomResult::nothing_to_zoom;
    }

    // The key that zoomed in on one of several arrays also leads back to them all.
    if (is_zoom_window(current_screen) && is_zoom_window(current_screen->below)) {
        zoom_close_on_key();
        return ZoomResult::zoomed;
    }
    return open_window(*element, occurrence != 0 ? occurrence : fld_occurrence_of_element(*element));
}

bool scr_zoom_sync_cursor() {
    if (!is_zoom_window(current_screen) || !cursor_of(*current_screen)) return false;
    return_to_zoomed_screen(*current_screen);
    return true;
}

bool scr_zoom_refresh() {
    if (!current_screen || !current_screen->has(ScreenFlag::zoom_open)) return false;
    screen_rec& zoomed = *current_screen;
    const std::optional<ZoomCursor> cursor = cursor_of(zoomed);

    // Application code may have taken the cursor to a field that a window does not show.
    screen_rec* top = top_zoom_window(zoomed);
    for (; top && !(cursor && field_for(*top, *cursor)); top = top_zoom_window(zoomed)) close_window(*top);
    if (!top) return false;

    for (screen_rec* window = zoomed.above; window != top->above; window = window->above) take_from_originals(*window);
    make_current(*top, cursor);
    return true;
}

void zoom_close_on_key() {
    screen_rec* window = current_screen ? top_zoom_window(zoomed_screen_of(*current_screen)) : nullptr;
    if (!window) return;
    if (current_screen == window) return_to_zoomed_screen(*window);
    close_window(*window);
    scr_zoom_refresh();
}

void zoom_close_all() {
    if (!current_screen) return;
    if (is_zoom_window(current_screen)) return_to_zoomed_screen(*current_screen);
    close_all_windows(*current_screen);
}

}  // namespace kov
