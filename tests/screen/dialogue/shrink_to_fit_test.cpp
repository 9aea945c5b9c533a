#include <gmock/gmock.h>

#include <algorithm>

#include <kov/cursor.h>
#include <kov/dialogue.h>
#include <kov/fields.h>
#include <kov/status_line.h>

#include "objects/ids.h"
#include "objects/names.h"
#include "runtime/display_hook.h"
#include "screen/cursor/current_field.h"
#include "screen/objects/buttons.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using ShrinkToFit = SessionTest;

TEST_F(ShrinkToFit, EmptyRowsGoAndWhatIsBelowMovesUp) {
    const screen_rec& screen = open_screen(R"(
        lines = 20
        columns = 30
        default_button = "ok"
        cancel_button = "blank"
        label = [{line = 1, column = 1, text = "Heading"}]
        field = [{name = "list", line = 3, column = 1, length = 5, elements = 10, text = ["a", "b", "c"]},
                 {name = "blank", type = "push_button", line = 13, column = 1, length = 5},
                 {name = "ok", type = "push_button", line = 15, column = 1, text = "OK"}])");
    sm_i_gofield("list", 2);
    sm_shrink_to_fit();

    EXPECT_EQ(screen.lines, 12);
    EXPECT_EQ(screen.field_count(), 4);
    EXPECT_EQ(field_named("list").first().line, 3) << "a blank line that nothing vacated stays";
    EXPECT_EQ(field_named("ok").first().line, 7);
    EXPECT_EQ(screen.current_element->field_number, 2);
    EXPECT_EQ(screen.default_button.field_number, 4);
    EXPECT_EQ(scr_item_scan(screen.items, ItemCode::default_button)->be16(0), 4);
    EXPECT_EQ(screen.cancel_button.field_number, 0);
    EXPECT_FALSE(screen.items.has(ItemCode::cancel_button));
}

TEST_F(ShrinkToFit, AnEmptyFieldBesideALabelLosesItsColumns) {
    const screen_rec& screen = open_screen(R"(
        lines = 3
        columns = 30
        label = [{line = 1, column = 1, text = "Name"}, {line = 1, column = 20, text = "End"}]
        field = [{line = 1, column = 8, length = 10}])");
    sm_shrink_to_fit();
    sm_flush();
    EXPECT_EQ(terminal.line(1 + screen.display_line_offset), " Name     End");
    EXPECT_EQ(screen.lines, 3);
    EXPECT_EQ(screen.current_element, nullptr);
}

TEST_F(ShrinkToFit, SynchronisedArraysKeepTheRowsOfTheFullest) {
    const screen_rec& screen = open_screen(R"(
        lines = 9
        sync = [{members = ["a", "b"]}]
        field = [{name = "a", line = 1, column = 1, length = 3, elements = 6, max_occurrences = 50, text = ["1"]},
                 {name = "b", line = 1, column = 6, length = 3, elements = 6, max_occurrences = 50, text = ["1", "2"]}])");
    sm_shrink_to_fit();
    EXPECT_EQ(screen.field_count(), 4);
    EXPECT_EQ(screen.lines, 5);
    EXPECT_EQ(sm_i_putfield("a", 9, "9"), 0);
    EXPECT_STREQ(sm_i_fptr("b", 2), "2");
    EXPECT_STREQ(sm_i_fptr("a", 9), "9");
}

using ShrinkToFitNotices = NoticeSessionTest;

TEST_F(ShrinkToFitNotices, GridsShrinkOrGoAndTheWindowIsTold) {
    const screen_rec& screen = open_screen(R"(
        lines = 22
        box = [{type = "grid", line = 1, column = 1, lines = 9, columns = 30, members = ["full"]},
               {type = "grid", line = 11, column = 1, lines = 9, columns = 30, members = ["empty"]}]
        field = [{name = "full", type = "single_line_text", length = 6, text = ["a", "b"]},
                 {name = "empty", type = "single_line_text", length = 6}])");
    const int rows = field_named("full").element_count();
    sm_shrink_to_fit();
    EXPECT_EQ(fld_find_record_by_name(screen, "empty"), nullptr);
    EXPECT_EQ(screen.boxes.size(), 1u);
    EXPECT_EQ(field_named("full").element_count(), 2);
    EXPECT_EQ(screen.lines, 22 - 9 - (rows - 2));
    EXPECT_EQ(notices.back().code, PX_EV_FORM_SIZE.code);
}

// Every array without a scroll record has its window made again, and a scrolling one when it lost rows. A button of
// a scrolling array goes with its row.
TEST_F(ShrinkToFitNotices, ArraysAreMadeAgainAndAButtonGoesWithItsRow) {
    screen_rec& screen = open_screen(R"(
        lines = 20
        columns = 30
        field = [{name = "name", line = 1, column = 1, length = 6, text = "Ann"},
                 {name = "full", line = 3, column = 1, length = 3, elements = 2, max_occurrences = 9, text = ["1", "2", "3"]},
                 {name = "buttons", type = "push_button", line = 6, column = 1, length = 5, elements = 6, max_occurrences = 20, text = ["a", "b"]}])");
    ASSERT_EQ(scr_set_default_button(screen, field_named("buttons").first().field_number, 5), 0);
    ASSERT_EQ(scr_set_cancel_button(screen, field_named("buttons").first().field_number, 2), 0);
    notices.clear();
    sm_shrink_to_fit();
    EXPECT_EQ(std::ranges::count(notices, PX_EV_ARRAY_DESTROY.code, &SentNotice::code), 2);
    EXPECT_EQ(field_named("buttons").element_count(), 2);
    EXPECT_EQ(screen.default_button.field_number, 0);
    EXPECT_EQ(screen.cancel_button.field_number, field_named("buttons").first().field_number);
    EXPECT_EQ(screen.cancel_button.occurrence, 2);
}

using Background = SessionTest;

TEST_F(Background, ColoursARectangleAndWhatLiesInIt) {
    const screen_rec& screen = open_screen(R"(
        lines = 6
        columns = 20
        label = [{line = 2, column = 6, text = "Due", attribute = "RED"}]
        field = [{line = 3, column = 6, length = 3, attribute = "GREEN"}])");
    EXPECT_EQ(sm_bkrect(2, 5, 100, 100, B_BLUE), 1);
    EXPECT_EQ(sm_bkrect(4, 8, 1, 2, B_CYAN), 0);
    EXPECT_EQ(sm_bkrect(6, 0, 1, 1, B_BLUE), -1);
    sm_flush();
    const int top = screen.display_line_offset;
    EXPECT_EQ(terminal.line(top + 2), "      Due");
    EXPECT_EQ(terminal.attribute(top + 2, 6), B_BLUE | RED);
    EXPECT_EQ(terminal.attribute(top + 3, 6), B_BLUE | GREEN);
    const std::pair<int, int> columns[] = {{4, B_BLACK}, {7, B_BLUE}, {8, B_CYAN}, {9, B_CYAN}, {19, B_BLUE}};
    for (const auto& [column, color] : columns)
        EXPECT_EQ(terminal.attribute(top + 4, column) & B_COLOR, color) << column;
}

using GoToObject = SessionTest;

TEST_F(GoToObject, TakesFieldsAndGroups) {
    const screen_rec& screen = open_screen(R"(
        group = [{name = "size", members = ["small", "large"]}]
        field = [{name = "list", line = 0, column = 0, length = 5, elements = 2, max_occurrences = 9},
                 {name = "small", type = "radio_button", line = 3, column = 0, text = "S"},
                 {name = "large", type = "radio_button", line = 4, column = 0, text = "L", selected = true}])");
    EXPECT_EQ(inp_gofield_by_object_id(obj_id_of(*screen.group(1)), 0, 0), 0);
    EXPECT_EQ(screen.current_element->field, &field_named("large"));
    EXPECT_EQ(inp_off_gofield_by_object_id(obj_id_of(field_named("list")), 0, 7, 3), 0);
    EXPECT_EQ(sm_occur_no(), 7);
    EXPECT_EQ(sm_sh_off(), 3);
    EXPECT_EQ(inp_gofield_by_object_id(current_screen_id, 0, 0), -1);
}

}  // namespace
}  // namespace kov::test
