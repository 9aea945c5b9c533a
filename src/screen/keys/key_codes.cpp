#include "screen/keys/key_codes.h"

#include <algorithm>
#include <span>

#include "runtime/boundary.h"
#include "runtime/text.h"

namespace kov {
namespace {

struct NamedKey {
    std::string_view name;
    int code;
};

constexpr NamedKey logical_key_table[] = {
#define KOV_NAMED_KEY(name, code) {#name, code},
#include <kov/keys.def>
};

constexpr NamedKey internal_key_table[] = {
#define KOV_INTERNAL_KEY(name, code) {#name, code},
#include <kov/keys.def>
};

// A function key has this bit, its family in the low bits, its modifiers above them and its number in the high byte.
constexpr int function_key_bit = 0x4000;
constexpr int number_shift = 8;
constexpr int family_bits = (1 << number_shift) - 1;
constexpr int modifier_shift = 4;  // from a function key's modifier bits to everybody else's
constexpr Flags<KeyModifier> all_modifiers{KeyModifier::shift, KeyModifier::ctrl, KeyModifier::alt};

constexpr int upper_case_mask = 0x5F;
constexpr int lower_case_bit = 0x20;
constexpr int control_mask = 0x1F;
constexpr int control_to_letter = '@';
constexpr int delete_character = 0x7F;

struct KeyFamily {
    std::string_view prefix;
    int first;
    int count;  // a power of two; the numbers wrap around within it

    int number_bits() const { return (count - 1) << number_shift; }
    int code(int number) const { return first ^ (number << number_shift); }
    int number(int base) const { return (base ^ first) >> number_shift; }
    bool holds(int base) const { return ((base ^ first) & ~number_bits()) == 0; }
};

constexpr KeyFamily plain_function_keys{"PF", PF0, 32};
constexpr KeyFamily shifted_function_keys{"SPF", SPF0, 32};
constexpr KeyFamily soft_keys{"SFT", SFT0, 32};
constexpr KeyFamily application_keys{"APP", APP0, 64};
constexpr KeyFamily numbered_families[] = {plain_function_keys, shifted_function_keys, soft_keys, application_keys};
constexpr KeyFamily alt_keys{"ALT", ALTA - (1 << number_shift), 32};

struct ModifierName {
    std::string_view name;
    KeyModifier modifier;
};
constexpr ModifierName modifier_names[] = {
    {"Alt", KeyModifier::alt}, {"Ctrl", KeyModifier::ctrl}, {"Shift", KeyModifier::shift}};
constexpr std::string_view modifier_separators = "-+&";

constexpr size_t longest_key_word = 9;

bool is_function_key(int code) { return (code & function_key_bit) != 0; }
bool is_ascii_lower(int key) { return key >= 'a' && key <= 'z'; }
bool is_ascii_upper(int key) { return key >= 'A' && key <= 'Z'; }
bool is_control_code(int key) { return key >= 0 && key < ' '; }
bool is_lower_character(int key) { return key_is_character(key) && is_lower(static_cast<char>(key)); }
bool is_upper_character(int key) { return key_is_character(key) && is_upper(static_cast<char>(key)); }
int upper_character(int key) { return static_cast<unsigned char>(to_upper(static_cast<char>(key))); }
int lower_character(int key) { return static_cast<unsigned char>(to_lower(static_cast<char>(key))); }

int alt_key_of(int letter) { return (letter & upper_case_mask) << number_shift | (ALTA & family_bits); }
int letter_of_alt_key(int base) { return ((base >> number_shift) & upper_case_mask) | lower_case_bit; }

std::string_view name_in(std::span<const NamedKey> table, int code) {
    const auto row = std::ranges::find(table, code, &NamedKey::code);
    return row == table.end() ? std::string_view() : row->name;
}

SplitKey normalize_function_key(SplitKey key) {
    if (alt_keys.holds(key.base)) {
        if (!key.modifiers.has({KeyModifier::shift, KeyModifier::ctrl})) return key;
        return {letter_of_alt_key(key.base), key.modifiers | KeyModifier::alt};
    }
    if (plain_function_keys.holds(key.base) && key.modifiers.has(KeyModifier::shift)) {
        key.base = shifted_function_keys.code(plain_function_keys.number(key.base));
    }
    if (shifted_function_keys.holds(key.base)) key.modifiers.clear(KeyModifier::shift);
    return key;
}

SplitKey normalize_character(SplitKey key) {
    if (key.modifiers == KeyModifier::alt && is_ascii_lower(key.base)) return {alt_key_of(key.base), {}};

    if (key.modifiers.has(KeyModifier::shift) && is_lower_character(key.base)) key.base = upper_character(key.base);
    if (is_upper_character(key.base)) key.modifiers.clear(KeyModifier::shift);

    if (key.modifiers.has(KeyModifier::ctrl) && key.base >= control_to_letter && key.base < delete_character) {
        key.base &= control_mask;
    }
    if (is_control_code(key.base) || key.base == delete_character) key.modifiers.clear(KeyModifier::ctrl);
    return key;
}

std::string base_name_of(int base) {
    if (key_is_character(base)) return std::string(1, static_cast<char>(base));
    if (const std::string_view name = name_in(logical_key_table, base); !name.empty()) return std::string(name);
    for (const KeyFamily& family : numbered_families) {
        if (family.holds(base)) return std::string(family.prefix) + std::to_string(family.number(base));
    }
    if (alt_keys.holds(base)) return std::string(alt_keys.prefix) + static_cast<char>(letter_of_alt_key(base));
    return {};
}

std::optional<KeyModifier> parse_modifier(std::string_view& text) {
    for (const auto& [name, modifier] : modifier_names) {
        if (text.size() > name.size() && starts_with_caseless(text, name) &&
            modifier_separators.find(text[name.size()]) != std::string_view::npos) {
            text.remove_prefix(name.size() + 1);
            return modifier;
        }
    }
    return std::nullopt;
}

std::string parse_letters(std::string_view& text) {
    std::string word;
    while (!text.empty() && word.size() < longest_key_word && is_ascii_upper(to_upper(text.front()))) {
        word += to_upper(text.front());
        text.remove_prefix(1);
    }
    return word;
}

std::optional<int> parse_family_member(const KeyFamily& family, std::string_view& text) {
    const auto digits = static_cast<size_t>(std::ranges::find_if_not(text, is_digit) - text.begin());
    const int number = leading_integer(text.substr(0, digits));
    text.remove_prefix(digits);
    if (digits == 0 || number >= family.count) return std::nullopt;
    return family.code(number);
}

}  // namespace

SplitKey key_split_modifiers(int code) {
    const int shift = is_function_key(code) ? modifier_shift : 0;
    const int bits = code & (all_modifiers.bits() >> shift);
    return {code & ~bits, Flags<KeyModifier>::from_bits(bits << shift)};
}

int key_join_modifiers(SplitKey key) {
    return key.base | key.modifiers.bits() >> (is_function_key(key.base) ? modifier_shift : 0);
}

std::optional<int> key_soft_to_function(int key) {
    if (!soft_keys.holds(key_split_modifiers(key).base)) return std::nullopt;
    return key - (SFT0 - PF0);
}

int key_normalize(int code) {
    const SplitKey key = key_split_modifiers(code);
    return key_join_modifiers(is_function_key(code) ? normalize_function_key(key) : normalize_character(key));
}

int key_code_to_label(int code) {
    SplitKey key = key_split_modifiers(code);
    if (alt_keys.holds(key.base)) {
        key = {letter_of_alt_key(key.base), key.modifiers | KeyModifier::alt};
    } else if (shifted_function_keys.holds(key.base)) {
        key = {plain_function_keys.code(shifted_function_keys.number(key.base)), key.modifiers | KeyModifier::shift};
    } else if (is_upper_character(key.base)) {
        key = {lower_character(key.base), key.modifiers | KeyModifier::shift};
    } else if (is_control_code(key.base)) {
        key = {lower_character(key.base + control_to_letter), key.modifiers | KeyModifier::ctrl};
    }
    return key_join_modifiers(key);
}

std::string key_code_to_name(int code) {
    if (code == AUTO) return base_name_of(code);

    SplitKey key = key_split_modifiers(key_normalize(code));
    if (is_control_code(key.base)) key = {key.base + control_to_letter, key.modifiers | KeyModifier::ctrl};

    const std::string base = base_name_of(key.base);
    if (base.empty()) return {};
    std::string prefixes;
    for (const auto& [name, modifier] : modifier_names) {
        if (key.modifiers.has(modifier)) prefixes.append(name) += '-';
    }
    return prefixes + base;
}

std::string_view key_internal_name(int code) { return name_in(internal_key_table, code); }

std::optional<int> key_parse_word(std::string_view& text) {
    const auto take_character = [&text] {
        const auto character = static_cast<unsigned char>(text.front());
        text.remove_prefix(1);
        return character;
    };
    if (text.empty()) return std::nullopt;
    if (text.size() == 1 || is_space(text[1])) return take_character();

    const std::string word = parse_letters(text);
    const auto named = std::ranges::find(logical_key_table, std::string_view(word), &NamedKey::name);
    if (named != std::end(logical_key_table)) return named->code;

    for (const KeyFamily& family : numbered_families) {
        if (word == family.prefix) return parse_family_member(family, text);
    }
    if (word == alt_keys.prefix && !text.empty()) return alt_key_of(take_character());
    return std::nullopt;
}

std::optional<int> key_parse_with_modifiers(std::string_view& text) {
    Flags<KeyModifier> modifiers;
    while (const std::optional<KeyModifier> modifier = parse_modifier(text)) modifiers.set(*modifier);

    const std::optional<int> code = key_parse_word(text);
    if (!code) return std::nullopt;
    return key_normalize(key_join_modifiers({*code, modifiers}));
}

}  // namespace kov

int sm_key_integer(const char* name) try {
    std::string_view text = kov::text_view(name);
    return kov::key_parse_with_modifiers(text).value_or(-1);
}
KOV_BOUNDARY(-1)
