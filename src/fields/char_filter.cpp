#include "fields/char_filter.h"

#include <algorithm>

#include <kov/keys.h>

#include "fields/amounts.h"
#include "fields/edit_mask.h"
#include "fields/patterns.h"
#include "fields/text_edits.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "screen/cursor/shifting.h"
#include "screen/keys/key_reader.h"
#include "screen/messages/message_display.h"

namespace kov {
namespace {

int pattern_refusal(const field_rec& field, char c) {
    const std::string_view pattern = field.items.text(ItemCode::char_pattern);
    if (pattern.empty()) return 0;
    const PatternMatch match = val_match_pattern(pattern, {&c, 1});
    return match == PatternMatch::yes ? 0 : match == PatternMatch::no ? SM_BAD_CHARACTER : SM_BAD_PATTERN;
}

char decimal_char_of(const field_rec& field) { return val_decimal_char(field.items.text(ItemCode::amount_format)); }

// Why the filter refuses the character wherever it stands, or 0.
int refusal(const field_rec& field, char c) {
    const CachedLetters& letters = msg_cached_letters();
    switch (field.first().bits.char_edit()) {
        case CharEdit::digits: return is_digit(c) ? 0 : SM_DIGITS_ONLY;
        case CharEdit::yes_no: return letters.is_yes(c) || letters.is_no(c) ? 0 : SM_BAD_YN;
        case CharEdit::alpha: return is_alpha(c) || c == ' ' ? 0 : SM_LETTERS_ONLY;
        case CharEdit::alphanumeric: return is_alnum(c) || c == ' ' ? 0 : SM_LETTERS_AND_DIGITS_ONLY;
        case CharEdit::numeric:
            return is_digit(c) || c == '+' || c == '-' || c == decimal_char_of(field) ? 0 : SM_NUMBER_ONLY;
        case CharEdit::char_mask: return pattern_refusal(field, c);
        default: return 0;
    }
}

// A number has one decimal character.
bool repeats_decimal_char(const element_rec& element, char c, const TypingPlace& place) {
    if (element.bits.char_edit() != CharEdit::numeric || c != decimal_char_of(*element.field)) return false;
    const std::size_t present = place.text.find(c);
    const bool overtypes_it = !place.inserting && static_cast<int>(present) == place.position;
    return present != std::string::npos && !overtypes_it;
}

int typing_refusal(const element_rec& element, char c, bool fresh, const TypingPlace& place) {
    const field_rec& field = *element.field;
    if (element.bits.char_edit() == CharEdit::edit_mask) {
        return c == ' ' || val_mask_slot_takes(val_mask_slot(field, place.position), c) ? 0 : SM_BAD_CHARACTER;
    }
    return !fresh && repeats_decimal_char(element, c, place) ? SM_NUMBER_ONLY : refusal(field, c);
}

}  // namespace

int val_check_char(int key, bool fresh) {
    const element_rec* element = current_screen ? current_screen->current_element : nullptr;
    if (!element) return 0;
    return val_check_char_at(key, fresh, {element->data, inp_value_offset(*element->field), inp_insert_mode()});
}

int val_check_char_at(int key, bool fresh, const TypingPlace& place) {
    const element_rec* element = current_screen ? current_screen->current_element : nullptr;
    if (!element) return 0;

    // Moving on over a character is always allowed; moving over a blank amounts to typing one.
    const auto position = static_cast<std::size_t>(place.position);
    if (key == RARR && position < place.text.size() && place.text[position] != ' ') return key;

    std::string typed(1, key == RARR ? ' ' : static_cast<char>(key));
    if (typed == " " && element->bits.char_edit() == CharEdit::yes_no) typed[0] = msg_cached_letters().no;
    ref_apply_case_edit(element->bits, typed);

    if (const int message = typing_refusal(*element, typed[0], fresh, place)) {
        if (option(CHAR_VAL_OPT) != 0) msg_show_quietly(sm_msg_get(message));
        return 0;
    }
    return static_cast<unsigned char>(typed[0]);
}

int val_filter_text(const field_rec& field, std::string_view text) {
    const ElementBits bits = field.first().bits;
    if (bits.char_edit() == CharEdit::edit_mask) {
        return val_mask_accepts(field, val_mask_merge(field, val_mask_fit(field, text))) ? 0 : SM_BAD_CHARACTER;
    }

    text = trim(text);
    if (text.empty() || field.items.has(ItemCode::amount_format)) return 0;
    if (bits.char_edit() == CharEdit::numeric) return Decimal::parse(text, rt_decimal_char()) ? 0 : SM_NUMBER_ONLY;
    if (bits.char_edit() == CharEdit::yes_no) return refusal(field, text.front());

    for (const char c : text) {
        if (val_keeps_punctuation(bits) && (c == ' ' || is_punctuation(c))) continue;
        if (const int message = refusal(field, c)) return message;
    }
    return 0;
}

}  // namespace kov
