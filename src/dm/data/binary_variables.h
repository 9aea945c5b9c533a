// BINARY variables: arrays of byte buffers that can be fetched into and bound.
#pragma once

#include <string_view>

namespace kov {

int dm_binary_statement(std::string_view text);

}  // namespace kov
