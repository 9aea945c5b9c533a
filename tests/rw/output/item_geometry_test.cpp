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

// Places text items of a page and keeps each drawing as "text@x".
struct PlacedTexts {
    rw_placement placement;
    std::vector<std::string> drawn;
    const rw_placement::Draw draw = [this](const rw_output_item& item, int32_t x, int32_t) {
        drawn.push_back(item.text()->text + "@" + std::to_string(x));
    };

    // A text at `column` of a field `width` hundredths of a column wide, `measured` twips wide.
    void place(int32_t column, const std::string& text, Placement placement_kind, int32_t width, int32_t line_y,
               int32_t measured) {
        auto item = cell_item(text_item(column, text));
        item->placement = placement_kind;
        item->width = width;
        placement.place(*item, line_y, measured, draw);
        items.push_back(std::move(item));
    }
    void finish() { placement.finish(draw); }

    std::vector<rw_item_ptr> items;  // waiting items are drawn at the page's end
};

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
    PlacedTexts page;
    // A field ten columns wide holding a text that measures 300 twips.
    page.place(0, "name", Placement::fixed, 1000, 0, 300);
    page.place(10, "city", Placement::float_left, 500, 0, 200);
    page.place(20, "mid", Placement::centred, 1000, 0, 440);
    page.place(30, "total", Placement::float_right, 1000, 0, 400);
    // A centred text moves by half its slack; a right-floating one waits for the end of the page.
    EXPECT_THAT(page.drawn, ElementsAre("name@0", "city@1440", "mid@3380"));
    // Below the first field, a left-floating text closes up by that field's slack.
    page.place(2, "next", Placement::float_left, 500, 240, 200);
    page.finish();
    EXPECT_THAT(page.drawn, ElementsAre("name@0", "city@1440", "mid@3380", "next@-852", "total@5360"));
}

// A text wider than its field still ends where the field does when it floats right, running to the left, and
// overhangs both sides alike when centred. Before, it started where the field does and ran on past its end, past the
// page's margin in the viewer and on the printer, where the PDF ended it at the field's end.
TEST(ItemGeometry, ATextWiderThanItsFieldFloatsByItsWidth) {
    PlacedTexts page;
    // Fields ten columns (1440 twips) wide, from column 20, holding texts that measure 2000.
    page.place(20, "mid", Placement::centred, 1000, 0, 2000);
    page.place(20, "reference", Placement::float_right, 1000, 240, 2000);
    page.finish();
    EXPECT_THAT(page.drawn, ElementsAre("mid@2600", "reference@2320"));
}

}  // namespace
}  // namespace kov::test
