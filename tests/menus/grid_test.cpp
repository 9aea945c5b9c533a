#include <kov/cursor.h>
#include <kov/properties.h>

#include "array_test.h"
#include "fields/field_info.h"
#include "menus/grids/grid_layout.h"
#include "menus/grids/grid_mouse.h"
#include "menus/grids/grid_text.h"
#include "screen/mouse/mouse_state.h"

namespace kov::test {
namespace {

using testing::ElementsAre;

// Three members of six columns in a frame from (1, 2); the data starts at (3, 3).
class GridTest : public SessionTest {
protected:
    box_rec& open(int width, const std::string& more = "") {
        std::string source = "lines = 14\ncolumns = 40\n";
        for (const std::string name : {"a", "b", "c"}) {
            source +=
                "[[field]]\ntype = 'single_line_text'\nlength = 6\nsort_order = 'PV_LEXICOGRAPHIC'\n"
                "column_click_action = 'PV_SORT'\nname = '" +
                name + "'\ncolumn_title = '" + name + name + "'\n";
        }
        open_screen(source + "[[box]]\ntype = 'grid'\nname = 'grid'\nline = 1\ncolumn = 2\nlines = 9\ncolumns = " +
                    std::to_string(width + 2) + "\ncolumn_titles = 'PV_PER_COLUMN'\ncolumn_move_resize = true\n" +
                    "members = ['a', 'b', 'c']\n" + more);
        return grid();
    }

    static box_rec& grid() { return *field_named("b").grid; }
    static grid_rec& record() { return *grid_get_record(grid()); }

    static std::string column_order() {
        std::string names;
        for (const field_rec* member : grid_members(grid())) names += member->object_name();
        return names;
    }

    static void point(ScreenPoint cell, MouseButton left) {
        mouse_state.line = cell.line + current_screen->display_line_offset;
        mouse_state.column = cell.column + current_screen->display_column_offset;
        mouse_state.window_handle = current_screen->handle;
        mouse_state.left = left;
    }

    void drag(ScreenPoint from, ScreenPoint to) {
        terminal.then([=] { point(to, {.down = true}); }).press(MOUS);
        terminal.then([=] { point(to, {.released = true}); }).press(MOUS);
        click(from);
        EXPECT_TRUE(terminal.script_finished());
    }

    static void click(ScreenPoint cell) {
        point(cell, {.down = true, .pressed = true});
        EXPECT_TRUE(grid_mouse());
    }
};

TEST_F(GridTest, ATitleClickSortsWholeRowsAndAgainReversesThem) {
    open(20);
    put_all("a", {"pear", "apple", "fig"});
    put_all("b", {"1", "3", "2"});
    const auto arrow_hidden = [](const char* name) {
        return sm_prop_get_int(sm_prop_id(name), PR_COLUMN_ARROW_HIDDEN);
    };

    drag({2, 4}, {2, 4});
    EXPECT_THAT(all_texts("b"), ElementsAre("3", "2", "1"));
    drag({2, 4}, {2, 4});
    EXPECT_THAT(all_texts("a"), ElementsAre("pear", "fig", "apple"));
    EXPECT_EQ(arrow_hidden("a"), 0);

    drag({2, 11}, {2, 11});
    EXPECT_THAT(all_texts("b"), ElementsAre("1", "2", "3"));
    EXPECT_EQ(arrow_hidden("a"), 1);
    EXPECT_EQ(arrow_hidden("b"), 0);
}

TEST_F(GridTest, ColumnsAreDraggedAndResized) {
    open(20);
    sm_i_putfield("b", 1, "123456");
    drag({2, 4}, {2, 12});
    EXPECT_EQ(column_order(), "bac");
    drag({2, 4}, {2, 3});
    EXPECT_EQ(column_order(), "bac");

    drag({4, 9}, {4, 6});
    EXPECT_EQ(field_named("b").length, 3);
    EXPECT_STREQ(sm_i_fptr("b", 1), "123456");
    EXPECT_EQ(record().members[1].x, 4);
    EXPECT_TRUE(current_screen->labels.empty());

    record().frozen_columns = 1;
    grid_relayout(grid());
    point({2, 12}, {.down = true});
    terminal.then([] { point({2, 12}, {.down = true}); }).press(MOUS);
    click({2, 4});
    EXPECT_EQ(column_order(), "bac");
}

TEST_F(GridTest, TheVerticalBarStepsPagesAndDrags) {
    const box_rec& frame = open(20);
    ASSERT_EQ(record().onscreen_rows, 6);
    fill("a", 36);
    click({8, frame.right});
    EXPECT_EQ(scroll_of("c").first_shown, 2);
    click({7, frame.right});
    EXPECT_EQ(scroll_of("c").first_shown, 5);
    drag({3 + scroll_of("a").thumb, frame.right}, {7, frame.right});
    EXPECT_EQ(scroll_of("c").first_shown, 31);
    EXPECT_EQ(record().current_row, sm_occur_no());
}

TEST_F(GridTest, ScrollsSidewaysToTheCursorAndByItsBar) {
    const box_rec& frame = open(15, "frozen_columns = 1");
    EXPECT_EQ(record().frozen_width, 7);
    EXPECT_EQ(record().max_scroll_offset, 7);
    for (const char* name : {"a", "b", "c"}) fill(name, 2);

    terminal.then([&] { EXPECT_THAT(terminal.text(), testing::ContainsRegex("a1.{5}b1")); });
    terminal.press({TAB, TAB}).then([&] {
        EXPECT_THAT(terminal.text(), testing::ContainsRegex("a1.{5}c1"));
        EXPECT_EQ(current_screen->cursor_column, 10);
    });
    terminal.press(XMIT);
    sm_input(IN_AUTO);

    const GridScrollBar bar = grid_scroll_thumb(frame);
    EXPECT_EQ(bar.thumb, bar.length - 2);
    click({bar.line, bar.column});
    EXPECT_EQ(record().scroll_offset, 0);
    drag({bar.line, bar.column + 1}, {bar.line, bar.column + bar.length - 2});
    EXPECT_EQ(record().scroll_offset, 7);
}

TEST_F(GridTest, Titles) {
    box_rec& frame = open(30, "row_titles = 'PV_AUTO_NUMBER'\nmax_occurrences = 30000");
    sm_n_sc_max("a", 999999);
    EXPECT_EQ(grid_row_title_text(frame, 123456), "23456");
    EXPECT_EQ(grid_row_title_text(frame, 7), "    7");
    record().row_title_width = 7;
    EXPECT_EQ(grid_row_title_text(frame, 123456), "  23456");
    record().row_title_width = 5;
    EXPECT_EQ(grid_get_cell_value(frame, 0, 2), "  bb  ");
    EXPECT_EQ(grid_get_cell_value(frame, 1, 4), std::nullopt);

    record().row_titles = RowTitles::first_member;
    record().column_titles = ColumnTitles::letters;
    record().frozen_columns = 1;
    grid_relayout(frame);
    fill("a", 9);
    EXPECT_EQ(grid_get_cell_value(frame, 8, 0), "a8    ");
    EXPECT_EQ(grid_get_cell_value(frame, 0, 2), "  B   ");
    EXPECT_EQ(grid_visible_count(frame), 2);
    EXPECT_EQ(record().frozen_width, 14);
}

TEST_F(SessionTest, GridColumnsAreNumberedAndLetteredWithinTheirWidth) {
    std::string source, members;
    for (int column = 1; column <= 52; ++column) {
        source += "[[field]]\ntype = 'single_line_text'\nlength = 2\nname = 'f" + std::to_string(column) + "'\n";
        members += "'f" + std::to_string(column) + "',";
    }
    open_screen(source + "[[box]]\ntype = 'grid'\nline = 0\ncolumn = 0\nlines = 5\ncolumns = 40\nmembers = [" +
                members + "]");
    const box_rec& frame = *field_named("f1").grid;
    grid_get_record(frame)->column_titles = ColumnTitles::numbers;
    EXPECT_EQ(grid_column_title_text(frame, 21), "21");
    grid_get_record(frame)->column_titles = ColumnTitles::letters;
    for (const auto& [column, title] : {std::pair{1, "A "}, {26, "Z "}, {27, "AA"}, {52, "AZ"}}) {
        EXPECT_EQ(grid_column_title_text(frame, column), title);
    }
}

TEST_F(GridTest, MembersComeAndGoWithTheirData) {
    box_rec& frame = open(20);
    fill("c", 9);
    EXPECT_EQ(grid_set_membership(nullptr, field_named("c"), 0), 0);
    EXPECT_FALSE(scrl_in_same_ring(scroll_of("a"), scroll_of("c")));

    EXPECT_EQ(grid_set_size(frame, 3, 12), 0);
    EXPECT_EQ(frame.bottom, 6);
    EXPECT_EQ(grid_set_size(frame, 0, 12), -1);
    EXPECT_EQ(grid_insert_member_at_column(frame, field_named("c"), 2), 0);
    EXPECT_EQ(column_order(), "acb");
    EXPECT_THAT(shown_texts("c"), ElementsAre("c1", "c2", "c3"));
    EXPECT_EQ(all_texts("c").size(), 9u);

    sm_prop_set_int(sm_prop_id("c"), PR_HIDDEN, 1);
    EXPECT_EQ(grid_member_visible_position(field_named("c")), -1);
    EXPECT_EQ(grid_member_visible_position(field_named("b")), 2);
    EXPECT_EQ(sm_obj_delete("a"), 0);
    EXPECT_EQ(column_order(), "cb");
}

TEST_F(GridTest, AMemberWiderThanTheScreenLeavesAsAShiftingField) {
    open(20);
    field_rec& wide = field_named("c");
    ASSERT_EQ(fld_fset_field(wide, FD_LENG, 50), 0);
    sm_i_putfield("c", 2, std::string(50, 'w').c_str());
    EXPECT_EQ(grid_set_membership(nullptr, wide, 0), 0);

    EXPECT_EQ(wide.length, current_screen->columns);
    ASSERT_TRUE(wide.shift);
    EXPECT_EQ(std::tuple(int{wide.shift->full_length}, int{wide.shift->increment}, int{wide.first().column}),
              std::tuple(50, 1, 0));
    EXPECT_EQ(std::string(sm_i_fptr("c", 2)), std::string(50, 'w'));
}

TEST_F(GridTest, TheCurrentRowMovesWithItsData) {
    box_rec& frame = open(20);
    fill("a", 12);
    grid_set_current_row(frame, field_named("a"), 4);
    sm_i_ioccur("a", 2, 3);
    EXPECT_EQ(record().current_row, 7);
    sm_i_doccur("a", 2, 9);
    EXPECT_EQ(record().current_row, 2);
}

// A grid that shrinks below the cursor's row, as a list that follows its window's height does, scrolls that row up
// to its last row: the cursor, and with it the row that shows selected, stays on the same occurrence.
TEST_F(GridTest, ARowThatTheCursorIsOnStaysShownWhenTheGridShrinks) {
    box_rec& frame = open(20);
    for (const char* name : {"a", "b", "c"}) fill(name, 12);
    ASSERT_EQ(sm_i_gofield("b", 8), 0);
    ASSERT_EQ(grid_set_size(frame, 3, 20), 0);
    ASSERT_EQ(current_screen->current_element->field, &field_named("b"));
    EXPECT_EQ(fld_occurrence_of_element(*current_screen->current_element), 8);
    EXPECT_EQ(record().current_row, 8);
    EXPECT_THAT(shown_texts("b"), ElementsAre("b6", "b7", "b8"));
    EXPECT_THAT(shown_texts("a"), ElementsAre("a6", "a7", "a8"));

    // Grown again past the last occurrence, it shows those above the first, and the cursor moves down with its own.
    ASSERT_EQ(grid_set_size(frame, 9, 20), 0);
    EXPECT_EQ(fld_occurrence_of_element(*current_screen->current_element), 8);
    EXPECT_EQ(record().current_row, 8);
    EXPECT_EQ(shown_texts("b").front(), "b4");

    // A row that is still shown keeps its place.
    ASSERT_EQ(sm_i_gofield("a", 7), 0);
    ASSERT_EQ(grid_set_size(frame, 5, 20), 0);
    EXPECT_EQ(fld_occurrence_of_element(*current_screen->current_element), 7);
    EXPECT_THAT(shown_texts("a"), ElementsAre("a4", "a5", "a6", "a7", "a8"));
}

// Grown back after a shrink that scrolled it, a grid shows the occurrences above its first rather than empty rows below
// the last one in use.
TEST_F(GridTest, AGridGrownBackShowsItsFirstRowsRatherThanEmptyOnes) {
    box_rec& frame = open(20);
    for (const char* name : {"a", "b", "c"}) fill(name, 8);
    ASSERT_EQ(grid_set_size(frame, 12, 20), 0);
    ASSERT_EQ(sm_i_gofield("a", 8), 0);
    ASSERT_EQ(grid_set_size(frame, 3, 20), 0);
    ASSERT_THAT(shown_texts("a"), ElementsAre("a6", "a7", "a8"));
    ASSERT_EQ(grid_set_size(frame, 9, 20), 0);
    EXPECT_EQ(shown_texts("c").front(), "c1");
    EXPECT_EQ(fld_occurrence_of_element(*current_screen->current_element), 8);
    EXPECT_EQ(record().current_row, 8);
}

// The row under the cursor stays when the rows left could not have shown it with the old height: near the maximum, and
// near the last item, which the shrink adds none to; the grid grown again shows its last page full.
TEST_F(GridTest, AShrinkNearTheEndKeepsTheCursorsRowAndAddsNoRows) {
    for (const int maximum : {6, 999}) {
        box_rec& frame = open(20, "max_occurrences = " + std::to_string(maximum));
        for (const char* name : {"a", "b", "c"}) fill(name, 6);
        ASSERT_EQ(sm_i_gofield("b", 6), 0);
        ASSERT_EQ(grid_set_size(frame, 3, 20), 0);
        EXPECT_EQ(fld_occurrence_of_element(*current_screen->current_element), 6) << maximum;
        EXPECT_EQ(record().current_row, 6) << maximum;
        EXPECT_THAT(shown_texts("b"), ElementsAre("b4", "b5", "b6")) << maximum;
        for (const char* name : {"a", "c"}) EXPECT_EQ(scroll_of(name).item_count, 6) << maximum << name;

        ASSERT_EQ(grid_set_size(frame, 6, 20), 0);
        EXPECT_EQ(fld_occurrence_of_element(*current_screen->current_element), 6) << maximum;
        EXPECT_THAT(shown_texts("a"), ElementsAre("a1", "a2", "a3", "a4", "a5", "a6")) << maximum;
        sm_close_window();
    }
}

// Rows that a grid passed on its way to its size leave no empty items behind: a page ends where its occurrences do,
// or its rows. What was put among those items stays, an empty occurrence below the last too. Before, the items that
// covered the nine rows stayed, and a page of seven turned two rows into them.
TEST_F(GridTest, RowsThatGoTakeTheEmptyItemsThatOnlyCoveredThem) {
    box_rec& frame = open(20);
    for (const char* name : {"a", "b", "c"}) fill(name, 4);
    ASSERT_EQ(sm_i_putfield("a", 5, ""), 0);
    const auto counted = [](int count) {
        for (const char* name : {"a", "b", "c"}) EXPECT_EQ(scroll_of(name).item_count, count) << name;
    };
    for (const auto& [rows, count] : {std::pair{9, 9}, {7, 7}, {3, 5}, {6, 6}}) {
        ASSERT_EQ(grid_set_size(frame, rows, 20), 0);
        SCOPED_TRACE(rows);
        counted(count);
    }
    ASSERT_EQ(grid_set_size(frame, 9, 20), 0);
    ASSERT_EQ(sm_i_putfield("c", 8, "c8"), 0);
    ASSERT_EQ(grid_set_size(frame, 4, 20), 0);
    counted(8);
    EXPECT_STREQ(sm_i_fptr("c", 8), "c8");
}

// An empty occurrence that was given an attribute or a protection of its own is the array's own, as one written is:
// rows that the grid lets go of keep it.
TEST_F(GridTest, RowsThatGoKeepAnEmptyOccurrencesOwnAttributeAndProtection) {
    box_rec& frame = open(20);
    for (const char* name : {"a", "b", "c"}) fill(name, 4);
    ASSERT_EQ(grid_set_size(frame, 9, 20), 0);
    ASSERT_EQ(sm_i_achg("b", 7, REVERSE), 0);
    ASSERT_EQ(sm_i_bitop("c", 8, BIT_SET, N_EPROTECT), 0);
    ASSERT_EQ(grid_set_size(frame, 4, 20), 0);
    ASSERT_EQ(grid_set_size(frame, 9, 20), 0);
    EXPECT_EQ(sm_i_finquire("b", 7, FD_SCATTR), REVERSE);
    EXPECT_EQ(sm_i_bitop("c", 8, BIT_TST, N_EPROTECT), 1);
}

// An empty occurrence that is only marked changed or checked, as the emptying of the rows for a fetch leaves it, holds
// nothing of its own: rows that go take it. Before, it stayed, and the grid turned into the blank rows up to it.
TEST_F(GridTest, RowsThatGoTakeAnEmptyOccurrenceOnlyMarkedChangedOrChecked) {
    box_rec& frame = open(20);
    for (const char* name : {"a", "b", "c"}) fill(name, 4);
    ASSERT_EQ(grid_set_size(frame, 9, 20), 0);
    ASSERT_EQ(sm_i_bitop("b", 7, BIT_SET, N_MDT), 0);
    ASSERT_EQ(sm_i_bitop("c", 8, BIT_SET, N_VALIDED), 0);
    ASSERT_EQ(grid_set_size(frame, 3, 20), 0);
    for (const char* name : {"a", "b", "c"}) EXPECT_EQ(scroll_of(name).item_count, 4) << name;
}

// What was written into an array that is cleared since is no longer its own: rows that go take those items. Before,
// the occurrence written before the clear still counted, and the grid kept the blank rows up to it.
TEST_F(GridTest, RowsThatGoTakeWhatAClearedArrayHadWritten) {
    box_rec& frame = open(20);
    for (const char* name : {"a", "b", "c"}) fill(name, 4);
    ASSERT_EQ(grid_set_size(frame, 9, 20), 0);
    ASSERT_EQ(sm_i_putfield("a", 8, "a8"), 0);
    ASSERT_EQ(sm_n_1clear_array("a"), 0);
    ASSERT_EQ(sm_i_putfield("a", 1, "a1"), 0);
    ASSERT_EQ(grid_set_size(frame, 3, 20), 0);
    for (const char* name : {"a", "b", "c"}) EXPECT_EQ(scroll_of(name).item_count, 4) << name;
}

// A page turns by the rows but one: as the source's lines leave them beside the titles, and again as the grid comes to
// show more or fewer. A page step that the source gives is kept, but never turns by more than the rows but one.
TEST_F(GridTest, APageTurnsByTheRowsShownButOne) {
    struct Case {
        std::string source;
        int page;
        int rows;
        int page_then;
    };
    for (const auto& [source, page, rows, page_then] :
         {Case{"", 5, 10, 9}, {"", 5, 3, 2}, {"scroll_increment = 2", 2, 10, 2}, {"scroll_increment = 4", 4, 3, 2}}) {
        box_rec& frame = open(20, source);
        ASSERT_EQ(record().onscreen_rows, 6);
        EXPECT_EQ(record().page_step, page) << source;
        ASSERT_EQ(grid_set_size(frame, rows, 20), 0);
        grid_page_with_rows(frame, 6);
        EXPECT_EQ(record().page_step, page_then) << source << ", " << rows << " rows";
        for (const char* name : {"a", "b", "c"}) EXPECT_EQ(scroll_of(name).page_step, page_then) << source << name;
        sm_close_window();
    }
}

// A grid taller than its maximum shows a row, numbered in full, for each line, while its maximum stays the one set;
// one set to the rows that show is kept once fewer show.
TEST_F(GridTest, RowsBeyondTheMaximumLeaveItAsSet) {
    box_rec& frame = open(20, "max_occurrences = 6\nrow_titles = 'PV_AUTO_NUMBER'");
    const int grid_id = sm_prop_id("grid");
    ASSERT_EQ(grid_set_size(frame, 11, 20), 0);
    EXPECT_EQ(sm_prop_get_int(grid_id, PR_MAX_OCCURRENCES), 6);
    EXPECT_EQ(sm_prop_get_int(sm_prop_id("a"), PR_MAX_OCCURRENCES), 6);
    EXPECT_EQ(grid_row_title_text(frame, 10), "10");
    EXPECT_EQ(grid_row_title_text(frame, 9), " 9");

    ASSERT_EQ(sm_prop_set_int(grid_id, PR_MAX_OCCURRENCES, 11), 0);
    ASSERT_EQ(grid_set_size(frame, 3, 20), 0);
    EXPECT_EQ(sm_prop_get_int(grid_id, PR_MAX_OCCURRENCES), 11);
    for (const char* name : {"a", "b", "c"}) EXPECT_EQ(sm_n_max_occur(name), 11) << name;
}

TEST(GridSettings, AreStoredByteForByte) {
    const std::string stored("\5\x1e\1\x7f\xff\4\2\1\0\1\1\0\1\0\2\3\6\2\1\0\0\0\0\0", 24);
    box_rec frame;
    scr_item_set(frame.items, ItemCode::grid_settings, stored);
    const grid_rec& grid = grid_create_record(frame);
    EXPECT_EQ(std::tuple(grid.onscreen_rows, grid.width, grid.max_occurrences, grid.page_step, grid.frozen_columns),
              std::tuple(5, 30, unlimited_occurrences, 4, 2));
    EXPECT_TRUE(grid.circular && grid.no_validation && grid.column_separators && !grid.row_separators);
    EXPECT_EQ(grid.row_titles, RowTitles::first_member);
    EXPECT_EQ(grid_settings_item(grid), stored);
    EXPECT_TRUE(frame.items.empty());
}

}  // namespace
}  // namespace kov::test
