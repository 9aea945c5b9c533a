// Where an occurrence of a field lives: in the element that shows it, or else in its array's item store.
#include <algorithm>

#include "fields/edit_mask.h"
#include "fields/field_info.h"
#include "fields/indicators.h"
#include "fields/local_data_blocks.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "fields/text_edits.h"
#include "menus/arrays/items.h"
#include "objects/colors.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/display/marks.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

constexpr Flags<ElementBit> display_bits{ElementBit::needs_redisplay, ElementBit::attribute_computed,
                                         ElementBit::attribute_state, ElementBit::covered_by_label};

// The display keeps the old state when it is told of a change, so it must be told first.
void announce_state(const reference_rec& reference, const OccurrenceData& before, const OccurrenceData& after) {
    if (!display_hook) return;
    element_rec* element = reference.element();
    const int hidden_occurrence = fld_shown_element(*reference.field, reference.occurrence) ? 0 : reference.occurrence;

    const bool was_selected = before.bits.has(ElementBit::selected);
    if (was_selected != after.bits.has(ElementBit::selected)) {
        send_notice(PX_EV_FIELD_ATTR, selection_change, {element, hidden_occurrence, was_selected});
    }
    const bool was_inactive = before.bits.protection().has(Protection::tab);
    if (hidden_occurrence == 0 && was_inactive != after.bits.protection().has(Protection::tab)) {
        send_notice(PX_EV_FIELD_ATTR, default_state_change, {element, 0, was_inactive});
    }
    if (before.own_attribute != after.own_attribute) {
        const DisplayAttribute old = before.own_attribute ? before.own_attribute : obj_field_display_attr(*element);
        send_notice(PX_EV_FIELD_DISPLAY_ATTR, hidden_occurrence, {element, static_cast<int>(old), true});
    }
}

void show_text(element_rec& element, std::string_view stored) {
    std::string text = val_mask_merge(*element.field, stored);
    text.resize(element.data.size(), ' ');
    if (text == element.data) return;

    const auto from = std::mismatch(text.begin(), text.end(), element.data.begin()).first - text.begin();
    const auto to = text.rend() - std::mismatch(text.rbegin(), text.rend(), element.data.rbegin()).first - 1;
    send_notice(PX_EV_FIELD_TEXT, 0, {&element, static_cast<int>(from), static_cast<int>(to)});
    element.data = std::move(text);
    fld_update_shift_indicators(*element.field);
}

void show_state(element_rec& element, const OccurrenceData& data) {
    const ElementBits old = element.bits;
    element.bits = data.bits;
    element.bits.take(old, display_bits);
    element.own_attribute = data.own_attribute;
    scr_mark_field_changed(element);
}

// The lines of a word-wrapped field share one state.
int store_line(const reference_rec& reference, const OccurrenceData& data, bool text_changed) {
    field_rec& field = *reference.field;
    if (text_changed && scrl_store_and_note(*field.scroll, reference.occurrence, {data.text, data.bits, 0}) < 0)
        return -1;
    for (element_rec& element : field.elements) show_state(element, data);
    return 0;
}

int store(const reference_rec& reference, const OccurrenceData& data, bool text_changed) {
    if (reference.is_word_wrapped()) return store_line(reference, data, text_changed);

    field_rec& field = *reference.field;
    if (element_rec* element = fld_shown_element(field, reference.occurrence)) {
        show_text(*element, data.text);
        show_state(*element, data);
        return 0;
    }
    const ScrollItem item{data.text, data.bits, data.own_attribute};
    return field.scroll && scrl_store_and_note(*field.scroll, reference.occurrence, item) >= 0 ? 0 : -1;
}

void hand_to_entry(const reference_rec& reference, std::string_view stored) {
    field_rec* entry = ldb_writable_entry(*reference.field);
    if (!entry) return;
    if (reference.is_word_wrapped()) {
        fld_put_ref(*ref_from_field(*entry), ref_get_whole_text(reference));
        return;
    }
    const std::string_view text = val_unjustify(stored, reference.is_right_justified());
    fld_put_field_occurrence(*entry, reference.occurrence, text.empty() ? " " : text);
}

int commit(const reference_rec& reference, OccurrenceData data, bool is_write) {
    if (!reference.is_field() || reference.occurrence > fld_max_occurrences(*reference.field)) return -1;
    const screen_rec* screen = reference.screen();
    if (screen && screen->has(ScreenFlag::ldb_read_only)) return -1;

    const OccurrenceData before = ref_fetch(reference);
    data.text.resize(before.text.size(), ' ');
    ref_apply_case_edit(data.bits, data.text);
    const bool text_changed = data.text != before.text;
    is_write = is_write || text_changed;

    // The store of a word-wrapped field tells the hook by itself.
    if (is_write && !reference.is_word_wrapped() && !(screen && screen->has(ScreenFlag::local_data_block))) {
        call_database_hook(DatabaseEvent::text_changing, reference.length, reference.field->number(),
                           reference.occurrence, reference.element());
    }
    announce_state(reference, before, data);
    if (store(reference, data, text_changed) != 0) return -1;
    if (is_write) hand_to_entry(reference, data.text);
    return 0;
}

}  // namespace

OccurrenceData ref_fetch(const reference_rec& reference) {
    if (!reference.is_field()) return {};
    const field_rec& field = *reference.field;
    const element_rec& first = field.first();
    const auto length = static_cast<std::size_t>(fld_onscreen_length(field));

    const element_rec* element = fld_shown_element(field, reference.occurrence);
    if (element && !reference.is_word_wrapped()) {
        return {val_mask_strip_ref(field, std::string_view(element->data).substr(0, length)), element->bits,
                element->own_attribute};
    }

    ScrollItem item;
    const bool exists = field.scroll && scrl_item_fetch(*field.scroll, reference.occurrence, item);
    item.text.resize(length, ' ');
    if (reference.is_word_wrapped()) return {std::move(item.text), first.bits, first.own_attribute};

    ElementBits bits = first.bits.without(display_bits);
    bits.take(exists ? item.bits : ElementBits(), item_bits);
    if (!exists) item.text = val_mask_fit(field, val_null_text(field).value_or(""));
    return {std::move(item.text), bits, item.own_attribute};
}

int ref_commit(const reference_rec& reference, OccurrenceData data) {
    return commit(reference, std::move(data), false);
}

int fld_write_occurrence(const reference_rec& reference, std::string_view text) {
    OccurrenceData data = ref_fetch(reference);
    data.text = text.empty() ? val_cleared_text(*reference.field, data.text) : val_mask_fit(*reference.field, text);
    data.bits.set(ElementBit::modified);
    data.bits.clear(ElementBit::validated);
    return commit(reference, std::move(data), true);
}

}  // namespace kov
