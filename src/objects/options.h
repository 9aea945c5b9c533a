// The store of the integer options. Applications change them through sm_option, which also announces the change.
#pragma once

#include <array>

#include <kov/options.h>

namespace kov {

using OptionValues = std::array<int, KOV_OPTION_COUNT>;

constexpr OptionValues initial_options() {
    OptionValues values{};
#define KOV_OPTION(name, index, initial) values[index] = (initial);
#define KOV_CONSTANT(name, value)
#include <kov/options.def>
#undef KOV_CONSTANT
#undef KOV_OPTION
    return values;
}

// Indexed by kov_option. To override one for a while: ScopedValue saved(options[ENTEXT_OPTION], 1).
inline OptionValues options = initial_options();

inline int option(kov_option which) { return options[which]; }

}  // namespace kov
