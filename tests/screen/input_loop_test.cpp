#include <kov/events.h>
#include <kov/kpl.h>

#include "input_test.h"
#include "kpl/functions/rows.h"
#include "screen/dialogue/control_strings.h"

namespace kov::test {
namespace {

std::string events;

int note(const char* event) {
    events += std::string(event) + " ";
    return 0;
}

int refuse() { return -1; }

// Closes the screen on its second call.
int close_later() {
    static int calls = 0;
    if (++calls % 2 == 0) sm_close_window();
    return 0;
}

class InputLoopTest : public InputTest {
protected:
    InputLoopTest() {
        events.clear();
        install_kpl_functions({KPL_FUNCTION(note, "(s)"), KPL_FUNCTION(refuse, "()"), KPL_FUNCTION(close_later, "()")});
    }

    std::string events_of(std::initializer_list<int> keys) {
        events.clear();
        press(keys);
        return events;
    }
};

TEST_F(InputLoopTest, EntryRunsFromTheOutsideInAndExitFromTheInsideOut) {
    open_screen(R"toml(
        [[box]]
        type = "tab_control"
        line = 1
        column = 0
        lines = 9
        columns = 30
        members = ["card"]
        [[box]]
        type = "grid"
        line = 3
        column = 2
        lines = 4
        columns = 12
        members = ["cell"]
        card = "card"
        entry_function = "note('+grid')"
        exit_function = "note('-grid')"
        row_entry_func = "note('+row')"
        row_exit_func = "note('-row')"
        [[group]]
        members = ["cell"]
        choice = "any"
        entry_function = "note('+group')"
        exit_function = "note('-group')"
        [[field]]
        name = "outside"
        line = 0
        column = 0
        length = 3
        [[field]]
        name = "card"
        type = "tab_card"
        text = "Card"
        card_entry_func = "note('+card')"
        card_exit_func = "note('-card')"
        [[field]]
        name = "cell"
        type = "list_box"
        length = 5
        text = ["a", "b"]
        entry_function = "note('+field')"
        exit_function = "note('-field')"
        )toml");

    sm_n_gofield("cell");
    EXPECT_EQ(events_of({}), "+card +grid +group +row +field ");
    EXPECT_EQ(events_of({DARR}), "-field -row +row +field ");
    EXPECT_EQ(events_of({HOME}), "-field -row -group -grid -card ");
}

// Moving a grid's current row takes a cursor in the grid along, so that row exit and entry are those of the row that
// shows current, also when the grid scrolls to show it; a scroll that takes the cursor to another row makes that row
// current.
TEST_F(InputLoopTest, AGridsCurrentRowTakesItsCursorAlong) {
    open_screen(R"toml(
        kpl = '''
        proc entered_row(field, row)
            call note("+" ## row)
            if row != list->grid_current_occ
                call note("while " ## list->grid_current_occ ## " is current")
        proc left_row(field, row)
            call note("-" ## row)
        '''
        [[box]]
        name = "list"
        type = "grid"
        line = 1
        column = 0
        lines = 5
        columns = 12
        members = ["cell"]
        row_entry_func = "entered_row"
        row_exit_func = "left_row"
        [[field]]
        name = "cell"
        type = "single_line_text"
        length = 5
        max_occurrences = 20
        )toml");
    for (int row = 1; row <= 20; ++row) sm_i_putfield("cell", row, std::to_string(row).c_str());
    sm_n_gofield("cell");
    EXPECT_EQ(events_of({DARR}), "+1 -1 +2 ");

    ASSERT_EQ(sm_calc(0, 0, "list->grid_current_occ = 12"), 0);
    EXPECT_EQ(events_of({}), "-2 +12 ");
    ASSERT_EQ(sm_calc(0, 0, "list->grid_current_occ = 3"), 0);
    EXPECT_EQ(events_of({DARR}), "-12 +3 -3 +4 ");

    // A page that scrolls the cursor's row away takes the cursor to the row shown in its place, which is current as
    // its entry function runs.
    ASSERT_EQ(sm_calc(0, 0, "list->grid_current_occ = 1"), 0);
    EXPECT_EQ(events_of({}), "-4 +1 ");
    EXPECT_EQ(events_of({SPGU}), "-1 +3 ");
}

TEST_F(InputLoopTest, ModesAndRouting) {
    open_screen(
        R"(field = [{name = "a", line = 0, column = 0, length = 3}, {name = "z", line = 1, column = 0, length = 3}])");

    EXPECT_EQ(sm_input(4), -1);
    EXPECT_EQ(press({PF1}), PF1);
    EXPECT_EQ(press({ALTA}), nothing_returned);
    EXPECT_EQ(terminal.bells, 1);

    sm_keyoption('q', KEY_ROUTING, EXECUTE | RETURN);
    sm_keyoption(DARR, KEY_XLATE, TAB);
    EXPECT_EQ(press({'q'}), 'q');
    EXPECT_EQ(text("a"), "q");

    options[XMIT_LAST] = XMIT_TAB;
    EXPECT_EQ(press({DARR, DARR}), XMIT);
    EXPECT_EQ(cursor(), "z");

    // Without a menu field the mode cannot change, and only asking for it is refused.
    press({MTGL});
    EXPECT_EQ(terminal.bells, 1);
    options[AUTO_TOGGLE] = 0;
    press({MTGL});
    EXPECT_EQ(terminal.bells, 2);
    EXPECT_EQ(sm_mnutogl(IN_AUTO), IN_DATA);
}

TEST_F(InputLoopTest, FailedValidationKeepsTheCursorAndTheKey) {
    open_screen(R"toml(field = [{name = "a", line = 0, column = 0, length = 3, validation_func = "refuse()"},
                                {name = "z", line = 1, column = 0, length = 3}])toml");

    EXPECT_EQ(visits(TAB, 1), Places{"a"});
    EXPECT_EQ(visits(DARR, 1), Places{"z"});
    EXPECT_EQ(press({XMIT}), nothing_returned);
    EXPECT_EQ(cursor(), "a");
    options[IN_VALID] = OK_VALID;
    EXPECT_EQ(visits(DARR, 1), Places{"a"});
}

TEST_F(InputLoopTest, InputEndsWhenItsScreenGoes) {
    open_screen("lines = 3\ncolumns = 9");
    open_window(R"(field = [{line = 0, column = 0, length = 3}])");

    terminal.then([] { open_window("lines = 1\ncolumns = 1", "other"); }).press(PF1);
    EXPECT_EQ(sm_input(IN_FORM_CHANGE), FORM_GONE);
    EXPECT_EQ(sm_getkey(), PF1);

    terminal.then([] { open_window("lines = 1\ncolumns = 1", "third"); }).press(PF2);
    EXPECT_EQ(sm_input(IN_FORM_GONE), PF2);
    terminal.then([] { sm_close_window(); }).press(PF3);
    EXPECT_EQ(sm_input(IN_FORM_GONE), FORM_GONE);
}

TEST_F(InputLoopTest, ButtonsArePressedByDefaultCancelAndMnemonic) {
    open_screen(R"toml(
        default_button = "ok"
        cancel_button = "cancel"
        field = [
            {name = "caption", type = "dynamic_label", line = 0, column = 0, text = "Name", mnemonic_position = 1},
            {name = "name", line = 0, column = 6, length = 3},
            {name = "ok", type = "push_button", line = 1, column = 0, text = "OK", control_string = "^save", validation_func = "note('ok')"},
            {name = "cancel", type = "push_button", line = 1, column = 5, text = "Cancel", return_code = "PF9"},
            {name = "more", type = "push_button", line = 1, column = 15, text = " More", mnemonic_position = 3}])toml");

    EXPECT_EQ(press({NL}), JCTL);
    EXPECT_EQ(app_lookup_ctrl(JCTL), "^save");
    EXPECT_EQ(events, "ok ");
    EXPECT_EQ(press({EXIT}), PF9);
    EXPECT_EQ(press({ALTO}), 'M');
    EXPECT_EQ(press({NL}), 'M');
    EXPECT_EQ(visits(ALTN, 1), Places{"name"});

    sm_n_bitop("cancel", BIT_SET, N_TPROTECT);
    EXPECT_EQ(press({EXIT}), EXIT);
}

TEST_F(InputLoopTest, ChoicesFollowTheKeys) {
    open_screen(R"(
        group = [{members = ["one"]}, {members = ["many"], choice = "any"}]
        field = [
            {name = "check", type = "check_box", line = 0, column = 0, text = "c", autotab = false},
            {name = "one", type = "list_box", line = 1, column = 0, elements = 2, max_occurrences = 3, text = ["a", "b", "c"]},
            {name = "many", type = "list_box", line = 4, column = 0, elements = 2, max_occurrences = 5, text = ["a", "b", "c", "d", "e"]}])");

    type(" ");
    EXPECT_EQ(selection("check"), "1 ");
    press({FERA});
    EXPECT_EQ(selection("check"), "");

    press({TAB, DARR, DARR, FERA});
    EXPECT_EQ(selection("one"), "3 ");
    EXPECT_EQ(terminal.bells, 1);

    sm_n_gofield("many");
    press({' ', DARR, DARR, ' ', EXTD});
    EXPECT_EQ(selection("many"), "1 3 4 ");
    press({ADDM, UARR});
    EXPECT_EQ(selection("many"), "3 ");
    press({EXTFE});
    EXPECT_EQ(selection("many"), "3 4 5 ");
    EXPECT_EQ(visits('b', 1), Places{"many[2]"});

    // The older manner: a blank moves on through a list instead of choosing.
    options[KOV5_COMPATIBLE] = 1;
    sm_n_gofield("one");
    const std::string chosen_from = cursor();
    EXPECT_NE(visits(' ', 1), Places{chosen_from});
    EXPECT_EQ(selection("one"), "3 ");
}

TEST_F(InputLoopTest, AChoiceWhoseEntryClosesItsWindowIsNotMade) {
    open_screen("lines = 1\ncolumns = 1");
    for (const char* choice : {"", ", choice = 'any'"}) {
        open_window(std::string("group = [{members = ['list']") + choice + R"toml(}]
            field = [{name = "list", type = "list_box", line = 0, column = 0, elements = 3, text = ["a", "b", "c"], entry_function = "close_later()"}])toml");
        EXPECT_EQ(press({DARR, PF1}), PF1) << choice;
        EXPECT_EQ(sm_wcount(), 0);
    }
}

TEST_F(InputLoopTest, AScaleMovesWithinItsRange) {
    open_screen(R"(
        [[field]]
        name = "s"
        type = "horizontal_scale"
        line = 1
        column = 0
        length = 14
        minimum_value = "0"
        maximum_value = "51")");

    press({LARR, RARR, RARR, RSHF});
    EXPECT_EQ(text("s"), "7");
    press({EOLN, RARR});
    EXPECT_EQ(text("s"), "51");
}

std::string menu_source(std::initializer_list<std::pair<const char*, const char*>> items, bool across) {
    std::string source;
    int place = 0;
    for (const auto& [name, submenu] : items) {
        source += "[[field]]\nmenu_field = true\ninput_protection = true\nname = '" + std::string(name) +
                  "'\ntext = '" + name + "'\nline = " + std::to_string(across ? 0 : place) +
                  "\ncolumn = " + std::to_string(across ? 10 * place : 0) + (*submenu ? "\nsubmenu = '" : "\n# ") +
                  submenu + "'\n";
        ++place;
    }
    return source;
}

TEST_F(InputLoopTest, MenusAreSearchedByTheirFirstLetters) {
    open_screen(menu_source({{"Add", ""}, {"Buy", ""}, {"Browse", ""}, {"Quit", ""}}, false));

    EXPECT_EQ(visits('b', 3), (Places{"Buy", "Browse", "Buy"}));
    EXPECT_EQ(type("q"), 'Q');
    options[IN_MNUFOLD] = OK_NOFOLD;
    EXPECT_EQ(type("a"), nothing_returned);
    EXPECT_EQ(terminal.bells, 1);
}

TEST_F(InputLoopTest, ArrowsWalkThroughSubmenus) {
    define_screen("file", menu_source({{"Open", ""}, {"Recent", "recent"}}, false));
    define_screen("recent", menu_source({{"First", ""}}, false));
    define_screen("edit", menu_source({{"Cut", ""}}, false));
    open_screen(menu_source({{"File", "file"}, {"Edit", "edit"}}, true));
    Places places;
    for (const int key : {DARR, RARR, LARR, LARR, RARR}) terminal.press(key).then([&] { places.push_back(cursor()); });

    EXPECT_EQ(press({NL}), 'O');
    EXPECT_EQ(places, (Places{"Recent", "First", "Recent", "Cut", "Open"}));
    EXPECT_EQ(sm_wcount(), 0);
}

}  // namespace
}  // namespace kov::test
