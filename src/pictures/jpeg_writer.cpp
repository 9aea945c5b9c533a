// libjpeg's errors leave it by longjmp. The functions that it can jump out of hold nothing that needs a destructor.
// Each of these two headers needs the one before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "pictures/jpeg_writer.h"

#include <csetjmp>
#include <cstdlib>

namespace kov {
namespace {

constexpr std::uint32_t green_mask_565 = 0x7E0;
constexpr unsigned five_bits_mask = 0x1F;
constexpr int rgb_components = 3;

// Where each five-bit part of a 16-bit pixel starts; of green's six bits in 5-6-5 only the upper five count.
struct HighColorShifts {
    unsigned red, green, blue;
};
constexpr HighColorShifts shifts_555{10, 5, 0};
constexpr HighColorShifts shifts_565{11, 6, 0};

// 0 stays 0 and the largest value becomes 255; the steps between are 8 apart.
std::uint8_t widened(unsigned five_bits) {
    if (five_bits == 0) return 0;
    if (five_bits >= five_bits_mask) return 255;
    return static_cast<std::uint8_t>(8 * five_bits + 8);
}

std::uint8_t part_of(unsigned pixel, unsigned shift) { return widened(pixel >> shift & five_bits_mask); }

struct Compressor {
    jpeg_compress_struct state{};
    jpeg_error_mgr errors{};
    std::jmp_buf on_error;
    unsigned char* output = nullptr;
    unsigned long output_size = 0;
};

[[noreturn]] void fail(j_common_ptr state) { std::longjmp(static_cast<Compressor*>(state->client_data)->on_error, 1); }

bool compress(Compressor& compressor, const Dib& dib, int quality, std::vector<std::uint8_t>& row) {
    if (setjmp(compressor.on_error)) return false;
    jpeg_compress_struct& state = compressor.state;
    jpeg_create_compress(&state);
    jpeg_mem_dest(&state, &compressor.output, &compressor.output_size);
    state.image_width = static_cast<JDIMENSION>(dib.width);
    state.image_height = static_cast<JDIMENSION>(dib.height);
    state.input_components = rgb_components;
    state.in_color_space = JCS_RGB;
    jpeg_set_defaults(&state);
    jpeg_set_quality(&state, quality, TRUE);
    jpeg_start_compress(&state, TRUE);
    while (state.next_scanline < state.image_height) {
        row = dib_rgb_row(dib, static_cast<int>(state.next_scanline));
        JSAMPROW samples = row.data();
        jpeg_write_scanlines(&state, &samples, 1);
    }
    jpeg_finish_compress(&state);
    return true;
}

}  // namespace

std::vector<std::uint8_t> dib_rgb_row(const Dib& dib, int row) {
    const std::span<const std::uint8_t> bytes = dib.row(row);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(dib.width) * rgb_components);
    const auto add = [&](std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        rgb.push_back(red);
        rgb.push_back(green);
        rgb.push_back(blue);
    };
    const bool green_six_bits = dib.compression == DibCompression::bit_fields && dib.masks[1] == green_mask_565;
    for (int x = 0; x < dib.width; ++x) {
        const auto at = static_cast<std::size_t>(x);
        switch (dib.bit_count) {
            case 1:
            case 4:
            case 8: {
                const int per_byte = 8 / dib.bit_count;
                const unsigned shift = static_cast<unsigned>((per_byte - 1 - x % per_byte) * dib.bit_count);
                const unsigned index =
                    (bytes[at / static_cast<std::size_t>(per_byte)] >> shift) & ((1u << dib.bit_count) - 1);
                const DibColor color = index < dib.colors.size() ? dib.colors[index] : DibColor{};
                add(color.red, color.green, color.blue);
                break;
            }
            case 16: {
                const unsigned pixel = bytes[2 * at] | bytes[2 * at + 1] << 8;
                const HighColorShifts& shifts = green_six_bits ? shifts_565 : shifts_555;
                add(part_of(pixel, shifts.red), part_of(pixel, shifts.green), part_of(pixel, shifts.blue));
                break;
            }
            default: {
                const std::size_t size = dib.bit_count == 32 ? 4 : 3;
                add(bytes[size * at + 2], bytes[size * at + 1], bytes[size * at]);
                break;
            }
        }
    }
    return rgb;
}

std::optional<std::string> encode_jpeg(const Dib& dib, int quality) {
    Compressor compressor;
    compressor.state.err = jpeg_std_error(&compressor.errors);
    compressor.state.client_data = &compressor;
    compressor.errors.error_exit = fail;
    std::vector<std::uint8_t> row;
    const bool done = compress(compressor, dib, quality, row);
    jpeg_destroy_compress(&compressor.state);
    std::optional<std::string> file;
    if (done && compressor.output) {
        file.emplace(reinterpret_cast<const char*>(compressor.output), compressor.output_size);
    }
    std::free(compressor.output);
    return file;
}

}  // namespace kov
