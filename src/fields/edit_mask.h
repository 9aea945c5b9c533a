// Edit masks and fixed punctuation: the positions of a field that take no typed character.
//
// In a mask, 9 takes a digit, A a letter, X a letter or digit and ? anything; every other character, and any character
// after a backslash, is a literal. An element's data shows the literals. References and stored occurrences leave them
// out, with the characters closed up towards the side that the field is justified to.
#pragma once

#include <string>
#include <string_view>

#include "fields/reference.h"

namespace kov {

// Both take and give texts of the field's full length. A field without a mask gets its text back.
std::string val_mask_merge(const field_rec& field, std::string_view stored);
std::string val_mask_strip_ref(const field_rec& field, std::string_view shown);
// The occurrence as an element would show it.
std::string val_mask_merge_ref(const reference_rec& reference);

// Any text as the field would store it: justified, and cut to what it takes. A text that comes with its literals loses
// them.
std::string val_mask_fit(const field_rec& field, std::string_view text);

// Whether every character of a text with its literals is blank or one that the mask takes there.
bool val_mask_accepts(const field_rec& field, std::string_view shown);

// True when the position (from 0) holds a literal, or punctuation that the character filter keeps in place.
bool val_mask_check_char(const element_rec& element, int position);
// Where the character of a position is in the text of ref_fetch.
int val_mask_cursor_offset(const element_rec& element, int position);
// The number of positions before this one that take a character.
int val_mask_cursor_position(const element_rec& element, int position);

// The mask's character for a position: '9', 'A', 'X' or '?', or 0 for a literal.
char val_mask_slot(const field_rec& field, int position);
bool val_mask_slot_takes(char slot, char character);

}  // namespace kov
