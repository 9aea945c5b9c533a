// What a JPEG file may make the JPEG library do before its picture is refused. The frame it declares must fit the
// picture limit and, for Huffman-coded data, what its bytes can describe. The library's own memory is bound too:
// a progressive or multi-scan file has the library hold the coefficients of its whole frame while its scans arrive,
// up to eight bytes a pixel, and arithmetic-coded data can declare any frame in a few bytes. Both readers of JPEG
// files ask for both bounds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pictures/dib.h"

struct jpeg_decompress_struct;

namespace kov {

// The most the library may hold for one file: as much as the largest picture. That takes a progressive grey or
// 4:2:0 colour frame up to about the picture limit, and an unsubsampled colour one up to half of it. A file that
// needs more makes the library fail, and its picture is refused like any other that passes the picture limit.
inline constexpr auto jpeg_most_library_bytes = static_cast<std::int32_t>(max_picture_bytes);

// Sets the bound on a decompressor just created.
void jpeg_bound_memory(jpeg_decompress_struct& state);

// For a header just read: whether the frame fits the picture limit at three bytes a pixel and, unless its data is
// arithmetic-coded (which can spend a small fraction of a bit on a flat block), whether `file_size` bytes can
// describe it.
bool jpeg_frame_fits(const jpeg_decompress_struct& state, std::size_t file_size);

}  // namespace kov
