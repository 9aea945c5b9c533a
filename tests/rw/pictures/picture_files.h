// Picture files written byte by byte, so that a reader's mistake is not shared by the program that wrote them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pictures/little_endian.h"

namespace kov::test {

using Colour = std::array<uint8_t, 3>;

// An uncompressed BMP with a 40-byte header: palette pictures of 1 to 8 bits, or 24 bits when `palette` is empty
// (then `pixels` holds red, green, blue). Rows are given top first.
inline std::string bmp_file(int32_t width, int32_t height, int bits, const std::vector<Colour>& palette,
                            const std::vector<uint8_t>& pixels, int32_t compression = 0) {
    const size_t row = ((static_cast<size_t>(width) * static_cast<size_t>(bits) + 7) / 8 + 3) / 4 * 4;
    const uint32_t entries = bits <= 8 ? 1u << bits : 0;
    std::string body;
    for (int32_t y = height - 1; y >= 0; --y) {
        std::string bytes(row, '\0');
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (bits == 24) {
                for (int c = 0; c < 3; ++c)
                    bytes[static_cast<size_t>(x) * 3 + static_cast<size_t>(c)] =
                        static_cast<char>(pixels[at * 3 + 2 - static_cast<size_t>(c)]);
            } else {
                const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bits);
                bytes[bit / 8] =
                    static_cast<char>(static_cast<uint8_t>(bytes[bit / 8]) | pixels[at] << (8 - bits - bit % 8));
            }
        }
        body += bytes;
    }
    std::string file = "BM";
    append_le32(file, static_cast<uint32_t>(54 + entries * 4 + body.size()));
    append_le32(file, 0);
    append_le32(file, 54 + entries * 4);
    append_le32(file, 40);
    append_le32(file, static_cast<uint32_t>(width));
    append_le32(file, static_cast<uint32_t>(height));
    append_le16(file, 1);
    append_le16(file, static_cast<uint32_t>(bits));
    append_le32(file, static_cast<uint32_t>(compression));
    for (int i = 0; i < 5; ++i) append_le32(file, 0);
    for (uint32_t i = 0; i < entries; ++i) {
        const Colour colour = i < palette.size() ? palette[i] : Colour{};
        file += static_cast<char>(colour[2]);
        file += static_cast<char>(colour[1]);
        file += static_cast<char>(colour[0]);
        file += '\0';
    }
    return file + body;
}

// A GIF up to its image data: screen, tables, a graphic control extension, the image descriptor and the LZW code
// size `minimum`.
inline std::string gif_head(int32_t width, int32_t height, const std::vector<Colour>& global,
                            const std::vector<Colour>& local, bool interlaced, int minimum) {
    const auto table_bits = [](size_t entries) {
        int bits = 0;
        while ((size_t{2} << bits) < entries) ++bits;
        return bits;
    };
    const auto table = [](std::string& out, const std::vector<Colour>& colours, int bits) {
        for (size_t i = 0; i < (size_t{2} << bits); ++i) {
            const Colour colour = i < colours.size() ? colours[i] : Colour{};
            out.append(reinterpret_cast<const char*>(colour.data()), 3);
        }
    };
    std::string file = "GIF89a";
    append_le16(file, static_cast<uint32_t>(width));
    append_le16(file, static_cast<uint32_t>(height));
    const int global_bits = table_bits(global.size());
    file += static_cast<char>(global.empty() ? 0 : 0x80 | global_bits);
    file += '\0';
    file += '\0';
    if (!global.empty()) table(file, global, global_bits);
    file += std::string("!\xF9\x04\x00\x00\x00\x00\x00", 8);  // a graphic control extension, which is skipped
    file += ',';
    for (int i = 0; i < 2; ++i) append_le16(file, 0);
    append_le16(file, static_cast<uint32_t>(width));
    append_le16(file, static_cast<uint32_t>(height));
    const int local_bits = table_bits(local.size());
    file += static_cast<char>((local.empty() ? 0 : 0x80 | local_bits) | (interlaced ? 0x40 : 0));
    if (!local.empty()) table(file, local, local_bits);
    file += static_cast<char>(minimum);
    return file;
}

// Image data in sub-blocks of 255 bytes, the terminator and the trailer.
inline std::string gif_with_data(std::string file, const std::string& data) {
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string piece = data.substr(at, 255);
        file += static_cast<char>(piece.size());
        file += piece;
    }
    file += '\0';
    return file + ";";
}

// A GIF whose pixel codes are written literally, a clear code before every pair so that the codes keep their
// first width. `minimum` is the LZW code size.
inline std::string gif_file(int32_t width, int32_t height, const std::vector<Colour>& global,
                            const std::vector<Colour>& local, const std::vector<uint8_t>& pixels,
                            bool interlaced = false, int minimum = 4) {
    std::string file = gif_head(width, height, global, local, interlaced, minimum);
    const uint32_t clear = 1u << minimum;
    const int code_width = minimum + 1;
    std::string data;
    uint32_t buffer = 0;
    int count = 0;
    const auto code = [&](uint32_t value) {
        buffer |= value << count;
        count += code_width;
        while (count >= 8) {
            data += static_cast<char>(buffer & 0xFF);
            buffer >>= 8;
            count -= 8;
        }
    };
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % 2 == 0) code(clear);
        code(pixels[i]);
    }
    code(clear + 1);
    if (count > 0) data += static_cast<char>(buffer & 0xFF);
    return gif_with_data(std::move(file), data);
}

// A frame of one colour coded as tightly as LZW allows: after the first pixel every code is the one being defined,
// each a pixel longer than the last, and once the table is full the longest is repeated.
inline std::string solid_gif_file(int32_t width, int32_t height, const std::vector<Colour>& global, uint8_t index) {
    constexpr int minimum = 2;
    constexpr uint32_t table_size = 4096;
    std::string file = gif_head(width, height, global, {}, false, minimum);
    const uint32_t clear = 1u << minimum;
    std::vector<uint64_t> length(table_size, 1);
    uint32_t next = clear + 2;
    int code_width = minimum + 1;
    std::string data;
    uint64_t buffer = 0;
    int count = 0;
    const auto put = [&](uint32_t value) {
        buffer |= uint64_t{value} << count;
        for (count += code_width; count >= 8; count -= 8) {
            data += static_cast<char>(buffer & 0xFF);
            buffer >>= 8;
        }
    };
    put(clear);
    put(index);
    uint32_t previous = index;
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    for (uint64_t written = 1; written < pixels;) {
        if (next < table_size) {
            length[next] = length[previous] + 1;
            put(next);
            written += length[next];
            previous = next;
            if (++next == 1u << code_width && code_width < 12) ++code_width;
        } else {
            put(table_size - 1);
            written += length[table_size - 1];
        }
    }
    put(clear + 1);
    if (count > 0) data += static_cast<char>(buffer & 0xFF);
    return gif_with_data(std::move(file), data);
}

}  // namespace kov::test
