#include <gtest/gtest.h>

#include <map>

#include "pictures/palette_allocator.h"

namespace kov {
namespace {

constexpr Rgb grey(int level) { return make_rgb(level, level, level); }

TEST(ColorModel, ReadsRgbTexts) {
    EXPECT_EQ(mw_color_from_rgb_text(" 0 / 0/255 and more"), make_rgb(0, 0, 255));
    EXPECT_EQ(mw_color_from_rgb_text("000/257/3"), make_rgb(0, 1, 3));
    for (const char* text : {"", "0/0", "0/0/", "red", "1 2 3"}) EXPECT_FALSE(mw_color_from_rgb_text(text)) << text;
}

TEST(ColorModel, DerivesShades) {
    const std::tuple<Rgb, Shade, Rgb> cases[] = {
        {make_rgb(255, 0, 0), Shade::contrasting, make_rgb(0, 254, 254)},
        {grey(0), Shade::contrasting, grey(255)},
        {grey(128), Shade::contrasting, grey(0)},
        {grey(100), Shade::contrasting, grey(227)},
        {grey(40), Shade::darker, grey(0)},
        {grey(20), Shade::darker, grey(64)},
        {grey(192), Shade::darker, grey(128)},
        {grey(200), Shade::lighter, grey(255)},
        {grey(250), Shade::lighter, grey(192)},
        {make_rgb(0, 0, 128), Shade::lighter, make_rgb(65, 65, 255)},
    };
    for (const auto& [color, shade, result] : cases) EXPECT_EQ(mw_color_contrast(color, shade), result) << color;
}

class Allocator : public testing::Test, protected PaletteDevice {
protected:
    bool store(int index, Rgb color) override {
        if (!refuses) stored[index] = color;
        return !refuses;
    }

    std::map<int, Rgb> stored;
    bool refuses = false;
    PaletteAllocator palette{*this, {grey(0), grey(255)}, 4, 6};
};

TEST_F(Allocator, SharesEntriesAndFallsBackOnTheNearestWhenFull) {
    EXPECT_EQ(palette.acquire(grey(254)), 1) << "the device cannot tell it from white";
    EXPECT_EQ(palette.acquire(grey(100)), 2);
    EXPECT_EQ(palette.acquire(grey(101)), 2);
    EXPECT_EQ(palette.acquire(grey(160)), 3);
    EXPECT_EQ(palette.acquire(grey(150)), 3);
    EXPECT_EQ(stored, (std::map<int, Rgb>{{2, grey(100)}, {3, grey(160)}}));
}

TEST_F(Allocator, ReusesAnEntryAfterItsLastUse) {
    palette.acquire(grey(100));
    palette.acquire(grey(100));
    palette.release(0);
    palette.release(2);
    EXPECT_EQ(palette.color_of(2), grey(100));
    palette.release(2);
    EXPECT_EQ(palette.color_of(2), std::nullopt);
    EXPECT_EQ(palette.acquire(grey(60)), 2);
    EXPECT_EQ(palette.color_of(0), grey(0));

    refuses = true;
    EXPECT_EQ(palette.acquire(grey(220)), 1);
}

}  // namespace
}  // namespace kov
