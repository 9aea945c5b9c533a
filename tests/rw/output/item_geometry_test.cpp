// Rectangles, border pieces and floating placement of items on proportional devices.
#include "rw/output/item_geometry.h"

#include <gmock/gmock.h>

#include "rw/output/output_fixture.h"

namespace kov::test {
namespace {

using testing::ElementsAre;

rw_item_ptr cell_item(rw_item_ptr item) {
    item->char_width = 144;
    item->line_height = 240;
    return item;
}

TEST(ItemGeometry, RectanglesAndBorderPieces) {
    auto box = cell_item(line_item(2, rw_line_kind::top_left, 5));
    box->y = 150;
    box->height = 200;
    const rw_rect rect = rw_item_rect(*box);
    EXPECT_EQ(rect.x, 288);
    EXPECT_EQ(rect.y, 120);  // the offset within its own line
    EXPECT_EQ(rect.width, 720);
    EXPECT_EQ(rect.height, 480);
    struct Case {
        int32_t kind;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {rw_line_kind::horizontal, {"h 288 1600 720"}},
        {rw_line_kind::vertical_right, {"v 288 1120 480"}},
        {rw_line_kind::top_right, {"h 288 1120 720", "v 1008 1120 480"}},
        {rw_line_kind::top_left, {"h 288 1120 720", "v 288 1120 480"}},
        {rw_line_kind::bottom_right, {"h 288 1600 720", "v 1008 1120 480"}},
        {rw_line_kind::bottom_left, {"v 288 1120 480", "h 288 1600 720"}},
        {5, {}},
    };
    for (const Case& c : cases) {
        box->data = rw_line_data{.kind = c.kind};
        std::vector<std::string> pieces;
        const int result = rw_item_borders(*box, 1000, [&](int32_t x, int32_t y, int32_t length, bool horizontal) {
            pieces.push_back(std::string(horizontal ? "h " : "v ") + std::to_string(x) + " " + std::to_string(y) + " " +
                             std::to_string(length));
        });
        EXPECT_EQ(pieces, c.pieces) << c.kind;
        EXPECT_EQ(result, c.pieces.empty() ? 1 : 0);
    }
}

TEST(ItemGeometry, FloatingPlacementUsesTheMeasuredText) {
    rw_placement placement;
    std::vector<std::string> drawn;
    const rw_placement::Draw draw = [&](const rw_output_item& item, int32_t x, int32_t) {
        drawn.push_back(item.text()->text + "@" + std::to_string(x));
    };
    // A field ten columns wide holding a text that measures 300 twips.
    auto fixed = cell_item(text_item(0, "name"));
    fixed->width = 1000;
    placement.place(*fixed, 0, 300, draw);
    auto left = cell_item(text_item(10, "city"));
    left->placement = Placement::float_left;
    left->width = 500;
    placement.place(*left, 0, 200, draw);
    auto centred = cell_item(text_item(20, "mid"));
    centred->placement = Placement::centred;
    centred->width = 1000;
    placement.place(*centred, 0, 440, draw);
    auto right = cell_item(text_item(30, "total"));
    right->placement = Placement::float_right;
    right->width = 1000;
    placement.place(*right, 0, 400, draw);
    // A centred text moves by half its slack; a right-floating one waits for the end of the page.
    EXPECT_THAT(drawn, ElementsAre("name@0", "city@1440", "mid@3380"));
    // Below the first field, a left-floating text closes up by that field's slack.
    auto below = cell_item(text_item(2, "next"));
    below->placement = Placement::float_left;
    below->width = 500;
    placement.place(*below, 240, 200, draw);
    placement.finish(draw);
    EXPECT_THAT(drawn, ElementsAre("name@0", "city@1440", "mid@3380", "next@-852", "total@5360"));
}

// A text wider than its field still ends where the field does when it floats right, running to the left, and
// overhangs both sides alike when centred. Before, it started where the field does and ran on past its end, past the
// page's margin in the viewer and on the printer, where the PDF ended it at the field's end.
TEST(ItemGeometry, ATextWiderThanItsFieldFloatsByItsWidth) {
    rw_placement placement;
    std::vector<std::string> drawn;
    const rw_placement::Draw draw = [&](const rw_output_item& item, int32_t x, int32_t) {
        drawn.push_back(item.text()->text + "@" + std::to_string(x));
    };
    // Fields ten columns (1440 twips) wide, from column 20, holding texts that measure 2000.
    auto centred = cell_item(text_item(20, "mid"));
    centred->placement = Placement::centred;
    centred->width = 1000;
    placement.place(*centred, 0, 2000, draw);
    auto right = cell_item(text_item(20, "reference"));
    right->placement = Placement::float_right;
    right->width = 1000;
    placement.place(*right, 240, 2000, draw);
    placement.finish(draw);
    EXPECT_THAT(drawn, ElementsAre("mid@2600", "reference@2320"));
}

}  // namespace
}  // namespace kov::test
