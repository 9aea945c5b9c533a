#include "kovjpeg/kovjpeg.h"

#include <windows.h>

#include <tiffio.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "pictures/reduce_colors.h"

namespace kov {
namespace {

using TiffFile = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

void* pack(const std::optional<Dib>& dib) {
    if (!dib) return nullptr;
    const std::string header = packed_dib_header(*dib);
    auto* block = static_cast<char*>(GlobalLock(GlobalAlloc(GMEM_MOVEABLE, header.size() + dib->bits.size())));
    if (block) std::ranges::copy(dib->bits, std::ranges::copy(header, block).out);
    return block;
}

// The library's pixels come multiplied by their opacity.
void store_row(std::span<const std::uint32_t> pixels, std::span<std::uint8_t> row) {
    auto byte = row.begin();
    for (const std::uint32_t pixel : pixels) {
        const std::uint32_t paper = 0xFF - TIFFGetA(pixel);
        for (const std::uint32_t ink : {TIFFGetB(pixel), TIFFGetG(pixel), TIFFGetR(pixel)}) {
            *byte++ = static_cast<std::uint8_t>(std::min<std::uint32_t>(ink + paper, 0xFF));
        }
    }
}

std::optional<Dib> read_tiff(const char* file_name) {
    TIFFSetErrorHandler(nullptr);  // the library's own handlers show message boxes
    TIFFSetWarningHandler(nullptr);
    const TiffFile file(file_name ? TIFFOpen(file_name, "rm") : nullptr, TIFFClose);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!file || !TIFFGetField(file.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(file.get(), TIFFTAG_IMAGELENGTH, &height)) {
        return std::nullopt;
    }
    std::optional<Dib> dib = Dib::make(width, height, Dib::true_color_bits);
    if (!dib) return std::nullopt;

    std::vector<std::uint32_t> pixels(size_t{width} * height);
    constexpr int stop_on_error = 1;
    if (!TIFFReadRGBAImageOriented(file.get(), width, height, pixels.data(), ORIENTATION_TOPLEFT, stop_on_error)) {
        return std::nullopt;
    }
    for (int row = 0; row < dib->height; ++row)
        store_row(std::span(pixels).subspan(size_t{width} * row, width), dib->row(row));
    return dib;
}

}  // namespace
}  // namespace kov

using namespace kov;

void* ReadFileIntoDIB(const char* file_name) try { return pack(read_tiff(file_name)); } catch (const std::exception&) {
    return nullptr;
}

void* ReduceDIB(const void* dib, int colors, int dither) try {
    if (!dib) return nullptr;
    const std::optional<Dib> original = read_packed_dib({static_cast<const char*>(dib), GlobalSize(GlobalHandle(dib))});
    return original ? pack(reduce_colors(*original, colors, dither ? Dither::yes : Dither::no)) : nullptr;
} catch (const std::exception&) {
    return nullptr;
}
