// A prototype in one byte: bit n is set when argument n (from 0) is a text, and one more bit marks the end.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kov {

inline constexpr std::uint8_t no_prototype = 0;
inline constexpr std::uint8_t raw_text_prototype = 254;  // a prototyped function without one: it gets the call text
inline constexpr std::uint8_t bad_prototype = 255;
inline constexpr std::uint8_t one_integer_prototype = 2;

constexpr bool lists_arguments(std::uint8_t mask) { return mask != no_prototype && mask < 0x80; }
constexpr std::size_t argument_count(std::uint8_t mask) { return static_cast<std::size_t>(std::bit_width(mask)) - 1; }
constexpr bool is_text_argument(std::uint8_t mask, std::size_t index) { return (mask >> index & 1) != 0; }

// The mask of a name such as "f(i,s)". Only the first letter of each argument counts.
std::uint8_t kpl_compile_prototype(std::string_view name);

}  // namespace kov
