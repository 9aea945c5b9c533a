// The report writer's own readers of picture files: BMP, GIF, PNG and JPEG. Each turns a whole file into an image
// of palette indices or of red, green and blue bytes, or answers nothing when the file is not of its format, uses a
// variant it does not read, is cut short or would pass the picture limit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

struct rw_picture_rec;

struct rw_image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::array<uint8_t, 3>> colours;  // red, green, blue; empty for a true-colour image
    std::vector<uint8_t> indices;                 // width x height palette indices, top row first
    std::vector<uint8_t> rgb;                     // width x height x 3 bytes of a true-colour image

    bool true_colour() const { return colours.empty(); }
};

using rw_image_decoder = std::optional<rw_image> (*)(std::string_view file);

std::optional<rw_image> rw_bmp_decode(std::string_view file);
std::optional<rw_image> rw_gif_decode(std::string_view file);
std::optional<rw_image> rw_png_decode(std::string_view file);
std::optional<rw_image> rw_jpeg_decode(std::string_view file);

struct rw_image_reader {
    rw_image_decoder decode;
    std::string_view extension;
};

// BMP, GIF, PNG and JPEG, in the order they are tried.
std::span<const rw_image_reader> rw_image_readers();

// Reads the named file and decodes it; nothing when it cannot be read.
std::optional<rw_image> rw_image_read_file(std::string_view path, rw_image_decoder decode);

// The image as a picture of red, green and blue rows (24 bits a pixel, no palette).
void rw_image_to_picture(const rw_image& image, rw_picture_rec& picture);

// The colour of pixel (x, y) of a decoded picture of any depth, as red, green and blue.
std::array<uint8_t, 3> rw_picture_pixel(const rw_picture_rec& picture, int32_t x, int32_t y);

}  // namespace kov
