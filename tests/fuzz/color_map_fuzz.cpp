#include "fuzz/block_file.h"
#include "objects/color_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    if (auto map = clr_read_color_map(*test::block_file(FileKind::color_map, data, size))) {
        clr_install_color_map(std::move(*map));
    }
    return 0;
}
