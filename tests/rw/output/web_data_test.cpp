// Web data: colours from display attributes, colour names and colour texts, and properties, through the metafile's
// stored items.
#include "rw/output/web_data.h"

#include <gmock/gmock.h>

#include "kov/properties.h"
#include "objects/screen.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

class WebData : public SessionTest {};

TEST_F(WebData, ColoursAndPropertiesOfWidgetsSurviveTheStoredForm) {
    open_screen(R"(
[[field]]
name = "amount"
line = 1
column = 1
length = 10
fg_color_type = 0
horiz_anchor = "2"
vertical_anchor = "1"

[[field]]
name = "note"
line = 2
column = 1
length = 10
fg_color_type = 1
fg_color_name = "#FF8000"
bg_color_type = 1
bg_color_name = "0 / 0 / 168"
)");
    rw_web_widget amount{.widget = &field_named("amount"), .field_attribute = 0x0084};
    std::unique_ptr<rw_web_data_rec> web = rw_web_data_widget(amount);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->foreground, (rw_colour{0xFF, 0x54, 0x54, 1}));  // hi_red
    EXPECT_FALSE(web->background.set);
    EXPECT_THAT(web->properties, ElementsAre(Pair(PR_HORIZ_ANCHOR, "2")));

    rw_web_widget note{.widget = &field_named("note"), .field_attribute = 0};
    std::unique_ptr<rw_web_data_rec> colours = rw_web_data_widget(note);
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->foreground, (rw_colour{0xFF, 0x80, 0x00, 1}));
    EXPECT_EQ(colours->background, (rw_colour{0, 0, 0xA8, 1}));

    colours->scripts = {"alert(1)"};
    colours->properties.emplace_back(PR_HORIZ_ANCHOR, "3");
    std::string stored;
    ASSERT_TRUE(rw_web_data_encode(*colours, stored));
    std::optional<rw_web_data_rec> back = rw_web_data_decode(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->foreground, colours->foreground);
    EXPECT_EQ(back->background, colours->background);
    EXPECT_THAT(back->scripts, ElementsAre("alert(1)"));
    EXPECT_EQ(*rw_web_property(&*back, PR_HORIZ_ANCHOR), "3");
}

TEST_F(WebData, ColourTextsAndAttributeNumbers) {
    struct Case {
        std::string text;
        std::optional<rw_colour> colour;
    };
    const Case cases[] = {
        {"#FF8000", rw_colour{0xFF, 0x80, 0x00, 1}},
        {"255 / 128 / 0", rw_colour{0xFF, 0x80, 0x00, 1}},
        {"orange", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(rw_parse_colour_text(c.text), c.colour) << c.text;
    EXPECT_EQ(rw_attribute_colour_number(0x0004), 4);
    EXPECT_EQ(rw_attribute_colour_number(0x0084), 12);
    EXPECT_EQ(rw_attribute_colour_number(0x8100), 9);
    EXPECT_EQ(rw_attribute_colour_number(0x4000), -1);
    // Only a background: the 12-byte colour item alone.
    rw_web_data_rec background;
    background.background = {1, 2, 3, 1};
    std::string stored;
    ASSERT_TRUE(rw_web_data_encode(background, stored));
    EXPECT_EQ(stored, std::string("\x0A\x00\x08\x00\x00\x00\x00\x00\x01\x02\x03\x01", 12));
}

}  // namespace
}  // namespace kov::test
