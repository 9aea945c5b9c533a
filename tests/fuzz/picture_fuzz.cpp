#include <cstdlib>

#include "pictures/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    read_first_icon_image(file);
    for (const auto decode : {mw_load_bmp, mw_load_gif, mw_load_png, mw_load_jpeg}) {
        const std::optional<DecodedPicture> picture = decode(file);
        if (!picture) continue;
        // Windows reads as many bytes as the header implies.
        for (const PictureFrame& frame : picture->frames) {
            const Dib& dib = frame.dib;
            const bool is_run_length =
                dib.compression == DibCompression::rle4 || dib.compression == DibCompression::rle8;
            if (!is_run_length && dib.bits.size() != dib.stride() * dib.height) std::abort();
        }
    }
    return 0;
}
