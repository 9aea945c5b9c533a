#include "menus/menu/character_menus.h"

#include <gmock/gmock.h>

#include <kov/cursor.h>
#include <kov/keys.h>
#include <kov/menus.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "kpl/functions/rows.h"
#include "menus/menu_scripts.h"
#include "objects/options.h"
#include "runtime/scope_guard.h"
#include "screen/dialogue/control_strings.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr const char* menus = R"toml(
[[menu]]
name = "main"
item = [
    {label = "&Help", control = "^help", is_help = true},
    {label = "&File", submenu = "file"},
    {label = "Lines", submenu = "lines"},
    {label = "&Window", submenu = "windows"},
]
[[menu]]
name = "file"
entry_function = "^on_entry()"
item = [
    {type = "separator"},
    {label = "&Save", control = "^save", accelerator = "PF2"},
    {type = "separator"},
    {type = "separator"},
    {label = "&Wrap", type = "toggle", indicator = true, control = "^wrap"},
    {label = "&Recent", submenu = "recent"},
]
[[menu]]
name = "recent"
item = [{label = "&One", control = "^one"}, {label = "&Two", control = "^two"}]
[[menu]]
name = "lines"
item = [{type = "separator"}]
[[menu]]
name = "windows"
item = [{type = "window_list"}]
)toml";

std::function<void()> entry_action;

int on_entry() {
    if (entry_action) entry_action();
    return 0;
}

int saves = 0;
int save() {
    ++saves;
    return 0;
}

class CharacterMenus : public SessionTest {
protected:
    CharacterMenus() {
        install_kpl_functions({KPL_FUNCTION(on_entry, "()")});
        define_menu_script("app", menus);
        sm_mnscript_load(MNL_APPLIC, "app");
        sm_menu_install(MNS_APPLIC, MNL_APPLIC, "app", "main");
        screen = &open_screen("title = 'Orders'\nfield = [{line = 12, column = 0, length = 5, menu_name = 'recent'}]");
    }

    // The control string that the scripted user chooses.
    std::string chosen() {
        terminal.press(PF9);
        const int key = sm_input(IN_AUTO);
        EXPECT_EQ(stack_top, screen);
        EXPECT_FALSE(menu_char_is_open());
        return key == JCTL ? app_lookup_ctrl(JCTL).value_or("unbound") : key == PF9 ? "nothing" : sm_keylabel(key);
    }

    screen_rec* screen;
};

TEST_F(CharacterMenus, TheBarShowsWhatCanBeChosenWithHelpAtTheRight) {
    sm_flush();
    EXPECT_EQ(terminal.line(0), "==  File  Window" + std::string(60, ' ') + "Help");
    sm_mnitem_change(MNL_APPLIC, "app", "main", 1, MNI_LABEL, 0, "Datei");
    sm_flush();
    EXPECT_THAT(terminal.line(0), testing::StartsWith("==  Datei  Window"));
}

TEST_F(CharacterMenus, PullDownsOpenAndAnItemIsChosen) {
    terminal.press(ALTF).then([&] {
        EXPECT_THAT(terminal.line(2), HasSubstr("|   Save    PF2 |"));
        EXPECT_THAT(terminal.line(3), HasSubstr("| ------------- |"));
        EXPECT_THAT(terminal.line(4), HasSubstr("| X Wrap        |"));
        EXPECT_THAT(terminal.line(5), HasSubstr("|   Recent  --> |"));
    });
    terminal.type("r").press({DARR, NL});
    EXPECT_EQ(chosen(), "^two");
    sm_flush();
    EXPECT_THAT(terminal.text(), Not(HasSubstr("Save")));
}

TEST_F(CharacterMenus, ExitLeavesTheMenuAndNotTheScreen) {
    terminal.press({MNBR, RARR, DARR, EXIT});
    EXPECT_EQ(chosen(), "nothing");
    terminal.press(EXIT);
    EXPECT_EQ(chosen(), "Esc");
}

TEST_F(CharacterMenus, TheWindowListSelectsByNumber) {
    screen = &open_screen("field = [{line = 0, column = 0, length = 1}]", "second");
    terminal.press(ALTW).then([&] { EXPECT_THAT(terminal.line(2), HasSubstr("second")); }).press(NL);
    EXPECT_EQ(chosen(), "^wselect 1");
}

TEST_F(CharacterMenus, WhatDoesNotFitTheBarMovesToASubmenu) {
    const ScopedValue system_item_off(options[MB_SYSTEM], 1);
    sm_resize(25, 20);
    sm_mnitem_change(MNL_APPLIC, "app", "main", 3, MNI_LABEL, 0, "Windows list");
    sm_flush();
    EXPECT_EQ(terminal.line(0), "File  More      Help");
    terminal.press({MNBR, RARR, NL}).then([&] { EXPECT_THAT(terminal.text(), HasSubstr("Windows")); }).press(EXIT);
    EXPECT_EQ(chosen(), "nothing");
}

TEST_F(CharacterMenus, ApplicationCodeSeesItsOwnScreenAndMayFreeTheOpenMenu) {
    bool entered = false;
    entry_action = [&] {
        entered = true;
        EXPECT_EQ(current_screen, screen);
        sm_mnscript_unload(MNL_APPLIC, "app");
    };
    terminal.press(ALTF).type("s");
    EXPECT_EQ(chosen(), "^save");
    EXPECT_TRUE(entered);
    entry_action = nullptr;
}

TEST_F(CharacterMenus, APopUpOpensAtTheCursor) {
    sm_popup_at_cur();
    terminal.then([&] { EXPECT_THAT(terminal.line(14), HasSubstr("One")); }).type("t");
    EXPECT_EQ(chosen(), "^two");
    sm_popup_at_cur();
    terminal.press(EXIT);
    EXPECT_EQ(chosen(), "nothing");
}

TEST_F(CharacterMenus, AnAcceleratorRunsItsControlStringInTheDialogue) {
    install_kpl_functions({KPL_FUNCTION(save, "()")});
    define_screen("orders", "title = 'Orders'\nfield = [{line = 12, column = 0, length = 5}]");
    saves = 0;
    terminal.press({PF2, PF2}).then([] {
        EXPECT_EQ(saves, 2);
        EXPECT_EQ(sm_mnitem_change(MNL_APPLIC, "app", "file", 1, MNI_ACCEL_ACTIVE, 0, nullptr), MNERR_OK);
    });
    terminal.press(PF2).then([] { EXPECT_EQ(saves, 2) << "an accelerator that is off is an ordinary key"; });
    terminal.press(CLAPP).type("y");
    sm_jtop("orders");
    EXPECT_EQ(terminal.keys_missed(), 0);
}

}  // namespace
}  // namespace kov::test
