// Pictures in the form report output takes them: rows without compression, colour tables for up to eight bits a
// pixel and blue, green, red bytes above that.
#pragma once

#include <cstdint>
#include <optional>

#include "pictures/dib.h"

namespace kov {

// Run-length rows are expanded; 16- and 32-bit pixels, with or without bit fields, become 24-bit. Nothing for a
// picture of no known form.
std::optional<Dib> rw_plain_dib(const Dib& dib);

// The bytes of one row of pixels, without the padding of the stored rows.
inline int32_t rw_row_bytes(int32_t width, int32_t bits) {
    return static_cast<int32_t>((int64_t{width} * bits + 7) / 8);
}

// 8-bit red, green and blue of a pixel of a plain picture.
struct PlainColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};
PlainColor rw_plain_pixel(const Dib& plain, int row, int column);

}  // namespace kov
