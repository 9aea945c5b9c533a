#include "screen/help/help.h"

#include <kov/display_attributes.h>
#include <kov/help.h>
#include <kov/messages.h>
#include <kov/properties.h>
#include <kov/status_line.h>

#include "input_test.h"
#include "kpl/functions/registry.h"
#include "menus/arrays/items.h"
#include "menus/arrays/scroll_rec.h"
#include "screen/help/help_screens.h"
#include "screen/help/zoom.h"
#include "support/scripted_mouse.h"

namespace kov::test {
namespace {

class HelpTest : public InputTest {
protected:
    HelpTest() {
        for (const char* name : {"field_help", "screen_help", "entry_help"}) {
            define_screen(name, "help_screen = 'screen_help'\nlabel = [{line = 0, column = 0, text = 'Read me'}]");
        }
    }

    // The screen that a key shows until any key is pressed.
    std::string screen_shown_by(int key) {
        std::string name;
        terminal.press(key).then([&] { name = current_screen->name; });
        press({' '});
        return name;
    }
};

TEST_F(HelpTest, HelpIsLookedForOnTheFieldAndThenOnTheScreen) {
    open_screen(R"(
        help_screen = "screen_help"
        field = [{line = 0, column = 0, length = 3, help_screen = "field_help"},
                 {line = 1, column = 0, length = 3, help_screen = "field_help", auto_help = "entry_help"},
                 {line = 2, column = 0, length = 3}])");

    EXPECT_EQ(screen_shown_by(HELP), "field_help");
    EXPECT_EQ(screen_shown_by(FHLP), "screen_help");
    EXPECT_EQ(screen_shown_by(TAB), "entry_help");
    sm_gofield(3);
    EXPECT_EQ(screen_shown_by(HELP), "screen_help");
    EXPECT_EQ(sm_wcount(), 0);

    press({ITSEL});
    EXPECT_EQ(last_message(), sm_msg_get(SM_NOHELP));
    press({HELP, HELP, HELP, HELP, HELP, HELP});
    EXPECT_EQ(last_message(), sm_msg_get(SM_MAXHELP));
    EXPECT_EQ(sm_wcount(), 0);
    EXPECT_EQ(sm_hlp_by_name("missing"), -1);
}

TEST_F(HelpTest, WithoutAScreenEveryRequestSaysThereIsNoHelp) {
    ASSERT_EQ(current_screen, nullptr);
    for (const int key : {HELP, HARD_HELP, ITSEL, HARD_ITSEL}) {
        const size_t before = messages.size();
        EXPECT_FALSE(help_key(key));
        EXPECT_EQ(messages.size(), before + 1) << key;
        EXPECT_EQ(last_message(), sm_msg_get(SM_NOHELP)) << key;
    }
}

TEST_F(HelpTest, MissingHelpNeedsNoAcknowledgement) {
    open_screen(R"(field = [{name = "a", line = 0, column = 0, length = 3}])");
    show_messages();

    terminal.press(HELP).then(
        [&] { EXPECT_NE(terminal.text().find(sm_msg_get(SM_NOHELP)), std::string::npos) << terminal.text(); });
    type("x");
    EXPECT_EQ(text("a"), "x");
}

std::vector<std::string> topics;

int show_topic(const char* topic) {
    topics.emplace_back(topic);
    return 0;
}

TEST_F(HelpTest, TheExternalHelpSystemComesFirst) {
    open_screen(R"(field = [{line = 0, column = 0, length = 3, external_help_tag = "tag", help_screen = "field_help"},
                            {line = 1, column = 0, length = 3}])");
    install_single_hook(HookKind::help, hook_row("help", show_topic));
    topics.clear();

    press({HELP, TAB, HELP});
    help_set_pending_menu(MenuHelp{"", "item"});
    press({HELP});
    EXPECT_EQ(topics, (std::vector<std::string>{"tag", "  ", "item"}));
}

TEST_F(HelpTest, InHelpModeAClickAsksAboutWhatItHits) {
    ScriptedMouse mouse(terminal);
    open_screen(
        R"(field = [{name = "a", line = 0, column = 0, length = 3}, {line = 1, column = 0, length = 3, help_screen = "field_help"}])");

    sm_set_help();
    mouse.click(1, 1);
    terminal.then([] { EXPECT_EQ(current_screen->name, "field_help"); });
    type(" ");
    EXPECT_EQ(cursor(), "a");

    sm_set_help();
    type("xy");
    EXPECT_EQ(text("a"), "y");
}

TEST_F(HelpTest, AHelpScreenWithOneFieldEditsTheValue) {
    define_screen("editor", "field = [{line = 0, column = 0, length = 20}]");
    open_screen(R"(
        [[field]]
        name = "code"
        line = 0
        column = 0
        length = 4
        text = "b"
        convert_case = "PV_UPPER"
        help_screen = "editor")");

    press({HELP, 'x', EXIT});
    EXPECT_EQ(text("code"), "B");
    press({HELP, 'a', XMIT});
    EXPECT_EQ(text("code"), "AB");
}

constexpr std::string_view colours = R"(
    sync = [{members = ["code", "colour"]}]
    [[field]]
    name = "code"
    line = 0
    column = 0
    elements = 2
    max_occurrences = 3
    text = ["R", "G", "B"]
    menu_field = true
    input_protection = true
    [[field]]
    name = "colour"
    line = 0
    column = 3
    elements = 2
    max_occurrences = 3
    text = ["red", "green", "blue"]
    focus_protection = true)";

constexpr std::string_view asking_screen = R"(field = [
    {name = "choice", line = 0, column = 0, length = 1, text = "G", selection_screen = "colours", autotab = true},
    {name = "shade", line = 1, column = 0, length = 9}])";

TEST_F(HelpTest, ItemSelectionStartsOnTheValueAndBringsTheChoiceBack) {
    define_screen("colours", colours);
    open_screen(asking_screen);

    press({ITSEL, DARR, EXIT});
    EXPECT_EQ(text("choice"), "G");
    press({ITSEL, DARR, NL});
    EXPECT_EQ(text("choice"), "B");
    EXPECT_EQ(cursor(), "shade");
}

TEST_F(HelpTest, TransfersFillSeveralFieldsAndHighlightTheirRow) {
    define_screen("colours", "entry_function = \"sm_transfer('choice code, #+1 colour')\"\n" + std::string(colours));
    open_screen(asking_screen);

    terminal.press({ITSEL, UARR}).then([] {
        EXPECT_NE(field_named("colour").elements[0].attribute & REVERSE, 0u);
        EXPECT_EQ(field_named("colour").elements[1].attribute & REVERSE, 0u);
    });
    press({NL});
    EXPECT_EQ(text("choice"), "R");
    EXPECT_EQ(text("shade"), "red");

    for (const std::string& bad : {std::string("a"), std::string("a b(1"), "a " + std::string(64, 'b')}) {
        EXPECT_EQ(sm_transfer(bad.c_str()), -2) << bad;
    }
    const std::string pairs = "a,b";
    EXPECT_EQ(sm_transfer(pairs.c_str()), 0);
    EXPECT_EQ(pairs, "a,b") << "the caller's text is read, not changed";
}

int field_function(int, char*, int, int) { return 0; }

TEST_F(HelpTest, ASelectionScreenThatDoesNotOpenLeavesTheFieldFunctionInPlace) {
    open_screen(R"(field = [{name = "choice", line = 0, column = 0, length = 1, selection_screen = "missing"}])");
    install_single_hook(HookKind::default_field, hook_row("own", field_function));

    press({ITSEL, 'x'});
    ASSERT_NE(single_hook(HookKind::default_field), nullptr);
    EXPECT_EQ(single_hook(HookKind::default_field)->function, hook_row("own", field_function).function);
    EXPECT_EQ(text("choice"), "x");
    EXPECT_EQ(sm_wcount(), 0);
}

using ZoomTest = InputTest;

TEST_F(ZoomTest, SynchronisedArraysAreEditedInTheZoomWindow) {
    open_screen(R"(
        sync = [{members = ["a", "b"]}]
        field = [{name = "a", line = 0, column = 0, length = 3, max_occurrences = 6, text = ["a1", "a2", "a3"]},
                 {name = "b", line = 0, column = 5, length = 3, max_occurrences = 6, text = ["b1", "b2", "b3"]}])");

    terminal.press({TAB, 'x', ZOOM}).then([&] {
        EXPECT_EQ(current_screen->name, "Zoom Form");
        EXPECT_EQ(current_screen->fields.back()->widget_kind, WidgetKind::push_button) << "the form's own field";
        EXPECT_NE(terminal.text().find("a1  xb1"), std::string::npos) << terminal.text();
        EXPECT_NE(terminal.text().find("a3  b3"), std::string::npos);
    });
    EXPECT_EQ(press({DARR, DELL, DARR, DARR, 'n', 'e', EXIT, PF1}), PF1);

    EXPECT_EQ(sm_wcount(), 0);
    EXPECT_EQ(cursor(), "b[4]");
    EXPECT_EQ(text("a", 2) + text("b", 2) + text("b", 4), "a3b3ne");
    EXPECT_EQ(field_named("a").scroll->item_count, 4);
}

TEST_F(ZoomTest, AnArrayGivenAnotherMethodWhileZoomedTakesBackOnlyTheCount) {
    open_screen(R"(
        sync = [{members = ["a", "b"]}]
        field = [{name = "a", line = 0, column = 0, length = 3, max_occurrences = 6, text = ["a1", "a2", "a3"]},
                 {name = "b", line = 0, column = 5, length = 3, max_occurrences = 6, text = ["b1", "b2", "b3"]}])");
    field_rec& a = field_named("a");
    field_rec& b = field_named("b");

    // The window shows six rows, so the zoomed arrays hold six items while it is open. The new store of `a` holds
    // fewer, and the window's count is what it takes back.
    terminal.press(ZOOM)
        .then([&] {
            ASSERT_EQ(current_screen->field(1)->scroll->item_count, 6);
            ASSERT_EQ(scrl_method_reinstall(a), 0);
            ASSERT_EQ(scrl_set_item_count(*a.scroll, 2), 0);
        })
        .press(DARR)
        .then([&] {
            EXPECT_EQ(a.scroll->item_count, 6);
            EXPECT_EQ(b.scroll->item_count, 6);
        });
    EXPECT_EQ(press({EXIT, PF1}), PF1);
    EXPECT_EQ(text("b", 3), "b3");
}

TEST_F(ZoomTest, AShiftingFieldIsShownWholeAndIsReadFromItsOwnScreen) {
    open_screen(
        R"(field = [{name = "t", line = 0, column = 1, length = 3, max_data_length = 20, text = "shown whole"}])");

    EXPECT_EQ(press({ZOOM, EOLN, '!', PF1}), PF1);
    sm_flush();
    EXPECT_NE(terminal.text().find("shown whole!"), std::string::npos);
    EXPECT_EQ(text("t"), "shown whole!");

    open_window("lines = 1\ncolumns = 1");
    EXPECT_EQ(sm_wcount(), 1);
    sm_close_window();
    EXPECT_EQ(text("t"), "shown whole!");
    EXPECT_EQ(field_named("t").scroll, nullptr);
}

TEST_F(ZoomTest, AWordWrappedTextGoesBackToItsField) {
    open_screen(
        R"(field = [{name = "t", type = "multiline_text", line = 0, column = 0, length = 6, max_occurrences = 5, word_wrap = true}])");

    terminal.press(ZOOM).type("one two").press(EXIT);
    type("!");
    EXPECT_EQ(terminal.line(0), "two!");
    EXPECT_EQ(sm_ww_length(1), 8);
}

// The window is laid out by the maximum as set. All that the arrays hold shows already, so the partners are not
// zoomed; a long text is, in as many rows as the maximum, over all the occurrences.
TEST_F(ZoomTest, ArraysThatShowMoreRowsThanTheirMaximumZoomByIt) {
    open_screen(R"(
        sync = [{members = ["a", "b"]}]
        [[field]]
        name = "a"
        line = 0
        column = 0
        length = 3
        elements = 2
        max_occurrences = 2
        text = ["a1", "a2"]
        [[field]]
        name = "b"
        line = 0
        column = 5
        length = 3
        elements = 2
        max_occurrences = 2
        max_data_length = 9
        text = ["b1", "b2"])");
    ASSERT_EQ(sm_prop_set_int(sm_prop_id("a"), PR_ARRAY_SIZE, 3), 0);
    ASSERT_EQ(field_named("b").elements.size(), 3u);
    sm_i_putfield("a", 3, "a3");
    sm_i_putfield("b", 3, "b3 a long");

    EXPECT_EQ(zoom_field(1, 0), ZoomResult::nothing_to_zoom);
    ASSERT_EQ(zoom_field(field_named("b").number(), 3), ZoomResult::zoomed);
    ASSERT_EQ(current_screen->name, "Zoom Form");
    EXPECT_EQ(current_screen->fields.front()->element_count(), 2);
    sm_flush();
    EXPECT_NE(terminal.text().find("b3 a long"), std::string::npos) << terminal.text();
    zoom_close_on_key();
    EXPECT_EQ(sm_wcount(), 0);
    EXPECT_EQ(text("b", 3), "b3 a long");
}

TEST_F(ZoomTest, SomeFieldsHaveNothingToZoom) {
    open_screen(R"(
        group = [{members = ["list"]}]
        field = [{line = 0, column = 0, length = 3},
                 {name = "list", type = "list_box", line = 1, column = 0, length = 3, max_occurrences = 9}])");

    EXPECT_EQ(zoom_field(1, 0), ZoomResult::nothing_to_zoom);
    EXPECT_EQ(zoom_field(2, 0), ZoomResult::nothing_to_zoom);
    EXPECT_EQ(zoom_field(2, 10), ZoomResult::bad_field);
}

}  // namespace
}  // namespace kov::test
