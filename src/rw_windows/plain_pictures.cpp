#include "rw_windows/plain_pictures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>

namespace kov {
namespace {

void put_index(std::span<uint8_t> row, int bits, int column, uint8_t value) {
    if (bits == 8) {
        row[static_cast<size_t>(column)] = value;
        return;
    }
    uint8_t& cell = row[static_cast<size_t>(column) / 2];
    cell = column % 2 == 0 ? static_cast<uint8_t>((cell & 0x0F) | (value << 4)) : ((cell & 0xF0) | (value & 0x0F));
}

// Rows of run-length pictures are stored from the bottom, in runs and absolute stretches; a delta skips pixels,
// which stay 0. Damaged data ends the expansion where it fails.
void expand_runs(const Dib& packed, Dib& plain) {
    const bool four = packed.compression == DibCompression::rle4;
    const std::vector<uint8_t>& in = packed.bits;
    size_t at = 0;
    int x = 0;
    int y = 0;  // counted from the bottom
    const auto put = [&](uint8_t value) {
        if (x < plain.width && y < plain.height) put_index(plain.row(plain.height - 1 - y), plain.bit_count, x, value);
        ++x;
    };
    while (at + 1 < in.size() && y < plain.height) {
        const uint8_t count = in[at];
        const uint8_t value = in[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i) put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (at + 1 >= in.size()) return;
            x += in[at];
            y += in[at + 1];
            at += 2;
        } else {
            const size_t bytes = four ? (value + 1u) / 2 : value;
            if (at + bytes > in.size()) return;
            for (int i = 0; i < value; ++i) {
                const uint8_t byte = in[at + (four ? static_cast<size_t>(i) / 2 : static_cast<size_t>(i))];
                put(four ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            at += bytes + bytes % 2;
        }
    }
}

uint8_t channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int width = std::popcount(mask >> shift);
    const uint32_t value = (pixel & mask) >> shift;
    return static_cast<uint8_t>(width >= 8 ? value >> (width - 8) : value << (8 - width));
}

void to_true_color(const Dib& packed, Dib& plain) {
    std::array<uint32_t, 3> masks = packed.masks;
    if (packed.compression != DibCompression::bit_fields) {
        masks = packed.bit_count == 16 ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                       : std::array<uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
    }
    const size_t size = static_cast<size_t>(packed.bit_count / 8);
    for (int y = 0; y < packed.height; ++y) {
        const std::span<const uint8_t> in = packed.row(y);
        const std::span<uint8_t> out = plain.row(y);
        for (int x = 0; x < packed.width; ++x) {
            uint32_t pixel = 0;
            for (size_t b = 0; b < size; ++b) pixel |= uint32_t{in[static_cast<size_t>(x) * size + b]} << (8 * b);
            uint8_t* target = &out[static_cast<size_t>(x) * 3];
            target[0] = channel(pixel, masks[2]);
            target[1] = channel(pixel, masks[1]);
            target[2] = channel(pixel, masks[0]);
        }
    }
}

}  // namespace

std::optional<Dib> rw_plain_dib(const Dib& dib) {
    const bool true_color = dib.bit_count > Dib::most_indexed_bits;
    std::optional<Dib> plain = Dib::make(dib.width, dib.height, true_color ? Dib::true_color_bits : dib.bit_count);
    if (!plain) return std::nullopt;
    if (!true_color) {
        for (size_t i = 0; i < dib.colors.size() && i < plain->colors.size(); ++i) plain->colors[i] = dib.colors[i];
    }
    if (dib.compression == DibCompression::rle8 || dib.compression == DibCompression::rle4) {
        expand_runs(dib, *plain);
    } else if (dib.bit_count == 16 || dib.bit_count == 32) {
        to_true_color(dib, *plain);
    } else {
        const size_t bytes = static_cast<size_t>(rw_row_bytes(dib.width, dib.bit_count));
        for (int y = 0; y < dib.height; ++y) std::ranges::copy(dib.row(y).first(bytes), plain->row(y).begin());
    }
    return plain;
}

PlainColor rw_plain_pixel(const Dib& plain, int row, int column) {
    const std::span<const uint8_t> bytes = plain.row(row);
    const size_t x = static_cast<size_t>(column);
    if (plain.bit_count == Dib::true_color_bits) return {bytes[x * 3 + 2], bytes[x * 3 + 1], bytes[x * 3]};
    const int bits = plain.bit_count;
    const int per_byte = 8 / bits;
    const uint8_t byte = bytes[x / static_cast<size_t>(per_byte)];
    const int shift = 8 - bits * (column % per_byte + 1);
    const size_t index = (byte >> shift) & ((1u << bits) - 1);
    if (index >= plain.colors.size()) return {};
    const DibColor color = plain.colors[index];
    return {color.red, color.green, color.blue};
}

}  // namespace kov
