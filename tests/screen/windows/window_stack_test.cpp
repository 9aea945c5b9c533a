#include "screen/windows/window_stack.h"

#include <gmock/gmock.h>

#include <functional>
#include <map>

#include <kov/fields.h>
#include <kov/ldb.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "kpl/functions/registry.h"
#include "menus/menu/manager.h"
#include "menus/splitters/splitter_hook.h"
#include "objects/options.h"
#include "runtime/display_hook.h"
#include "runtime/format.h"
#include "runtime/scope_guard.h"
#include "screen/windows/extension_hooks.h"
#include "screen/windows/open_options.h"
#include "screen/windows/window_close.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr const char* logging_screen = R"(
    lines = 5
    columns = 20
    entry_function = "log_screen"
    exit_function = "log_screen"
    field = [{name = "item", line = 1, column = 1, length = 8, text = "initial"}]
)";

std::vector<std::string> events;
// What the screen functions do when they log the event.
std::map<std::string, std::function<void()>> reactions;

int log_screen(char* name, int flags) {
    const std::string event = format_text("%s %d", name, flags);
    events.push_back(event);
    if (const auto reaction = reactions.find(event); reaction != reactions.end()) reaction->second();
    return 0;
}

// The names from the base form up; a sibling is joined to the screen below by '+'.
std::string stack() {
    std::string names;
    for (const screen_rec* screen : win_open_screens()) {
        if (screen->below) names += screen->has(ScreenFlag::sibling) ? "+" : " ";
        names += screen->name;
    }
    EXPECT_EQ(current_screen, stack_top);
    return names;
}

class WindowStackTest : public SessionTest {
protected:
    explicit WindowStackTest(Display display = Display::characters) : SessionTest(display) {
        install_functions(HookKind::screen, {hook_row("log_screen", log_screen)});
        for (const char* name : {"a", "b", "c", "d", "e"}) define_screen(name, logging_screen);
        events.clear();  // what the screens of a test before did as they closed
    }
    ~WindowStackTest() override { reactions.clear(); }

    static void open(std::string_view layout) {
        for (const char name : layout) {
            if (name == '+') {
                sm_setsibling();
            } else if (name != ' ') {
                ASSERT_EQ(sm_r_window(std::string(1, name).c_str(), 0, 0), 0);
            }
        }
        events.clear();
    }
    static std::vector<std::string> take_events() { return std::exchange(events, {}); }
};

TEST_F(WindowStackTest, FunctionsRunInOrderAsWindowsOpenAndClose) {
    ASSERT_EQ(sm_r_form("a"), 0);
    ASSERT_EQ(sm_r_window("b", 2, 3), 0);
    EXPECT_THAT(take_events(), ElementsAre("a 128", "a 272", "b 128"));
    EXPECT_EQ(sm_wcount(), 1);
    EXPECT_EQ(current_screen->current_element, current_screen->element(1));

    EXPECT_EQ(sm_close_window(), 0);
    EXPECT_THAT(take_events(), ElementsAre("b 16", "a 384"));
    EXPECT_EQ(sm_close_window(), -1) << "the base form stays";

    ASSERT_EQ(sm_r_form("c"), 0);
    EXPECT_THAT(take_events(), ElementsAre("a 21", "c 128"));
    EXPECT_EQ(sm_close_screen(), 0);
    EXPECT_EQ(sm_wcount(), -1);
    EXPECT_EQ(sm_close_screen(), -1);
}

TEST_F(WindowStackTest, WithoutExposureFunctionsAScreenIsEnteredAndLeftOnce) {
    const ScopedValue off(options[EXPOSE_FUNCTIONS], 0);
    open("a b");
    sm_close_window();
    sm_close_screen();
    EXPECT_THAT(events, ElementsAre("b 16", "a 16"));
}

TEST_F(WindowStackTest, InternalWindowsRunNoApplicationCode) {
    open("a");
    {
        const ScopedValue internal(scr_internal_open, true);
        ASSERT_EQ(sm_r_window("b", 0, 0), 0);
    }
    EXPECT_EQ(sm_close_window(), 0);
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(WindowStackTest, AFunctionMayCloseItsOwnScreen) {
    open("a");
    reactions["b 128"] = sm_close_window;
    EXPECT_EQ(sm_r_window("b", 0, 0), 0);
    EXPECT_THAT(take_events(), ElementsAre("a 272", "b 128", "b 16", "a 384"));

    open("c");
    reactions["c 16"] = sm_close_window;
    EXPECT_EQ(sm_close_window(), -1);
    EXPECT_EQ(stack(), "a");

    reactions["a 272"] = sm_close_screen;
    EXPECT_EQ(sm_r_window("d", 1, 1), 0);
    EXPECT_EQ(stack(), "d");
    EXPECT_TRUE(current_screen->has(ScreenFlag::base_form));
}

TEST_F(WindowStackTest, ANewFormOpensEvenIfExitFunctionsKeepOpeningWindows) {
    open("a");
    reactions["a 21"] = [] { sm_r_window("b", 0, 0); };
    EXPECT_EQ(sm_r_form("c"), 0);
    EXPECT_EQ(stack(), "c");
}

// The screens that exit functions keep from closing are freed in the end without being asked: a database hook that
// heard one entered hears it leave, and a kept one opened again is a new entry.
TEST_F(WindowStackTest, AScreenFreedUnaskedIsToldLeftAndItsNextOpeningEntered) {
    const char* const kept[] = {"a"};
    ASSERT_EQ(sm_svscreen(kept, 1), 0);
    static std::vector<std::string> told;
    told.clear();
    const ScopedValue hook(
        database_hook, +[](DatabaseEvent event, int flags, int, int, const void* name) {
            if (event == DatabaseEvent::screen_event && !(flags & K_EXPOSE))
                told.push_back(format_text("%s %d", static_cast<const char*>(name), flags));
            return 0;
        });
    open("a");
    reactions["a 21"] = [] { sm_r_window("b", 0, 0); };
    ASSERT_EQ(sm_r_form("c"), 0);
    reactions.clear();
    ASSERT_EQ(sm_r_form("a"), 0);

    std::vector<std::string> told_a;
    int b_entries = 0;
    for (const std::string& event : told) {
        if (event[0] == 'a') told_a.push_back(event);
        if (event[0] == 'b') b_entries += event == "b 128" ? 1 : -1;
    }
    EXPECT_THAT(told_a, ElementsAre("a 128", "a 16", "a 128"));
    EXPECT_EQ(b_entries, 0) << "each window opened by the exit function is told left";
    sm_unsvscreen(kept, 1);
}

// A database hook that opens "b" whenever it hears a screen leave, up to a count that says it would never have ended.
constexpr int endless_opens = 2000;
int opened_on_exit = 0;

int open_b_on_every_exit(DatabaseEvent event, int flags, int, int, const void*) {
    if (event == DatabaseEvent::screen_event && flags == K_EXIT && opened_on_exit < endless_opens) {
        ++opened_on_exit;
        sm_r_window("b", 0, 0);
    }
    return 0;
}

// A database hook that opens a window whenever it hears a screen leave does not keep everything from closing either.
TEST_F(WindowStackTest, ANewFormOpensEvenIfTheDatabaseHookKeepsOpeningWindows) {
    opened_on_exit = 0;
    const ScopedValue hook(database_hook, &open_b_on_every_exit);
    open("a");
    EXPECT_EQ(sm_r_form("c"), 0);
    EXPECT_EQ(stack(), "c");
    EXPECT_LT(opened_on_exit, endless_opens) << "the closing ended of itself";
}

// Nor does it keep the screens that a close cut short by memory left open from being taken away.
TEST_F(WindowStackTest, EveryScreenIsTakenAwayEvenIfTheDatabaseHookKeepsOpeningWindows) {
    opened_on_exit = 0;
    const ScopedValue hook(database_hook, &open_b_on_every_exit);
    open("a");
    open("b");
    win_discard_all();
    EXPECT_EQ(stack(), "");
    EXPECT_LT(opened_on_exit, endless_opens) << "the taking away ended of itself";
}

TEST_F(WindowStackTest, RequestsReachOnlyTheWindowTheyWereMadeFor) {
    open("a");
    reactions["a 272"] = [] {
        reactions["a 272"] = [] {};
        sm_r_window("c", 0, 0);
    };
    reactions["b 128"] = [] { sm_r_window("d", 0, 0); };
    sm_setsibling();
    sm_r_window("b", 0, 0);
    EXPECT_EQ(stack(), "a c+b d");

    sm_setsibling();
    EXPECT_EQ(sm_r_window("missing", 0, 0), -2);
    EXPECT_THAT(last_message(), HasSubstr("(missing)"));
    EXPECT_FALSE(win_open_options.sibling);
}

TEST_F(WindowStackTest, SelectingMovesGroupsAndDeselectingPutsThemBack) {
    const struct {
        const char* before;
        int number;
        const char* selected;
    } cases[] = {
        {"a b c", 0, "b c a"},     {"a b c", 1, "a c b"}, {"a b+c d", 2, "a d b+c"},
        {"a b+c d", 1, "a d c+b"}, {"a+b+c", 1, "a+c+b"}, {"a+b c+d e", 0, "c+d e b+a"},
    };
    for (const auto& [before, number, selected] : cases) {
        while (sm_close_screen() == 0) {
        }
        open(before);
        EXPECT_EQ(sm_wselect(number), number);
        EXPECT_EQ(stack(), selected);
        EXPECT_EQ(sm_wdeselect(), 0);
        EXPECT_EQ(stack(), before);
    }
}

TEST_F(WindowStackTest, SelectingRunsExposureFunctionsAndNests) {
    open("a b c");
    EXPECT_EQ(sm_n_wselect("a"), 0);
    EXPECT_THAT(take_events(), ElementsAre("c 272", "a 384"));
    EXPECT_EQ(sm_n_wselect("nobody"), -1);
    EXPECT_EQ(sm_wselect(7), 2);
    EXPECT_EQ(sm_wdeselect(), -1) << "selecting the top recorded nothing";
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(sm_wdeselect(), 0);
    EXPECT_THAT(take_events(), ElementsAre("a 272", "c 384"));

    sm_wselect(0);
    sm_close_window();
    EXPECT_EQ(sm_wdeselect(), -1) << "the selected window is gone";
    EXPECT_EQ(stack(), "b c");
}

TEST_F(WindowStackTest, OnlyTheLastTwentyOneSelectionsCanBeUndone) {
    open("a b");
    for (int count = 0; count < 22; ++count) sm_wselect(0);
    int undone = 0;
    while (sm_wdeselect() == 0) ++undone;
    EXPECT_EQ(undone, 21);
}

TEST_F(WindowStackTest, RotationTurnsTheTopGroup) {
    open("a b+c+d");
    EXPECT_EQ(sm_wrotate(3), 2);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(sm_wrotate(1), 2);
    EXPECT_EQ(stack(), "a d+b+c");
    EXPECT_THAT(take_events(), ElementsAre("d 272", "c 384"));
    EXPECT_EQ(sm_wrotate(-1), 2);
    EXPECT_EQ(stack(), "a b+c+d");
    EXPECT_EQ(sm_wdeselect(), -1);

    reactions["d 272"] = sm_close_window;
    sm_wrotate(2);
    EXPECT_EQ(stack(), "a c+b");
}

// A rotation takes a level of the ring and gives the index back: in a full ring, the oldest selection can no longer
// be undone, and the rotation itself never is.
TEST_F(WindowStackTest, ARotationTakesThePlaceOfTheOldestSelection) {
    open("a b+c");
    ASSERT_EQ(sm_wselect(1), 1);
    ASSERT_EQ(stack(), "a c+b");
    // Selecting the top moves nothing and records nothing, but takes a level all the same.
    for (int count = 1; count < 21; ++count) ASSERT_EQ(sm_wselect(2), 2);

    EXPECT_EQ(sm_wrotate(1), 1);
    EXPECT_EQ(sm_wrotate(1), 1);
    EXPECT_EQ(stack(), "a c+b") << "turned round and back";
    for (int count = 1; count < 21; ++count) ASSERT_EQ(sm_wdeselect(), -1);
    EXPECT_EQ(sm_wdeselect(), -1) << "the first selection was undone";
    EXPECT_EQ(stack(), "a c+b");
}

TEST_F(WindowStackTest, TheBaseFormAndDialogsAreNoSiblings) {
    open("+a");
    sm_sibling(1);
    sm_setsibling();
    open_window("dialog = true", "box");
    EXPECT_EQ(stack(), "a box");
    EXPECT_FALSE(base_screen->has(ScreenFlag::sibling));
}

TEST_F(WindowStackTest, DataBlockValuesWinOverInitialDataAndFollowTheWindows) {
    define_screen("block", R"(field = [{name = "item", length = 8, text = "shared"}])");
    ASSERT_GE(sm_ldb_load("block"), 0);
    sm_ldb_state_set("block", LDB_ACTIVE, 1);

    open("a b");
    EXPECT_STREQ(sm_n_fptr("item"), "shared");
    sm_n_putfield("item", "changed");
    sm_close_window();
    EXPECT_STREQ(sm_n_fptr("item"), "changed");
}

TEST_F(WindowStackTest, AResidentScreenKeepsItsDataUntilItIsDropped) {
    open("a");
    EXPECT_EQ(sm_load_screen("b"), 0);
    EXPECT_EQ(sm_issv("b"), 1);
    open("b");
    const ScreenHandle first_handle = current_screen->handle;
    sm_n_putfield("item", "kept");
    sm_close_window();

    reactions["b 128"] = [] { sm_n_bitop("item", BIT_SET, N_MDT); };
    ASSERT_EQ(sm_r_window("b", 1, 1), 0);
    EXPECT_STREQ(sm_n_fptr("item"), "kept");
    EXPECT_EQ(sm_n_bitop("item", BIT_TST, N_MDT), 0) << "it is reset after its entry function";
    EXPECT_NE(current_screen->handle, first_handle);

    open("b");
    EXPECT_STREQ(sm_n_fptr("item"), "initial") << "a second instance is read afresh";
    ASSERT_EQ(sm_r_form("b"), 0);
    EXPECT_EQ(stack(), "b");
    EXPECT_STREQ(sm_n_fptr("item"), "kept");

    sm_unload_screen("b");
    EXPECT_EQ(sm_issv("b"), 0);
    ASSERT_EQ(sm_r_form("b"), 0);
    EXPECT_STREQ(sm_n_fptr("item"), "initial");
}

TEST_F(WindowStackTest, AKeptScreenGetsItsMenuBack) {
    ASSERT_GE(sm_mnscript_load(MNL_APPLIC, system_menu_script), 0);
    define_screen("with_menu", format_text("menu_name = '%s'", system_main_menu));
    sm_load_screen("with_menu");
    for (int turn = 0; turn < 2; ++turn) {
        ASSERT_EQ(sm_r_form("with_menu"), 0);
        EXPECT_NE(menu_get_install(MNS_SCREEN), nullptr);
        sm_close_screen();
        EXPECT_EQ(menu_get_install(MNS_SCREEN), nullptr);
    }
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(WindowStackTest, ClosingAPaneClosesTheWholeSplitWindow) {
    splitter_hook_install([](int, int, void*) { return 0; });
    open("a");
    open_window("splitter = [{columns = 2, pane = [{column = 0, screen = 'b'}, {column = 1, screen = 'c'}]}]", "split");
    EXPECT_EQ(stack(), "a split+c+b");
    EXPECT_EQ(sm_close_window(), 0);
    EXPECT_EQ(stack(), "a");
}

TEST_F(WindowStackTest, SubmenusCloseWithTheirWindow) {
    open("a b c d");
    stack_top->flags.set(ScreenFlag::submenu);
    stack_top->below->flags.set(ScreenFlag::submenu);
    win_submenu_depth = 1;
    EXPECT_EQ(sm_close_window(), 0);
    EXPECT_EQ(stack(), "a");
    EXPECT_EQ(win_submenu_depth, 0);
}

TEST_F(WindowStackTest, EachScreenKeepsItsOwnCursorVisibility) {
    open("a b");
    sm_c_off();
    sm_flush();
    EXPECT_FALSE(terminal.cursor_visible());
    sm_close_window();
    sm_flush();
    EXPECT_TRUE(terminal.cursor_visible());
}

class WindowNoticesTest : public WindowStackTest {
protected:
    WindowNoticesTest() : WindowStackTest(Display::notices) {}
};

TEST_F(WindowNoticesTest, LoadingReadsTheScreenOnceAndHoldsItsWindow) {
    open("a");
    notices.clear();
    ASSERT_EQ(sm_load_screen("b"), 0);
    sm_unload_screen("b");

    std::erase_if(notices, [](const SentNotice& sent) {
        return sent.code != PX_EV_FORM_OPEN.code && sent.code != PX_EV_FORM_CLOSE.code &&
               sent.code != PX_EV_FORM_LOADING.code;
    });
    EXPECT_THAT(notices, ElementsAre(SentNotice{PX_EV_FORM_OPEN.code, 0}, SentNotice{PX_EV_FORM_LOADING.code, 1},
                                     SentNotice{PX_EV_FORM_CLOSE.code, 1}, SentNotice{PX_EV_FORM_LOADING.code, 0},
                                     SentNotice{PX_EV_FORM_CLOSE.code, 0}));
    EXPECT_EQ(stack(), "a");
    EXPECT_FALSE(current_screen->has(ScreenFlag::clear_area));
}

TEST_F(WindowStackTest, CancellingEndsTheProgramWithTheCodeGiven) {
    open("a");
    EXPECT_EXIT(sm_cancel(0), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(sm_cancel(3), testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace kov::test
