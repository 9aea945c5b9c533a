// libpng reports errors by longjmp. The functions that it can jump out of hold nothing that needs a destructor.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "pictures/decoders.h"
#include "runtime/scope_guard.h"

namespace kov {
namespace {

constexpr size_t signature_size = 8;
constexpr double screen_gamma = 2.2;

void read_bytes(png_structp png, png_bytep buffer, size_t count) {
    auto& rest = *static_cast<std::string_view*>(png_get_io_ptr(png));
    if (count > rest.size()) png_error(png, "the file ends early");
    std::memcpy(buffer, rest.data(), count);
    rest.remove_prefix(count);
}

[[noreturn]] void fail_silently(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }

void ignore_warning(png_structp /*png*/, png_const_charp /*message*/) {}

// Asks for rows of blue, green and red bytes.
void choose_conversions(png_structp png, png_infop info) {
    png_set_strip_16(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);

    png_color_16p background = nullptr;
    if (png_get_bKGD(png, info, &background)) {
        png_set_background(png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    } else {
        png_set_strip_alpha(png);
    }
    double file_gamma = 0;
    if (png_get_gAMA(png, info, &file_gamma)) png_set_gamma(png, screen_gamma, file_gamma);
}

void read_rows(png_structp png, png_infop info, Dib& dib) {
    choose_conversions(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != 3 || png_get_rowbytes(png, info) > dib.stride()) png_error(png, "not RGB");

    for (int pass = 0; pass < passes; ++pass) {
        for (int row = 0; row < dib.height; ++row) png_read_row(png, dib.row(row).data(), nullptr);
    }
    png_read_end(png, nullptr);
}

bool png_read_picture(png_structp png, png_infop info, std::optional<Dib>& dib) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    dib = Dib::make(png_get_image_width(png, info), png_get_image_height(png, info), Dib::true_color_bits);
    if (dib) read_rows(png, info, *dib);
    return true;
}

}  // namespace

std::optional<DecodedPicture> mw_load_png(std::string_view file) {
    if (file.size() < signature_size ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(file.data()), 0, signature_size)) {
        return std::nullopt;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail_silently, ignore_warning);
    png_infop info = png_create_info_struct(png);
    const ScopeExit destroy([&] { png_destroy_read_struct(&png, &info, nullptr); });
    if (!info) return std::nullopt;

    png_set_read_fn(png, &file, read_bytes);
    std::optional<Dib> dib;
    return png_read_picture(png, info, dib) ? still_picture(std::move(dib)) : std::nullopt;
}

}  // namespace kov
