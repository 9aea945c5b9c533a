#include "pictures/dib.h"

#include <cstdlib>

#include "pictures/little_endian.h"

namespace kov {
namespace {

constexpr std::uint32_t core_header_size = 12;  // the oldest form: 16-bit sizes and three bytes a colour
constexpr std::uint32_t info_header_size = 40;
constexpr std::uint32_t header_with_masks_size = 52;

std::uint64_t row_bytes(std::int64_t width, int bit_count) {
    return (static_cast<std::uint64_t>(width) * bit_count + 31) / 32 * 4;
}

bool is_reasonable_size(std::int64_t width, std::int64_t height, int bit_count) {
    return width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX &&
           row_bytes(width, bit_count) <= max_picture_bytes / static_cast<std::uint64_t>(height);
}

bool is_known_format(const Dib& dib) {
    const int bits = dib.bit_count;
    switch (dib.compression) {
        case DibCompression::none: return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        case DibCompression::rle8: return bits == 8 && !dib.top_down;
        case DibCompression::rle4: return bits == 4 && !dib.top_down;
        case DibCompression::bit_fields: return bits == 16 || bits == 32;
    }
    return false;
}

bool is_run_length(const Dib& dib) {
    return dib.compression == DibCompression::rle8 || dib.compression == DibCompression::rle4;
}

// What a header says besides the members of the Dib.
struct Layout {
    bool short_colors = false;
    std::uint32_t colors_used = 0;
    std::uint32_t image_size = 0;
};

std::optional<Layout> read_header(ByteReader& reader, Dib& dib) {
    const std::uint32_t size = read_le32(reader);
    if (size != core_header_size && size < info_header_size) return std::nullopt;
    ByteReader header(reader.bytes(size - sizeof size));

    Layout layout{.short_colors = size == core_header_size};
    const auto read_extent = [&]() -> std::int64_t {
        return layout.short_colors ? read_le16(header) : static_cast<std::int32_t>(read_le32(header));
    };
    const std::int64_t width = read_extent();
    const std::int64_t height = read_extent();
    const int planes = read_le16(header);
    dib.bit_count = read_le16(header);
    dib.top_down = height < 0;
    if (!layout.short_colors) {
        dib.compression = static_cast<DibCompression>(read_le32(header));
        layout.image_size = read_le32(header);
        header.skip(2 * sizeof(std::uint32_t));  // the resolution
        layout.colors_used = read_le32(header);
        header.skip(sizeof(std::uint32_t));  // the important colours
    }
    if (dib.compression == DibCompression::bit_fields) {
        for (std::uint32_t& mask : dib.masks) mask = read_le32(size >= header_with_masks_size ? header : reader);
    }
    if (!reader.ok() || planes != 1 || !is_known_format(dib)) return std::nullopt;
    if (!is_reasonable_size(width, std::abs(height), dib.bit_count)) return std::nullopt;

    dib.width = static_cast<int>(width);
    dib.height = static_cast<int>(std::abs(height));
    return layout;
}

// A table in a picture without colour indexes is only advice, and is passed over.
void read_colors(ByteReader& reader, const Layout& layout, Dib& dib) {
    const std::uint32_t indexes = dib.bit_count <= Dib::most_indexed_bits ? 1u << dib.bit_count : 0;
    const std::uint32_t count = layout.colors_used != 0 ? layout.colors_used : indexes;
    for (std::uint32_t index = 0; index < count && reader.ok(); ++index) {
        const DibColor color{reader.u8(), reader.u8(), reader.u8()};
        if (!layout.short_colors) reader.skip(1);
        if (index < indexes) dib.colors.push_back(color);
    }
}

}  // namespace

std::optional<Dib> Dib::make(std::int64_t width, std::int64_t height, int bit_count) {
    if (!is_reasonable_size(width, height, bit_count)) return std::nullopt;
    Dib dib;
    dib.width = static_cast<int>(width);
    dib.height = static_cast<int>(height);
    dib.bit_count = bit_count;
    if (bit_count <= most_indexed_bits) dib.colors.resize(size_t{1} << bit_count);
    dib.bits.resize(dib.stride() * dib.height);
    return dib;
}

std::size_t Dib::stride() const { return static_cast<std::size_t>(row_bytes(width, bit_count)); }

std::span<const std::uint8_t> Dib::row(int index) const {
    return std::span(bits).subspan(stride() * (top_down ? index : height - 1 - index), stride());
}

std::span<std::uint8_t> Dib::row(int index) {
    return std::span(bits).subspan(stride() * (top_down ? index : height - 1 - index), stride());
}

std::optional<Dib> read_packed_dib(std::string_view bytes, std::size_t bits_offset) {
    ByteReader reader(bytes);
    Dib dib;
    const std::optional<Layout> layout = read_header(reader, dib);
    if (!layout) return std::nullopt;
    read_colors(reader, *layout, dib);

    const size_t table_end = bytes.size() - reader.rest().size();
    if (bits_offset > table_end && bits_offset < bytes.size()) reader.skip(bits_offset - table_end);
    const size_t packed_size = layout->image_size != 0 ? layout->image_size : reader.rest().size();
    const std::string_view rows = reader.bytes(is_run_length(dib) ? packed_size : dib.stride() * dib.height);
    if (!reader.ok() || rows.empty()) return std::nullopt;
    dib.bits.assign(rows.begin(), rows.end());
    return dib;
}

std::string packed_dib_header(const Dib& dib) {
    std::string bytes;
    append_le32(bytes, info_header_size);
    append_le32(bytes, dib.width);
    append_le32(bytes, dib.top_down ? -dib.height : dib.height);
    append_le16(bytes, 1);
    append_le16(bytes, dib.bit_count);
    append_le32(bytes, static_cast<std::uint32_t>(dib.compression));
    append_le32(bytes, static_cast<std::uint32_t>(dib.bits.size()));
    bytes.append(2 * sizeof(std::uint32_t), '\0');
    append_le32(bytes, static_cast<std::uint32_t>(dib.colors.size()));
    append_le32(bytes, dib.important_colors);

    if (dib.compression == DibCompression::bit_fields) {
        for (const std::uint32_t mask : dib.masks) append_le32(bytes, mask);
    }
    for (const DibColor& color : dib.colors) {
        for (const std::uint8_t byte : {color.blue, color.green, color.red, color.reserved}) append_u8(bytes, byte);
    }
    return bytes;
}

}  // namespace kov
