#pragma once

#include <string>

#include "runtime/flags.h"

namespace kov {

enum class VirtualModifier : char { shift = 2, control = 4, alt = 8 };
using VirtualModifiers = Flags<VirtualModifier>;

// How a key without a character travels to the key tables. The lowest bit keeps the last byte from being zero.
inline std::string virtual_key_sequence(int virtual_key, VirtualModifiers modifiers) {
    return {'\0', static_cast<char>(virtual_key), static_cast<char>(modifiers.bits() | 1)};
}

}  // namespace kov
