#pragma once

#include <cstdint>

namespace kov {

enum class ItemCode : std::uint8_t {
    name = 1,
};

}  // namespace kov
