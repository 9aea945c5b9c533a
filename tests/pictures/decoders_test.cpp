#include "pictures/decoders.h"

#include <gtest/gtest.h>

#include "pictures/reduce_colors.h"
#include "pictures/samples.h"

namespace kov::test {
namespace {

using namespace std::string_literals;
using Decoder = std::optional<DecodedPicture> (*)(std::string_view);

int index_at(const Dib& dib, int x, int y) {
    const int bit = x * dib.bit_count;
    return dib.row(y)[bit / 8] >> (8 - dib.bit_count - bit % 8) & ((1 << dib.bit_count) - 1);
}

Rgb color_at(const Dib& dib, int x, int y) {
    if (!dib.colors.empty()) {
        const DibColor color = dib.colors.at(index_at(dib, x, y));
        return make_rgb(color.red, color.green, color.blue);
    }
    const auto pixel = dib.row(y).subspan(x * dib.bit_count / 8);
    return make_rgb(pixel[2], pixel[1], pixel[0]);
}

template <typename Expected>
int largest_difference(const Dib& dib, Expected expected) {
    int largest = 0;
    for (int y = 0; y < dib.height; ++y) {
        for (int x = 0; x < dib.width; ++x) {
            for (const auto part : {red_of, green_of, blue_of}) {
                largest = std::max(largest, std::abs(part(color_at(dib, x, y)) - part(expected(x, y))));
            }
        }
    }
    return largest;
}

Dib first_dib(Decoder decode, std::string_view file) { return decode(file).value().frames.front().dib; }

TEST(Decoders, GiveTheRightPixelsAndRefuseCutFiles) {
    struct Case {
        const char* file;
        Decoder decode;
        Rgb top_right = green;
        int scale = 1;
    };
    const Case cases[] = {
        {"flag.bmp", mw_load_bmp},       {"flag_core.bmp", mw_load_bmp},
        {"flag_v5.bmp", mw_load_bmp},    {"flag.gif", mw_load_gif},
        {"flag.png", mw_load_png},       {"flag_interlaced.gif", mw_load_gif},
        {"flag_deep.png", mw_load_png},  {"flag_backed.png", mw_load_png, yellow},
        {"flag_alpha.png", mw_load_png}, {"flag.jpg", mw_load_jpeg, green, 8},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file);
        const std::string file = sample(test.file);
        const Dib dib = first_dib(test.decode, file);
        ASSERT_EQ(dib.width, flag_width * test.scale);
        ASSERT_EQ(dib.height, flag_height * test.scale);
        const auto expected = [&](int x, int y) { return flag_color(x / test.scale, y / test.scale, test.top_right); };
        EXPECT_LE(largest_difference(dib, expected), test.decode == mw_load_jpeg ? 3 : 0);

        EXPECT_FALSE(test.decode(file.substr(0, test.decode == mw_load_gif ? 30 : file.size() - 5)));
        EXPECT_FALSE(test.decode(sample("flag.tif")));
    }
    const Rgb grey = color_at(first_dib(mw_load_jpeg, sample("grey.jpg")), 0, 0);
    EXPECT_EQ(grey, make_rgb(red_of(grey), red_of(grey), red_of(grey)));
}

TEST(Decoders, GifCodesGrowToTheirFullWidth) {
    const Dib png = first_dib(mw_load_png, sample("noise.png"));
    EXPECT_EQ(largest_difference(first_dib(mw_load_gif, sample("noise.gif")),
                                 [&](int x, int y) { return color_at(png, x, y); }),
              0);
}

TEST(Decoders, GifFramesCarryTheirAnimation) {
    const DecodedPicture animated = mw_load_gif(sample("animated.gif")).value();
    ASSERT_EQ(animated.frames.size(), 2u);
    EXPECT_EQ(animated.loop_count, 2);
    EXPECT_EQ(animated.frames[0].delay, 100);
    EXPECT_EQ(animated.frames[0].dib.colors.size(), 16u);
    EXPECT_EQ(animated.frames[0].dib.important_colors, 4);
    EXPECT_EQ(animated.frames[1].delay, 250);
    EXPECT_EQ(animated.frames[1].left, 3);
    EXPECT_EQ(animated.frames[1].top, 2);

    const PictureFrame transparent = mw_load_gif(sample("flag_transparent.gif")).value().frames.front();
    EXPECT_EQ(transparent.transparent_index, index_at(transparent.dib, 6, 0));
}

TEST(Decoders, OddGifsAreSafe) {
    const std::string screen = "GIF89a\1\0\3\0\x80\0\0\0\0\0\xFF\xFF\xFF"s;
    const std::string interlaced_image = ",\0\0\0\0\1\0\3\0\x40\2"s;
    const auto rows_of = [](const std::string& file) {
        const Dib dib = first_dib(mw_load_gif, file);
        return std::vector{index_at(dib, 0, 0), index_at(dib, 0, 1), index_at(dib, 0, 2)};
    };
    // Clear, 1, 1, 0: the rows come in the order 0, 2, 1.
    EXPECT_EQ(rows_of(screen + interlaced_image + "\2\x4C\0\0;"s), (std::vector{1, 0, 1}));
    // Clear, 1 and then 6, the code that is just being defined; with 7, which is not, the data ends.
    EXPECT_EQ(rows_of(screen + interlaced_image + "\2\x8C\1"s), (std::vector{1, 1, 1}));
    EXPECT_EQ(rows_of(screen + interlaced_image + "\2\xCC\1"s), (std::vector{1, 0, 0}));

    const std::string long_control = "!\xF9\xC8\1\0\0\x63"s + std::string(197, '\0');
    EXPECT_FALSE(mw_load_gif(screen + long_control + interlaced_image).value().frames[0].transparent_index);
    EXPECT_FALSE(mw_load_gif(screen + ";"));
    EXPECT_FALSE(mw_load_gif(screen + ",\0\0\0\0\xFF\xFF\xFF\xFF\x87"s + std::string(768, '\0') + "\2"));
}

TEST(Decoders, BitmapHeadersAreCheckedAgainstTheData) {
    const std::pair<size_t, std::string> patches[] = {
        {2, "\x60"},  {18, "\xFF\xFF\xFF\x7F"}, {22, "\x06"}, {22, "\0\0\0\x80"s}, {28, "\x07"},
        {30, "\x01"}, {46, "\xFF\xFF"}};
    for (const auto& [position, bytes] : patches) {
        EXPECT_FALSE(mw_load_bmp(sample("flag.bmp").replace(position, bytes.size(), bytes))) << position;
    }
    const Dib top_down = first_dib(mw_load_bmp, sample("flag.bmp").replace(22, 4, "\xFB\xFF\xFF\xFF"));
    EXPECT_EQ(color_at(top_down, 0, 0), blue);
}

TEST(Decoders, AnIconsFirstImageMustBeWhole) {
    std::string file = sample("flag.ico");
    const IconImage image = read_first_icon_image(file).value();
    EXPECT_EQ(image.width, 49);
    EXPECT_EQ(image.height, 45);
    EXPECT_FALSE(read_first_icon_image(file.substr(0, file.size() - 1)));
    --file[14];  // the size no longer covers the mask
    EXPECT_FALSE(read_first_icon_image(file));
}

TEST(ReduceColors, KeepsFewColoursExactlyAndManyClosely) {
    const Dib flag = reduce_colors(first_dib(mw_load_png, sample("flag.png")), 256, Dither::yes).value();
    EXPECT_EQ(flag.colors.size(), 4u);
    EXPECT_EQ(largest_difference(flag, [](int x, int y) { return flag_color(x, y); }), 0);

    Dib ramps = Dib::make(256, 256, 24).value();
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            ramps.row(y)[3 * x] = static_cast<std::uint8_t>(x);
            ramps.row(y)[3 * x + 2] = static_cast<std::uint8_t>(y);
        }
    }
    const Dib reduced = reduce_colors(ramps, 256, Dither::no).value();
    EXPECT_LE(largest_difference(reduced, [](int x, int y) { return make_rgb(y, 0, x); }), 20);
}

}  // namespace
}  // namespace kov::test
