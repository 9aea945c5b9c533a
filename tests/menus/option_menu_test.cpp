#include "menus/choices/option_menu.h"

#include <gmock/gmock.h>

#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/menus.h>

#include "fields/reference.h"
#include "kpl/functions/rows.h"
#include "objects/ids.h"
#include "runtime/display_hook.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr const char* colours =
    "drop_down_source = 'PV_CONSTANT_DATA', drop_down_data = ['red', 'green', 'blue', 'grey']";

std::string screen_with(const std::string& settings, const std::string& type = "option_menu") {
    return "field = [{name = 'choice', line = 2, column = 4, length = 6, type = '" + type + "', " + settings +
           "}, {name = 'next', line = 12, column = 0, length = 1}]";
}

std::string from_screen(const std::string& name) {
    return screen_with("drop_down_source = 'PV_EXTERNAL_SCREEN', drop_down_screen = '" + name + "'");
}

std::string shown() { return ref_get_text(*ref_resolve("choice")); }

class OptionMenu : public SessionTest {
protected:
    std::string after(std::initializer_list<int> keys) {
        terminal.press(keys).press(PF1);
        EXPECT_EQ(sm_input(IN_AUTO), PF1);
        return shown();
    }

    static std::vector<std::string> choices() { return menu_opt_build_list(field_named("choice"), false)->choices; }
};

TEST_F(OptionMenu, ArrowsAndLettersStepAndWrap) {
    open_screen(screen_with(colours + std::string(", text = 'none'")));
    EXPECT_EQ(after({DARR}), "red");
    EXPECT_EQ(after({UARR}), "grey");
    EXPECT_EQ(after({DARR}), "red");
    EXPECT_EQ(after({'G', 'g'}), "grey");
    EXPECT_EQ(after({'g'}), "green");
    EXPECT_EQ(after({'x', DELE}), "green");
    EXPECT_EQ(terminal.bells, 2);
}

TEST_F(OptionMenu, AComboBoxIsTypedInto) {
    open_screen(screen_with(colours, "combo_box"));
    EXPECT_EQ(after({'g', 'o'}), "go");
}

TEST_F(OptionMenu, ItsOwnOccurrencesScrollIntoView) {
    open_screen(screen_with("max_occurrences = 9, text = ['a', 'b', 'c']"));
    EXPECT_TRUE(menu_opt_is_static(field_named("choice")));
    EXPECT_EQ(after({UARR}), "c");
    EXPECT_THAT(choices(), ElementsAre("a", "b", "c"));
    sm_i_putfield("choice", 4, "d");
    EXPECT_EQ(after({DARR}), "d");
}

TEST_F(OptionMenu, TheListWindowPreviewsAndAccepts) {
    screen_rec& screen = open_screen(screen_with(colours + std::string(", text = 'green'")));
    terminal.press(OPTDN).then([&] { EXPECT_THAT(terminal.line(8), HasSubstr("|grey  |")); });
    terminal.press(DARR).then([&] { EXPECT_EQ(ref_get_text(*ref_resolve_on_screen(screen, "choice")), "blue"); });
    EXPECT_EQ(after({DARR, NL}), "grey");
    EXPECT_EQ(stack_top, &screen);
    EXPECT_EQ(screen.current_element->field, &field_named("next"));
}

int asking_widget = 0;
int note_widget() { return (asking_widget = sm_optmnu_id()), 0; }

TEST_F(OptionMenu, FillsFromAnotherScreen) {
    install_kpl_functions({KPL_FUNCTION(note_widget, "()")});
    define_screen("source", R"toml(
        entry_function = "note_widget()"
        field = [{line = 0, column = 0, length = 3, text = "one"}, {line = 1, column = 0, length = 3, elements = 3, text = ["two"]}]
    )toml");
    screen_rec& screen = open_screen(from_screen("source"));
    EXPECT_THAT(choices(), ElementsAre("one", "two", "", ""));
    EXPECT_EQ(stack_top, &screen);
    EXPECT_EQ(obj_from_id(asking_widget), &field_named("choice"));

    menu_opt_mode(1);
    menu_opt_free_list(field_named("choice"), true);
    EXPECT_THAT(choices(), ElementsAre("one", "two"));
    menu_opt_mode(0);
}

TEST_F(OptionMenu, ASourceThatNamesItselfOrIsMissingEnds) {
    define_screen("loop", from_screen("loop"));
    screen_rec& screen = open_screen(from_screen("loop"));
    EXPECT_THAT(choices(), ElementsAre("", ""));
    EXPECT_EQ(stack_top, &screen);

    open_screen(from_screen("missing"), "other");
    EXPECT_EQ(menu_opt_build_list(field_named("choice"), false), nullptr);
    EXPECT_THAT(last_message(), HasSubstr("missing"));
}

TEST_F(NoticeSessionTest, TheNativeListOfAnOptionMenuIsDrivenByKeys) {
    open_screen(screen_with(colours + std::string(", text = 'green', drop_down_size = 3")));
    static const DisplayHook recorder = display_hook;
    display_hook = [](unsigned code, int argument, void* data) {
        return recorder(code, argument, data) + (code == PX_EV_OPTMENU_OPEN.code);
    };
    terminal.press({SPGU, LARR, NL});
    int key = OPTDN;
    EXPECT_EQ(menu_opt_key(key), 0);
    EXPECT_EQ(key, TAB);
    EXPECT_EQ(shown(), "blue");

    const unsigned open = PX_EV_OPTMENU_OPEN.code, select = PX_EV_OPTMENU_SELECT.code, mark = PX_EV_FIELD_MARK.code;
    std::erase_if(notices, [&](SentNotice notice) {
        return notice.code != open && notice.code != select && notice.code != mark;
    });
    EXPECT_EQ(notices,
              (std::vector<SentNotice>{{open, 1}, {select, 2}, {select, 4}, {select, 3}, {mark, 0}, {open, 0}}));

    terminal.press(EXIT);
    EXPECT_EQ(menu_opt_key(key = ZOOM), -2);
}

}  // namespace
}  // namespace kov::test
