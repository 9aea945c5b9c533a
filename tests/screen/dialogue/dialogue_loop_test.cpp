#include "screen/dialogue/dialogue_loop.h"

#include <gmock/gmock.h>

#include <cstring>
#include <vector>

#include <kov/fields.h>
#include <kov/menu_item_changes.h>
#include <kov/menus.h>
#include <kov/screens.h>

#include "kpl/functions/registry.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "screen/dialogue/action_list.h"
#include "screen/dialogue/control_strings.h"
#include "screen/dialogue/open_text.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/key_reader.h"
#include "screen/windows/open_options.h"
#include "support/key_notes.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;

std::string open_screens() {
    std::string names;
    for (const screen_rec* screen = base_screen; screen; screen = screen->above) {
        names += (names.empty() ? "" : " ") + screen->name;
    }
    return names;
}

class Dialogue : public SessionTest {
protected:
    Dialogue() {
        for (const char* name : {"orders", "items", "lookup", "notes"}) define(name, "");
        define("main", R"(keys = {PF1 = "orders", PF2 = "&lookup"})");
        // "^answer N" returns N.
        install_functions(HookKind::control,
                          {hook_row(
                              "answer", +[](const char* text) { return std::atoi(std::strchr(text, ' ')); })});
    }
    void TearDown() override { EXPECT_TRUE(terminal.script_finished()); }

    static void define(const char* name, const std::string& settings) {
        define_screen(name, settings + "\nfield = [{name = 'entry', line = 1, column = 1, length = 30}]");
    }
    void expect_open(const std::string& names) {
        terminal.then([names] { EXPECT_EQ(open_screens(), names); });
    }
};

TEST_F(Dialogue, KeysOpenFormsAndWindowsAndExitWalksBackAndFinallyAsks) {
    sm_putjctrl(PF1, "items", 1);
    sm_putjctrl(PF3, "^km_gotop", 1);
    terminal.press(PF2);
    expect_open("main lookup");
    terminal.press({EXIT, PF1});
    expect_open("orders");
    terminal.press(PF1);
    expect_open("items");
    terminal.press(EXIT);
    expect_open("orders");
    terminal.press({PF1, PF3});
    expect_open("main");
    terminal.press(EXIT).then([&] { EXPECT_THAT(terminal.text(), HasSubstr("close the application?")); }).type("n");
    expect_open("main");
    terminal.press(CLAPP).type("y");

    EXPECT_EQ(sm_jtop("main"), 0);
    EXPECT_EQ(terminal.keys_missed(), 0);
    EXPECT_TRUE(app_close_state());
}

TEST_F(Dialogue, ScreensOpenedByAnAutoStringCloseWithTheirOwner) {
    define("owner", R"(keys = {AUTO = "^(&lookup)answer 0"})");
    sm_putjctrl(PF3, "owner", 1);
    terminal.press(PF3);
    expect_open("owner lookup");
    terminal.press(EXIT);
    expect_open("main");
    sm_jtop("main");
}

TEST_F(Dialogue, AFunctionsResultChoosesAnActionOrBecomesAKey) {
    sm_jform("main");
    const std::pair<int, const char*> cases[] = {{1, "orders"}, {2, "orders lookup"}, {-3, "items"}, {7, "main"}};
    for (const auto& [result, screens] : cases) {
        app_run_control_string("^(1=orders; +2 = &(3,4)lookup ;-3=^(items)answer 0; main) answer " +
                               std::to_string(result));
        EXPECT_EQ(open_screens(), screens);
    }
    app_run_control_string("^answer -3");
    EXPECT_EQ(app_pending_key(), 0);
    app_run_control_string("^(1=orders)answer " + std::to_string(PF2));
    expect_open("main lookup");
    app_top_loop();
}

TEST(ActionList, QuotesAndParenthesesHideDelimiters) {
    std::string_view text = R"x((1=^f(a;b) ")\";" ;2=) rest)x";
    const std::string_view actions = ctrl_scan_action_list(text);
    EXPECT_EQ(text, " rest");
    EXPECT_EQ(ctrl_select_result_action(actions, 1), R"x(^f(a;b) ")\";")x");
    EXPECT_EQ(ctrl_select_result_action(actions, 2), "");
    EXPECT_EQ(ctrl_select_result_action(actions, 3), std::nullopt);
}

TEST_F(Dialogue, ClosingTheApplicationInANestedLoopEndsEveryLoop) {
    define_screen(
        "nesting",
        R"(field = [{line = 1, column = 1, length = 5, exit_function = "nest"}, {line = 2, column = 1, length = 5}])");
    const auto nest = +[](int, char*, int, int) {
        if (!app_close_state()) app_run_ctrl_nested("&lookup");
        return 0;
    };
    install_functions(HookKind::field, {hook_row("nest", nest)});
    terminal.press(TAB);
    expect_open("nesting lookup");
    terminal.press(CLAPP).type("y");
    sm_jtop("nesting");
    EXPECT_EQ(terminal.keys_missed(), 0);
}

TEST_F(Dialogue, ANestedLoopEndsWithItsWindows) {
    sm_jform("main");
    EXPECT_FALSE(app_run_key_ctrl_nested(PF9));
    terminal.type("a").press(EXIT);
    EXPECT_TRUE(app_run_key_ctrl_nested(PF2));
    EXPECT_EQ(open_screens(), "main");
    EXPECT_EQ(terminal.keys_missed(), 0);
}

// A key's control string run in a nested loop runs as that key's action, as the loop runs the keys it reads: code
// that acts otherwise for a key than for the same command run from elsewhere (the viewer's arrows) sees the key. The
// keys read in the nested loop are in action in their turn, and once the loop is over none is.
TEST_F(Dialogue, AKeysControlStringRunNestedRunsAsThatKeysAction) {
    std::vector<int>& seen = install_key_notes(1);
    sm_putjctrl(PF5, "^note_key", 1);
    sm_putjctrl(PF6, "^(1=&lookup)note_key", 1);
    const ScopeExit unbind([] {
        sm_putjctrl(PF5, "", 1);
        sm_putjctrl(PF6, "", 1);
    });
    sm_jform("main");
    terminal.press(PF5).press(EXIT);
    EXPECT_TRUE(app_run_key_ctrl_nested(PF6));
    EXPECT_EQ(open_screens(), "main");
    EXPECT_THAT(seen, ElementsAre(PF6, PF5));
    EXPECT_EQ(KeyInAction::now(), 0);

    seen.clear();
    app_run_ctrl_nested("^note_key");
    EXPECT_THAT(seen, ElementsAre(0)) << "run by code, for no key";
}

TEST_F(Dialogue, OpenTextsPlaceWindows) {
    sm_jform("main");
    const auto place_of = [](const char* text) {
        EXPECT_EQ(sm_jwindow(text), 0) << text;
        const Viewport viewport = win_viewport_of(*current_screen);
        return std::vector{viewport.line, viewport.column, viewport.columns, viewport.column_offset};
    };
    EXPECT_THAT(place_of("& (10,12) lookup"), ElementsAre(9, 11, 31, 0));
    EXPECT_THAT(place_of("(+2,-3,0,20,0,-1)notes"), ElementsAre(11, 8, 20, 0));

    EXPECT_EQ(sm_jwindow("&&(1,1)"), -1);
    EXPECT_LT(sm_jwindow("&&(1,1)missing"), 0);
    EXPECT_FALSE(win_open_options.sibling || win_open_options.geometry);

    const ScopedValue<Flags<BusyFlag>> busy(rt_busy_flags, BusyFlag::busy);
    EXPECT_EQ(sm_jform("orders") + sm_jwindow("orders") + sm_jclose(), 3);
    EXPECT_EQ(open_screens(), "main lookup notes");
}

TEST_F(Dialogue, AnOpenSiblingIsSelectedRatherThanOpenedAgain) {
    sm_jform("main");
    for (const char* text : {"&lookup", "&&notes", "&&items", "&&lookup"}) sm_jwindow(text);
    EXPECT_EQ(open_screens(), "main notes items lookup");
    EXPECT_FALSE(base_screen->above->has(ScreenFlag::sibling));
    EXPECT_TRUE(current_screen->has(ScreenFlag::sibling));
}

TEST_F(Dialogue, BuiltInsPushKeysRunCommandsAndGoToScreens) {
    sm_putjctrl(PF4, R"(^km_keys 'a\'b' NOSUCH c PF5)", 1);
    sm_putjctrl(PF5, "!echo :entry", 1);
    sm_putjctrl(PF6, "^km_system", 1);
    sm_putjctrl(PF7, "^km_goform", 1);
    terminal.press(PF4).type(" ");
    terminal.press(PF6).type("dir").press(NL);
    terminal.press(PF7).type("notes").press({TAB, HOME, TAB, ' ', XMIT});
    expect_open("main notes");
    sm_jtop("main");
    EXPECT_THAT(terminal.commands, ElementsAre("echo a'bc", "dir"));
}

TEST_F(Dialogue, BindingsAreReplacedRemovedAndLimited) {
    EXPECT_EQ(sm_putjctrl(PF1, "x", 0), -5);
    sm_jform("main");
    EXPECT_EQ(sm_putjctrl(PF1, sm_getjctrl(PF2, 0), 0), 0);
    EXPECT_EQ(sm_putjctrl(PF2, "", 0) + sm_putjctrl(PF9, nullptr, 0), 0);
    EXPECT_EQ(app_put_screen_ctrl(*current_screen, PF1, std::string(200, 'c'), std::string(60, 'l')), -5);
    EXPECT_EQ(last_message(), "There is not enough memory.");
    EXPECT_EQ(app_lookup_ctrl(PF1), "&lookup");
    EXPECT_EQ(app_lookup_ctrl(PF2), std::nullopt);

    app_bind_menu_command("^delete_all");
    app_bind_menu_command(std::string(300, 'c'));
    EXPECT_EQ(sm_getjctrl(JCTL, 1), nullptr);
}

TEST_F(Dialogue, TheScreenNameFieldIsFilled) {
    open_screen(R"(field = [{name = "kov_name", line = 0, column = 0, length = 9, convert_case = "PV_UPPER"}])",
                "sales");
    EXPECT_STREQ(sm_fptr(1), "SALES");
}

TEST_F(Dialogue, ItemChangesNameTheirLocation) {
    sm_mnscript_load(MNL_APPLIC, "smsysmen");
    EXPECT_EQ(sm_n_mnitem_change_i_any("smsysmen", "sm_main_menu", "sm_options", MNI_ACTIVE, 0), MNERR_LOCATION);
    EXPECT_EQ(sm_n_mnitem_change_i_app("smsysmen", "sm_main_menu", "sm_options", MNI_ACTIVE, 0), 0);
    EXPECT_EQ(sm_n_mnitem_get_int(MNL_APPLIC, "smsysmen", "sm_main_menu", "sm_options", MNI_ACTIVE), 0);

    // The command dialog switches the three off while it is up; afterwards the options are back on for good.
    const auto active = [](const char* item) {
        return sm_n_mnitem_get_int(MNL_APPLIC, "smsysmen", "sm_main_menu", item, MNI_ACTIVE);
    };
    sm_n_mnitem_change_i_app("smsysmen", "sm_main_menu", "sm_database", MNI_ACTIVE, 1);
    sm_jform("main");
    terminal.then([&] { EXPECT_EQ(active("sm_options") + active("sm_database") + active("sm_transaction"), 0); })
        .press(EXIT);
    app_run_control_string("^km_system");
    EXPECT_EQ(active("sm_options"), 1);
    EXPECT_EQ(active("sm_database"), 1);
    EXPECT_EQ(active("sm_transaction"), 0);
}

TEST(ControlStringBlock, IsCheckedAsItIsRead) {
    screen_rec screen;
    ASSERT_TRUE(app_read_ctrl_block(screen, 2,
                                    "\x61\x01\x01\x04\x03"
                                    "a\0\x07"
                                    "^b\0Go\0"s));
    EXPECT_STREQ(app_get_screen_ctrl(screen, PF1), "a");
    EXPECT_EQ(screen.control_strings.at(1).label, "Go");
    for (const std::string& damaged : {"\x61"s, "\x61\x01\0"s, "\x61\x01\x03xy"s, "\x61\x01\x09x\0"s}) {
        EXPECT_FALSE(app_read_ctrl_block(screen, 1, damaged));
    }
}

}  // namespace
}  // namespace kov::test
