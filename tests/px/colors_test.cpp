#include "px/presentation_test.h"
#include "px/widgets/label.h"
#include "screen/objects/labels.h"

namespace kov::test {
namespace {

using Colors = PresentationTest;

const px_color_rec& colors_of(std::string_view name) {
    px_label_rec& record = *px_label_rec_of_object(*scr_label_by_name(name, *current_screen));
    return px_label_colors(record);
}

TEST_F(Colors, AttributesGiveBasicColoursAndExplicitOnesAreSwappedByReverse) {
    open_form(R"(
label = [{name = "bright", text = "a", attribute = "WHITE|HILIGHT|B_BLUE"},
         {name = "named", line = 1, text = "b", fg_color_name = "10 / 20 / 30", bg_color_name = "40 / 50 / 60", attribute = "REVERSE"},
         {name = "blank", line = 2, text = "c", attribute = "RED|BLANK|B_WHITE"}]
)");
    px_sync();
    EXPECT_EQ(colors_of("bright").foreground, "color15");
    EXPECT_EQ(colors_of("bright").background, "color1");
    EXPECT_EQ(colors_of("named").foreground, "40 / 50 / 60");
    EXPECT_EQ(colors_of("named").background, "10 / 20 / 30");
    EXPECT_EQ(colors_of("blank").foreground, colors_of("blank").background);
}

TEST_F(Colors, APaletteChangeHasATextThatNamesNoColourLookedAtAgain) {
    open_form(R"(
label = [{name = "plain", text = "a", fg_color_name = "4 / 5 / 6", bg_color_name = "1 / 2 / 3"},
         {name = "odd", line = 1, text = "b", fg_color_name = "no such colour", bg_color_name = "1 / 2 / 3"},
         {name = "inherits", line = 2, text = "c"}]
)");
    px_sync();
    const int plain = colors_of("plain").change_count;
    const int odd = colors_of("odd").change_count;
    px_form_rec& form = *px_form_of_object(current_screen);
    const int inherits = colors_of("inherits").change_count;
    px_colors_index_changed(form);
    EXPECT_EQ(colors_of("plain").change_count, plain) << "nothing changed";
    EXPECT_EQ(colors_of("odd").change_count, odd);
    EXPECT_EQ(colors_of("inherits").change_count, inherits + 1) << "its form's background was made anew";

    sent.clear();
    px_colors_palette_changed(form);
    px_sync();
    EXPECT_EQ(colors_of("plain").change_count, plain);
    EXPECT_EQ(colors_of("odd").change_count, odd + 1);
    EXPECT_EQ(times_sent(PX_OP_LABEL_REFRESH), 1) << "only the label in the desktop's colours is reported changed";
}

}  // namespace
}  // namespace kov::test
