// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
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

std::uint64_t blocks_of_scan(const jpeg_decompress_struct& state) {
    std::uint64_t blocks = 0;
    for (int i = 0; i < std::min(state.comps_in_scan, MAX_COMPS_IN_SCAN); ++i) {
        if (const jpeg_component_info* component = state.cur_comp_info[i])
            blocks += std::uint64_t{component->width_in_blocks} * component->height_in_blocks;
    }
    return blocks;
}

// Called by the library as it reads: each scan, once it has begun, adds its blocks.
void count_scan_blocks(j_common_ptr common) {
    if (!common->is_decompressor) return;
    const auto& state = *reinterpret_cast<const jpeg_decompress_struct*>(common);
    auto& bounds = *static_cast<JpegBounds*>(common->progress);
    if (state.input_scan_number == bounds.scans_counted) return;
    bounds.scans_counted = state.input_scan_number;
    bounds.blocks_counted += blocks_of_scan(state);
    if (bounds.blocks_counted > bounds.blocks_allowed) ERREXIT(common, JERR_NOTIMPL);
}

}  // namespace

void JpegBounds::set_on(jpeg_decompress_struct& state, std::size_t file_size) {
    state.mem->max_memory_to_use = jpeg_most_library_bytes;
    blocks_allowed = std::max(jpeg_scan_blocks_free_of_data, std::uint64_t{file_size} * jpeg_scan_blocks_per_file_byte);
    blocks_counted = 0;
    scans_counted = 0;
    progress_monitor = count_scan_blocks;
    state.progress = this;
}

bool jpeg_frame_fits(const jpeg_decompress_struct& state, std::size_t file_size) {
    const std::uint64_t pixels = std::uint64_t{state.image_width} * state.image_height;
    const auto components = static_cast<std::uint64_t>(std::max(state.num_components, 1));
    const std::uint64_t described = std::uint64_t{file_size} * pixels_per_file_byte;
    return pixels > 0 && pixels <= max_picture_bytes / std::max(components, bytes_per_pixel) &&
           pixels <= (state.arith_code ? std::max(described, jpeg_pixels_free_of_data) : described);
}

}  // namespace kov
