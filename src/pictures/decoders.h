// The picture file formats. Each decoder takes a whole file, and answers nothing when it is not of its format or is
// damaged. None of them needs Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pictures/dib.h"

namespace kov {

struct PictureFrame {
    Dib dib;
    int left = 0;  // inside the picture
    int top = 0;
    int delay = 0;  // milliseconds until the next frame
    std::optional<int> transparent_index = std::nullopt;
};

struct DecodedPicture {
    int width = 0;
    int height = 0;
    int loop_count = 0;                // how often an animation repeats after its first run; 0: for ever
    std::vector<PictureFrame> frames;  // never empty
};

std::optional<DecodedPicture> still_picture(std::optional<Dib> dib);

std::optional<DecodedPicture> mw_load_bmp(std::string_view file);
std::optional<DecodedPicture> mw_load_gif(std::string_view file);
// The most pixels that a GIF frame may have whose image data has this many bytes, with codes that start
// `code_size` + 1 bits wide: what the data can describe, and at least 65,536, for a small frame cut short is read
// with zeros. A larger frame is refused, as its data could never fill it.
std::uint64_t gif_most_pixels(std::uint64_t data_bytes, int code_size);
// Transparency is composited against the file's background colour, and dropped when it has none.
std::optional<DecodedPicture> mw_load_png(std::string_view file);
std::optional<DecodedPicture> mw_load_jpeg(std::string_view file);

// An image as an icon resource holds it: a packed bitmap followed by its mask, or a PNG file.
struct IconImage {
    int width = 0;
    int height = 0;
    std::string_view bytes;
};
std::optional<IconImage> read_first_icon_image(std::string_view file);

}  // namespace kov
