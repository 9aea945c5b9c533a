// libjpeg's errors leave it by longjmp. The functions that it can jump out of hold nothing that needs a destructor.
// Each of these three headers needs the one before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>

#include "pictures/decoders.h"
#include "pictures/jpeg_bounds.h"

namespace kov {
namespace {

constexpr std::string_view start_of_image = "\xFF\xD8\xFF";
constexpr unsigned char first_application_marker = 0xE0;

struct Decompressor {
    jpeg_decompress_struct state{};
    jpeg_error_mgr errors{};
    JpegBounds bounds{};
    std::jmp_buf on_error;
};

[[noreturn]] void fail_silently(j_common_ptr state) {
    std::longjmp(static_cast<Decompressor*>(state->client_data)->on_error, 1);
}

// The library would fill the missing part of a cut file with grey.
void fail_when_cut(j_common_ptr state, int /*level*/) {
    if (state->err->msg_code == JWRN_JPEG_EOF) fail_silently(state);
}

void read_rows(jpeg_decompress_struct& state, Dib& dib) {
    while (state.output_scanline < state.output_height) {
        JSAMPROW row = dib.row(static_cast<int>(state.output_scanline)).data();
        jpeg_read_scanlines(&state, &row, 1);
    }
    jpeg_finish_decompress(&state);
}

bool decompress(Decompressor& decompressor, std::string_view file, std::optional<Dib>& dib) {
    if (setjmp(decompressor.on_error)) return false;
    jpeg_decompress_struct& state = decompressor.state;
    jpeg_create_decompress(&state);
    decompressor.bounds.set_on(state, file.size());
    jpeg_mem_src(&state, reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&state, TRUE);
    if (!jpeg_frame_fits(state, file.size())) return false;
    state.out_color_space = JCS_EXT_BGR;
    state.do_fancy_upsampling = FALSE;
    state.do_block_smoothing = FALSE;
    // The library takes what it needs first, so that a frame it cannot hold costs no picture.
    jpeg_start_decompress(&state);
    dib = Dib::make(state.output_width, state.output_height, Dib::true_color_bits);
    if (dib) read_rows(state, *dib);
    return true;
}

}  // namespace

std::optional<DecodedPicture> mw_load_jpeg(std::string_view file) {
    if (!file.starts_with(start_of_image) || file.size() == start_of_image.size() ||
        static_cast<unsigned char>(file[start_of_image.size()]) < first_application_marker) {
        return std::nullopt;
    }
    Decompressor decompressor;
    decompressor.state.err = jpeg_std_error(&decompressor.errors);
    decompressor.state.client_data = &decompressor;
    decompressor.errors.error_exit = fail_silently;
    decompressor.errors.emit_message = fail_when_cut;

    std::optional<Dib> dib;
    const bool decoded = decompress(decompressor, file, dib);
    jpeg_destroy_decompress(&decompressor.state);
    return decoded ? still_picture(std::move(dib)) : std::nullopt;
}

}  // namespace kov
