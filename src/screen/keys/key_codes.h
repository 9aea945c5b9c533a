// The layout of key codes, and conversions between codes and names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <kov/keys.h>

#include "runtime/flags.h"

namespace kov {

// Queued once the user has agreed to close the application; it ends every loop that reads it.
inline constexpr int close_application_key = 0x7FFE;

inline constexpr int first_logical_key = CLWIN;
inline constexpr int last_logical_key = SLALL;

constexpr bool key_is_character(int key) { return key >= 0 && key < first_logical_key; }
constexpr bool key_is_logical(int key) { return key >= first_logical_key && key <= last_logical_key; }
constexpr bool key_is_packet(int key) {
    constexpr int packet_codes = 0x20;
    return key >= PX_KEY_BEG_PACKET && key < PX_KEY_BEG_PACKET + packet_codes;
}

// The code of SFTn, n from 0 to 31.
constexpr int key_soft(int number) { return SFT0 + number * (SFT1 - SFT0); }
// The PF key that a soft key stands for, with the same modifiers; nothing for any other key.
std::optional<int> key_soft_to_function(int key);

enum class KeyModifier { shift = 0x200, ctrl = 0x400, alt = 0x800 };

// A code taken apart. Function keys keep their modifiers in other bits than the rest; this hides the difference.
struct SplitKey {
    int base = 0;
    Flags<KeyModifier> modifiers;
};
SplitKey key_split_modifiers(int code);
int key_join_modifiers(SplitKey key);

// The one code by which a combination is known: Shift-a is 'A', Ctrl-a is 1, Alt-a is ALTA, Shift-PF1 is SPF1.
int key_normalize(int code);
// The opposite: the unshifted key with every modifier spelled out, as an accelerator's label shows it.
int key_code_to_label(int code);

// "Ctrl-PF5", "XMIT"; empty for a code without a name.
std::string key_code_to_name(int code);
// The name of an internal key or a packet; empty for any other code.
std::string_view key_internal_name(int code);

// Read a key name, with or without modifier prefixes, from the front of `text` and move past it.
std::optional<int> key_parse_with_modifiers(std::string_view& text);
std::optional<int> key_parse_word(std::string_view& text);

}  // namespace kov
