#include "kovgrid/grid_test.h"

namespace kov::test {
namespace {

constexpr COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), white = RGB(255, 255, 255), cell_grey = 0xE0E0E0;

class Painting : public GridTest {
protected:
    Painting()
        : GridTest(labelled | KG_GRID_LINES | KG_COLUMN_BUTTONS | KG_ROW_BUTTONS, 10, 50,
                   KG_EX_HORIZONTAL_LINES | KG_EX_VERTICAL_LINES | KG_EX_LINES_INSIDE) {
        KGTBLSetGridColor(grid, red, blue);
    }

    void attach_columns() {
        for (int column = 1; column <= 10; ++column) KGTBLAddKovColumnPointer(grid, column, this);
        InvalidateRect(grid, nullptr, FALSE);
    }
    void paint_background(int row, int column, COLORREF color) {
        const kg_attr_rec source{.background_color = color};
        KGTBLModifyAttr(grid, row, column, &source, KG_PART_BACKGROUND, 0);
    }
};

TEST_F(Painting, GridLinesNeedAHostPointerAndTheOutsideHasItsColour) {
    EXPECT_EQ(shown().count(red), 0);
    attach_columns();
    EXPECT_EQ(shown().at({60, 39}), red);
    EXPECT_EQ(shown().at({119, 30}), blue);
    KGTBLSetSize(grid, 2, 2);
    KGTBLSetOutsideColor(grid, white);
    const Picture picture = shown();
    EXPECT_EQ(std::pair(picture.at({200, 30}), picture.at({60, 60})), std::pair(white, white));
    EXPECT_EQ(std::pair(picture.at({199, 30}), picture.at({60, 59})), std::pair(0ul, 0ul));
}

TEST_F(Painting, TheScrollBarsFollowTheNumberOfRowsAndColumns) {
    add_style(KG_VERTICAL_BAR | KG_HORIZONTAL_BAR);
    const auto bars_at = [&](int size) {
        KGTBLSetSize(grid, size, size);
        pump_messages();
        const Picture picture = Picture::of_screen(grid);
        return std::pair(picture.part({392, 40, 393, 160}), picture.part({30, 192, 350, 193}));
    };
    const auto few = bars_at(12), many = bars_at(300);
    EXPECT_FALSE(few.first == many.first);
    EXPECT_FALSE(few.second == many.second);
}

TEST_F(Painting, AJoinIsPaintedOnceEvenWhenItsFirstRowIsScrolledAway) {
    attach_columns();
    const kg_cell_range join{1, 1, 3, 2};
    KGTBLSetText(grid, 1, 1, "joined");
    KGTBLSetText(grid, 2, 2, "hidden");
    KGTBLAddJoin(grid, &join);
    KGTBLScrollToRow(grid, 2);
    drawn_texts.clear();
    InvalidateRect(grid, nullptr, FALSE);
    EXPECT_EQ(shown().at({119, 30}), cell_grey);
    EXPECT_THAT(drawn_texts, Contains("joined").Times(1));
    EXPECT_THAT(drawn_texts, Contains("hidden").Times(0));
    KGTBLRemoveJoin(grid, &join);
    EXPECT_EQ(shown().at({119, 30}), blue);
}

TEST_F(Painting, TheHostSuppliesTextsColoursCheckBoxesAndSortArrows) {
    attach_columns();
    const Picture plain = shown();
    kg_cell_display_rec record{};
    answers[KG_HOST_CELL_CONTENTS] = [&](WPARAM, LPARAM request) -> LRESULT {
        auto& cell = *reinterpret_cast<kg_cell_text_rec*>(request);
        if (cell.row != 2 || cell.column != 1) return 0;
        cell.text = "host";
        record = {.brush = CreateSolidBrush(blue),
                  .delete_brush = TRUE,
                  .dotted_frame = TRUE,
                  .check_box = KG_CHECK_BOX | KG_CHECKED};
        return reinterpret_cast<LRESULT>(&record);
    };
    answers[KG_HOST_SORT_ARROW_HIDDEN] = [](WPARAM, LPARAM column) { return column != 2; };
    InvalidateRect(grid, nullptr, FALSE);
    const Picture picture = shown();
    EXPECT_EQ(picture.at({110, 50}), blue);
    EXPECT_EQ(GetObjectType(record.brush), 0u);
    EXPECT_THAT(drawn_texts, testing::IsSupersetOf({"host", "\xFC"}));
    EXPECT_GT(picture.part({43, 42, 58, 58}).count(white), 0) << "the box";
    EXPECT_NEAR(picture.part({40, 40, 118, 41}).count(0), 39, 1) << "the dotted frame";
    EXPECT_TRUE(picture.part(rect(0, 1)) == plain.part(rect(0, 1)));
    EXPECT_FALSE(picture.part(rect(0, 2)) == plain.part(rect(0, 2)));
}

// A heading too wide for its column leaves its sort arrow clear and shows its start, and one that fits leaves the arrow
// clear too, also where it is right-aligned. Before, the text ran on under the arrow.
TEST_F(Painting, AHeadingsTextKeepsClearOfItsSortArrow) {
    attach_columns();
    answers[KG_HOST_SORT_ARROW_HIDDEN] = [](WPARAM, LPARAM column) { return column != 2; };
    const RECT cell = rect(0, 2);
    const RECT arrow{cell.right - 15, cell.top + 1, cell.right - 2, cell.bottom - 2};
    const auto arrow_place = [&](const char* heading) {
        KGTBLSetText(grid, 0, 2, heading);
        InvalidateRect(grid, nullptr, FALSE);
        return shown().part(arrow);
    };
    const Picture bare = arrow_place("");
    EXPECT_TRUE(arrow_place("MMMMMMMMMMMMMMMMMMMM") == bare);
    KGTBLSetText(grid, 0, 2, ("M" + std::string(60, ' ')).c_str());
    InvalidateRect(grid, nullptr, FALSE);
    EXPECT_GT(shown().part({cell.left + 1, cell.top + 1, cell.left + 8, cell.bottom - 2}).count(0), 0) << "its start";
    EXPECT_TRUE(arrow_place("Units") == bare);
    EXPECT_GT(shown().part(cell).count(0), 0) << "the heading";
    // A right-aligned heading ends where the arrow starts.
    add_attr_flags(0, 2, KG_ALIGN_RIGHT);
    EXPECT_TRUE(arrow_place("Units") == bare) << "right-aligned";
    EXPECT_GT(shown().part(cell).count(0), 0) << "the right-aligned heading";
}

TEST_F(Painting, ARightToLeftGridIsMirroredAndScrolls) {
    attach_columns();
    add_style(KG_RIGHT_TO_LEFT | all_selecting);
    paint_background(1, 1, white);
    paint_background(1, 10, blue);
    EXPECT_EQ(edges(1, 1), (Four{280, 20, 360, 40}));
    EXPECT_EQ(shown().at({320, 30}), white);
    click(grid, {240, 50});
    EXPECT_EQ(current(), std::pair(2, 2));
    SendMessageA(grid, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_TRUE(repainting_changes_nothing());
    KGTBLShowCell(grid, 1, 10);
    EXPECT_EQ(shown().at({40, 30}), blue);
}

TEST_F(Painting, TextWrapsAtWordsThenAtCharactersAndTheRowFitsIt) {
    const HDC dc = CreateCompatibleDC(nullptr);
    SIZE word{}, used{};
    GetTextExtentPointA(dc, "mmmm", 4, &word);
    const auto lines = [&](const char* text, int width) {
        RECT room{0, 0, width, 1000};
        drawn_texts.clear();
        KGTBLDrawText(grid, dc, dc, text, -1, &room, 0, 0, &used);
        return drawn_texts;
    };
    EXPECT_THAT(lines("mmmm mmmm\r\n\nmmmmmm\n", word.cx), ElementsAre("mmmm", "mmmm", "", "mmmm", "mm"));
    EXPECT_EQ(used.cy, 6 * word.cy);
    EXPECT_THAT(lines("ab", 1), ElementsAre("a", "b"));
    RECT grown{0, 0, 1, 1};
    KGTBLDrawText(grid, dc, dc, "mmmm\nm", -1, &grown, DT_CALCRECT, KG_DRAW_MEASURE_ONLY, nullptr);
    EXPECT_EQ(std::pair(grown.right, grown.bottom), std::pair(word.cx, 2 * word.cy));
    DeleteDC(dc);

    add_style(KG_FIT_ROWS);
    add_attr_flags(1, 1, KG_ATTR_MULTILINE | KG_ATTR_WORD_WRAP);
    KGTBLSetText(grid, 1, 1, "wrapped wrapped wrapped");
    drawn_texts.clear();
    shown();
    EXPECT_THAT(drawn_texts, Contains("wrapped").Times(3));
    EXPECT_EQ(KGTBLGetRowHeight(grid, 1), 3 * (KGTBLGetTextHeight(grid, 1, 2, nullptr) - 4) + 4);
}

TEST_F(Painting, EveryPrintedPageRepeatsTheFixedBlock) {
    KGTBLSetFixedColumns(grid, 2);
    KGTBLSetRows(grid, 15);
    paint_background(0, 1, red);
    paint_background(15, 10, blue);
    const RECT area{10, 10, 410, 210};  // the fixed 120 and 20, three columns and nine rows
    kg_print_job_rec job;
    const auto print = [&](int page, DWORD flags = 0) {
        return Picture::drawn(420, 220, [&](HDC dc) {
            KGTBLInitPrintJob(&job, grid, dc, &area, flags);
            EXPECT_EQ(KGTBLPaginateTo(&job, 99), 6);
            EXPECT_EQ(KGTBLPaginateTo(&job, page), 1);
            KGTBLPrintPage(&job);
        });
    };
    for (int page = 1; page <= 6; ++page) {
        const Picture sheet = print(page);
        EXPECT_EQ(sheet.at({55, 20}), red) << page;
        EXPECT_EQ(sheet.at({330, 140}) == blue, page == 6) << page;
    }
    EXPECT_EQ((Four{job.first_column, job.first_row, job.last_column, job.last_row}), (Four{8, 10, 10, 15}));
    EXPECT_EQ(std::pair(job.page_rect.right, job.page_rect.bottom), std::pair(370l, 150l));
    const Picture plain = print(6, KG_PRINT_WHITE_CELLS | KG_PRINT_FLAT_BUTTONS | KG_PRINT_LABELS_AS_DATA);
    EXPECT_EQ(plain.count(red) + plain.count(blue), 0);
}

}  // namespace
}  // namespace kov::test
