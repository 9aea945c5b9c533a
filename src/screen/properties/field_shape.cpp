// Changes of a field's elements and of how it stores its occurrences.
#include <algorithm>

#include "fields/field_info.h"
#include "fields/indicators.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "fields/text_edits.h"
#include "menus/arrays/items.h"
#include "menus/arrays/scrolling.h"
#include "menus/arrays/shown_items.h"
#include "menus/grids/grid_layout.h"
#include "menus/wrap/wrap.h"
#include "runtime/display_hook.h"
#include "runtime/scope_guard.h"
#include "screen/properties/object_operations.h"
#include "screen/properties/rebuild.h"
#include "screen/properties/redisplay.h"
#include "screen/properties/rows.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

constexpr int max_field_length = shift_rec::longest_stored;
constexpr int max_held_length = UINT16_MAX;

struct Steps {
    int lines = 1;
    int columns = 0;
};

Steps steps_of(const field_rec& field) {
    if (field.element_count() < 2) return {};
    return {field.elements[1].line - field.first().line, field.elements[1].column - field.first().column};
}

bool fits(const field_rec& field, int count, Steps steps) {
    return field.first().line + (count - 1) * steps.lines < max_screen_size &&
           field.first().column + (count - 1) * steps.columns < max_screen_size;
}

void place_elements(field_rec& field, Steps steps) {
    for (element_rec& element : field.elements) {
        element.line = static_cast<std::uint8_t>(field.first().line + element.index() * steps.lines);
        element.column = static_cast<std::uint8_t>(field.first().column + element.index() * steps.columns);
    }
}

// The field has no window while this lives, and nobody hears of its data, which ends up as it was.
class Remaking {
public:
    explicit Remaking(field_rec& field) : field_(field), display_(display_hook), database_(database_hook) {
        obj_mark_dirty(field);
        send_notice(PX_EV_ARRAY_DESTROY, 0, &field);
        display_hook = nullptr;
        database_hook = nullptr;
    }
    Remaking(const Remaking&) = delete;
    Remaking& operator=(const Remaking&) = delete;
    ~Remaking() {
        display_hook = display_;
        database_hook = database_;
        send_notice(PX_EV_ARRAY_CREATE, 0, &field_);
        fld_update_shift_indicators(field_);
        fld_mark_redisplay(field_.first());
        obj_mark_dirty(field_);
    }

private:
    field_rec& field_;
    DisplayHook display_;
    DatabaseHook database_;
};

struct Contents {
    std::vector<OccurrenceData> occurrences;  // their texts without padding
    std::string whole_text;
};

Contents contents_of(const field_rec& field) {
    Contents contents;
    reference_rec reference = ref_from_element(field.first());
    for (int occurrence = 1; occurrence <= base_properties::stored_occurrences(field); ++occurrence) {
        ref_seek_occurrence(reference, occurrence);
        OccurrenceData& data = contents.occurrences.emplace_back(ref_fetch(reference));
        data.text = std::string(val_unjustify(data.text, reference.is_right_justified()));
        contents.whole_text += data.text + '\n';
    }
    contents.whole_text.erase(contents.whole_text.find_last_not_of('\n') + 1);
    ref_seek_occurrence(reference, 1);
    if (reference.is_word_wrapped()) contents.whole_text = ref_get_whole_text(reference);
    return contents;
}

void put_back(field_rec& field, Contents contents) {
    reference_rec reference = ref_from_element(field.first());
    if (reference.is_word_wrapped()) {
        fld_ww_replace_ref(reference, contents.whole_text, true);
        return;
    }
    if (field.scroll) scrl_sync_item_counts(*field.scroll, static_cast<int>(contents.occurrences.size()));
    int occurrence = 0;
    for (OccurrenceData& data : contents.occurrences) {
        if (!ref_seek_occurrence(reference, ++occurrence)) break;
        data.text = val_justify(data.text, reference.length, reference.is_right_justified());
        data.bits.take(field.first().bits, Flags<ElementBit>::from_bits(~item_bits.bits()));
        ref_commit(reference, std::move(data));
    }
}

void set_lengths(field_rec& field, int onscreen_length, int data_length) {
    field.length = static_cast<std::uint8_t>(onscreen_length);
    field.cursor_offset = 0;
    if (field.scroll) field.scroll->marks.resize(field.length);
    if (data_length == onscreen_length) {
        field.shift.reset();
        return;
    }
    if (!field.shift) field.shift.emplace().increment = 1;
    field.shift->full_length = static_cast<std::uint16_t>(data_length);
    const bool right_justified = field.first().bits.has(ElementBit::right_justified);
    field.shift->offset = static_cast<std::uint16_t>(right_justified ? data_length - onscreen_length : 0);
    field.shift->indicators.resize(field.elements.size());
}

void resize_elements(field_rec& field, int count) {
    screen_rec& screen = *field.owner;
    const bool holds_cursor = screen.current_element && screen.current_element->field == &field;
    const int cursor_row = holds_cursor ? std::min(screen.current_element->index(), count - 1) : 0;
    const Steps steps = steps_of(field);

    element_rec blank = field.first();
    blank.data.assign(blank.data.size(), ' ');
    blank.bits.clear(item_bits);
    blank.own_attribute = 0;
    blank.field_number = 0;
    field.elements.resize(count, blank);
    place_elements(field, steps);

    if (field.shift) field.shift->indicators.resize(count);
    if (holds_cursor) screen.current_element = &field.elements[cursor_row];
}

// The occurrence that a cursor in the scrolling array shows; 0 when the cursor is elsewhere.
int cursor_occurrence(const field_rec& field) {
    const element_rec* cursor = field.owner->current_element;
    return field.scroll && cursor && cursor->field == &field ? fld_occurrence_of_element(*cursor) : 0;
}

// The last occurrence that the rows must show: the last in use in the ring, or the cursor's when that lies beyond.
// The shown items are stored first.
int last_to_show(field_rec& field) {
    int last = scrl_sync_group_max_items(*field.scroll);
    const element_rec* cursor = field.owner->current_element;
    if (cursor && cursor->field->scroll && scrl_in_same_ring(*cursor->field->scroll, *field.scroll)) {
        last = std::max(last, fld_occurrence_of_element(*cursor));
    }
    return last;
}

// Makes the items cover the rows. Rows that come back below the last occurrence to show bring back those above the
// first rather than empty ones. More rows than the maximum that was set hold occurrences of their own while they
// show; once fewer show, the maximum is the one that was set again, and what lay beyond it goes. The rule depends on
// nothing that differs within a ring.
void fill_rows(scroll_rec& scroll, int last_to_show) {
    scroll.maximum = std::max(scroll.asked_maximum, scroll.rows());
    if (scroll.item_count > scroll.maximum) scrl_sync_item_counts(scroll, scroll.maximum);
    const int last = std::min(scroll.item_count, last_to_show);
    scroll.first_shown = std::max(1, std::min(scroll.first_shown, last - scroll.rows() + 1));
    if (scroll.item_count < scroll.rows()) scrl_set_item_count(scroll, scroll.rows());
    if (scroll.is_wrapped()) {
        scrl_wrap_show_lines(scroll);
    } else {
        scrl_load_shown_items(*scroll.field);
    }
}

}  // namespace

void obj_change_storage(field_rec& field, const std::function<void()>& change) {
    const CurrentScreenScope scope(*field.owner);
    const int first_shown = field.scroll ? field.scroll->first_shown : 1;
    if (first_shown != 1) scrl_scroll_to(*field.scroll, 1);
    {
        const Remaking remaking(field);
        Contents contents = contents_of(field);
        change();
        for (element_rec& element : field.elements) element.data.assign(field.data_length(), ' ');
        if (field.scroll) {
            field.scroll->attribute_template = field.first().bits.without(item_bits);
            scrl_method_reinstall(field);
        }
        put_back(field, std::move(contents));
    }
    if (field.scroll && first_shown != 1) scrl_scroll_to(*field.scroll, first_shown);
}

bool obj_set_element_count(field_rec& field, int count) {
    if (count < 1 || count > max_screen_size || !fits(field, count, steps_of(field))) return false;
    if (count == field.element_count()) return true;
    const CurrentScreenScope scope(*field.owner);
    const int cursor_shows = cursor_occurrence(field);
    {
        const Remaking remaking(field);
        if (field.scroll) scrl_store_shown_items(*field.scroll);
        const int last_shown = field.scroll ? last_to_show(field) : 0;
        const int old_count = field.element_count();
        resize_elements(field, count);
        obj_screen_rebuild(*field.owner);
        if (field.scroll) {
            // Rows that come back may show occurrences above the first: the cursor moves down with its own.
            const int first_shown = field.scroll->first_shown;
            fill_rows(*field.scroll, last_shown);
            scrl_carry_cursor(*field.scroll, first_shown - field.scroll->first_shown);
        } else {
            // A new element shows what a cleared one would, but counts as untouched.
            for (int occurrence = old_count + 1; occurrence <= count; ++occurrence) {
                fld_put_field_occurrence(field, occurrence, {});
                field.elements[occurrence - 1].bits.clear(ElementBit::modified);
            }
        }
    }
    // A cursor whose row went is on the last row now. Once the rows are made, the ring scrolls, its windows told, until
    // that row shows the cursor's occurrence again: the cursor stays on it rather than falling onto another one.
    if (cursor_shows != 0 && cursor_shows > field.scroll->last_shown())
        scrl_bring_under_cursor(*field.scroll, cursor_shows);
    return true;
}

bool obj_set_element_steps(field_rec& field, int line_step, int column_step) {
    const Steps steps{line_step, column_step};
    if (line_step < 0 || column_step < 0 || line_step > max_screen_size || column_step > max_screen_size) return false;
    if (line_step + column_step == 0 || field.grid || !fits(field, field.element_count(), steps)) return false;
    obj_mark_dirty(field);
    place_elements(field, steps);
    obj_screen_rebuild(*field.owner);
    obj_show_anew(field);
    return true;
}

bool obj_set_field_length(field_rec& field, int onscreen_length, int data_length, int longest) {
    if (onscreen_length < 1 || onscreen_length > max_field_length || data_length < onscreen_length) return false;
    if (data_length > std::clamp(longest, max_field_length, max_held_length)) return false;
    const int old_length = field.length;
    if (data_length != field.data_length()) {
        obj_change_storage(field, [&] { set_lengths(field, onscreen_length, data_length); });
    } else if (onscreen_length != old_length) {
        obj_mark_dirty(field);
        set_lengths(field, onscreen_length, data_length);
        fld_update_shift_indicators(field);
        send_notice(PX_EV_ARRAY_LENGTH, old_length, &field);
        obj_mark_dirty(field);
    }
    grid_relayout_owner(field);
    return true;
}

}  // namespace kov
