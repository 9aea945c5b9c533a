#include "menus/tabs/tab.h"

#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/properties.h>
#include <kov/screens.h>

#include "array_test.h"
#include "kpl/functions/registry.h"
#include "menus/tabs/card_functions.h"
#include "objects/ids.h"
#include "objects/names.h"
#include "runtime/display_hook.h"

namespace kov::test {
namespace {

using testing::ElementsAre;

Texts events;

int note_event(int card, int flags) {
    const char* what = flags & K_ENTRY ? "enter " : flags & K_EXIT ? "exit " : flags & K_EXPOSE ? "expose " : "hide ";
    events.push_back(what + std::string(obj_from_id(card)->object_name()));
    return 0;
}

std::string card_source(const std::string& name) {
    return "[[field]]\ntype = 'tab_card'\nname = '" + name + "'\ntext = '" + name +
           "'\ncard_entry_func = 'note'\ncard_exit_func = 'note'\nhide_function = 'note'\nexpose_function = 'note'\n";
}

// The control "outer" has the cards one and two; on two lies the control "inner" with the cards x and y.
screen_rec& open_tabs() {
    events.clear();
    install_functions(HookKind::tab_card, {hook_row("note", note_event)});
    return open_screen(card_source("one") + card_source("two") + card_source("x") + card_source("y") + R"(
        [[field]]
        name = "on_one"
        text = "first page"
        line = 3
        column = 3
        card = "one"
        [[field]]
        name = "on_x"
        text = "inner page"
        line = 6
        column = 5
        card = "x"
        [[box]]
        type = "tab_control"
        name = "outer"
        line = 1
        column = 1
        lines = 10
        columns = 30
        members = ["one", "two"]
        [[box]]
        type = "tab_control"
        name = "inner"
        line = 4
        column = 3
        lines = 5
        columns = 20
        members = ["x", "y"]
        card = "two")");
}

box_rec& box_named(const char* name) { return *object_cast<box_rec>(obj_find_by_name(*current_screen, name)); }
tab_control_rec& control(const char* name) { return *tab_get_control_record(box_named(name)); }

using TabTest = SessionTest;

TEST_F(TabTest, ChangingTheCardRunsItsFunctionsInOrder) {
    open_tabs();
    sm_n_gofield("on_one");
    terminal.then([&] {
        EXPECT_THAT(std::exchange(events, {}), ElementsAre("expose one", "enter one"));
        EXPECT_THAT(terminal.text(), testing::HasSubstr("first page"));
    });
    terminal.press(NCARD).then([&] {
        EXPECT_THAT(terminal.text(), testing::Not(testing::HasSubstr("first page")));
        EXPECT_THAT(terminal.text(), testing::HasSubstr("inner page"));
        EXPECT_THAT(std::exchange(events, {}),
                    ElementsAre("exit one", "hide one", "expose two", "expose x", "enter two", "enter x"));
    });
    terminal.press(XMIT);
    sm_input(IN_AUTO);

    events.clear();
    sm_close_screen();
    EXPECT_THAT(events, testing::IsSupersetOf({"hide x", "hide two"}));
}

TEST_F(TabTest, AWidgetIsHiddenWhenEitherCardIsNotCurrent) {
    open_tabs();
    const field_rec& field = field_named("on_x");
    EXPECT_TRUE(tab_widget_hidden(field));
    EXPECT_TRUE(tab_raise_card(field_named("two")));
    EXPECT_FALSE(tab_raise_card(field_named("two")));
    EXPECT_FALSE(tab_widget_hidden(field));
    tab_raise_card(field_named("y"));
    EXPECT_TRUE(tab_widget_hidden(field));
    EXPECT_FALSE(tab_is_on_hidden_card(field, true));
}

TEST_F(TabTest, AControlCannotComeToLieOnItself) {
    open_tabs();
    tab_add_widget_to_card(tab_get_card_record(field_named("x")), box_named("outer"));
    EXPECT_EQ(tab_get_card_of_widget(box_named("outer")), nullptr);
    EXPECT_EQ(tab_move_widget(box_named("inner"), field_named("two"), 0), -1);
    EXPECT_EQ(tab_move_widget(box_named("inner"), field_named("on_x"), 0), -2);
}

TEST_F(TabTest, TabsThatFindNoRoomPileUp) {
    open_tabs();
    EXPECT_EQ(tab_move_widget(box_named("outer"), field_named("y"), 9), 2);
    box_named("outer").right = 8;
    tab_select_default_card(box_named("outer"));
    EXPECT_EQ(field_named("one").first().column, 2);
    EXPECT_EQ(field_named("two").first().column, field_named("y").first().column);
}

TEST_F(TabTest, DeletingACardTakesItsContentsAndShowsTheNext) {
    screen_rec& screen = open_tabs();
    tab_raise_card(field_named("two"));
    tab_visibility_pass(0);
    events.clear();

    EXPECT_EQ(sm_obj_delete("two"), 0);
    EXPECT_THAT(events, testing::Contains("hide two"));
    EXPECT_EQ(screen.fields.size(), 2u);
    EXPECT_EQ(screen.boxes.size(), 1u);
    EXPECT_TRUE(tab_is_current_card(field_named("one")));
}

TEST_F(TabTest, AControlMovesWithEverythingOnIt) {
    open_tabs();
    tab_move_control(box_named("outer"), -1, -1);
    EXPECT_EQ(field_named("on_x").first().line, 5);
    EXPECT_EQ(field_named("x").first().line, 3);
    EXPECT_EQ(box_named("inner").left, 2);
}

TEST_F(TabTest, AFunctionThatClosesTheScreenStopsThePass) {
    open_screen("lines = 20\ncolumns = 60");
    open_tabs();
    install_functions(HookKind::tab_card, {hook_row(
                                              "close", +[](int, int) { return sm_close_window(); })});
    scr_item_set_text(field_named("two").items, ItemCode::card_expose_function, "close");
    tab_raise_card(field_named("two"));
    EXPECT_EQ(tab_visibility_pass(0), -1);
    EXPECT_EQ(sm_wcount(), 0);
}

TEST_F(NoticeSessionTest, ADeckLosesItsTabsButKeepsACurrentCard) {
    open_tabs();
    notices.clear();
    control("outer").options = TabOption::deck;
    tab_select_default_card(box_named("outer"));
    std::erase_if(notices, [](const SentNotice& notice) { return notice.code != PX_EV_FORWARD_1000.code; });
    const SentNotice removed{PX_EV_FORWARD_1000.code, tab_request_delete};
    EXPECT_THAT(notices, ElementsAre(removed, removed, SentNotice{PX_EV_FORWARD_1000.code, tab_request_select}));
    EXPECT_EQ(control("outer").current, 0);
}

}  // namespace
}  // namespace kov::test
