#include <kov/scroll.h>

#include "input_test.h"
#include "menus/arrays/scroll_rec.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/cursor_keys.h"
#include "screen/cursor/field_search.h"
#include "screen/objects/protection.h"

namespace kov::test {
namespace {

using CursorTest = InputTest;

TEST_F(CursorTest, TabSkipsWhatCannotBeEnteredAndWraps) {
    open_screen(R"(field = [
        {name = "a", line = 0, column = 0, length = 3},
        {name = "caption", type = "dynamic_label", line = 0, column = 5, text = "x"},
        {name = "locked", line = 1, column = 0, length = 3, focus_protection = true},
        {name = "read_only", line = 2, column = 0, length = 3, input_protection = true},
        {name = "unseen", line = 3, column = 0, length = 3, hidden = "PV_YES"},
        {name = "z", line = 4, column = 0, length = 3}])");

    EXPECT_EQ(visits(TAB, 3), (Places{"read_only", "z", "a"}));
    EXPECT_EQ(visits(BACK, 3), (Places{"z", "read_only", "a"}));
    EXPECT_EQ(visits(EMOH, 1), Places{"z"});
    EXPECT_EQ(visits(NL, 2), (Places{"a", "read_only"}));
}

TEST_F(CursorTest, TabFollowsNextFieldItems) {
    open_screen(R"(field = [
        {name = "a", line = 0, column = 0, length = 3, next_tab_stop = "nowhere | d"},
        {name = "b", line = 1, column = 0, length = 3, focus_protection = true},
        {name = "c", line = 2, column = 0, length = 3, next_tab_stop = "list[2]"},
        {name = "d", line = 3, column = 0, length = 3, next_tab_stop = "b", prev_tab_stop = "a"},
        {name = "list", line = 4, column = 0, length = 3, elements = 2, max_occurrences = 3, next_tab_stop = "+1|a"}])");

    EXPECT_EQ(visits(TAB, 5), (Places{"d", "c", "list[2]", "list[3]", "a"}));
    sm_n_gofield("d");
    EXPECT_EQ(visits(BACK, 1), Places{"a"});
}

TEST_F(CursorTest, ACircleOfProtectedNextFieldsFallsBackOnScreenOrder) {
    open_screen(R"(field = [
        {name = "a", line = 0, column = 0, length = 3, next_tab_stop = "b"},
        {name = "z", line = 1, column = 0, length = 3},
        {name = "b", line = 2, column = 0, length = 3, focus_protection = true, next_tab_stop = "c"},
        {name = "c", line = 3, column = 0, length = 3, focus_protection = true, next_tab_stop = "b"}])");

    EXPECT_EQ(visits(TAB, 1), Places{"z"});
}

TEST_F(CursorTest, AScreenWithNothingToEnterHasNoCurrentField) {
    open_screen(R"(field = [{name = "a", line = 1, column = 1, length = 3, focus_protection = true}])");

    EXPECT_EQ(sm_home(), 0);
    EXPECT_EQ(press({TAB, BACK, NL, LARR, 'x', EXIT}), EXIT);
    EXPECT_EQ(sm_gofield(2), -1);
    EXPECT_EQ(sm_o_gofield(1, 2), -1);
    EXPECT_EQ(sm_n_gofield("missing"), -1);
}

TEST_F(CursorTest, FieldsOnHiddenCardsAreSkippedUntilTheirCardIsRaised) {
    open_screen(R"(
        box = [{type = "tab_control", line = 0, column = 0, lines = 5, columns = 30, members = ["one", "two"]}]
        field = [
            {name = "one", type = "tab_card", text = "One"},
            {name = "two", type = "tab_card", text = "Two"},
            {name = "first", line = 2, column = 2, length = 3, card = "one"},
            {name = "second", line = 2, column = 2, length = 3, card = "two"},
            {name = "below", line = 6, column = 0, length = 3}])");

    EXPECT_EQ(visits(TAB, 3), (Places{"first", "below", "one"}));
    EXPECT_EQ(visits(RARR, 1), Places{"two"});
    EXPECT_EQ(visits(TAB, 1), Places{"second"});
    EXPECT_EQ(visits(NCARD, 1), Places{"first"});
}

TEST_F(CursorTest, AKeyThatLeavesGroupsEntersTheNextOneAtAnEnterableMember) {
    open_screen(R"(
        group = [{members = ["a1", "a2"]}, {name = "second", members = ["b1", "b2"]}]
        field = [
            {name = "a1", type = "radio_button", line = 0, column = 0, text = "a"},
            {name = "a2", type = "radio_button", line = 1, column = 0, text = "a"},
            {name = "b1", type = "radio_button", line = 2, column = 0, text = "b", focus_protection = true},
            {name = "b2", type = "radio_button", line = 3, column = 0, text = "b"},
            {name = "plain", line = 4, column = 0, length = 3}])");
    sm_keyoption(TAB, KEY_GROUP, Flags<Search>({Search::group_scope, Search::leave_group}).bits());

    EXPECT_EQ(visits(TAB, 3), (Places{"b2", "plain", "a1"}));
    EXPECT_EQ(sm_i_gofield("second", 2), 0);
    EXPECT_EQ(cursor(), "b2");
}

TEST_F(CursorTest, ASearchByOccurrenceWalksSynchronisedArraysRowByRow) {
    open_screen(R"(
        sync = [{members = ["a", "b"]}]
        field = [
            {name = "a", line = 0, column = 0, length = 3, max_occurrences = 9, text = ["1", "2", "3"]},
            {name = "b", line = 0, column = 5, length = 3, max_occurrences = 9},
            {name = "z", line = 2, column = 0, length = 3}])");
    for (const int key : {TAB, BACK}) sm_keyoption(key, KEY_GROUP, static_cast<int>(Search::by_occurrence));

    EXPECT_EQ(visits(TAB, 7), (Places{"b[1]", "a[2]", "b[2]", "a[3]", "b[3]", "z", "a[1]"}));
    EXPECT_EQ(visits(BACK, 4), (Places{"z", "b[3]", "a[3]", "b[2]"}));
}

TEST_F(CursorTest, ProtectionIsZeroOutsideTheScreensFields) {
    screen_rec& screen = open_screen(R"(field = [
        {name = "plain", line = 0, column = 0, length = 3},
        {name = "locked", line = 1, column = 0, length = 3, focus_protection = true, input_protection = true},
        {name = "unseen", line = 2, column = 0, length = 3, hidden = "PV_YES"}])");
    const struct {
        int field_number;
        int mask;
        int protection;
    } cases[] = {{0, ALLPROTECT, 0},      {1, ALLPROTECT, 0},        {2, ALLPROTECT, EPROTECT | TPROTECT},
                 {2, EPROTECT, EPROTECT}, {3, ALLPROTECT, TPROTECT}, {4, ALLPROTECT, 0},
                 {-1, ALLPROTECT, 0}};

    for (const auto& [field_number, mask, protection] : cases) {
        EXPECT_EQ(inp_field_protection(&screen, field_number, 0, mask), protection) << field_number;
    }
    EXPECT_EQ(inp_field_protection(nullptr, 2, 0, ALLPROTECT), 0);
    EXPECT_EQ(inp_field_protection(&screen, 2, -1, ALLPROTECT), 0);
}

TEST_F(CursorTest, AWalkByOccurrenceThatNeverMeetsItsStartEnds) {
    open_screen(R"(
        sync = [{members = ["a", "b"]}]
        field = [
            {name = "a", line = 0, column = 0, length = 3, max_occurrences = 9, text = ["1", "2", "3"], focus_protection = true},
            {name = "b", line = 0, column = 5, length = 3, max_occurrences = 9, focus_protection = true}])");

    // Occurrence 8 is beyond those in use, so stepping never comes back to it.
    for (const Direction direction : {Direction::forward, Direction::backward}) {
        EXPECT_FALSE(inp_find_field({0, 8}, Search::by_occurrence, direction).has_value());
    }
}

TEST_F(CursorTest, ArrowsObeyEveryMode) {
    open_screen(R"(
        columns = 60
        field = [
            {name = "start", line = 0, column = 10, length = 6, next_tab_stop = "named"},
            {name = "beside", line = 0, column = 50, length = 3},
            {name = "far", line = 1, column = 40, length = 3},
            {name = "overlap", line = 2, column = 14, length = 2},
            {name = "under", line = 4, column = 8, length = 4},
            {name = "named", line = 20, column = 17, length = 3},
            {name = "close", line = 3, column = 20, length = 3}])");
    const struct {
        int mode;
        const char* down;
        const char* right;
    } cases[] = {{OK_FREE, "", ""},
                 {OK_RESTRICT, "start", "start"},
                 {OK_COLM, "under", "beside"},
                 {OK_SWATH, "overlap", "beside"},
                 {OK_NXTLINE, "far", "named"},
                 {OK_NXTFLD, "overlap", "close"},
                 {OK_TAB, "beside", "beside"},
                 {OK_TABNXT, "named", "named"},
                 {OK_SKIPTB, "beside", "beside"},
                 {OK_SKIPTBNXT, "named", "named"}};

    for (const auto& [mode, down, right] : cases) {
        options[IN_VARROW] = options[IN_HARROW] = mode;
        sm_n_gofield("start");
        inp_arrow_vertical(DARR, {});
        EXPECT_EQ(cursor(), down) << mode;
        sm_n_off_gofield("start", 5);
        inp_arrow_horizontal(RARR, {});
        EXPECT_EQ(cursor(), right) << mode;
    }
}

TEST_F(CursorTest, ArrowsStopAtTheEdgesWithoutWrapping) {
    open_screen(
        R"(field = [{name = "a", line = 0, column = 0, length = 1}, {name = "b", line = 1, column = 0, length = 1}])");

    EXPECT_EQ(visits(DARR, 2), (Places{"b", "a"}));
    options[IN_WRAP] = OK_NOWRAP;
    EXPECT_EQ(visits(DARR, 2), (Places{"b", "b"}));
    EXPECT_EQ(visits(RARR, 1), Places{"b"});
    EXPECT_EQ(visits(LARR, 2), (Places{"a", "a"}));
}

TEST_F(CursorTest, VerticalArrowsScrollAnArrayAndKeepTheColumn) {
    open_screen(R"(
        [[field]]
        name = "list"
        line = 1
        column = 0
        length = 5
        elements = 2
        max_occurrences = 4
        circular = true
        text = ["aaaa", "bbbb", "cccc", "dddd"])");
    press({RARR, RARR});

    EXPECT_EQ(visits(DARR, 4), (Places{"list[2]", "list[3]", "list[4]", "list[1]"}));
    EXPECT_EQ(sm_disp_off(), 2);
    EXPECT_EQ(visits(UARR, 1), Places{"list[4]"});
    EXPECT_EQ(field_named("list").scroll->first_shown, 3);
    EXPECT_EQ(visits(BOFD, 1), Places{"list[1]"});
    EXPECT_EQ(visits(EOFD, 1), Places{"list[4]"});
    EXPECT_EQ(sm_disp_off(), 4);
}

TEST_F(CursorTest, WordAndLineKeys) {
    open_screen(
        R"(field = [{name = "t", line = 0, column = 0, length = 12, elements = 2, text = ["ab  cd e", " fg hi"]}])");
    const struct {
        int key;
        const char* place;
        int offset;
    } steps[] = {{RWRD, "t[1]", 4}, {RWRD, "t[1]", 7}, {RWRD, "t[2]", 1}, {EOLN, "t[2]", 6}, {LWRD, "t[2]", 4},
                 {BOLN, "t[2]", 0}, {LWRD, "t[1]", 7}, {BACK, "t[1]", 0}, {LWRD, "t[1]", 0}};

    for (const auto& [key, place, offset] : steps) {
        press({key});
        EXPECT_EQ(cursor(), place) << key_code_to_name(key);
        EXPECT_EQ(sm_sh_off(), offset) << key_code_to_name(key);
    }
}

TEST_F(CursorTest, ALongFieldShiftsUnderTheCursor) {
    open_screen(R"(
        columns = 9
        [[field]]
        name = "t"
        line = 0
        column = 1
        length = 5
        max_data_length = 12
        shift_increment = 3
        text = "abcdefghijkl")");

    press({RARR, RARR, RARR, RARR, RARR});
    EXPECT_EQ(sm_sh_off(), 5);
    EXPECT_EQ(sm_disp_off(), 2);
    EXPECT_EQ(terminal.line(0), "<defgh>");

    EXPECT_EQ(sm_oshift(1, INT32_MAX), 4);
    press({LSHF});
    EXPECT_EQ(terminal.bells, 1);
    EXPECT_EQ(sm_off_gofield(1, 2), 0);
    EXPECT_EQ(sm_disp_off(), 0);
    EXPECT_EQ(sm_sh_off(), 2);
    EXPECT_EQ(sm_oshift(1, INT32_MIN), -2);
}

TEST_F(CursorTest, TheCurrentFieldWinsWhereFieldsOverlap) {
    screen_rec& screen =
        open_screen(R"(field = [{line = 1, column = 0, length = 6}, {line = 1, column = 4, length = 4}])");

    EXPECT_EQ(scr_field_at_position(screen, 1, 5), 1);
    sm_gofield(2);
    EXPECT_EQ(scr_field_at_position(screen, 1, 5), 2);
    EXPECT_EQ(scr_field_at_position(screen, 0, 5), ~0);
    EXPECT_EQ(scr_field_at_position(screen, 1, 9), ~2);
}

TEST_F(CursorTest, ArrowsWeighDistanceAndCrossBlanks) {
    open_screen(R"(field = [
        {name = "start", line = 0, column = 10, length = 12, text = "ab    cd"},
        {name = "far", line = 1, column = 40, length = 3},
        {name = "below", line = 2, column = 10, length = 3}])");

    // Two lines down in the same column cost 25 * 4; one line down 30 columns away 25 + 4 * 900.
    options[IN_VARROW] = OK_NXTFLD;
    inp_arrow_vertical(DARR, {});
    EXPECT_EQ(cursor(), "below");

    options[IN_HARROW] = OK_SKIPTB;
    sm_n_off_gofield("start", 2);
    inp_arrow_horizontal(RARR, {});
    EXPECT_EQ(sm_disp_off(), 6);

    scr_move_cursor_to(current_screen->lines - 1, 0);
    sm_nl();
    EXPECT_EQ(cursor(), "start");
}

}  // namespace
}  // namespace kov::test
