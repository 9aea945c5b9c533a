// The record that the PDF driver and its plug-in ThvPDF32.dll share, and the plug-in's operations. The plug-in
// exports one entry, rw_pdf_hook(record, operation), and works on the document, page, fonts and images through the
// record; it reports its errors only through the callback the record names, with the PDF library's error numbers.
//
// The layout is the interface, field for field: on 32-bit Windows every pointer and word is 4 bytes and the record
// is 248 bytes (held by the assertions below); 64-bit builds keep the order with natural sizes. Driver and plug-in
// always come from one build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace kov {

struct rw_picture_rec;
struct rw_pdf_font_cache;
struct rw_pdf_font_files;
struct rw_pdf_image_cache;

// Called by the plug-in with the library's error number, its detail number and the record's user data.
using rw_pdf_error_callback = void (*)(int32_t error, int32_t detail, void* user_data) noexcept;

enum class PdfOp : int32_t {
    page_new = 0,       // result 0, else a failure
    document_new = 1,   // fills `document`; none on failure
    link = 2,           // `link` over the rectangle x, y, right, top
    take_callback = 3,  // `callback` and `user_data`
    document_free = 4,
    font_info = 5,        // of `found_font`: `underline_position`
    font_find = 6,        // `font_name` -> `found_font`, none when there is no such font
    line_width = 7,       // `line_width`
    truetype_load = 8,    // `font_file` -> `font_name`, or none
    type1_load = 9,       // `font_file` (.afm) and `outline_file` (.pfa or .pfb) -> `font_name`, or none
    measure = 10,         // `text` with the current font and size -> `text_width`
    initialise = 11,      // callback, user data, version, passwords, permissions; result 0, else a failure
    image_draw = 12,      // `image` at x, y (bottom) in `height` and `width`
    document_setup = 13,  // once, right after document_new
    line_to = 14,         // `point_x`, `point_y`
    image_new = 15,       // `picture` in 24-bit RGB -> `image`, none on failure
    move_to = 16,         // `point_x`, `point_y`
    font_set = 17,        // `font` and `font_size` (twips)
    page_size = 18,       // `height` and `width`
    stroke = 19,
    deliver = 20,  // `buffer` of `bytes`; out, `bytes` delivered. 0 more follow, 4184 the last piece
    error_clear = 21,
    creation_date = 22,  // `date`; out, `bytes` non-zero when there is a document to deliver
    encoding = 23,       // `encoding`
    info = 24,           // `info_kind` and `info_text`
    text_show = 25,      // `text` at x, base line y, `top`, with the colours that `colour_flags` names
    underline = 26,      // from x to `right` at y, with the current line width
    background = 27,     // rectangle x, y, right, top (`height`, `width`) in `background_rgb`
};

// The library's "end of the stream": the last piece of the document.
inline constexpr int32_t rw_pdf_last_piece = 4184;

namespace rw_pdf_colour_flag {
inline constexpr int32_t text = 1;
inline constexpr int32_t background = 2;
}  // namespace rw_pdf_colour_flag

namespace rw_pdf_info {
inline constexpr int32_t creator = 3;
inline constexpr int32_t title = 5;
}  // namespace rw_pdf_info

// Permission bits of the encrypted document.
namespace rw_pdf_permission {
inline constexpr int32_t read = 0;
inline constexpr int32_t print = 4;
inline constexpr int32_t edit_all = 8;
inline constexpr int32_t copy = 16;
inline constexpr int32_t edit = 32;
}  // namespace rw_pdf_permission

struct rw_pdf_date {
    int32_t year = 0;
    int32_t month = 0;  // 1 to 12
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t offset_sign = ' ';  // ' ', '+' (ahead of UTC) or '-'
    int32_t offset_hours = 0;
    int32_t offset_minutes = 0;
};

// Lengths are points, y grows upwards. Texts are owned by whoever set them. The plug-in reads nothing from
// `first_error` on.
struct rw_pdf_context {
    void* document;  // the plug-in's, from initialise and document_new; none when no document could be made
    int32_t plugin_word;
    rw_pdf_error_callback callback;
    void* user_data;
    const char* version;
    const char* link;
    const char* text;
    const char* encoding;      // none until the document's first font
    const char* font_name;     // for font_find; after a font load, the loaded font's name or none
    const char* font_file;     // TrueType file, or the .afm metrics
    const char* outline_file;  // the .pfa or .pfb outlines
    char* buffer;
    int32_t bytes;
    rw_pdf_date date;
    float x;
    float y;
    float right;
    float top;
    void* image;
    int32_t info_kind;
    void* font;         // the current font; none after a page start
    void* found_font;   // from font_find
    int32_t font_size;  // twips; 0 after a page start
    const char* info_text;
    int32_t unused;
    float point_x;
    float point_y;
    float height;
    float width;  // for measure, the width left up to the right edge
    float text_width;
    float line_width;            // 0 after a page start
    int32_t underline_position;  // thousandths of the font size, negative below the base line
    const rw_picture_rec* picture;
    uint8_t text_rgb[4];  // red, green, blue
    int32_t colour_flags;
    uint8_t background_rgb[4];
    const char* user_password;  // or none
    const char* owner_password;
    int32_t permissions;
    // The driver's own.
    int32_t first_error;
    int32_t first_detail;
    int32_t font_error;
    int32_t font_detail;
    rw_pdf_font_cache* fonts;
    rw_pdf_font_files* font_files;
    rw_pdf_image_cache* images;
    std::FILE* stream;
    const char* spool_name;
    int32_t left_margin;    // twips
    int32_t printable_top;  // twips from the bottom of the page
    int32_t right_edge;     // of the printable area, twips
    int32_t web;            // the output goes to a web host
    int32_t colour_allowed;
    int32_t background_of_empty;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(rw_pdf_context) == 248);
static_assert(offsetof(rw_pdf_context, callback) == 8);
static_assert(offsetof(rw_pdf_context, bytes) == 48);
static_assert(offsetof(rw_pdf_context, date) == 52);
static_assert(offsetof(rw_pdf_context, x) == 88);
static_assert(offsetof(rw_pdf_context, image) == 104);
static_assert(offsetof(rw_pdf_context, info_text) == 124);
static_assert(offsetof(rw_pdf_context, point_x) == 132);
static_assert(offsetof(rw_pdf_context, underline_position) == 156);
static_assert(offsetof(rw_pdf_context, picture) == 160);
static_assert(offsetof(rw_pdf_context, text_rgb) == 164);
static_assert(offsetof(rw_pdf_context, background_rgb) == 172);
static_assert(offsetof(rw_pdf_context, user_password) == 176);
static_assert(offsetof(rw_pdf_context, first_error) == 188);
static_assert(offsetof(rw_pdf_context, fonts) == 204);
static_assert(offsetof(rw_pdf_context, stream) == 216);
static_assert(offsetof(rw_pdf_context, left_margin) == 224);
static_assert(offsetof(rw_pdf_context, background_of_empty) == 244);
#endif

// The part of the record a child device copies from its parent: everything the plug-in sees.
inline constexpr size_t rw_pdf_shared_bytes = offsetof(rw_pdf_context, first_error);

// The plug-in's entry, exported as rw_pdf_hook.
using rw_pdf_hook_fn = int (*)(rw_pdf_context* record, int32_t operation);

}  // namespace kov

// Declares a plug-in's entry, `name` in its source, as its library exports it.
#ifdef _WIN32
#define RW_PDF_HOOK_ENTRY(name) \
    extern "C" __declspec(dllexport) int name(::kov::rw_pdf_context* record, int32_t operation)
#else
#define RW_PDF_HOOK_ENTRY(name) \
    extern "C" __attribute__((visibility("default"))) int name(::kov::rw_pdf_context* record, int32_t operation)
#endif
