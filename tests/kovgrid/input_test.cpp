#include "kovgrid/grid_test.h"

namespace kov::test {
namespace {

using Keys = GridTest;
using Mouse = GridTest;

class Scrolling : public GridTest {
protected:
    Scrolling() : GridTest(all_selecting | labelled | KG_HORIZONTAL_BAR | KG_VERTICAL_BAR) {}
    void scroll(UINT bar, int request, int position = 0) { SendMessageA(grid, bar, MAKEWPARAM(request, position), 0); }
};

TEST_F(Scrolling, FixedCellsStayWhileBarsWheelAndKeysMoveTheRest) {
    KGTBLSetFixedRows(grid, 2);
    KGTBLSetFixedColumns(grid, 2);
    for (int row = 1; row <= 50; ++row)
        KGTBLSetRowText(grid, row, ("a;b;c;d;" + std::to_string(row)).c_str(), ';', '|');
    const RECT fixed{0, 0, 117, 37};
    const Picture corner = shown().part(fixed);

    click(grid, {392, 175});  // the vertical bar's lower arrow
    EXPECT_EQ(KGTBLGetTopRow(grid), 3);
    scroll(WM_HSCROLL, SB_LINERIGHT);
    EXPECT_EQ(KGTBLGetLeftColumn(grid), 3);
    move_mouse(grid, {200, 100});
    turn_wheel(-2);
    EXPECT_EQ(KGTBLGetTopRow(grid), 9);
    click(grid, middle(14, 4));
    for (int i = 0; i < 5; ++i) press_key(VK_DOWN);
    EXPECT_EQ(current(), std::pair(19, 4));
    EXPECT_EQ(rect(KGTBLGetTopRow(grid), 4).top, 40);
    EXPECT_EQ(KGTBLGetTopRow(grid), 13);
    press_key(VK_NEXT);
    EXPECT_EQ(current(), std::pair(26, 4));

    EXPECT_TRUE(shown().part(fixed) == corner);
    EXPECT_TRUE(repainting_changes_nothing());
}

TEST_F(Scrolling, TheThumbReachesTheEndOfALongGridAndTheEndsAreReported) {
    KGTBLSetRows(grid, 100000);
    SCROLLINFO bar{.cbSize = sizeof bar, .fMask = SIF_ALL};
    GetScrollInfo(grid, SB_VERT, &bar);
    const int last_position = bar.nMax - static_cast<int>(bar.nPage) + 1;
    ASSERT_LE(last_position, 32767);
    scroll(WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(sent(KGM_PAST_TOP).size(), 1u);
    scroll(WM_VSCROLL, SB_THUMBPOSITION, 1001);
    EXPECT_EQ(rect(KGTBLGetTopRow(grid), 1).top, 20);
    scroll(WM_VSCROLL, SB_THUMBPOSITION, last_position);
    EXPECT_EQ(rect(100000, 1).bottom, shown().height());
    KGTBLSetRows(grid, 3);
    EXPECT_EQ(rect(1, 1).top, 20);
}

TEST_F(Keys, TabWrapsAndNarrowColumnsArePassedGoingRight) {
    KGTBLSetFocusToCell(grid, 4, 10);
    press_key(VK_TAB);
    EXPECT_EQ(current(), std::pair(5, 1));
    press_key(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(current(), std::pair(4, 10));
    EXPECT_TRUE(KGTBLTestColumnFullyVisible(grid, 10) && !KGTBLTestColumnVisible(grid, 1));

    KGTBLSetColumnWidth(grid, 3, 1);
    KGTBLSetFocusToCell(grid, 1, 2);
    press_key(VK_RIGHT);
    EXPECT_EQ(current(), std::pair(1, 4));
    press_key(VK_LEFT);
    press_key(VK_UP);
    EXPECT_EQ(current(), std::pair(1, 3));
}

TEST_F(Keys, ShiftExtendsAndSpaceTakesWholeRows) {
    KGTBLSetFocusToCell(grid, 2, 2);
    for (const int key : {VK_DOWN, VK_DOWN, VK_LEFT}) press_key(key, {VK_SHIFT});
    EXPECT_THAT(selection(), ElementsAre(Four{1, 2, 2, 4}));
    press_key(VK_SPACE, {VK_SHIFT});
    EXPECT_THAT(selection(), ElementsAre(Four{0, 2, 10, 4}));
    EXPECT_TRUE(repainting_changes_nothing());
    type_text("x");
    EXPECT_FALSE(KGTBLInEdit(grid));
}

TEST_F(Mouse, ClicksAndDragsSelectAndLeaveWhatARepaintWould) {
    for (const LRESULT plain : {0, 1}) {
        KGTBLClearSelection(grid);
        answer(KGM_PLAIN_SELECTION, plain);
        const Picture unselected = shown();
        drag(grid, middle(2, 1), middle(4, 2));
        EXPECT_THAT(selection(), ElementsAre(Four{1, 2, 2, 4}));
        EXPECT_EQ(shown().at(middle(4, 2)), unselected.at(middle(4, 2)) ^ 0xFFFFFF);
        EXPECT_EQ(shown().at(middle(2, 1)) == unselected.at(middle(2, 1)), !plain);
        {
            const HeldKeys control{VK_CONTROL};
            click(grid, middle(6, 3));
        }
        {
            const HeldKeys shift{VK_SHIFT};
            click(grid, middle(7, 4));
        }
        EXPECT_THAT(selection(), ElementsAre(Four{1, 2, 2, 4}, Four{3, 6, 4, 7}));
        EXPECT_TRUE(repainting_changes_nothing());

        click(grid, middle(3, 0));
        EXPECT_THAT(selection(), ElementsAre(Four{0, 3, 10, 3}));
        EXPECT_EQ(current(), std::pair(3, 1));
        click(grid, middle(0, 0));
        EXPECT_THAT(selection(), ElementsAre(Four{0, 0, 10, 50}));
        EXPECT_TRUE(repainting_changes_nothing());
    }
}

// Under Wine the display reports the pointer's moves as moves of its own, at times late: one of the place that the
// pointer has left, come in the middle of a drag, would take the selection there and scroll the grid towards it. The
// test's mouse never lets such a report through, as it never comes on Windows.
TEST_F(Mouse, ALateReportOfThePointersPlaceByTheDisplayLeavesADragAlone) {
    using ReportOfTheDisplay = BOOL(WINAPI*)(HWND, const INPUT*, const void*);
    const auto report = reinterpret_cast<ReportOfTheDisplay>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("win32u.dll"), "__wine_send_input")));
    if (!report) GTEST_SKIP() << "the display sends no reports of its own";
    move_mouse(grid, middle(2, 1));
    button_down();
    POINT left{};
    ClientToScreen(grid, &left);  // the top-left corner of the grid, outside it
    left = {left.x - 10, left.y - 10};
    INPUT input{.type = INPUT_MOUSE};
    input.mi = {.dx = left.x, .dy = left.y, .dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE};
    ASSERT_TRUE(report(nullptr, &input, nullptr));
    pump_messages();
    EXPECT_THAT(selection(), ElementsAre(Four{1, 2, 1, 2}));
    move_mouse(grid, middle(4, 2));
    button_up();
    EXPECT_THAT(selection(), ElementsAre(Four{1, 2, 2, 4}));
    EXPECT_EQ(KGTBLGetTopRow(grid), 1);
}

TEST_F(Mouse, ADragBeyondTheWindowScrollsByItself) {
    move_mouse(grid, middle(2, 2));
    button_down();
    move_mouse(grid, {450, 260});
    EXPECT_TRUE(wait_until([&] {
        return selection() == std::vector{Four{2, 2, 10, 50}} && rect(50, 10).bottom == 200;
    }));
    button_up();
    EXPECT_TRUE(repainting_changes_nothing());
}

TEST_F(Mouse, DraggingALabelsEdgeResizes) {
    add_style(KG_RESIZE_ROWS | KG_RESIZE_COLUMNS);
    answer(KGM_SHOW_RESIZE_LINE, TRUE);
    const auto sizes = [&] { return std::pair(KGTBLGetColumnWidth(grid, 1), KGTBLGetRowHeight(grid, 2)); };
    const std::pair unmoved = sizes();
    click(grid, {123, 10});
    click(grid, {20, 57});
    EXPECT_EQ(sizes(), unmoved) << "let go where they were taken, beside the edges";
    const kg_cell_range whole_columns{4, 0, 5, 50};
    KGTBLSetSelection(grid, &whole_columns);
    drag(grid, {123, 10}, {150, 10});
    EXPECT_EQ((Four{KGTBLGetColumnWidth(grid, 1), KGTBLGetColumnWidth(grid, 2), KGTBLGetColumnWidth(grid, 4),
                    KGTBLGetColumnWidth(grid, 5)}),
              (Four{110, 80, 110, 110}));
    drag(grid, {20, 60}, {20, 75});
    EXPECT_EQ(KGTBLGetRowHeight(grid, 2), 35);
    EXPECT_TRUE(repainting_changes_nothing());

    move_mouse(grid, {150, 10});
    button_down();
    move_mouse(grid, {200, 10});
    EXPECT_TRUE(KGTBLIsMoveResizing(grid));
    EXPECT_EQ(KGTBLPaint(grid, nullptr, nullptr), 0);
    SendMessageA(grid, WM_LBUTTONUP, static_cast<WPARAM>(-1), -1);
    button_up();
    EXPECT_EQ(KGTBLGetColumnWidth(grid, 1), 110) << "it was cancelled";
}

// Esc, or another window taking the mouse, ends a size or a column move as if nothing had been dragged.
TEST_F(Mouse, EscapeOrLosingTheMouseCancelsADrag) {
    add_style(KG_RESIZE_ROWS | KG_RESIZE_COLUMNS);
    answer(KGM_SHOW_RESIZE_LINE, TRUE);
    const auto sizes = [&] { return std::pair(KGTBLGetColumnWidth(grid, 1), KGTBLGetRowHeight(grid, 2)); };
    const std::pair unmoved = sizes();
    const struct {
        const char* name;
        POINT from;
        POINT to;
    } drags[] = {
        {"a column's size", {123, 10}, {150, 10}},
        {"a row's size", {20, 57}, {20, 75}},
        {"a column moved", middle(0, 1), middle(0, 3)},
    };
    const struct {
        const char* name;
        std::function<void()> end;
    } ends[] = {
        {"Esc", [] { press_key(VK_ESCAPE); }},
        {"another window takes the mouse", [&] { SetCapture(frame); }},
        {"the mouse let go", [] { ReleaseCapture(); }},
    };
    for (const auto& [drag_name, from, to] : drags) {
        for (const auto& [end_name, end] : ends) {
            SCOPED_TRACE(std::string(drag_name) + ", " + end_name);
            const Picture before = shown();
            move_mouse(grid, from);
            button_down();
            move_mouse(grid, to);
            ASSERT_FALSE(shown() == before) << "the drag shows";
            end();
            pump_messages();
            EXPECT_FALSE(KGTBLIsMoveResizing(grid));
            EXPECT_TRUE(shown() == before) << "the line or outline is gone";
            button_up();
            ReleaseCapture();
            EXPECT_EQ(sizes(), unmoved);
        }
    }
    EXPECT_TRUE(sent(KGM_COLUMN_RESIZED).empty() && sent(KGM_ROW_RESIZED).empty() && sent(KGM_COLUMN_DROPPED).empty());
    drag(grid, {123, 10}, {150, 10});
    EXPECT_EQ(KGTBLGetColumnWidth(grid, 1), 110) << "the next drag is followed";
}

TEST_F(Mouse, DraggingALabelReportsWhereItIsDropped) {
    add_style(KG_RESIZE_COLUMNS);
    click(grid, middle(0, 1));
    drag(grid, middle(0, 1), middle(0, 3));
    EXPECT_TRUE(repainting_changes_nothing());
    answer(KG_HOST_DRAG_OUTSIDE, TRUE);
    drag(grid, middle(0, 2), {190, 230});
    EXPECT_THAT(sent(KGM_COLUMN_DROPPED), ElementsAre(Message{KGM_COLUMN_DROPPED, 0, MAKELPARAM(1, 3)},
                                                      Message{KGM_COLUMN_DROPPED, 3, MAKELPARAM(150, 180)}));
}

// A report of a move can come late, from where the mouse was before: a press takes what it is on.
TEST_F(Mouse, APressTakesWhatItIsOnWhereverTheLastMoveWasReported) {
    add_style(KG_RESIZE_COLUMNS);
    const POINT label = middle(0, 1);
    move_mouse(grid, label);
    SendMessageA(grid, WM_MOUSEMOVE, 0, MAKELPARAM(123, label.y));
    button_down();
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_CROSS)) << "the shape of a column moved";
    move_mouse(grid, middle(0, 3));
    button_up();
    EXPECT_EQ(KGTBLGetColumnWidth(grid, 1), 80);
    EXPECT_THAT(sent(KGM_COLUMN_DROPPED), ElementsAre(Message{KGM_COLUMN_DROPPED, 0, MAKELPARAM(1, 3)}));
}

TEST_F(Mouse, NoticesNameTheCellAndTheCharacter) {
    const std::string long_text(400, 'i');
    answer(KG_HOST_CELL_TEXT, reinterpret_cast<LRESULT>(long_text.c_str()));
    add_attr_flags(3, 2, KG_ALIGN_RIGHT);
    click(grid, {41, 50});
    double_click(grid, middle(3, 2));
    const std::vector<Message> presses = sent(KGM_BUTTON_DOWN);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(std::tuple(KG_MOUSE_COLUMN(presses[0].wparam), presses[0].lparam, KG_MOUSE_KEYS(presses[0].wparam)),
              std::tuple(1, 2, MK_LBUTTON));
    EXPECT_LT(KG_MOUSE_POSITION(presses[0].wparam), 4);
    EXPECT_EQ(std::pair(KG_MOUSE_COLUMN(presses[1].wparam), KG_MOUSE_POSITION(presses[1].wparam)), std::pair(2, 255));
    EXPECT_EQ(sent(KGM_DOUBLE_CLICK).size(), 1u);

    int outside = 0;
    answers[KG_HOST_RIGHT_CLICK_OUTSIDE] = [&](WPARAM, LPARAM) { return ++outside; };
    KGTBLSetColumns(grid, 1);
    click(grid, {300, 50}, Button::right);
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(sent(KGM_BUTTON_DOWN).size(), 2u);
}

class Editing : public GridTest {
protected:
    Editing() : GridTest(all_selecting | labelled | KG_EDIT) { KGTBLSetFocusToCell(grid, 2, 1); }
};

TEST_F(Editing, TypingOpensTheEditorTabStoresAndEscapeDiscards) {
    // A capital, since Shift with a character means something to the grid: with Space it widens the selection.
    type_text("Ab");
    EXPECT_EQ(GetFocus(), KGTBLGetEditHandle(grid));
    press_key(VK_TAB);
    EXPECT_EQ(text(2, 1), "Ab");
    EXPECT_EQ(current(), std::pair(2, 2));
    type_text("no");
    press_key(VK_ESCAPE);
    EXPECT_FALSE(KGTBLInEdit(grid));
    EXPECT_EQ(text(2, 2), "");

    press_key(VK_RETURN);
    type_text("yes");
    press_key(VK_RETURN);
    EXPECT_EQ(text(2, 2), "yes");
    EXPECT_THAT(sent(KGM_EDITOR_CHARACTER), Contains(Message{KGM_EDITOR_CHARACTER, 'y', 0}));
    EXPECT_TRUE(repainting_changes_nothing());
}

TEST_F(Editing, TheTextIsKeptByPagingClickingAndTheLimitButNotByLosingSightOrFocus) {
    type_text("a");
    press_key(VK_NEXT);
    EXPECT_EQ(text(2, 1), "a");
    EXPECT_EQ(current(), std::pair(11, 1));
    type_text("b");
    click(grid, middle(12, 2));
    EXPECT_EQ(text(11, 1), "b");

    KGTBLSetTextLimit(grid, 12, 2, 2);
    add_attr_flags(12, 2, KG_ATTR_AUTO_TAB);
    type_text("cde");
    EXPECT_EQ(text(12, 2), "cd");
    KGTBLScrollToRow(grid, 11);
    pump_messages();
    EXPECT_EQ(window_text(KGTBLGetEditHandle(grid)), "e") << "it follows its cell";
    KGTBLScrollToRow(grid, 30);
    EXPECT_FALSE(KGTBLInEdit(grid));

    KGTBLStartEditRequest(grid, 12, 3, "f");
    SetFocus(frame);
    pump_messages();
    EXPECT_FALSE(KGTBLInEdit(grid));
    EXPECT_EQ(text(12, 3), "");
}

TEST_F(Editing, TheRowFollowsAMultiLineEditor) {
    add_attr_flags(2, 1, KG_ATTR_MULTILINE | KG_ATTR_GROW_ROW | KG_ATTR_SHRINK_ROW);
    type_text("a");
    const int one_line = KGTBLGetRowHeight(grid, 2);
    type_text("\rb\rc");
    EXPECT_EQ(KGTBLGetRowHeight(grid, 2), 3 * one_line);
    type_text("\b\b\b\b");
    EXPECT_EQ(KGTBLGetRowHeight(grid, 2), one_line);
}

TEST_F(Editing, LabelsAndHostsWithoutAnEditorOpenNothing) {
    KGTBLStartEditRequest(grid, 0, 1, nullptr);
    EXPECT_TRUE(sent(KGM_START_EDIT).empty());
    add_style(KG_EDIT_COLUMN_LABELS);
    KGTBLStartEditRequest(grid, 0, 1, nullptr);
    EXPECT_EQ(window_text(KGTBLGetEditHandle(grid)), "A");
    EXPECT_EQ(KGTBLEndEdit(grid, FALSE), 1);
    EXPECT_EQ(current(), std::pair(1, 1));

    answer(KG_HOST_CREATE_EDITOR, 0);
    KGTBLStartEditRequest(grid, 2, 2, nullptr);
    EXPECT_EQ(KGTBLEndEdit(grid, TRUE), 0);
    EXPECT_EQ(GetFocus(), grid);
}

TEST_F(Editing, TheHostMayDestroyTheGridFromWithin) {
    answers[KGM_STORE_TEXT] = [&](WPARAM, LPARAM) { return DestroyWindow(grid); };
    type_text("x");
    press_key(VK_TAB);
    EXPECT_EQ(KGTBLGetColumns(grid), -1);
}

}  // namespace
}  // namespace kov::test
