#include <cstdlib>

#include "rw/gui_hooks.h"
#include "rw/pictures/image_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    for (const rw_image_reader& reader : rw_image_readers()) {
        const std::optional<rw_image> image = reader.decode(file);
        if (!image) continue;
        const size_t pixels = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
        if (image->true_colour() ? image->rgb.size() != pixels * 3 : image->indices.size() != pixels) std::abort();
        for (const uint8_t index : image->indices) {
            if (index >= image->colours.size()) std::abort();
        }
        rw_picture_rec picture;
        rw_image_to_picture(*image, picture);
        if (picture.rows.size() != pixels * 3) std::abort();
    }
    return 0;
}
