// What a field's window shows, and what state it is in. Occurrence 0 is the one that the element shows.
#pragma once

#include <string>

#include "objects/field.h"

namespace kov {

struct DisplayText {
    std::string text;  // the full length of the field, masked and translated
    DisplayAttribute attribute = 0;
};

// The data of a non-display field never leaves here: it shows as its echo character, and keeps BLANK in the attribute
// when it has none.
DisplayText px_field_display_text(const element_rec& element, int occurrence = 0);
inline std::string px_field_text_copy(const element_rec& element, int occurrence = 0) {
    return px_field_display_text(element, occurrence).text;
}
// A part of a word-wrapped text, translated.
std::string px_field_value_text(const element_rec& element, int start, int length);

// The characters that an occurrence holds.
int px_field_get_length(const element_rec& element);
int px_field_occ_in_use(const field_rec& field);
int px_elem_shift_offset(const element_rec& element);
// The character at the cursor, from 0.
int px_elem_text_column(const element_rec& element);

// Where the data ends: after it, or before it in a right-aligned field.
int px_text_end_position(const element_rec& element, int length);
// How many of `count` positions hold a literal of the mask, or fixed punctuation.
int px_text_literal_count(const element_rec& element, int position, int count);
// Moves the place of a click (both from 0) to where the cursor can stand.
void px_text_skip_blanks(element_rec& element, int& occurrence, int& column);

inline bool px_field_is_wordwrap(const element_rec& element) { return element.bits.has(ElementBit::word_wrap); }
inline bool px_field_is_right_aligned(const element_rec& element) {
    return element.bits.has(ElementBit::right_justified);
}
bool px_field_is_active(const element_rec& element);
bool px_field_is_default(const element_rec& element);
bool px_field_is_selected(const element_rec& element, int occurrence);
// Hidden itself, or by the tab card that it lies on.
bool px_container_is_readonly(const field_rec& field);
// Whether its elements run down rather than across.
bool px_array_is_vertical(const field_rec& field);

double px_scale_get_low(const field_rec& field);
double px_scale_get_high(const field_rec& field);

// Whether the cursor may enter the element, on any screen.
bool px_field_can_enter(const element_rec& element, bool menu);
// Moves the cursor where the user clicked, after validating the field it leaves. False when it may not go there.
bool px_goto_field(int screen_handle, int field_number, int occurrence, int position);

}  // namespace kov
