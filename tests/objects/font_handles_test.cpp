#include "objects/font_handles.h"

#include <gtest/gtest.h>

namespace kov {
namespace {

TEST(FontHandles, KeepTheirAttributesUntilFreedAloneOrWithTheirOwner) {
    constexpr int report_screen = 41;
    const FontHandle font = scr_font_new(report_screen);
    const FontHandle other = scr_font_new();
    EXPECT_NE(font, other);

    const FontAttributeValue pairs[] = {{FontAttribute::face, 0, "Serif"},
                                        {FontAttribute::size, 115},
                                        {FontAttribute::bold, 1},
                                        {FontAttribute::underline, 1}};
    ASSERT_EQ(scr_font_set_attrs(font, pairs), 0);
    int value = 0;
    std::string text;
    ASSERT_EQ(scr_font_get(font, FontAttribute::text, value, text), 0);
    EXPECT_EQ(text, "Serif-11.5-bold-underline");
    FontAttributeValue read[] = {{FontAttribute::size}, {FontAttribute::italic}, {FontAttribute::face}};
    ASSERT_EQ(scr_font_get_attrs(font, read), 0);
    EXPECT_EQ(read[0].value, 115);
    EXPECT_EQ(read[1].value, 0);
    EXPECT_EQ(read[2].text, "Serif");

    // Refusals change nothing.
    EXPECT_NE(scr_font_set(font, FontAttribute::size, -1), 0);
    EXPECT_NE(scr_font_set(font, FontAttribute::face, 0, std::string(300, 'x')), 0);
    EXPECT_NE(scr_font_set(font, static_cast<FontAttribute>(9), 1), 0);
    EXPECT_EQ(scr_font_record(font)->size, 115);
    EXPECT_EQ(scr_font_record(font)->face, "Serif");

    ASSERT_EQ(scr_font_set(other, FontAttribute::text, 0, "Mono-9-italic"), 0);
    EXPECT_TRUE(scr_font_record(other)->italic);
    // The screen's objects use its fonts until the screen's fonts go together.
    EXPECT_NE(scr_font_free(font), 0);
    EXPECT_EQ(scr_font_record(font)->face, "Serif");
    scr_font_free_owner(report_screen);
    EXPECT_EQ(scr_font_record(font), nullptr);
    EXPECT_NE(scr_font_get(font, FontAttribute::size, value, text), 0);
    EXPECT_EQ(scr_font_free(other), 0);
    EXPECT_NE(scr_font_free(other), 0);
    EXPECT_GT(scr_font_new(), other);  // handles are not reused
}

}  // namespace
}  // namespace kov
