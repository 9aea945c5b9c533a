#include <kov/mouse.h>
#include <kov/status_line.h>

#include "input_test.h"
#include "menus/arrays/scroll_rec.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/video.h"
#include "screen/dialogue/control_strings.h"
#include "screen/display/display.h"
#include "screen/keys/key_reader.h"
#include "screen/mouse/selection.h"
#include "screen/windows/viewport.h"
#include "support/scripted_mouse.h"

namespace kov::test {
namespace {

using With = ScriptedMouse::With;

class MouseTest : public InputTest {
protected:
    ScriptedMouse mouse{terminal};
};

TEST_F(MouseTest, AClickMovesTheCursorAndAReleasePressesAButton) {
    open_screen(R"(field = [
        {name = "a", line = 0, column = 0, length = 5, required = true},
        {name = "b", line = 1, column = 2, length = 8, text = "abcdef"},
        {name = "locked", line = 2, column = 0, length = 5, focus_protection = true},
        {name = "yes", line = 3, column = 0, length = 1, keystroke_filter = "PV_YES_NO", text = "n", autotab = false},
        {name = "go", type = "push_button", line = 4, column = 0, text = "Go"}])");

    mouse.click(1, 5).click(2, 1).click(3, 30);
    run();
    EXPECT_EQ(cursor(), "b");
    EXPECT_EQ(sm_disp_off(), 3);

    mouse.click(3, 0).press(4, 0).release(3, 30);
    EXPECT_EQ(run(), nothing_returned);
    EXPECT_EQ(text("yes"), "y");
    mouse.click(4, 1);
    EXPECT_EQ(run(), 'G');

    options[IN_VALID] = OK_VALID;
    mouse.click(0, 0).click(1, 2);
    run();
    EXPECT_EQ(cursor(), "a");
}

TEST_F(MouseTest, AClickOnAnEnteredYesNoFieldTurnsItsAnswer) {
    for (const char* justification : {"PV_LEFT", "PV_RIGHT"}) {
        for (const bool inserting : {true, false}) {
            open_screen(std::string(R"(field = [{name = "a", length = 5},
                {name = "yes", line = 3, length = 1, keystroke_filter = "PV_YES_NO", text = "n", justification = ")") +
                        justification + "\"}]");
            if (inp_insert_mode() != inserting) inp_toggle_insert_mode();
            mouse.click(3, 0).press(4, 0).release(3, 30);
            run();
            EXPECT_EQ(text("yes"), "y") << justification << (inserting ? ", inserting" : ", overtyping");
        }
    }
    if (!inp_insert_mode()) inp_toggle_insert_mode();
}

TEST_F(MouseTest, ClicksAndDragsSelectInAListBox) {
    open_screen(R"(
        lines = 9
        group = [{members = ["many"], choice = "any"}, {members = ["one"]}]
        field = [{name = "many", type = "list_box", line = 1, column = 0, elements = 5, text = ["a", "b", "c", "d", "e"]},
                 {name = "one", type = "list_box", line = 1, column = 5, elements = 3, text = ["a", "b", "c"]}])");
    const auto selected = [this](const char* name) { return run(), selection(name); };

    mouse.click(2, 0);
    EXPECT_EQ(selected("many"), "2 ");
    mouse.click(4, 0, With::shift);
    EXPECT_EQ(selected("many"), "2 3 4 ");
    mouse.click(1, 0, With::shift);
    EXPECT_EQ(selected("many"), "1 2 ");
    mouse.click(5, 0, With::control).click(1, 0, With::control);
    EXPECT_EQ(selected("many"), "2 5 ");

    mouse.press(3, 0).press(4, 0);
    terminal.then([] {
        EXPECT_TRUE(mouse_selection_shown(field_named("many").elements[3]));
        EXPECT_EQ(selection("many"), "2 5 ");
    });
    mouse.release(8, 3);
    EXPECT_EQ(selected("many"), "3 4 5 ");

    mouse.press(2, 5).press(3, 5).release(3, 5);
    EXPECT_EQ(selected("one"), "3 ");

    mouse_select_occurrences(field_named("many"), std::vector{4, 1});
    EXPECT_EQ(selection("many"), "1 4 ");
}

TEST_F(MouseTest, OnlyQuickClicksOnOneCellAreADoubleClick) {
    open_screen(R"(field = [{type = "single_line_text", line = 0, column = 0, length = 5, double_click = "^open"}])");

    mouse.click(0, 1).click(0, 1).report({.y = 0, .x = 2, .left = true}).release(0, 2);
    EXPECT_EQ(run(), nothing_returned);
    mouse.double_click(0, 1);
    EXPECT_EQ(run(), JCTL);
    EXPECT_EQ(app_lookup_ctrl(JCTL), "^open");
    EXPECT_EQ(sm_mouse_divisors(0, 1), -1);
}

TEST_F(MouseTest, AKeyLabelOnTheStatusLineIsItsKey) {
    open_screen("lines = 3\ncolumns = 9");
    sm_d_msg_line("%KPF2 Save", 0);

    sm_flush();

    mouse.click(24, static_cast<int>(terminal.status_line().find(" Save")));
    EXPECT_EQ(run(), PF2);
}

TEST_F(MouseTest, ASoftKeyLabelBelowTheStatusLineIsItsFunctionKey) {
    open_screen("lines = 3\ncolumns = 9");
    const ScopedValue keep_video(video_setup(), video_setup());
    const ScopedValue keep_display(display_state, display_state);
    video_setup().soft_key_count = 8;
    video_setup().soft_key_width = 8;
    video_setup().soft_keys_shown = true;
    const int labels = display_state.last_line() + 1;
    display_state.total_lines = labels + 1;
    const auto key_at = [&](int columns, int column) {
        display_state.columns = columns;
        mouse.click(labels, column);
        return run();
    };

    // Two groups of four labels, with a wider gap between them.
    EXPECT_EQ(key_at(80, 0), PF1);
    EXPECT_EQ(key_at(80, 8), nothing_returned);
    EXPECT_EQ(key_at(80, 44), PF5);
    EXPECT_EQ(key_at(80, 78), PF8);
    EXPECT_EQ(key_at(80, 79), nothing_returned);
    // Any other width shares it out evenly.
    EXPECT_EQ(key_at(90, 11), PF2);
    EXPECT_EQ(key_at(90, 19), nothing_returned);
}

TEST_F(MouseTest, ScrollBarsStepPageAndDrag) {
    open_screen(R"(field = [
        {name = "long", line = 0, column = 0, length = 3, elements = 6, max_occurrences = 40, vert_scroll_bar = true},
        {name = "short", line = 0, column = 9, length = 3, elements = 3, max_occurrences = 40, vert_scroll_bar = true}])");
    sm_i_putfield("long", 36, "x");
    sm_i_putfield("short", 9, "x");
    const auto first_shown = [this](const char* name) { return run(), field_named(name).scroll->first_shown; };

    mouse.click(5, 3);
    EXPECT_EQ(first_shown("long"), 2);
    mouse.click(3, 3);
    EXPECT_EQ(first_shown("long"), 5);
    mouse.press(1, 3).press(2, 3).release(4, 3);
    EXPECT_EQ(first_shown("long"), 31);
    mouse.press(1, 12).press(2, 12).release(1, 12);
    EXPECT_EQ(first_shown("short"), 1);
}

TEST_F(MouseTest, AClickRaisesATabCardOrASiblingWindow) {
    open_screen("lines = 1\ncolumns = 1");
    open_window(R"(
        box = [{type = "tab_control", line = 0, column = 0, lines = 4, columns = 20, members = ["one", "two"]}]
        field = [{name = "one", type = "tab_card", text = "One"}, {name = "two", type = "tab_card", text = "Two"},
                 {name = "second", line = 2, column = 2, length = 3, card = "two"}])");
    sm_setsibling();
    open_window(R"(field = [{name = "other", line = 0, column = 0, length = 3}])", "sibling", 10, 0);

    mouse.click(3, 10).click(10, 1);
    EXPECT_EQ((run(), cursor()), "other");
    mouse.click(3, 10).click(0, 6);
    EXPECT_EQ((run(), cursor()), "two");
    EXPECT_EQ(visits(TAB, 1), Places{"second"});
}

class WindowSizingTest : public MouseTest {
protected:
    WindowSizingTest() {
        open_screen("lines = 24\ncolumns = 80");
        open_window(R"(
            border = true
            system_menu = true
            lines = 10
            columns = 30
            field = [{line = 1, column = 1, length = 3}, {line = 8, column = 26, length = 3}])",
                    "window", 5, 10);
    }

    static std::vector<int> place() {
        const Viewport viewport = win_viewport_of(*current_screen);
        return {viewport.line, viewport.column, viewport.lines, viewport.columns, current_screen->first_visible_column};
    }
};

TEST_F(WindowSizingTest, KeysMoveResizeAndScroll) {
    sm_d_msg_line("kept", 0);
    terminal.press({VWPT, UARR, TAB}).then([&] {
        EXPECT_EQ(terminal.line(4).substr(18), "*=]-----------*--------------*");
    });
    press({'x', NL});
    EXPECT_EQ(place(), (std::vector{4, 18, 10, 30, 0}));
    EXPECT_EQ(terminal.bells, 1);
    EXPECT_EQ(terminal.status_line(), "kept");

    press({VWPT, EMOH, RARR, VWPT, BACK, UARR, VWPT, RARR, VWPT});
    EXPECT_EQ(place(), (std::vector{14, 50, 9, 22, 1}));
    EXPECT_EQ(sm_wcount(), 1);
}

TEST_F(WindowSizingTest, TheFrameIsDragged) {
    mouse.press(5, 20).press(6, 22).release(7, 23).press(16, 42).release(15, 38);
    run();
    EXPECT_EQ(place(), (std::vector{7, 13, 9, 26, 0}));
}

TEST_F(WindowSizingTest, TheSystemMenuTurnsChoicesIntoKeys) {
    EXPECT_EQ(press({SYSMN, NL, PF1}), PF1) << "the offset choice is greyed out, and closes the menu";
    EXPECT_EQ(press({SYSMN, 'n', PF1}), PF1) << "a window that is no sibling has no next one";
    sm_d_msg_line("kept", 0);
    terminal.press(SYSMN).then([&] { EXPECT_EQ(terminal.status_line(), ""); });
    EXPECT_EQ(press({EXIT, PF1}), PF1);
    EXPECT_EQ(terminal.status_line(), "kept");
    EXPECT_EQ(place(), (std::vector{5, 10, 10, 30, 0}));

    press({SYSMN, 'r', UARR, NL});
    EXPECT_EQ(place(), (std::vector{5, 10, 9, 30, 0}));

    current_screen->flags.set(ScreenFlag::sibling);
    EXPECT_EQ(press({SYSMN, 'n'}), XMIT) << "the sizing loop has applied PF5, and XMIT comes after it";
    mouse.click(5, 11);
    EXPECT_EQ(type("c"), CLWIN) << "the box at the top left of the frame opens the menu";
    EXPECT_EQ(sm_wcount(), 1);
}

}  // namespace
}  // namespace kov::test
