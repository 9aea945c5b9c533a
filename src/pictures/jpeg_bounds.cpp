// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "pictures/jpeg_bounds.h"

#include <algorithm>

namespace kov {

static_assert(max_picture_bytes <= INT32_MAX, "the library keeps its bound in a long");

namespace {

// Huffman-coded data spends at least a bit on every block of 8 x 8 pixels of a frame. A file with less than half
// of that for the frame it declares is damaged, and is refused before the library sets out to fill the frame.
constexpr std::uint64_t pixels_per_file_byte = 8 * 64 * 2;

constexpr std::uint64_t bytes_per_pixel = 3;

}  // namespace

void jpeg_bound_memory(jpeg_decompress_struct& state) { state.mem->max_memory_to_use = jpeg_most_library_bytes; }

bool jpeg_frame_fits(const jpeg_decompress_struct& state, std::size_t file_size) {
    const std::uint64_t pixels = std::uint64_t{state.image_width} * state.image_height;
    const auto components = static_cast<std::uint64_t>(std::max(state.num_components, 1));
    return pixels > 0 && pixels <= max_picture_bytes / std::max(components, bytes_per_pixel) &&
           (state.arith_code || pixels <= std::uint64_t{file_size} * pixels_per_file_byte);
}

}  // namespace kov
