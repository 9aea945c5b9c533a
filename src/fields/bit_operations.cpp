#include "fields/bit_operations.h"

#include <algorithm>

#include <kov/fields.h>

#include "fields/field_info.h"
#include "menus/arrays/items.h"
#include "objects/field.h"
#include "runtime/display_hook.h"
#include "screen/display/marks.h"
#include "screen/properties/object_operations.h"

namespace kov {
namespace {

constexpr int return_entry_bit = 15;  // it has no public name

enum class Holder { field, occurrence, fixed, char_edit, protection };

struct BitMeaning {
    int number;
    Holder holder;
    std::uint32_t value;  // an ElementBit, a CharEdit or a Protection, by the holder
};

template <typename Value>
constexpr BitMeaning meaning(int number, Holder holder, Value value) {
    return {number, holder, static_cast<std::uint32_t>(value)};
}

constexpr BitMeaning meanings[] = {
    meaning(N_DIGIT, Holder::char_edit, CharEdit::digits),
    meaning(N_YES_NO, Holder::char_edit, CharEdit::yes_no),
    meaning(N_ALPHA, Holder::char_edit, CharEdit::alpha),
    meaning(N_NUMERIC, Holder::char_edit, CharEdit::numeric),
    meaning(N_ALPHNUM, Holder::char_edit, CharEdit::alphanumeric),
    meaning(N_FCMASK, Holder::char_edit, CharEdit::char_mask),
    meaning(N_EDMASK, Holder::char_edit, CharEdit::edit_mask),
    meaning(N_RTJUST, Holder::field, ElementBit::right_justified),
    meaning(N_REQD, Holder::field, ElementBit::required),
    meaning(N_CLRINP, Holder::field, ElementBit::clear_on_input),
    meaning(N_MENU, Holder::field, ElementBit::menu),
    meaning(N_UPPER, Holder::field, ElementBit::upper_case),
    meaning(N_LOWER, Holder::field, ElementBit::lower_case),
    meaning(return_entry_bit, Holder::field, ElementBit::return_entry),
    meaning(N_FILLED, Holder::field, ElementBit::must_fill),
    meaning(N_NOTAB, Holder::field, ElementBit::no_auto_tab),
    meaning(N_USRFLAG, Holder::field, ElementBit::user_flag),
    meaning(N_WRAP, Holder::fixed, ElementBit::word_wrap),
    meaning(N_VALIDED, Holder::occurrence, ElementBit::validated),
    meaning(N_MDT, Holder::occurrence, ElementBit::modified),
    meaning(N_SELECTED, Holder::occurrence, ElementBit::selected),
    meaning(N_OPROTECT, Holder::occurrence, ElementBit::occurrence_protected),
    meaning(N_EPROTECT, Holder::protection, Protection::entry),
    meaning(N_TPROTECT, Holder::protection, Protection::tab),
    meaning(N_CPROTECT, Holder::protection, Protection::clearing),
    meaning(N_VPROTECT, Holder::protection, Protection::validation),
    meaning(N_ALLPROTECT, Holder::protection, Protection::all),
};

const BitMeaning* find_meaning(int action, int bit) {
    if (action < BIT_CLR || action > BIT_TST) return nullptr;
    const auto found = std::find_if(std::begin(meanings), std::end(meanings),
                                    [&](const BitMeaning& row) { return row.number == bit; });
    return found == std::end(meanings) || (found->holder == Holder::fixed && action != BIT_TST) ? nullptr : found;
}

Flags<Protection> protection_of(int bits) {
    return Flags<Protection>::from_bits(static_cast<std::uint8_t>(bits)) & Protection::all;
}

bool is_set(ElementBits bits, const BitMeaning& bit) {
    switch (bit.holder) {
        case Holder::char_edit: return bits.char_edit() == static_cast<CharEdit>(bit.value);
        case Holder::protection: return bits.protection().has_all(static_cast<Protection>(bit.value));
        default: return bits.has(static_cast<ElementBit>(bit.value));
    }
}

template <typename Change>
int change_occurrence(const reference_rec& reference, Change change) {
    OccurrenceData data = ref_fetch(reference);
    const ElementBits before = data.bits;
    change(data.bits);
    return data.bits == before ? 0 : ref_commit(reference, std::move(data));
}

template <typename Change>
void change_field(field_rec& field, Change change) {
    for (element_rec& element : field.elements) {
        ElementBits bits = element.bits;
        change(bits);
        const bool was_inactive = element.bits.protection().has(Protection::tab);
        if (was_inactive != bits.protection().has(Protection::tab)) {
            send_notice(PX_EV_FIELD_ATTR, default_state_change, {&element, 0, was_inactive});
        }
        element.bits = bits;
        scr_mark_field_changed(element);
    }
    if (field.scroll) change(field.scroll->attribute_template);
}

// A change of justification or of the mask moves the characters of every occurrence.
template <typename Change>
void change_layout(field_rec& field, Change change) {
    obj_change_storage(field, [&] { change_field(field, change); });
}

void set_char_edit(field_rec& field, CharEdit edit, bool on) {
    const CharEdit old = field.first().bits.char_edit();
    if (on == (old == edit)) return;
    const auto change = [&](ElementBits& bits) { bits.set_char_edit(on ? edit : CharEdit::none); };
    if (old == CharEdit::edit_mask || edit == CharEdit::edit_mask) {
        change_layout(field, change);
    } else {
        change_field(field, change);
    }
}

void set_field_bit(field_rec& field, ElementBit bit, bool on) {
    const auto change = [&](ElementBits& bits) {
        if (on && (bit == ElementBit::upper_case || bit == ElementBit::lower_case)) {
            bits.clear({ElementBit::upper_case, ElementBit::lower_case});
        }
        bits.set(bit, on);
    };
    if (bit != ElementBit::right_justified) {
        change_field(field, change);
    } else if (field.first().bits.has(bit) != on) {
        change_layout(field, change);
        send_notice(PX_EV_ARRAY_DATA, on, field);
    }
}

int set_bit(const reference_rec& reference, const BitMeaning& bit, bool on) {
    const auto element_bit = static_cast<ElementBit>(bit.value);
    switch (bit.holder) {
        case Holder::char_edit: set_char_edit(*reference.field, static_cast<CharEdit>(bit.value), on); return 0;
        case Holder::protection: return fld_set_occurrence_protection(reference, static_cast<int>(bit.value), on);
        case Holder::occurrence:
            return change_occurrence(reference, [&](ElementBits& bits) { bits.set(element_bit, on); });
        default: set_field_bit(*reference.field, element_bit, on); return 0;
    }
}

void change_own_protection(ElementBits& bits, int protection, bool set) {
    Flags<Protection> own = bits.protection();
    own.set(protection_of(protection), set);
    bits.set(ElementBit::occurrence_protected, own != bits.field_protection());
    bits.set_occurrence_protection(own == bits.field_protection() ? Flags<Protection>() : own);
}

}  // namespace

int fld_bitop_ref(const reference_rec& reference, int action, int bit) {
    const BitMeaning* meaning = find_meaning(action, bit);
    if (!meaning || !reference.is_field()) return -1;

    const bool was_set = is_set(ref_fetch(reference).bits, *meaning);
    if (action == BIT_TST) return was_set;
    return set_bit(reference, *meaning, action == BIT_TOGL ? !was_set : action == BIT_SET);
}

int fld_bitop_target(field_rec& field, int action, int bit) {
    const BitMeaning* meaning = find_meaning(action, bit);
    if (!meaning) return -1;
    if (meaning->holder == Holder::protection && action != BIT_TST) {
        const bool was_set = field.first().bits.field_protection().has_all(static_cast<Protection>(meaning->value));
        fld_set_element_protection(field, static_cast<int>(meaning->value),
                                   action == BIT_TOGL ? !was_set : action == BIT_SET);
        return 0;
    }

    const bool per_occurrence = meaning->holder == Holder::occurrence || meaning->holder == Holder::protection;
    const int count = per_occurrence ? fld_stored_occurrences(field) : 1;
    for (int occurrence = 1; occurrence <= count; ++occurrence) {
        if (const int result = fld_bitop_ref(*ref_from_field(field, occurrence), action, bit)) return result;
    }
    return 0;
}

void fld_set_element_protection(field_rec& field, int bits, bool set) {
    change_field(field, [&](ElementBits& element_bits) {
        Flags<Protection> protection = element_bits.field_protection();
        protection.set(protection_of(bits), set);
        element_bits.set_field_protection(protection);
    });
    for (int occurrence = 1; occurrence <= fld_stored_occurrences(field); ++occurrence) {
        change_occurrence(*ref_from_field(field, occurrence), [&](ElementBits& own_bits) {
            if (own_bits.has(ElementBit::occurrence_protected)) change_own_protection(own_bits, bits, set);
        });
    }
}

int fld_set_occurrence_protection(const reference_rec& reference, int bits, bool set) {
    if (!reference.is_field()) return -1;
    if (ref_max_occurrences(reference) == 1 || reference.is_word_wrapped()) {
        fld_set_element_protection(*reference.field, bits, set);
        return 0;
    }
    return change_occurrence(reference, [&](ElementBits& own_bits) { change_own_protection(own_bits, bits, set); });
}

bool scr_is_occurrence_selected(const field_rec& field, int occurrence) {
    const auto reference = ref_from_field(field, occurrence);
    return reference && ref_fetch(*reference).bits.has(ElementBit::selected);
}

int scr_set_occurrence_selected(field_rec& field, int occurrence, bool selected) {
    const auto reference = ref_from_field(field, occurrence);
    return reference ? fld_bitop_ref(*reference, selected ? BIT_SET : BIT_CLR, N_SELECTED) : -1;
}

}  // namespace kov
