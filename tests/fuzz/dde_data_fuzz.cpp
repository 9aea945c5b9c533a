#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "com/dde_data.h"

// Data that another program sends is split into at most as many values as a field holds, and may go out again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int limit = size > 0 ? data[0] % 64 : 0;
    std::vector<std::string> values;
    for (const std::string_view value : dde_split_values(bytes, limit)) values.emplace_back(value);
    (void)dde_text_of(values);
    (void)dde_xltable_of(values);
    return 0;
}
