#include <string_view>

#include "rw/structure/stream.h"

// A report screen's structure stream: it reads into nodes or is refused, and what reads writes back and reads again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    std::optional<rw_structure> read = rw_structure_read({reinterpret_cast<const char*>(data), size});
    if (!read) return 0;
    const std::string written = rw_structure_write(read->inclusions.get(), read->root.get());
    if (!rw_structure_read(written)) __builtin_trap();
    return 0;
}
