#pragma once

#include <cstdint>

#include "runtime/flags.h"

namespace kov {

// Which characters a field accepts.
enum class CharEdit : std::uint8_t {
    none = 0,
    digits = 1,
    yes_no = 2,
    alpha = 3,
    numeric = 4,
    alphanumeric = 5,
    char_mask = 6,  // a regular expression for each character
    edit_mask = 7,
};

enum class Protection : std::uint8_t { entry = 1, tab = 2, clearing = 4, validation = 8, all = 15 };

// The four attribute bytes of an element as one word: byte n lies in bits 8n to 8n+7.
enum class ElementBit : std::uint32_t {
    char_edit_mask = 0x0f,
    required = 0x10,
    validated = 0x20,
    modified = 0x40,
    clear_on_input = 0x80,

    menu = 0x01 << 8,
    upper_case = 0x02 << 8,
    lower_case = 0x04 << 8,
    return_entry = 0x08 << 8,  // leaving the field forward returns a key instead of moving
    must_fill = 0x10 << 8,
    no_auto_tab = 0x20 << 8,
    word_wrap = 0x40 << 8,
    stored_mark = 0x80 << 8,  // always set in a file, cleared on reading

    field_protection_mask = 0x0f << 16,
    selected = 0x10 << 16,
    user_flag = 0x20 << 16,
    right_justified = 0x40 << 16,
    occurrence_protected = 0x80 << 16,  // the occurrence's protection overrides the field's

    occurrence_protection_mask = 0x0f << 24,
    needs_redisplay = 0x10 << 24,
    attribute_computed = 0x20 << 24,
    attribute_state = 0x40 << 24,
    covered_by_label = 0x80u << 24,
};

// The edits and the state of one occurrence.
class ElementBits : public Flags<ElementBit> {
public:
    using Flags::Flags;
    constexpr ElementBits() = default;
    constexpr ElementBits(Flags flags) : Flags(flags) {}

    constexpr std::uint8_t byte(int index) const { return static_cast<std::uint8_t>(bits() >> (8 * index)); }
    constexpr void set_byte(int index, std::uint8_t value) { put(index, 0xff, value); }

    constexpr CharEdit char_edit() const { return static_cast<CharEdit>(byte(edit_byte) & nibble); }
    constexpr void set_char_edit(CharEdit edit) { put(edit_byte, nibble, static_cast<std::uint8_t>(edit)); }

    constexpr Flags<Protection> field_protection() const { return protection_in(field_byte); }
    constexpr void set_field_protection(Flags<Protection> value) { put(field_byte, nibble, value.bits()); }
    constexpr Flags<Protection> occurrence_protection() const { return protection_in(occurrence_byte); }
    constexpr void set_occurrence_protection(Flags<Protection> value) { put(occurrence_byte, nibble, value.bits()); }

    // The protection in force: the occurrence's while `occurrence_protected` is set, else the field's.
    constexpr Flags<Protection> protection() const { return protection_in(protection_byte()); }
    constexpr void set_protection(Flags<Protection> value) { put(protection_byte(), nibble, value.bits()); }

    // Copies the bits of `mask` from `source`.
    constexpr void take(Flags source, Flags mask) { *this = without(mask) | (source & mask); }

private:
    static constexpr int edit_byte = 0;
    static constexpr int field_byte = 2;
    static constexpr int occurrence_byte = 3;
    static constexpr std::uint8_t nibble = 0x0f;

    constexpr int protection_byte() const {
        return has(ElementBit::occurrence_protected) ? occurrence_byte : field_byte;
    }
    constexpr Flags<Protection> protection_in(int index) const {
        return Flags<Protection>::from_bits(byte(index) & nibble);
    }
    constexpr void put(int index, Bits mask, Bits value) {
        take(from_bits(value << (8 * index)), from_bits(mask << (8 * index)));
    }
};

}  // namespace kov
