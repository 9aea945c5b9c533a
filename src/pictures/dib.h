// Device-independent bitmaps, and their packed form: a BITMAPINFOHEADER, the colour table and the rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

// No picture may take more memory, whatever its file claims.
inline constexpr std::uint64_t max_picture_bytes = 512u << 20;

struct DibColor {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;

    bool operator==(const DibColor&) const = default;
};

enum class DibCompression : std::uint32_t { none = 0, rle8 = 1, rle4 = 2, bit_fields = 3 };

struct Dib {
    static constexpr int true_color_bits = 24;
    static constexpr int most_indexed_bits = 8;

    // With every pixel 0 and a black colour table of full size. Nothing when it would be empty or too large.
    static std::optional<Dib> make(std::int64_t width, std::int64_t height, int bit_count);

    // Rows are padded to four bytes.
    std::size_t stride() const;
    // Counted from the top, however the rows are stored. Not for run-length compression.
    std::span<std::uint8_t> row(int index);
    std::span<const std::uint8_t> row(int index) const;

    int width = 0;
    int height = 0;
    int bit_count = 0;
    bool top_down = false;
    DibCompression compression = DibCompression::none;
    std::array<std::uint32_t, 3> masks{};  // of red, green and blue, for bit fields
    std::vector<DibColor> colors;          // none above eight bits a pixel
    int important_colors = 0;
    std::vector<std::uint8_t> bits;
};

// Nothing unless the header is sound and the colour table and all rows are there. The rows begin at `bits_offset` when
// that lies behind the colour table, else right after it.
std::optional<Dib> read_packed_dib(std::string_view bytes, std::size_t bits_offset = 0);

// The header with the masks or the colour table, as a BITMAPINFO. The rows follow it in the packed form.
std::string packed_dib_header(const Dib& dib);

}  // namespace kov
