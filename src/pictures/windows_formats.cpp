// Bitmap files and icon files.
#include <string>

#include "pictures/decoders.h"
#include "pictures/little_endian.h"

namespace kov {
namespace {

constexpr size_t bitmap_file_header_size = 14;
constexpr int icon_file_type = 1;
constexpr size_t height_position = 8;  // in a BITMAPINFOHEADER
constexpr size_t info_header_size = 40;

// The header's height counts the rows of the colours and those of the mask.
std::optional<IconImage> check_icon_bitmap(std::string_view image) {
    if (image.size() < info_header_size) return std::nullopt;
    ByteReader header(image);
    const size_t header_size = read_le32(header);
    header.skip(sizeof(std::uint32_t));
    std::string half_height;
    append_le32(half_height, read_le32(header) / 2);

    const std::optional<Dib> colors =
        read_packed_dib(std::string(image).replace(height_position, half_height.size(), half_height));
    if (!colors || header_size < info_header_size || colors->compression != DibCompression::none) return std::nullopt;
    const std::optional<Dib> mask = Dib::make(colors->width, colors->height, 1);
    const size_t needed = header_size + colors->colors.size() * sizeof(DibColor) + colors->bits.size();
    if (!mask || image.size() < needed + mask->bits.size()) return std::nullopt;
    return IconImage{colors->width, colors->height, image};
}

}  // namespace

std::optional<DecodedPicture> still_picture(std::optional<Dib> dib) {
    if (!dib) return std::nullopt;
    DecodedPicture picture{dib->width, dib->height, 0, {}};
    picture.frames.push_back({.dib = std::move(*dib)});
    return picture;
}

std::optional<DecodedPicture> mw_load_bmp(std::string_view file) {
    ByteReader header(file);
    if (header.bytes(2) != "BM") return std::nullopt;
    const size_t size = read_le32(header);
    header.skip(sizeof(std::uint32_t));
    const size_t bits_offset = read_le32(header);
    if (!header.ok() || size < bitmap_file_header_size) return std::nullopt;

    const std::string_view packed = header.rest().substr(0, size - bitmap_file_header_size);
    return still_picture(read_packed_dib(packed, bits_offset - bitmap_file_header_size));
}

std::optional<IconImage> read_first_icon_image(std::string_view file) {
    constexpr size_t description_size = 8;  // width, height, colours, planes and depth: the image itself tells them

    ByteReader directory(file);
    directory.skip(sizeof(std::uint16_t));
    const int type = read_le16(directory);
    const int count = read_le16(directory);
    directory.skip(description_size);
    const size_t size = read_le32(directory);
    const size_t offset = read_le32(directory);
    if (!directory.ok() || type != icon_file_type || count == 0) return std::nullopt;
    if (offset > file.size() || size > file.size() - offset) return std::nullopt;

    const std::string_view image = file.substr(offset, size);
    if (const std::optional<DecodedPicture> png = mw_load_png(image)) return IconImage{png->width, png->height, image};
    return check_icon_bitmap(image);
}

}  // namespace kov
