#pragma once

#include <initializer_list>
#include <type_traits>

namespace kov {

// A set of the bits of an enumeration whose enumerators are masks. It has the size and the layout of the
// enumeration's underlying integer, and keeps bits that have no name.
template <typename Enum>
class Flags {
public:
    using Bits = std::underlying_type_t<Enum>;

    constexpr Flags() = default;
    constexpr Flags(Enum flag) : bits_(static_cast<Bits>(flag)) {}
    constexpr Flags(std::initializer_list<Enum> flags) {
        for (const Enum flag : flags) set(flag);
    }

    static constexpr Flags from_bits(Bits bits) { return Flags(static_cast<Enum>(bits)); }
    constexpr Bits bits() const { return bits_; }

    // True when at least one of `flags` is set.
    constexpr bool has(Flags flags) const { return (bits_ & flags.bits_) != 0; }
    constexpr bool has_all(Flags flags) const { return (bits_ & flags.bits_) == flags.bits_; }
    constexpr bool empty() const { return bits_ == 0; }

    constexpr void set(Flags flags, bool on = true) {
        bits_ = static_cast<Bits>(on ? bits_ | flags.bits_ : bits_ & ~flags.bits_);
    }
    constexpr void clear(Flags flags) { set(flags, false); }

    constexpr Flags operator|(Flags other) const { return from_bits(static_cast<Bits>(bits_ | other.bits_)); }
    constexpr Flags operator&(Flags other) const { return from_bits(static_cast<Bits>(bits_ & other.bits_)); }
    constexpr Flags without(Flags other) const { return from_bits(static_cast<Bits>(bits_ & ~other.bits_)); }
    constexpr bool operator==(const Flags&) const = default;

private:
    Bits bits_ = 0;
};

}  // namespace kov
