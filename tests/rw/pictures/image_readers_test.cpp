// The report writer's picture readers on files of every kind and depth, on damaged ones, and the pictures they make.
#include "rw/pictures/image_readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
// After stdio, which it needs.
#include <jpeglib.h>

#include "pictures/decoders.h"
#include "pictures/dib.h"
#include "pictures/jpeg_bounds.h"
#include "runtime/scope_guard.h"
#include "rw/gui_hooks.h"
#include "rw/pictures/picture_files.h"
#include "rw/pictures/pictures.h"
#include "support/paths.h"
#include "support/scratch_directory.h"

namespace kov::test {
namespace {

constexpr Colour red{255, 0, 0};
constexpr Colour green{0, 255, 0};
constexpr Colour blue{0, 0, 255};
constexpr Colour white{255, 255, 255};
constexpr Colour black{0, 0, 0};

// The sample "flag" pictures: 7 by 5, green at the top right, blue at the bottom left, one white pixel at the
// bottom right, else red.
Colour flag_colour(int x, int y) {
    if (x >= 4 && y <= 1) return green;
    if (x <= 2 && y >= 3) return blue;
    return x == 6 && y == 4 ? white : red;
}

std::string sample(const std::string& name) {
    return read_file(source_dir() + "/tests/fuzz/seeds/report_picture/" + name).value();
}

Colour pixel(const rw_image& image, int x, int y) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x);
    if (image.true_colour()) return {image.rgb[at * 3], image.rgb[at * 3 + 1], image.rgb[at * 3 + 2]};
    return image.colours.at(image.indices.at(at));
}

void expect_near(const Colour& got, const Colour& wanted, int tolerance, const std::string& where) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[static_cast<size_t>(c)], wanted[static_cast<size_t>(c)], tolerance) << where;
}

TEST(ImageReaders, EveryKindAndDepthKeepsItsColours) {
    struct Case {
        const char* file;
        rw_image_decoder decode;
        int tolerance;
    };
    const Case cases[] = {
        {"flag.bmp", rw_bmp_decode, 0},
        {"flag_core.bmp", rw_bmp_decode, 0},
        {"flag4.bmp", rw_bmp_decode, 0},
        {"flag.gif", rw_gif_decode, 0},
        {"flag_interlaced.gif", rw_gif_decode, 0},
        {"flag.png", rw_png_decode, 0},
        {"flag_alpha.png", rw_png_decode, 0},
        {"flag.jpg", rw_jpeg_decode, 60},
    };
    for (const Case& c : cases) {
        const std::optional<rw_image> image = c.decode(sample(c.file));
        ASSERT_TRUE(image) << c.file;
        // The JPEG sample is the flag enlarged eight times; its edges blur, so only the middles of its pixels count.
        const int scale = c.tolerance ? 8 : 1;
        ASSERT_EQ(image->width, 7 * scale) << c.file;
        ASSERT_EQ(image->height, 5 * scale) << c.file;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                if (c.tolerance && x == 6 && y == 4) continue;  // one white pixel among red and blue
                expect_near(pixel(*image, x * scale + scale / 2, y * scale + scale / 2), flag_colour(x, y), c.tolerance,
                            std::string(c.file) + " at " + std::to_string(x) + "," + std::to_string(y));
            }
        }
        // No other reader takes the file.
        for (const rw_image_reader& reader : rw_image_readers()) {
            if (reader.decode != c.decode) {
                EXPECT_FALSE(reader.decode(sample(c.file))) << c.file;
            }
        }
    }
    // A 24-bit BMP is true colour; the 1-bit sample has its black pixels where they were drawn.
    EXPECT_TRUE(rw_bmp_decode(sample("flag.bmp"))->true_colour());
    const std::optional<rw_image> two = rw_bmp_decode(sample("two.bmp"));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->colours.size(), 2u);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool dark = (x == 0 && y == 0) || (x == 4 && y == 1) || (x == 8 && y == 2);
            EXPECT_EQ(pixel(*two, x, y), dark ? black : white) << x << "," << y;
        }
    }
    const std::optional<rw_image> grey = rw_jpeg_decode(sample("grey.jpg"));
    ASSERT_TRUE(grey);
    for (const Colour& colour : grey->colours) EXPECT_TRUE(colour[0] == colour[1] && colour[1] == colour[2]);
}

// How a test picture is coded.
struct JpegCoding {
    const char* name;
    int width = 77;  // an odd size: blocks and sampled blocks cut at both edges
    int height = 41;
    J_COLOR_SPACE space;    // JCS_GRAYSCALE, JCS_RGB or JCS_CMYK
    int quality = 75;       // the library's default
    bool optimized = true;  // Huffman tables made for the picture
    bool progressive = false;
    bool arithmetic = false;
    int restart_rows = 0;
    int luma_across = 2;  // sampling of the first component
    int luma_down = 2;
    int chroma = 1;                              // sampling of the others, across and down
    bool fewest_scans = false;                   // one DC scan and one AC scan, the least a progressive file can spend
    std::span<const jpeg_scan_info> scans = {};  // scans of its own, in place of those the options above make
};

int components_of(J_COLOR_SPACE space) { return space == JCS_GRAYSCALE ? 1 : space == JCS_RGB ? 3 : 4; }

// Fills row `y` of the picture, its width times its components' samples.
using JpegRows = std::function<void(int y, std::span<uint8_t> row)>;

// A picture whose rows `fill` gives, coded as `coding` says.
std::string jpeg_file(const JpegCoding& coding, const JpegRows& fill) {
    jpeg_compress_struct state{};
    jpeg_error_mgr errors{};
    state.err = jpeg_std_error(&errors);
    jpeg_create_compress(&state);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&state, &data, &size);
    const int components = components_of(coding.space);
    state.image_width = static_cast<JDIMENSION>(coding.width);
    state.image_height = static_cast<JDIMENSION>(coding.height);
    state.input_components = components;
    state.in_color_space = coding.space;
    jpeg_set_defaults(&state);
    jpeg_set_quality(&state, coding.quality, TRUE);
    state.optimize_coding = coding.optimized && !coding.arithmetic;
    state.arith_code = coding.arithmetic ? TRUE : FALSE;
    state.restart_in_rows = coding.restart_rows;
    if (components > 1) {
        state.comp_info[0].h_samp_factor = coding.luma_across;
        state.comp_info[0].v_samp_factor = coding.luma_down;
        for (int c = 1; c < components; ++c)
            state.comp_info[c].h_samp_factor = state.comp_info[c].v_samp_factor = coding.chroma;
    }
    std::array<jpeg_scan_info, 2> fewest{};
    fewest[0] = {1, {0}, 0, 0, 0, 0};
    fewest[1] = {1, {0}, 1, 63, 0, 0};
    const std::span<const jpeg_scan_info> scans =
        coding.fewest_scans ? std::span<const jpeg_scan_info>(fewest) : coding.scans;
    if (!scans.empty()) {
        state.scan_info = scans.data();
        state.num_scans = static_cast<int>(scans.size());
    } else if (coding.progressive) {
        jpeg_simple_progression(&state);
    }
    jpeg_start_compress(&state, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(coding.width * components));
    while (state.next_scanline < state.image_height) {
        fill(static_cast<int>(state.next_scanline), row);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&state, rows, 1);
    }
    jpeg_finish_compress(&state);
    jpeg_destroy_compress(&state);
    std::string file(reinterpret_cast<const char*>(data), size);
    std::free(data);
    return file;
}

// A flat picture of `colour`, coded as `coding` says.
std::string coded_jpeg(const JpegCoding& coding, Colour colour) {
    std::vector<uint8_t> flat;
    for (int x = 0; x < coding.width; ++x) {
        const int components = components_of(coding.space);
        if (components == 1) flat.push_back(colour[0]);
        if (components == 3) flat.insert(flat.end(), colour.begin(), colour.end());
        // Ink stored inverted, as the usual programs write it: half black, and cyan, magenta and yellow leaving
        // twice the colour's red, green and blue (which are below 128).
        if (components == 4) {
            for (const uint8_t value : colour) flat.push_back(static_cast<uint8_t>(value * 2));
            flat.push_back(128);
        }
    }
    return jpeg_file(coding, [&](int /*y*/, std::span<uint8_t> row) { std::ranges::copy(flat, row.begin()); });
}

// A JPEG of `width` x `height` with smooth ramps and some noise in every component, so that every level of the
// colour map and long runs of carried error come up; grey when `components` is 1.
std::string ramp_jpeg(int width, int height, int components) {
    const JpegCoding coding{.name = "ramps",
                            .width = width,
                            .height = height,
                            .space = components == 3 ? JCS_RGB : JCS_GRAYSCALE,
                            .quality = 85,
                            .optimized = false};
    unsigned noise = 12345;
    return jpeg_file(coding, [&](int y, std::span<uint8_t> row) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c) {
                noise = noise * 1103515245u + 12345u;
                const int ramp = c == 0 ? x * 255 / (width - 1) : c == 1 ? y * 255 / (height - 1) : (x + y) % 256;
                const int value = ramp + static_cast<int>((noise >> 16) % 9) - 4;
                row[static_cast<size_t>(x * components + c)] = static_cast<uint8_t>(std::clamp(value, 0, 255));
            }
        }
    });
}

// Colour and grey JPEGs take the colour map of the library's one-pass quantiser and, pixel for pixel, the indices
// that its Floyd-Steinberg dithering gives.
TEST(ImageReaders, JpegsTakeTheLibrarysDitheredColours) {
    const std::pair<std::string, std::string> files[] = {
        {"flag.jpg", sample("flag.jpg")},
        {"grey.jpg", sample("grey.jpg")},
        {"colour ramps", ramp_jpeg(301, 97, 3)},
        {"grey ramps", ramp_jpeg(257, 33, 1)},
    };
    for (const auto& [name, file] : files) {
        jpeg_decompress_struct state{};
        jpeg_error_mgr errors{};
        state.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&state);
        jpeg_mem_src(&state, reinterpret_cast<const unsigned char*>(file.data()),
                     static_cast<unsigned long>(file.size()));
        jpeg_read_header(&state, TRUE);
        state.quantize_colors = TRUE;
        state.two_pass_quantize = FALSE;
        state.dither_mode = JDITHER_FS;
        jpeg_start_decompress(&state);
        const bool grey = state.out_color_components == 1;
        std::vector<Colour> map;
        for (int i = 0; i < state.actual_number_of_colors; ++i) {
            const auto component = [&](int c) { return state.colormap[grey ? 0 : c][i]; };
            map.push_back({component(0), component(1), component(2)});
        }
        std::vector<uint8_t> indices(static_cast<size_t>(state.output_width) * state.output_height);
        while (state.output_scanline < state.output_height) {
            JSAMPROW row = &indices[static_cast<size_t>(state.output_scanline) * state.output_width];
            jpeg_read_scanlines(&state, &row, 1);
        }
        jpeg_finish_decompress(&state);
        jpeg_destroy_decompress(&state);

        const std::optional<rw_image> image = rw_jpeg_decode(file);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->colours, map) << name;
        ASSERT_EQ(image->indices.size(), indices.size()) << name;
        const auto differs = std::mismatch(indices.begin(), indices.end(), image->indices.begin());
        EXPECT_EQ(differs.first, indices.end())
            << name << ": first difference at pixel " << (differs.first - indices.begin()) << " of " << indices.size();
    }
}

// The file with the frame that its header declares made `width` x `height`, its data left as it is.
std::string with_frame(std::string file, int width, int height) {
    const auto byte = [&](size_t at) { return static_cast<unsigned>(static_cast<uint8_t>(file.at(at))); };
    for (size_t at = 2; at + 9 <= file.size(); at += 2 + (byte(at + 2) << 8 | byte(at + 3))) {
        const unsigned marker = byte(at + 1);
        // Start of frame, in every coding: 0xC0 to 0xCF but for the markers of tables.
        if (marker < 0xC0 || marker > 0xCF || marker == 0xC4 || marker == 0xC8 || marker == 0xCC) continue;
        const std::string sizes{static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                                static_cast<char>(width >> 8), static_cast<char>(width & 0xFF)};
        return file.replace(at + 5, sizes.size(), sizes);
    }
    ADD_FAILURE() << "no frame";
    return file;
}

// The file with `count` comments of the largest size after its start, as padding.
std::string padded(const std::string& file, int count) {
    const std::string comment = std::string("\xFF\xFE\xFF\xFF", 4) + std::string(0xFFFF - 2, 'x');
    std::string bytes = file.substr(0, 2);
    for (int i = 0; i < count; ++i) bytes += comment;
    return bytes + file.substr(2);
}

// A frame that the file's data could never fill, and data that ends before the frame does, give nothing; the
// library would have filled them out with grey.
TEST(ImageReaders, JpegFramesAreBoundByTheirData) {
    const std::string small = ramp_jpeg(64, 48, 3);
    ASSERT_TRUE(rw_jpeg_decode(small));
    // 17,974 rows of 1,865 pixels: within the picture limit, but some 30,000 times what the data describes.
    EXPECT_FALSE(rw_jpeg_decode(with_frame(small, 1865, 17974)));

    const std::string ramps = ramp_jpeg(301, 97, 3);
    EXPECT_FALSE(rw_jpeg_decode(ramps.substr(0, ramps.size() * 2 / 3) + "\xFF\xD9"));
    EXPECT_FALSE(rw_jpeg_decode(ramps.substr(0, ramps.size() * 2 / 3)));

    // The most tightly coded pictures are still read: one grey, progressive, with tables made for the picture.
    const std::string flat =
        coded_jpeg({.name = "flat grey", .width = 1024, .height = 1024, .space = JCS_GRAYSCALE, .progressive = true},
                   {128, 128, 128});
    const std::optional<rw_image> image = rw_jpeg_decode(flat);
    ASSERT_TRUE(image) << flat.size() << " bytes";
    EXPECT_EQ(image->indices.size(), size_t{1024} * 1024);
}

// Arithmetic-coded data fills a frame of any size with a flat picture in a few bytes, and a scan of either coding
// goes over all the blocks of its components again in a few more. Both readers do the work of a flat picture of
// 2048 x 2048 in the library's usual scans whatever the file's size, and no more than its bytes can account for.
TEST(ImageReaders, JpegDecodingIsBoundByTheData) {
    const auto reads = [](const std::string& file) { return rw_jpeg_decode(file) && mw_load_jpeg(file); };
    const auto refused = [](const std::string& file) { return !rw_jpeg_decode(file) && !mw_load_jpeg(file); };
    const Colour grey{128, 128, 128};
    const JpegCoding flat{.name = "flat", .width = 2048, .height = 2048, .space = JCS_GRAYSCALE, .arithmetic = true};
    const std::string sequential = coded_jpeg(flat, grey);
    EXPECT_TRUE(reads(sequential)) << sequential.size() << " bytes";
    // 4096 x 4096 pixels, well within the picture limit and needing no more memory of the library.
    EXPECT_TRUE(refused(with_frame(sequential, 4096, 4096)));

    // A scan for each coefficient: 64 scans over every block, where the library's own progression takes six.
    std::vector<jpeg_scan_info> each_coefficient{{1, {0}, 0, 0, 0, 0}};
    for (int k = 1; k < DCTSIZE2; ++k) each_coefficient.push_back({1, {0}, k, k, 0, 0});
    for (const bool arithmetic : {false, true}) {
        JpegCoding coding = flat;
        coding.arithmetic = arithmetic;
        coding.progressive = true;
        const std::string usual = coded_jpeg(coding, grey);
        EXPECT_TRUE(reads(usual)) << "arithmetic " << arithmetic << ", " << usual.size() << " bytes";
        coding.scans = each_coefficient;
        const std::string many = coded_jpeg(coding, grey);
        EXPECT_TRUE(refused(many)) << "arithmetic " << arithmetic << ", " << many.size() << " bytes";
    }
}

// A progressive or multi-scan frame has the library hold the coefficients of the whole frame while its scans
// arrive. Both readers refuse a frame whose coefficients would pass the library's bound, before the library sets out
// to fill it: arithmetic-coded data declares such a frame in a few bytes, and Huffman-coded data padded to what the
// frame's size asks of it looks no different until its scans are read.
TEST(ImageReaders, JpegCoefficientsAreBoundWhateverTheData) {
    const jpeg_scan_info scan_for_each_component[] = {
        {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    struct Case {
        JpegCoding coding;
        int comments;
    };
    // A small colour picture, none of its components subsampled, coded as `coding` asks.
    const auto unsampled = [](JpegCoding coding) {
        coding.width = coding.height = 16;
        coding.space = JCS_RGB;
        coding.luma_across = coding.luma_down = 1;
        return coding;
    };
    const Case cases[] = {
        {unsampled({.name = "arithmetic, progressive", .progressive = true, .arithmetic = true}), 0},
        {unsampled(
             {.name = "arithmetic, a scan for each component", .arithmetic = true, .scans = scan_for_each_component}),
         0},
        {unsampled({.name = "Huffman, progressive, padded", .progressive = true}), 2},
    };
    // 12,000 x 8,000 pixels, within the picture limit, of three components none subsampled: 576 MB of coefficients.
    constexpr int width = 12000;
    constexpr int height = 8000;
    static_assert(uint64_t{width} * height * 3 * 2 > jpeg_most_library_bytes);
    for (const auto& [coding, comments] : cases) {
        const std::string small = coded_jpeg(coding, {40, 160, 150});
        ASSERT_TRUE(rw_jpeg_decode(small)) << coding.name;
        ASSERT_TRUE(mw_load_jpeg(small)) << coding.name;
        const std::string file = with_frame(padded(small, comments), width, height);
        EXPECT_FALSE(rw_jpeg_decode(file)) << coding.name;
        EXPECT_FALSE(mw_load_jpeg(file)) << coding.name;
    }
}

// Every way a sound JPEG may be coded reads, however small or tightly coded, with its colour.
TEST(ImageReaders, SoundJpegsOfEveryCodingRead) {
    const JpegCoding codings[] = {
        {.name = "one colour pixel", .width = 1, .height = 1, .space = JCS_RGB},
        {.name = "one grey pixel", .width = 1, .height = 1, .space = JCS_GRAYSCALE},
        {.name = "tiny grey", .width = 3, .height = 2, .space = JCS_GRAYSCALE},
        {.name = "progressive colour", .space = JCS_RGB, .progressive = true},
        {.name = "arithmetic colour", .space = JCS_RGB, .arithmetic = true},
        {.name = "arithmetic progressive grey", .space = JCS_GRAYSCALE, .progressive = true, .arithmetic = true},
        {.name = "restart every row", .space = JCS_RGB, .restart_rows = 1},
        {.name = "restart every row, progressive", .space = JCS_GRAYSCALE, .progressive = true, .restart_rows = 1},
        {.name = "chroma not subsampled", .space = JCS_RGB, .luma_across = 1, .luma_down = 1},
        {.name = "chroma a quarter across", .space = JCS_RGB, .luma_across = 4, .luma_down = 1},
        {.name = "chroma finer than luma", .space = JCS_RGB, .luma_across = 1, .luma_down = 1, .chroma = 2},
        {.name = "cmyk", .width = 33, .height = 17, .space = JCS_CMYK},
        {.name = "large flat colour, progressive",
         .width = 2048,
         .height = 1536,
         .space = JCS_RGB,
         .progressive = true},
        // One bit for each block of 8 x 8 pixels, and a few bytes for the rest.
        {.name = "large flat grey, fewest bits",
         .width = 2048,
         .height = 2048,
         .space = JCS_GRAYSCALE,
         .progressive = true,
         .fewest_scans = true},
        {.name = "large flat grey, arithmetic",
         .width = 2048,
         .height = 2048,
         .space = JCS_GRAYSCALE,
         .progressive = true,
         .arithmetic = true},
    };
    const Colour teal{40, 160, 150};
    for (const JpegCoding& coding : codings) {
        const Colour colour = coding.space == JCS_GRAYSCALE ? Colour{90, 90, 90}
                              : coding.space == JCS_CMYK    ? Colour{40, 100, 90}
                                                            : teal;
        const std::string file = coded_jpeg(coding, colour);
        const std::optional<rw_image> image = rw_jpeg_decode(file);
        ASSERT_TRUE(image) << coding.name << ", " << file.size() << " bytes";
        ASSERT_EQ(image->width, coding.width) << coding.name;
        ASSERT_EQ(image->height, coding.height) << coding.name;
        // Dithering spreads the colour over neighbouring levels of the colour map: compare the mean.
        std::array<double, 3> sum{};
        const int across = std::min(coding.width, 16);
        const int down = std::min(coding.height, 16);
        for (int y = 0; y < down; ++y)
            for (int x = 0; x < across; ++x)
                for (size_t c = 0; c < 3; ++c) sum[c] += pixel(*image, x, y)[c];
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(sum[c] / (across * down), colour[c], 12) << coding.name << ", component " << c;
    }
}

TEST(ImageReaders, PaletteBmpsOfEveryDepthReadBottomUp) {
    for (const int bits : {1, 2, 4, 8}) {
        const std::vector<Colour> palette{red, green, blue, white};
        const int colours = bits == 1 ? 2 : 4;
        // 11 pixels a row, so that rows are padded and pixels cross bytes.
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 33; ++i) pixels.push_back(static_cast<uint8_t>((i * 7 + i / 11) % colours));
        const std::optional<rw_image> image = rw_bmp_decode(bmp_file(11, 3, bits, palette, pixels));
        ASSERT_TRUE(image) << bits;
        EXPECT_EQ(image->colours.size(), size_t{1} << bits);
        for (size_t i = 0; i < pixels.size(); ++i)
            EXPECT_EQ(image->indices[i], pixels[i]) << bits << " bits, pixel " << i;
    }
    // A 1-bit row whose first byte is 0x80: pixel 0 has index 1, pixels 1 to 7 index 0.
    std::vector<uint8_t> first{1, 0, 0, 0, 0, 0, 0, 0};
    const std::optional<rw_image> one = rw_bmp_decode(bmp_file(8, 1, 1, {black, white}, first));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->indices, first);
}

TEST(ImageReaders, DamagedOrUnreadBmpsGiveNothing) {
    const std::string good = bmp_file(2, 2, 8, {red, green, blue}, {0, 1, 2, 0});
    ASSERT_TRUE(rw_bmp_decode(good));
    std::string inside_palette = good;
    inside_palette[10] = 60;  // the pixels would begin inside the palette
    std::string negative = good;
    negative[25] = '\xFF';  // a height past 2^31: rows stored top down
    std::string huge = bmp_file(1, 1, 24, {}, {1, 2, 3});
    for (int i = 18; i < 26; ++i) huge[static_cast<size_t>(i)] = i == 25 || i == 21 ? '\x7F' : '\xFF';
    std::string sixteen_bits = good;
    sixteen_bits[28] = 16;  // a depth it does not read
    std::string header_size = good;
    header_size[14] = 52;
    const std::string cases[] = {
        bmp_file(2, 2, 8, {red}, {0, 0, 0, 0}, 1),  // compressed
        inside_palette,
        negative,
        huge,
        header_size,
        good.substr(0, good.size() - 1),  // cut short
        sixteen_bits,
        "BM",
        sample("flag.gif"),
    };
    for (const std::string& file : cases) EXPECT_FALSE(rw_bmp_decode(file));
}

TEST(ImageReaders, GifTablesInterlaceAndDamage) {
    std::vector<Colour> sixteen;
    for (uint8_t i = 0; i < 16; ++i) sixteen.push_back({i, static_cast<uint8_t>(i * 2), static_cast<uint8_t>(i * 3)});
    // A local table of 16 entries over a global one of 4: 16 colours, the local ones.
    const std::optional<rw_image> local =
        rw_gif_decode(gif_file(4, 1, {red, green, blue, white}, sixteen, {15, 0, 7, 3}));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->colours, sixteen);
    EXPECT_EQ(local->indices, (std::vector<uint8_t>{15, 0, 7, 3}));

    // Height 10, interlaced: decoded rows go to 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    std::vector<uint8_t> rows;
    for (uint8_t r = 0; r < 10; ++r) rows.push_back(r);
    const std::optional<rw_image> interlaced = rw_gif_decode(gif_file(1, 10, sixteen, {}, rows, true));
    ASSERT_TRUE(interlaced);
    EXPECT_EQ(interlaced->indices, (std::vector<uint8_t>{0, 5, 3, 6, 2, 7, 4, 8, 1, 9}));

    // Data that ends early leaves the rest 0.
    const std::optional<rw_image> short_data = rw_gif_decode(gif_file(3, 2, sixteen, {}, {5, 6}));
    ASSERT_TRUE(short_data);
    EXPECT_EQ(short_data->indices, (std::vector<uint8_t>{5, 6, 0, 0, 0, 0}));

    std::string trailer_first = "GIF89a";
    trailer_first += std::string("\x01\x00\x01\x00\x80\x00\x00", 7) + std::string(6, '\0') + ";";
    const std::string cases[] = {
        trailer_first,
        gif_file(2, 1, {red, green}, {}, {0, 5}),        // an index past the table
        gif_file(2, 1, {}, {}, {0, 1}),                  // no colour table at all
        gif_file(2, 1, sixteen, {}, {0, 1}, false, 1),   // code size 1
        gif_file(2, 1, sixteen, {}, {0, 1}, false, 12),  // code size 12
        gif_file(0, 1, sixteen, {}, {}),
        "GIF89a",
        sample("flag.png"),
    };
    for (const std::string& file : cases) EXPECT_FALSE(rw_gif_decode(file));
}

// A frame can hold no more pixels than its data can describe: a short file declaring a huge frame is refused before
// anything is allocated, a small one is not, while the most tightly coded frames are read whole (the larger one past a
// full table), by both GIF readers.
TEST(ImageReaders, GifFramesAreBoundByTheirData) {
    const std::vector<Colour> colours{red, green, blue, white};
    const std::string declared = gif_file(16384, 8192, colours, {}, {1, 2});
    EXPECT_FALSE(rw_gif_decode(declared));
    EXPECT_FALSE(mw_load_gif(declared));
    // A small frame cut short is still read, with zeros.
    const std::string small = gif_file(256, 256, colours, {}, {1, 2});
    ASSERT_TRUE(rw_gif_decode(small));
    EXPECT_EQ(std::ranges::count(rw_gif_decode(small)->indices, 0), 256 * 256 - 2);
    EXPECT_TRUE(mw_load_gif(small));

    for (const auto& [width, height] : {std::pair{40, 52}, std::pair{2900, 2900}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        const std::string solid = solid_gif_file(width, height, colours, 1);
        const std::optional<rw_image> image = rw_gif_decode(solid);
        ASSERT_TRUE(image);
        EXPECT_EQ(std::ranges::count(image->indices, 1), std::ssize(image->indices));
        EXPECT_EQ(image->indices.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
        const std::optional<DecodedPicture> picture = mw_load_gif(solid);
        ASSERT_TRUE(picture);
        const Dib& dib = picture->frames.front().dib;
        ASSERT_EQ(dib.bit_count, 4);
        for (const int row : {0, height - 1}) {
            const auto pixels = dib.row(row).first(static_cast<size_t>(width) / 2);  // two pixels a byte
            EXPECT_EQ(std::ranges::count(pixels, 0x11), std::ssize(pixels));
        }
    }
}

TEST(Pictures, ExpansionReadsEveryDepthWithinItsRows) {
    // 1, 4 and 8 bits with rows as the picture gives them, and 300 colours with two index bytes.
    for (const int bits : {1, 4, 8, 16}) {
        rw_picture_rec picture;
        picture.width = 5;
        picture.height = 2;
        picture.bits = bits;
        picture.colours = bits == 16 ? 300 : 1 << bits;
        picture.row_bytes = (5 * bits + 7) / 8;
        for (int i = 0; i < picture.colours; ++i)
            picture.palette += std::string{static_cast<char>(i), static_cast<char>(i >> 8), 9, 0};
        std::vector<int> indices;
        for (int i = 0; i < 10; ++i) indices.push_back(bits == 16 ? 290 - i : (i * 3) % picture.colours);
        picture.rows.assign(static_cast<size_t>(picture.row_bytes * 2), '\0');
        for (int i = 0; i < 10; ++i) {
            const size_t row = static_cast<size_t>(i / 5 * picture.row_bytes);
            const int x = i % 5;
            if (bits == 16) {
                picture.rows[row + static_cast<size_t>(x) * 2] = static_cast<char>(indices[static_cast<size_t>(i)]);
                picture.rows[row + static_cast<size_t>(x) * 2 + 1] =
                    static_cast<char>(indices[static_cast<size_t>(i)] >> 8);
            } else {
                const size_t bit = static_cast<size_t>(x * bits);
                picture.rows[row + bit / 8] =
                    static_cast<char>(static_cast<uint8_t>(picture.rows[row + bit / 8]) |
                                      indices[static_cast<size_t>(i)] << (8 - bits - static_cast<int>(bit % 8)));
            }
        }
        ASSERT_EQ(rw_picture_expand(picture), 0);
        EXPECT_EQ(picture.bits, 24);
        EXPECT_TRUE(picture.palette.empty());
        ASSERT_EQ(picture.rows.size(), 30u);
        for (int i = 0; i < 10; ++i) {
            const int index = indices[static_cast<size_t>(i)];
            EXPECT_EQ(static_cast<uint8_t>(picture.rows[static_cast<size_t>(i) * 3]), index & 0xFF) << bits;
            EXPECT_EQ(static_cast<uint8_t>(picture.rows[static_cast<size_t>(i) * 3 + 1]), index >> 8) << bits;
        }
    }
}

// A damaged report document may describe a picture of any depth with a palette. Depths no picture has are read as
// black, and their BMP files carry no palette larger than one of sixteen bits.
TEST(Pictures, DepthsNoPictureHasReadAsBlackAndWriteNoHugePalette) {
    struct Case {
        int bits;
        size_t palette_entries;
    };
    const Case cases[] = {{3, 8}, {12, 4096}, {31, 0}, {32, 0}, {-1, 0}, {0, 1}};
    ScratchDirectory directory;
    for (const Case& c : cases) {
        rw_picture_rec picture;
        picture.width = 4;
        picture.height = 2;
        picture.bits = c.bits;
        picture.colours = 1;
        picture.row_bytes = 8;
        picture.palette = std::string("\x10\x20\x30\0", 4);
        picture.rows.assign(16, '\xFF');
        const std::string name = directory.path() + "/odd.bmp";
        ASSERT_EQ(rw_picture_bmp({"odd", &picture}, name), 0) << c.bits;
        EXPECT_EQ(read_file(name).value().size(), 54 + c.palette_entries * 4 + 16) << c.bits;

        ASSERT_EQ(rw_picture_expand(picture), 0) << c.bits;
        EXPECT_EQ(picture.rows, std::string(24, '\0')) << c.bits;
    }
}

TEST(Pictures, BmpFilesHavePaddedRowsAFullPaletteAndBlueGreenRed) {
    ScratchDirectory directory;
    rw_picture_rec palette_picture;
    palette_picture.width = 3;
    palette_picture.height = 2;
    palette_picture.bits = 8;
    palette_picture.colours = 3;
    palette_picture.row_bytes = 3;
    palette_picture.palette = std::string("\x10\x20\x30\0\x40\x50\x60\0\x70\x80\x90\0", 12);
    palette_picture.rows = std::string("\0\1\2\2\1\0", 6);
    const std::string name = directory.path() + "/p.bmp";
    ASSERT_EQ(rw_picture_bmp({"p", &palette_picture}, name), 0);
    const std::string file = read_file(name).value();
    EXPECT_EQ(file.size(), 1086u);
    EXPECT_EQ(static_cast<uint8_t>(file[10]) | static_cast<uint8_t>(file[11]) << 8, 1078);
    EXPECT_EQ(file.substr(54, 4), std::string("\x30\x20\x10\0", 4));
    EXPECT_EQ(file.substr(1078, 8), std::string("\2\1\0\0\0\1\2\0", 8));  // the last row first

    // A true-colour picture writes blue, green, red, and reads back as it was.
    const std::optional<rw_image> image = rw_bmp_decode(sample("flag.bmp"));
    rw_picture_rec rgb;
    rw_image_to_picture(*image, rgb);
    ASSERT_EQ(rw_picture_bmp({"f", &rgb}, name), 0);
    const std::optional<rw_image> again = rw_bmp_decode(read_file(name).value());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->rgb, image->rgb);
}

TEST(Pictures, JpegOfAPictureKeepsItsColours) {
    ScratchDirectory directory;
    const std::string name = directory.path() + "/p.jpg";
    rw_picture_rec picture;
    rw_image_to_picture(*rw_gif_decode(sample("flag.gif")), picture);
    File out = rt_fopen(name, OpenMode::write);
    ASSERT_EQ(rw_picture_jpeg(picture, out.get()), 0);
    rt_fclose(std::move(out));
    const std::optional<rw_image> back = rw_jpeg_decode(read_file(name).value());
    ASSERT_TRUE(back);
    expect_near(pixel(*back, 0, 0), red, 70, "top left");
    expect_near(pixel(*back, 6, 0), green, 70, "top right");
    expect_near(pixel(*back, 0, 4), blue, 70, "bottom left");
    EXPECT_EQ(rw_picture_jpeg(rw_picture_rec{}, nullptr), -1);
}

TEST(Pictures, NamesWithoutExtensionAreTriedWithEachReadersAndLoadsAreCached) {
    ScratchDirectory directory;
    ASSERT_TRUE(replace_file(directory.path() + "/logo.gif", sample("flag.gif")));
    ASSERT_TRUE(replace_file(directory.path() + "/other.gif", sample("flag.gif")));
    EXPECT_TRUE(rw_image_read(directory.path() + "/logo"));
    // A name with an extension is not tried with another.
    EXPECT_FALSE(rw_image_read(directory.path() + "/other.jpg"));

    rw_picture_cache cache;
    const std::string missing = directory.path() + "/later.png";
    const auto first = cache.load(directory.path() + "/logo.gif", true);
    EXPECT_EQ(cache.load(directory.path() + "/logo.gif", true), first);
    EXPECT_EQ(cache.decodes(), 1u);
    EXPECT_EQ(first->width, 7);
    EXPECT_TRUE(cache.load(missing, true)->rows.empty());
    ASSERT_TRUE(replace_file(missing, sample("flag.png")));
    // A failed load is tried again.
    EXPECT_EQ(cache.load(missing, true)->width, 7);
    EXPECT_EQ(cache.decodes(), 3u);
}

// The window system's picture layer as the cache meets it: it loads only files named "held", and counts each ask.
int layer_asked = 0;
int picture_layer(GuiOp op, void*, void* data) {
    if (op != GuiOp::picture_load) return 0;
    ++layer_asked;
    const rw_picture_entry& entry = *static_cast<rw_picture_arg*>(data)->entry;
    if (entry.file.find("held") == std::string::npos) return 1;
    entry.picture->width = entry.picture->height = 1;
    entry.picture->gui_picture = &layer_asked;
    return 0;
}

// A subreport may print the report's pictures elsewhere than the report: what the readers decoded for a document is
// loaded again through the window system for an output that draws only its pictures, unless it cannot load them.
TEST(Pictures, EachOutputTakesItsPicturesAsItDrawsThem) {
    ScratchDirectory directory;
    const std::string held = directory.path() + "/held.gif";
    const std::string plain = directory.path() + "/plain.gif";
    ASSERT_TRUE(replace_file(held, sample("flag.gif")));
    ASSERT_TRUE(replace_file(plain, sample("flag.gif")));
    const ScopedValue hook(rw_gui_hook, &picture_layer);
    layer_asked = 0;
    rw_picture_cache cache;

    const auto rows = cache.load(held, true);
    EXPECT_EQ(rows->width, 7);
    const auto drawn = cache.load(held, false);
    EXPECT_TRUE(drawn->flags & rw_picture_flag::windows);
    EXPECT_EQ(cache.load(held, true), rows);
    EXPECT_EQ(cache.decodes(), 1u);

    const auto decoded = cache.load(plain, false);
    EXPECT_EQ(decoded->width, 7);
    EXPECT_EQ(cache.load(plain, false), decoded);
    EXPECT_EQ(cache.load(plain, true), decoded);
    EXPECT_EQ(layer_asked, 2) << "a file the layer could not load is not offered to it again";
}

}  // namespace
}  // namespace kov::test
