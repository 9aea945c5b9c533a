// What a JPEG file may make the JPEG library do before its picture is refused. The frame it declares must fit the
// picture limit and what its bytes can describe. The library's own memory is bound too: a progressive or multi-scan
// file has the library hold the coefficients of its whole frame while its scans arrive, up to eight bytes a pixel.
// And the blocks its scans decode, together, grow with the file: every scan goes over the blocks of its components
// again, and a scan can go over them in a few bytes. Both readers of JPEG files ask for all of these.
#pragma once

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstddef>
#include <cstdint>

#include "pictures/dib.h"

namespace kov {

// The most the library may hold for one file: as much as the largest picture. That takes a progressive grey or
// 4:2:0 colour frame up to about the picture limit, and an unsubsampled colour one up to half of it. A file that
// needs more makes the library fail, and its picture is refused like any other that passes the picture limit.
inline constexpr auto jpeg_most_library_bytes = static_cast<std::int32_t>(max_picture_bytes);

// Arithmetic-coded data spends a small fraction of a bit on a flat block: a frame of this many pixels is read
// whatever its data (a flat picture of 2048 x 2048), a larger one only with as many bytes as Huffman-coded data.
inline constexpr std::uint64_t jpeg_pixels_free_of_data = std::uint64_t{1} << 22;

// Blocks decoded by the scans of a file, counted once for each scan: this many whatever the file's size (the free
// frame above in sixteen scans), and beyond that this many for each of its bytes. A photograph spends a bit or
// more on a block, and takes at most a few scans of each.
inline constexpr std::uint64_t jpeg_scan_blocks_free_of_data = std::uint64_t{1} << 20;
inline constexpr std::uint64_t jpeg_scan_blocks_per_file_byte = 128;

// The bounds of one decompression. Set them on the decompressor just created, for the file it reads; they must
// live as long as it does. A scan past the budget of blocks makes the library fail through its error exit.
struct JpegBounds : jpeg_progress_mgr {
    void set_on(jpeg_decompress_struct& state, std::size_t file_size);

    std::uint64_t blocks_allowed = 0;
    std::uint64_t blocks_counted = 0;
    int scans_counted = 0;
};

// For a header just read: whether the frame fits the picture limit at three bytes a pixel and whether `file_size`
// bytes can describe it.
bool jpeg_frame_fits(const jpeg_decompress_struct& state, std::size_t file_size);

}  // namespace kov
