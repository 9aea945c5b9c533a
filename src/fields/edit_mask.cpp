#include "fields/edit_mask.h"

#include <algorithm>
#include <vector>

#include "fields/field_info.h"
#include "fields/text_edits.h"
#include "objects/field.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr char digit_slot = '9';
constexpr char letter_slot = 'A';
constexpr char letter_or_digit_slot = 'X';
constexpr char any_slot = '?';

struct MaskPosition {
    char slot = any_slot;  // 0 for a literal
    char literal = ' ';
};

// One entry for each position of the field, or none when it has no mask. Positions beyond the mask are blank literals.
std::vector<MaskPosition> mask_of(const field_rec& field) {
    if (field.first().bits.char_edit() != CharEdit::edit_mask) return {};
    const std::string_view text = field.items.text(ItemCode::edit_mask);
    if (text.empty()) return {};

    std::vector<MaskPosition> mask;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == digit_slot || c == letter_slot || c == letter_or_digit_slot || c == any_slot) {
            mask.push_back({.slot = c});
        } else {
            mask.push_back({.slot = 0, .literal = c == '\\' && i + 1 < text.size() ? text[++i] : c});
        }
    }
    mask.resize(static_cast<std::size_t>(fld_onscreen_length(field)), {.slot = 0});
    return mask;
}

int slots_before(const std::vector<MaskPosition>& mask, int position) {
    const auto end = mask.begin() + std::clamp(position, 0, static_cast<int>(mask.size()));
    return static_cast<int>(std::count_if(mask.begin(), end, [](MaskPosition at) { return at.slot != 0; }));
}

bool is_right_justified(const field_rec& field) { return field.first().bits.has(ElementBit::right_justified); }

// Where the first slot's character is in the text without literals.
int first_slot_offset(const field_rec& field, const std::vector<MaskPosition>& mask) {
    const int length = static_cast<int>(mask.size());
    return is_right_justified(field) ? length - slots_before(mask, length) : 0;
}

}  // namespace

std::string val_mask_merge(const field_rec& field, std::string_view stored) {
    const std::vector<MaskPosition> mask = mask_of(field);
    if (mask.empty()) return std::string(stored);

    std::string shown;
    auto next = static_cast<std::size_t>(first_slot_offset(field, mask));
    for (const MaskPosition position : mask) {
        shown += !position.slot ? position.literal : next < stored.size() ? stored[next++] : ' ';
    }
    return shown;
}

std::string val_mask_strip_ref(const field_rec& field, std::string_view shown) {
    const std::vector<MaskPosition> mask = mask_of(field);
    if (mask.empty()) return std::string(shown);

    std::string stored(static_cast<std::size_t>(first_slot_offset(field, mask)), ' ');
    for (std::size_t i = 0; i < std::min(mask.size(), shown.size()); ++i) {
        if (mask[i].slot) stored += shown[i];
    }
    stored.resize(mask.size(), ' ');
    return stored;
}

std::string val_mask_merge_ref(const reference_rec& reference) {
    return reference.is_field() ? val_mask_merge(*reference.field, ref_fetch(reference).text) : ref_get_text(reference);
}

std::string val_mask_fit(const field_rec& field, std::string_view text) {
    const int length = fld_onscreen_length(field);
    const bool right = is_right_justified(field);
    const std::vector<MaskPosition> mask = mask_of(field);
    if (mask.empty()) return val_justify(text, length, right);

    const int slots = slots_before(mask, length);
    const std::string padded = val_justify(text, length, false);
    const bool has_literals = static_cast<int>(val_unjustify(text, right).size()) > slots &&
                              std::equal(mask.begin(), mask.end(), padded.begin(),
                                         [](MaskPosition at, char c) { return at.slot != 0 || at.literal == c; });
    return has_literals ? val_mask_strip_ref(field, padded)
                        : val_justify(val_justify(text, slots, right), length, right);
}

bool val_mask_accepts(const field_rec& field, std::string_view shown) {
    const std::vector<MaskPosition> mask = mask_of(field);
    for (std::size_t i = 0; i < std::min(mask.size(), shown.size()); ++i) {
        if (shown[i] == ' ') continue;
        if (mask[i].slot ? !val_mask_slot_takes(mask[i].slot, shown[i]) : shown[i] != mask[i].literal) return false;
    }
    return true;
}

bool val_mask_check_char(const element_rec& element, int position) {
    if (position < 0 || position >= static_cast<int>(element.data.size())) return true;
    if (val_keeps_punctuation(element.bits)) return is_punctuation(element.data[static_cast<std::size_t>(position)]);
    return val_mask_slot(*element.field, position) == 0;
}

int val_mask_cursor_offset(const element_rec& element, int position) {
    const std::vector<MaskPosition> mask = mask_of(*element.field);
    return mask.empty() ? position : first_slot_offset(*element.field, mask) + slots_before(mask, position);
}

int val_mask_cursor_position(const element_rec& element, int position) {
    const std::vector<MaskPosition> mask = mask_of(*element.field);
    return mask.empty() ? position : slots_before(mask, position);
}

char val_mask_slot(const field_rec& field, int position) {
    const std::vector<MaskPosition> mask = mask_of(field);
    if (mask.empty()) return any_slot;
    return position >= 0 && position < static_cast<int>(mask.size()) ? mask[static_cast<std::size_t>(position)].slot
                                                                     : 0;
}

bool val_mask_slot_takes(char slot, char character) {
    switch (slot) {
        case digit_slot: return is_digit(character);
        case letter_slot: return is_alpha(character);
        case letter_or_digit_slot: return is_alnum(character);
        default: return slot == any_slot;
    }
}

}  // namespace kov
