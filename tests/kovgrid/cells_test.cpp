#include <random>

#include "kovgrid/grid_test.h"

namespace kov::test {
namespace {

using Sizes = GridTest;
using Cells = GridTest;

TEST_F(Sizes, KeepTheirOddities) {
    EXPECT_EQ(edges(0, 0), (Four{0, 0, 40, 20}));
    EXPECT_EQ(KGTBLGetColumnWidth(grid, 0), 39);
    // A column given the width that it has is drawn again from its left edge on; a row given its height is not.
    RECT redrawn{};
    ValidateRect(grid, nullptr);
    KGTBLSetColumnWidth(grid, 2, 80);
    EXPECT_TRUE(GetUpdateRect(grid, &redrawn, FALSE));
    EXPECT_LE(redrawn.left, edges(0, 2)[0]);
    ValidateRect(grid, nullptr);
    KGTBLSetRowHeight(grid, 2, 20);
    EXPECT_FALSE(GetUpdateRect(grid, &redrawn, FALSE));
    KGTBLSetRowHeight(grid, 50, 40);
    KGTBLSetRows(grid, 51);
    EXPECT_EQ(KGTBLGetRowHeight(grid, 50), 20);
    KGTBLSetRowHeight(grid, KG_ROWS_FROM_2, 30);
    EXPECT_EQ(edges(3, 1), (Four{40, 70, 120, 100}));

    KGTBLSetText(grid, 1, 1, "kept");
    KGTBLRemoveRows(grid, 1, 999);
    EXPECT_EQ(KGTBLGetRows(grid), 0);
    EXPECT_EQ(text(1, 1), "kept");
    KGTBLInsertRowsAfter(grid, 0, 3);
    EXPECT_EQ(KGTBLGetRows(grid), 3);
}

TEST(Creation, TakesSizesAndMarginsFromItsRecord) {
    const GridHost lines_outside(0, 1, 1, KG_EX_HORIZONTAL_LINES),
        lines_inside(0, 1, 1, KG_EX_HORIZONTAL_LINES | KG_EX_LINES_INSIDE);
    EXPECT_EQ(KGTBLGetDefaultRowHeight(lines_outside.grid), 21);
    EXPECT_EQ(KGTBLGetDefaultRowHeight(lines_inside.grid), 20);

    kg_create_rec create{
        .style_flags = KG_LABEL_SIZES_GIVEN, .columns = 3, .rows = 2, .label_width = 11, .label_height = 7};
    const HWND sized =
        CreateWindowA(KG_CLASS_NAME, "", WS_CHILD, 0, 0, 99, 99, lines_inside.frame, nullptr, nullptr, &create);
    EXPECT_EQ(
        (Four{KGTBLGetColumns(sized), KGTBLGetRows(sized), KGTBLGetColumnWidth(sized, 0), KGTBLGetRowHeight(sized, 0)}),
        (Four{3, 2, 10, 6}));
    EXPECT_EQ(KGTBLGetFlags(sized), 0u);
    EXPECT_EQ(KGTBLGetTextHeight(lines_outside.grid, 1, 1, "x"), KGTBLGetTextHeight(sized, 1, 1, "x") + 4);
}

TEST_F(Sizes, ColumnsFollowAPlainListThroughRandomChanges) {
    std::vector<std::pair<int, std::string>> model(11, {80, ""});
    model[0].first = 40;
    std::minstd_rand random;
    for (int turn = 0; turn < 400; ++turn) {
        const int last = static_cast<int>(model.size()) - 1, column = 1 + random() % last, count = 1 + random() % 3;
        if (turn % 3 == 0) {
            model[column] = {random() % 3 * 25, std::to_string(turn)};
            KGTBLSetColumnWidth(grid, column, model[column].first);
            KGTBLSetText(grid, 1, column, model[column].second.c_str());
        } else if (turn % 3 == 1) {
            model.insert(model.begin() + column + 1, count, {80, ""});
            KGTBLInsertColumnsAfter(grid, column, count);
        } else if (column > 1) {
            model.erase(model.begin() + column, model.begin() + std::min(column + count, last + 1));
            KGTBLRemoveColumns(grid, column, column + count - 1);
        }
        ASSERT_EQ(KGTBLGetColumns(grid) + 1u, model.size());
        int left = 40;
        for (int index = 1; index < std::ssize(model); left += model[index++].first) {
            ASSERT_EQ(edges(1, index), (Four{left, 20, left + model[index].first, 40}));
            ASSERT_EQ(text(1, index), model[index].second);
            kg_cell_point under{};
            ASSERT_TRUE(model[index].first == 0 ||
                        (KGTBLGetCellUnderPoint(grid, left, 25, &under) && under.column == index));
        }
        ASSERT_FALSE(KGTBLGetCellUnderPoint(grid, left, 25, nullptr));
    }
}

TEST_F(Sizes, IndexesOutsideTheGridDoNoHarm) {
    add_style(KG_EDIT | KG_FIT_ROWS);
    const Picture before = shown();
    const kg_attr_rec look = attr(0, 0);
    char buffer[8];
    for (const HWND window : {grid, frame, HWND{}}) {
        for (const int bad : {INT32_MIN, -2, 257, 100000, INT32_MAX}) {
            const kg_cell_range range{bad, bad, bad, bad};
            KGTBLSetRowHeight(window, bad, 5), KGTBLSetColumnWidth(window, bad, 5), KGTBLUpdateRowHeight(window, bad);
            KGTBLInsertRowsAfter(window, bad, 1), KGTBLInsertColumnsAfter(window, bad, 1);
            KGTBLRemoveRows(window, bad, INT32_MAX), KGTBLRemoveColumns(window, bad, INT32_MAX);
            KGTBLAddKovColumnPointer(window, bad, buffer), KGTBLRemoveKovColumnPointer(window, bad);
            KGTBLSetText(window, bad, 1, "x"), KGTBLSetText(window, 1, bad, "x"),
                KGTBLSetRowText(window, bad, "x", ';', '|');
            KGTBLSetAttr(window, bad, bad, &look), KGTBLSetTextLimit(window, bad, bad, 1),
                KGTBLSetRectAttr(window, &range, &look);
            KGTBLSetRectText(window, &range, "x"), KGTBLAddJoin(window, &range),
                KGTBLGetRowText(window, bad, buffer, 8, ';', '|');
            KGTBLInvalidateCell(window, bad, bad), KGTBLInvalidateAndEraseColumn(window, bad);
            KGTBLChangeSelection(window, &range, bad), KGTBLDelSelection(window, bad), rect(bad, bad);
            EXPECT_EQ(KGTBLGetRowHeight(window, bad) + KGTBLGetColumnWidth(window, bad) +
                          KGTBLGetTextLength(window, bad, bad) + KGTBLGetRowTextLength(window, bad) +
                          KGTBLGetTextWidth(window, bad, bad, "x") + KGTBLGetRowTextHeight(window, bad, 0) +
                          KGTBLTestColumnVisible(window, bad),
                      0);
        }
    }
    for (const int bad : {INT32_MIN, -2, 257, 100000, INT32_MAX}) {
        const kg_cell_range range{bad, bad, bad, bad};
        const kg_cell_point point{bad, bad};
        kg_cell_range found{};
        KGTBLModifyRectAttr(grid, &range, &look, KG_PART_BACKGROUND, 0), KGTBLRemoveJoin(grid, &range);
        KGTBLInvalidateAndEraseCell(grid, bad, bad);
        KGTBLAddSelectionOrg(grid, &range, &point), KGTBLSetSelectionCornerPrim(grid, bad, bad);
        KGTBLGetText(grid, bad, bad, buffer, 1);
        EXPECT_EQ(KGTBLGetSelection(grid, &found, bad) + KGTBLGetTextLimit(grid, bad, bad) +
                      KGTBLTestColumnFullyVisible(grid, bad) + (KGTBLGetKovColumnPointer(grid, bad) != nullptr) +
                      KGTBLGetTextLength(grid, 1, bad) + KGTBLGetRowHeight(grid, 0),
                  19)
            << bad;
        EXPECT_EQ(buffer[0], '\0');
        KGTBLClearSelection(grid);
    }
    EXPECT_EQ(std::pair(KGTBLGetColumns(grid), KGTBLGetRows(grid)), std::pair(10, 50));
    EXPECT_TRUE(shown() == before);
    EXPECT_EQ(KGTBLGetColumns(frame), -1);

    // Layout counts past the grid paint and scroll as if they ended with it.
    for (const int bad : {-2, 100000, INT32_MAX}) {
        for (void (*set)(HWND, int) :
             {KGTBLSetFixedRows, KGTBLSetFixedColumns, KGTBLSetLabelRows, KGTBLSetLabelColumns})
            set(grid, bad);
        shown();
        SendMessageA(grid, WM_VSCROLL, SB_PAGEDOWN, 0), SendMessageA(grid, WM_HSCROLL, SB_LINERIGHT, 0);
        KGTBLShowCell(grid, 50, 10), KGTBLSetFocusToCell(grid, 1, 1), KGTBLScrollToRow(grid, bad);
        shown();
        for (void (*set)(HWND, int) :
             {KGTBLSetFixedRows, KGTBLSetFixedColumns, KGTBLSetLabelRows, KGTBLSetLabelColumns})
            set(grid, 1);
        KGTBLSetLeftTop(grid, 1, 1);
    }

    const kg_cell_range everything{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    KGTBLSetSelection(grid, &everything);
    KGTBLAddJoin(grid, &everything);
    KGTBLSetFocusToCell(grid, INT32_MAX, INT32_MAX);
    EXPECT_EQ(current(), std::pair(50, 10));
    KGTBLSetColumns(grid, 1000);
    KGTBLInsertColumnsAfter(grid, 1, INT32_MAX);
    EXPECT_EQ(KGTBLGetColumns(grid), 256);
    shown();
}

TEST_F(Cells, LabelsAreGeneratedUntilACellIsGivenALook) {
    KGTBLSetColumns(grid, 30);
    EXPECT_EQ(text(0, 28) + text(4, 0) + text(0, 0), "AB4");
    add_attr_flags(4, 0, KG_ATTR_NO_CLIP);
    KGTBLInsertRowsAfter(grid, 0, 1);
    EXPECT_EQ(text(5, 0) + text(6, 0), "46");
    char buffer[4];
    EXPECT_STREQ(KGTBLIndexAsAlpha(703, buffer, 4), "AAA");
    EXPECT_STREQ(KGTBLIndexAsAlpha(28, buffer, 2), "B");
}

TEST_F(Cells, RowsAreSetAndReadAsOneText) {
    KGTBLSetColumns(grid, 2);
    KGTBLSetRowText(grid, 3, "x|y;b;c", ';', '|');
    EXPECT_EQ(text(3, 1) + text(3, 2), "x\r\nyb");
    char buffer[8];
    KGTBLGetRowText(grid, 3, buffer, sizeof buffer, ';', '|');
    EXPECT_STREQ(buffer, "x|y;b;");
    KGTBLGetRowText(grid, 3, buffer, 3, ';', '|');
    EXPECT_STREQ(buffer, "x|");
    KGTBLSetRowText(grid, 3, "a;", ';', '|');
    EXPECT_EQ(text(3, 1) + text(3, 2), "ab");
}

TEST_F(Cells, LooksAreSharedAndTheDefaultsSurvive) {
    const kg_cell_range range{0, 0, 5, 2};
    const kg_attr_rec red{.text_color = RGB(255, 0, 0)};
    KGTBLModifyRectAttr(grid, &range, &red, KG_PART_TEXT_COLOR, 0);
    EXPECT_EQ(attr(2, 5).text_color, red.text_color);
    EXPECT_NE(attr(0, 5).text_color, red.text_color) << "labels are left alone";
    EXPECT_EQ(attr(1, 1).face_name, attr(2, 5).face_name) << "one look serves them all";

    KGTBLSetText(grid, 9, 9, "stored");
    kg_attr_rec standard = attr(8, 8);
    standard.margin = 7;
    KGTBLSetCellAttr(grid, &standard);
    SendMessageA(grid, WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(attr(9, 9).margin, 7);
    KGTBLClear(grid);
    EXPECT_EQ(text(9, 9), "");
    EXPECT_EQ(KGTBLGetTextWidth(grid, 1, 1, nullptr), 14);
    EXPECT_STREQ(attr(0, 1).face_name, "MS Sans Serif");
    EXPECT_STREQ(attr(1, 1).face_name, "MS Sans Serif");
}

TEST_F(Cells, TheCurrentRangeIsAlwaysTheLastOneLeft) {
    for (const kg_cell_range range : {kg_cell_range{1, 1, 1, 1}, {0, 3, 0, 3}, {5, 3, 5, 3}})
        KGTBLAddSelection(grid, &range);
    KGTBLDelSelection(grid, 1);
    KGTBLSetSelectionCornerPrim(grid, 2, 7);
    EXPECT_THAT(selection(), ElementsAre(Four{0, 3, 0, 3}, Four{2, 3, 5, 7}));
    KGTBLDelSelection(grid, 2);
    KGTBLSetSelectionCorner(grid, 10, 4);
    EXPECT_THAT(selection(), ElementsAre(Four{0, 3, 10, 4}));
}

}  // namespace
}  // namespace kov::test
