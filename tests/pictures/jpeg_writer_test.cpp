#include "pictures/jpeg_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "pictures/decoders.h"

namespace kov {
namespace {

TEST(JpegWriter, RowsBecomeRedGreenBlueFromEveryDepth) {
    Dib indexed = Dib::make(3, 1, 4).value();
    indexed.colors[0] = {.blue = 3, .green = 2, .red = 1};
    indexed.colors[5] = {.blue = 30, .green = 20, .red = 10};
    indexed.row(0)[0] = 0x50;  // pixels 5, 0, then 0 again
    EXPECT_EQ(dib_rgb_row(indexed, 0), (std::vector<std::uint8_t>{10, 20, 30, 1, 2, 3, 1, 2, 3}));

    Dib mono = Dib::make(9, 1, 1).value();
    mono.colors[1] = {.blue = 255, .green = 255, .red = 255};
    mono.row(0)[0] = 0x80;
    mono.row(0)[1] = 0x80;
    const std::vector<std::uint8_t> bits = dib_rgb_row(mono, 0);
    EXPECT_EQ(bits[0], 255);
    EXPECT_EQ(bits[3], 0);
    EXPECT_EQ(bits[24], 255);

    // 5-5-5 and 5-6-5: each five-bit part widens to 0, 8v + 8 or 255; green keeps the range of the others.
    Dib high = Dib::make(2, 1, 16).value();
    high.row(0)[0] = 0xFF;  // 0x7FFF: white
    high.row(0)[1] = 0x7F;
    high.row(0)[2] = 0x21;  // 0x0421: 1, 1, 1
    high.row(0)[3] = 0x04;
    EXPECT_EQ(dib_rgb_row(high, 0), (std::vector<std::uint8_t>{255, 255, 255, 16, 16, 16}));
    high.compression = DibCompression::bit_fields;
    high.masks = {0xF800, 0x7E0, 0x1F};
    high.row(0)[0] = 0xE0;  // 0x07E0: all green
    high.row(0)[1] = 0x07;
    high.row(0)[2] = 0x41;  // 0x0841: red 1, green 2 (upper bits 1), blue 1
    high.row(0)[3] = 0x08;
    EXPECT_EQ(dib_rgb_row(high, 0), (std::vector<std::uint8_t>{0, 255, 0, 16, 16, 16}));

    Dib rgb = Dib::make(1, 2, 32).value();
    rgb.row(1)[0] = 7;
    rgb.row(1)[1] = 8;
    rgb.row(1)[2] = 9;
    EXPECT_EQ(dib_rgb_row(rgb, 1), (std::vector<std::uint8_t>{9, 8, 7}));
}

TEST(JpegWriter, WritesAPictureThatReadsBack) {
    Dib dib = Dib::make(16, 8, 24).value();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) dib.row(y)[3 * static_cast<std::size_t>(x) + 2] = 200;  // red
    }
    const std::optional<std::string> file = encode_jpeg(dib, 90);
    ASSERT_TRUE(file);
    const std::optional<DecodedPicture> read = mw_load_jpeg(*file);
    ASSERT_TRUE(read);
    const Dib& back = read->frames.front().dib;
    EXPECT_EQ(back.width, 16);
    EXPECT_EQ(back.height, 8);
    EXPECT_NEAR(back.row(4)[2], 200, 4);
    EXPECT_NEAR(back.row(4)[1], 0, 4);
    EXPECT_LT(encode_jpeg(dib, 0)->size(), file->size());
}

}  // namespace
}  // namespace kov
