#include "screen/objects/field_text.h"

#include <algorithm>
#include <string>
#include <utility>

#include "fields/edit_mask.h"
#include "fields/reference.h"
#include "fields/text_edits.h"
#include "objects/field.h"
#include "runtime/text.h"
#include "screen/cursor/shifting.h"

namespace kov {
namespace {

enum class Edit { erase, open };

// Takes out the first movable character from `from` towards `to` and closes the gap; a blank enters at the far end.
// True when the character taken out was a blank.
bool close_up(std::string& text, int from, int to, bool keep_punctuation) {
    char carried = ' ';
    bool moved = false;
    const int step = from <= to ? -1 : 1;
    for (int position = to; position != from + step; position += step) {
        if (keep_punctuation && inp_is_punctuation(text[position])) continue;
        std::swap(carried, text[position]);
        moved = true;
    }
    return moved && carried == ' ';
}

struct EditedText {
    OccurrenceData data;
    bool blank_removed = false;
    bool mask_accepts = true;
};

EditedText edit_at_cursor(const reference_rec& reference, Edit edit) {
    const element_rec& element = *reference.element();
    const field_rec& field = *element.field;
    EditedText edited{ref_fetch(reference)};
    std::string& text = edited.data.text;
    if (text.empty()) return edited;

    // Without its mask's literals the text ends where its last input position does.
    const int last = static_cast<int>(text.size()) - 1;
    const int slots = field.items.has(ItemCode::edit_mask) ? val_mask_cursor_position(element, last + 1) : last + 1;
    const int cursor = std::clamp(val_mask_cursor_offset(element, inp_value_offset(field)), 0, last);
    const int far_end = std::clamp(reference.is_right_justified() ? last + 1 - slots : slots - 1, 0, last);

    const bool keep_punctuation = inp_field_punct_is_separator(element);
    edited.blank_removed = edit == Edit::erase ? close_up(text, cursor, far_end, keep_punctuation)
                                               : close_up(text, far_end, cursor, keep_punctuation);
    edited.mask_accepts = !field.items.has(ItemCode::edit_mask) || val_mask_accepts(field, val_mask_merge(field, text));
    return edited;
}

// An edit changes the text as typing does, so a changed occurrence is validated again when it is left.
int store_edit(const reference_rec& reference, OccurrenceData data) {
    if (data.text != ref_fetch(reference).text) {
        data.bits.set(ElementBit::modified);
        data.bits.clear(ElementBit::validated);
    }
    return ref_commit(reference, std::move(data));
}

bool takes_typing(const element_rec& element, int column) {
    return !val_mask_check_char(element, inp_shift_offset(*element.field) + column);
}

}  // namespace

bool inp_is_punctuation(int character) { return is_punctuation(static_cast<char>(character)); }

bool inp_field_punct_is_separator(const element_rec& element) { return val_keeps_punctuation(element.bits); }

int inp_field_first_char(const element_rec& element) {
    int column = 0;
    while (column < element.field->length - 1 && !takes_typing(element, column)) ++column;
    return column;
}

int inp_field_last_char(const element_rec& element) {
    int column = std::max(element.field->length - 1, 0);
    while (column > 0 && !takes_typing(element, column)) --column;
    return column;
}

int inp_delete_at_cursor(element_rec& element) {
    const reference_rec reference = ref_from_element(element);
    EditedText edited = edit_at_cursor(reference, Edit::erase);
    if (!edited.mask_accepts) return -1;
    return store_edit(reference, std::move(edited.data));
}

int inp_open_at_cursor(const reference_rec& reference, bool store) {
    EditedText edited = edit_at_cursor(reference, Edit::open);
    if (!edited.blank_removed || !edited.mask_accepts) return -1;
    if (!store) return 0;
    return store_edit(reference, std::move(edited.data)) == 0 ? 1 : -1;
}

}  // namespace kov
