#include <tuple>

#include "kovpack/compilers.h"
#include "objects/colors.h"
#include "objects/fonts.h"
#include "objects/presentation.h"
#include "objects/properties.h"
#include "objects/screen.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using Kind = ResolvedColor::Kind;

class LooksTest : public SessionTest {
protected:
    ResolvedColor color(const object_rec& object, ColorSide side) {
        return obj_resolve_color(obj_widget_color_attr(object, side));
    }

    screen_rec& screen = open_screen(R"(
        field = [{name = "text", type = "single_line_text", line = 1, column = 1, length = 4, elements = 2}]
        label = [{line = 4, column = 0, text = "Label"}]
        box = [{name = "frame", line = 0, column = 0, lines = 4, columns = 8}]
    )");
    field_rec& text = field_named("text");
};

TEST_F(LooksTest, ObjectsFollowTheSchemeUntilTheyAreGivenAColour) {
    EXPECT_EQ(color(text, ColorSide::background).text, "WindowBackground");
    EXPECT_EQ(color(*screen.labels.front(), ColorSide::background).kind, Kind::inherited);

    sm_prop_set("text", PR_FG_COLOR_NUM, RED | HILIGHT, PR_BG_COLOR_NUM, B_CONTAINER, 0);
    sm_prop_set("frame", PR_BG_COLOR_NUM, BLUE, 0);
    sm_prop_set("text[2]", PR_FG_COLOR_NUM, GREEN, 0);
    EXPECT_EQ(color(text, ColorSide::foreground).kind, Kind::basic);
    EXPECT_EQ(obj_field_display_attr(text.elements[0]) & (COLOR | HILIGHT | B_COLOR), unsigned{RED | HILIGHT | B_BLUE});
    EXPECT_EQ(obj_field_display_attr(text.elements[1]) & (COLOR | HILIGHT | B_COLOR), unsigned{GREEN | B_BLUE});
}

TEST_F(LooksTest, TheColourMapNamesColoursAndFontsAndADamagedOneIsRefused) {
    const ScratchDirectory directory;
    const std::string map = pack::compile_color_map({"map.toml", R"(
        colors = {warning = {value = "255 / 128 / 0", basic = "yellow", bright = true}, text_bg = "1 / 2 / 3"}
        fonts.display.Heading = "Arial"
    )"});
    directory.write("map.bin", map);
    directory.write("cut.bin", map.substr(0, map.size() - 9));
    ASSERT_EQ(clr_load_color_map("map"), 0);
    EXPECT_EQ(clr_load_color_map("cut"), -1);

    sm_prop_set("text", PR_FG_COLOR_NAME, "Warning", PR_FONT_NAME, "heading", 0);
    EXPECT_EQ(color(text, ColorSide::foreground).text, "255 / 128 / 0");
    EXPECT_EQ(text.first().file_attribute & (COLOR | HILIGHT), unsigned{YELLOW | HILIGHT});
    EXPECT_EQ(color(text, ColorSide::background).text, "1 / 2 / 3");
    EXPECT_EQ(scr_px_flag_get(text, PxSetting::font), "Arial");
}

TEST_F(LooksTest, AWidgetsFontIsItsScreensWithItsOwnChanges) {
    sm_prop_set("text", PR_BOLD, PV_YES, 0);
    sm_prop_set("@current", PR_GUI_FONT, "Sans-Serif Wide-italic-8.5", 0);
    EXPECT_EQ(scr_font_of(screen).face, "Sans-Serif Wide");
    EXPECT_EQ(scr_px_flag_get(text, PxSetting::font), "Sans-Serif Wide-8.5-bold-italic");

    sm_prop_set("text", PR_BOLD, PV_NO, 0);
    EXPECT_EQ(scr_px_flag_get(text, PxSetting::font), "");
}

TEST(FontTexts, AreReadFromTheEnd) {
    struct Case {
        const char* text;
        const char* face;
        int size;
        bool bold;
    };
    const Case cases[] = {
        {"Arial-12-bold", "Arial", 120, true},
        {"Arial-bold-12", "Arial", 120, true},
        {"Arial-8.56", "Arial", 86, false},
        {"Arial-8,54", "Arial", 85, false},
        {"Arial-8.5", "Arial", 85, false},
        {"Arial-", "Arial", 0, false},
        {"Arial-bold-", "Arial-bold", 0, false},
        {"Arial-Bold", "Arial-Bold", 0, false},
        {"Arial-12-BOLD", "Arial-12-BOLD", 0, false},
        {"Foo-Bar", "Foo-Bar", 0, false},
        {"Foo-12x", "Foo-12x", 0, false},
    };
    for (const Case& c : cases) {
        const screen_font_rec font = scr_font_parse(c.text);
        EXPECT_EQ(std::tuple(font.face, font.size, font.bold), std::tuple(c.face, c.size, c.bold)) << c.text;
    }
    EXPECT_EQ(scr_font_text({.face = "Arial", .size = 85, .bold = true}), "Arial-8.5-bold");
}

}  // namespace
}  // namespace kov::test
