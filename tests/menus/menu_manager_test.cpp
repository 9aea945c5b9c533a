#include <gmock/gmock.h>

#include <kov/cursor.h>
#include <kov/keys.h>
#include <kov/properties.h>
#include <kov/screens.h>

#include "menus/application_menus.h"
#include "menus/menu/manager.h"
#include "menus/menu/records.h"
#include "menus/menu_scripts.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/setup/key_tables.h"
#include "screen/dialogue/control_strings.h"
#include "screen/windows/extension_hooks.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using testing::Contains;
using testing::ElementsAre;

class MenuManager : public NoticeSessionTest {
protected:
    MenuManager() {
        define_menu_script("app", application_menus);
        define_menu_script("own", "[[menu]]\nname = 'own_bar'");
        EXPECT_EQ(sm_mnscript_load(MNL_APPLIC, "app"), MNERR_OK);
        EXPECT_EQ(install(MNS_APPLIC, "main"), MNERR_OK);
        notices.clear();
    }

    static int install(int scope, const char* menu) { return sm_menu_install(scope, MNL_ANY, nullptr, menu); }
    static std::string name_of(const menu_install_rec* install) { return install ? *install->menu()->name : "none"; }
    static std::string bar() { return name_of(menu_bar_install()); }

    static int change(const char* menu, const char* item, int property, int number, const char* text = nullptr) {
        return sm_n_mnitem_change(MNL_APPLIC, "app", menu, item, property, number, text);
    }
    static int get(const char* menu, const char* item, int property) {
        return sm_n_mnitem_get_int(MNL_APPLIC, "app", menu, item, property);
    }

    static std::vector<std::string> toolbar() {
        std::vector<std::string> names;
        for (const menu_toolbar_entry& entry : menu_bar_install()->root.toolbar) names.push_back(*entry.item->name);
        return names;
    }

    // What was sent since the last call, apart from the redrawing of the bar.
    std::vector<SentNotice> take_notices() {
        std::erase(notices, SentNotice{PX_EV_MENU_RECORD.code, 0});
        return std::exchange(notices, {});
    }
};

template <typename Data>
SentNotice sent(Notice<Data> notice, int argument = 0) {
    return {notice.code, argument};
}

TEST(MenuKeySets, AreSwitchedByNameAndAnswerTheirPreviousState) {
    key_table_new().name = "editing";  // empty, so it labels no key of later tests
    EXPECT_EQ(menu_key_set_enable("editing", false), 1);
    EXPECT_EQ(menu_key_set_enable("editing", false), 0);
    EXPECT_FALSE(key_table_find("editing")->active);
    EXPECT_EQ(menu_key_set_enable("editing", true), 0);
    EXPECT_TRUE(key_table_find("editing")->active);
    EXPECT_EQ(menu_key_set_enable("missing", true), -1);
}

TEST_F(MenuManager, OverridesStackAndOtherScopesReplace) {
    EXPECT_EQ(install(MNS_OVERRIDE, "file") + install(MNS_OVERRIDE, "other"), MNERR_OK);
    EXPECT_THAT(notices, Contains(sent(PX_EV_MENU_INSTALL, MNS_OVERRIDE)).Times(2));
    EXPECT_EQ(bar(), "other");
    sm_menu_remove(MNS_OVERRIDE);
    EXPECT_EQ(bar(), "file");
    sm_menu_remove(MNS_OVERRIDE);
    EXPECT_EQ(bar(), "main");
    EXPECT_EQ(sm_menu_remove(MNS_OVERRIDE), MNERR_EMPTY_SCOPE);

    EXPECT_EQ(sm_menu_install(MNS_APPLIC, MNL_APPLIC, "app", "other"), MNERR_OK);
    EXPECT_EQ(sm_menu_install(MNS_APPLIC, MNL_APPLIC, sm_inst_script(MNS_APPLIC), nullptr), MNERR_OK);
    EXPECT_EQ(bar(), "main");
    EXPECT_EQ(install(MNS_APPLIC, "missing"), MNERR_MENU);
    EXPECT_EQ(bar(), "none") << "the old menu has gone all the same";
    EXPECT_EQ(install(MNS_SCREEN, "main"), MNERR_LOCATION);
    EXPECT_EQ(install(MNS_SCOPES, "main"), MNERR_NOT_SUPPORTED);
}

TEST_F(MenuManager, TheSystemBarIsToggledUnlessLockedOrOverridden) {
    install(MNS_SYSTEM, "other");
    menu_toggle_menu_bar_key(SFTS);
    EXPECT_EQ(bar(), "other");
    menu_toggle_menu_bar_key(SFTS);
    menu_save_restore_bar_state(-1);
    menu_toggle_menu_bar_key(SFTS);
    EXPECT_EQ(bar(), "other");
    menu_save_restore_bar_state(0);
    install(MNS_OVERRIDE, "file");
    menu_toggle_menu_bar_key(SFTS);
    sm_menu_remove(MNS_OVERRIDE);
    EXPECT_EQ(bar(), "main");
}

TEST_F(MenuManager, AScreensBarReplacesTheApplicationsAndGoesWithIt) {
    static int bars_announced = 0;
    database_hook = [](DatabaseEvent event, int, int, int, const void*) {
        bars_announced += event == DatabaseEvent::menu_bar_changed;
        return 0;
    };
    open_screen("", "base");
    ASSERT_EQ(sm_mnscript_unload(MNL_APPLIC, "none"), MNERR_SCRIPT);
    open_screen("menu_script_file = 'own'", "lower");
    EXPECT_EQ(bar(), "own_bar");
    EXPECT_EQ(bars_announced, 1);
    EXPECT_EQ(sm_menu_bar_error(), MNERR_OK) << "the screen's menu is the last request";
    open_screen("menu_name = 'other'", "upper");
    EXPECT_EQ(bar(), "other");
    sm_close_window();
    EXPECT_EQ(bar(), "own_bar");
    sm_close_window();
    EXPECT_EQ(bar(), "main");
    EXPECT_TRUE(messages.empty());
}

TEST_F(MenuManager, FreeingAMenuVoidsEvenTheInstallsThatAreOutOfSight) {
    open_screen("menu_name = 'other'", "covered");
    open_screen("menu_script_file = 'own'", "top");
    install(MNS_OVERRIDE, "other");
    install(MNS_OVERRIDE, "file");
    ASSERT_EQ(sm_menu_delete(MNL_APPLIC, "app", "other"), MNERR_OK);
    EXPECT_THAT(notices, Contains(sent(PX_EV_MENU_DELETE)).Times(2));
    sm_menu_remove(MNS_OVERRIDE);
    sm_close_window();
    EXPECT_EQ(bar(), "main");

    EXPECT_EQ(sm_mnscript_unload(MNL_APPLIC, "app"), MNERR_OK);
    EXPECT_EQ(bar(), "none");
    EXPECT_EQ(sm_mnscript_unload(MNL_APPLIC, "app"), MNERR_SCRIPT);
}

TEST_F(MenuManager, AFieldsPopUpBeatsTheScreensWhichBeatsTheBar) {
    const auto popup = [] {
        menu_popup_request = {};
        sm_popup_at_cur();
        return name_of(menu_get_popup());
    };
    open_screen(R"(
        popup_menu = "popup"
        field = [{name = "own", line = 0, column = 0, length = 3, menu_name = "file"}, {name = "plain", line = 1, column = 0, length = 3}]
    )");
    EXPECT_EQ(popup(), "file");
    EXPECT_TRUE(menu_get_popup()->root.toolbar.empty());
    sm_prop_set_str(sm_prop_id("own"), PR_MENU_NAME, "unreachable");
    EXPECT_EQ(popup(), "unreachable");
    sm_n_gofield("plain");
    EXPECT_EQ(popup(), "popup");
    sm_prop_set_str(obj_id_of(*current_screen), PR_POPUP_MENU, "other");
    EXPECT_EQ(popup(), "other");
    open_screen("", "without");
    EXPECT_EQ(popup(), "main");
}

TEST_F(MenuManager, AcceleratorsReachActiveItemsThroughCycles) {
    open_screen("");
    EXPECT_EQ(menu_try_accelerator(PF2), JCTL);
    EXPECT_EQ(app_lookup_ctrl(JCTL), "^save");
    EXPECT_EQ(menu_try_accelerator(PF3), PF3);
    change("file", "save", MNI_ACCEL_ACTIVE, 0);
    EXPECT_EQ(menu_try_accelerator(PF2), PF2);
}

TEST_F(MenuManager, MnemonicsFollowTheBar) {
    EXPECT_EQ(menu_mnemonic_state('f'), MnemonicState::active);
    EXPECT_EQ(menu_mnemonic_state('o'), MnemonicState::inactive);
    EXPECT_EQ(menu_mnemonic_state('s'), MnemonicState::none);
    change("main", "file", MNI_MNEMONIC, 1000000);
    EXPECT_EQ(menu_mnemonic_state('f'), MnemonicState::none);
}

TEST_F(MenuManager, TheToolbarIsInOrderOfNumberThenOfPlace) {
    EXPECT_THAT(toolbar(), ElementsAre("open", "save", "print"));
    change("file", "open", MNI_ORDER, 100);
    EXPECT_THAT(toolbar(), ElementsAre("save", "open", "print"));
    EXPECT_THAT(take_notices(), ElementsAre(sent(PX_EV_MENU_ITEM_REMOVE, 2), sent(PX_EV_MENU_ITEM_ADD, 2)));

    change("file", "open", MNI_DISPLAY_ON, DISPLAY_MENU);
    EXPECT_THAT(take_notices(), ElementsAre(sent(PX_EV_MENU_ITEM_ADD, 1), sent(PX_EV_MENU_ITEM_REMOVE, 2)));
    change("file", "line", MNI_DISPLAY_ON, DISPLAY_BOTH);
    sm_n_mnitem_delete(MNL_APPLIC, "app", "main", "print");
    EXPECT_THAT(toolbar(), ElementsAre("save", "line"));
    EXPECT_THAT(take_notices(), ElementsAre(sent(PX_EV_MENU_ITEM_ADD, 2), sent(PX_EV_MENU_ITEM_REMOVE, 4)));

    change("main", "file", MNI_SUBMENU, 0, "other");
    EXPECT_TRUE(toolbar().empty());
    EXPECT_THAT(take_notices(), ElementsAre(sent(PX_EV_MENU_ITEM_REMOVE, 2), sent(PX_EV_MENU_ITEM_REMOVE, 2),
                                            sent(PX_EV_MENU_REMOVE), sent(PX_EV_MENU_ITEM_PROPERTY, MNI_SUBMENU)));
}

TEST_F(MenuManager, MenusBuiltAtRunTimeJoinTheInstalledTree) {
    ASSERT_EQ(sm_n_mnitem_create(MNL_APPLIC, "app", "main", "print", MI_SUBMENU, "new"), MNERR_OK);
    EXPECT_THAT(take_notices(), ElementsAre(sent(PX_EV_MENU_ITEM_ADD, 7)));
    change("main", "new", MNI_SUBMENU, 0, "made");
    ASSERT_EQ(sm_menu_create(MNL_APPLIC, "app", "made"), MNERR_OK);
    const menu_node_rec& root = *menu_bar_install()->root.node;
    const menu_instance_rec& instance = *root.instance_of(*root.menu->items.at(1));
    ASSERT_TRUE(instance.node);
    EXPECT_EQ(instance.node->menu->name, "made");

    sm_menu_change(MNL_APPLIC, "app", "made", MNI_INDICATOR, 1, nullptr);
    sm_mnitem_create(MNL_APPLIC, "app", "made", -1, MI_TOGGLE_BTTN, "toggle");
    EXPECT_EQ(get("made", "toggle", MNI_INDICATOR) + get("made", "toggle", MNI_ACTIVE), 2);
    EXPECT_EQ(sm_mnitem_create(MNL_APPLIC, "app", "made", 0, MI_ACTION_BTTN, "toggle"), MNERR_DATA);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(sm_mnitem_create(MNL_APPLIC, "app", "made", 0, MI_SEPARATOR, nullptr), MNERR_OK);
    EXPECT_EQ(sm_menu_get_int(MNL_APPLIC, "app", "made", MN_NUM_ITEMS), 3);

    sm_menu_delete(MNL_APPLIC, "app", "made");
    EXPECT_FALSE(instance.node);
}

TEST_F(MenuManager, ChangesAreChecked) {
    sm_mnitem_create(MNL_APPLIC, "app", "file", -1, MT_EDIT_SPECIAL, "special");
    notices.clear();
    const struct {
        const char* item;
        int property, number, result;
    } cases[] = {
        {"line", MNI_LABEL, 0, MNERR_DATA},      {"line", MNI_TYPE, 1, MNERR_READ_ONLY},
        {"line", MNI_SEP_STYLE, 9, MNERR_DATA},  {"line", MNI_SEP_STYLE, 25, MNERR_DATA},
        {"line", MNI_SEP_STYLE, 32, MNERR_DATA}, {"save", MNI_ACTIVE, 2, MNERR_DATA},
        {"save", MNI_DISPLAY_ON, 1, MNERR_DATA}, {"save", MN_TEAR, 1, MNERR_DATA},
        {"special", MNI_NAME, 0, MNERR_DATA},    {"nobody", MNI_ACTIVE, 0, MNERR_ITEM},
        {"save", MNI_ACTIVE, 1, MNERR_OK},
    };
    for (const auto& [item, property, number, result] : cases) {
        EXPECT_EQ(change("file", item, property, number, "text"), result) << item << ' ' << property;
    }
    EXPECT_TRUE(notices.empty()) << "nothing has really changed";
    EXPECT_EQ(change("file", "line", MNI_SEP_STYLE, 24), MNERR_OK);
    EXPECT_EQ(get("file", "line", MNI_SEP_STYLE), 24);
    EXPECT_EQ(sm_mnitem_change(MNL_ANY, "app", "file", 0, MNI_ACTIVE, 0, nullptr), MNERR_LOCATION);
}

TEST_F(MenuManager, GettersTellWhyTheyFail) {
    EXPECT_EQ(get("file", "save", MNI_LABEL), -1);
    EXPECT_EQ(sm_menu_bar_error(), MNERR_DATA);
    EXPECT_EQ(sm_mnitem_get_str(MNL_APPLIC, "app", "file", 0, MNI_MEMO), nullptr);
    EXPECT_EQ(sm_menu_bar_error(), MNERR_NULL);
    change("file", "save", MNI_MEMO, 0, std::string(300, 'm').c_str());
    EXPECT_EQ(sm_mnitem_get_str(MNL_APPLIC, nullptr, "file", 0, MNI_MEMO), std::string(255, 'm'));

    menu_manager_active = false;
    EXPECT_EQ(sm_menu_remove(MNS_APPLIC), MNERR_NOT_SUPPORTED);
    EXPECT_EQ(sm_menu_bar_error(), MNERR_OK);
}

TEST_F(MenuManager, EverySubmenuOfTheSystemBarExists) {
    ASSERT_EQ(sm_mnscript_load(MNL_APPLIC, system_menu_script) + sm_mnscript_load(MNL_APPLIC, "smoptmen"), MNERR_OK);
    ASSERT_EQ(install(MNS_SYSTEM, system_main_menu), MNERR_OK);
    for (const auto& branch : menu_get_install(MNS_SYSTEM)->root.node->children)
        EXPECT_TRUE(branch->node) << *branch->item->name;
}

TEST_F(MenuManager, UnloadingTheMenuInForceFallsBackInOrder) {
    define_menu_script("over", "[[menu]]\nname = 'over_bar'");
    define_menu_script("sys", "[[menu]]\nname = 'sys_bar'");
    ASSERT_EQ(sm_mnscript_load(MNL_APPLIC, "over") + sm_mnscript_load(MNL_APPLIC, "sys"), MNERR_OK);
    open_screen("menu_script_file = 'own'");
    install(MNS_SYSTEM, "sys_bar");
    install(MNS_OVERRIDE, "over_bar");
    menu_save_restore_bar_state(1);
    EXPECT_EQ(bar(), "over_bar");
    sm_mnscript_unload(MNL_APPLIC, "over");
    EXPECT_EQ(bar(), "sys_bar");
    menu_save_restore_bar_state(0);
    EXPECT_EQ(bar(), "own_bar");
    sm_mnscript_unload(MNL_SCREEN, "own");
    EXPECT_EQ(bar(), "main");
    sm_mnscript_unload(MNL_APPLIC, "app");
    EXPECT_EQ(bar(), "sys_bar");
    EXPECT_EQ(menu_bar_scope(), MNS_SYSTEM);
}

TEST_F(MenuManager, ReadOnlyPropertiesAndTheScriptInForce) {
    EXPECT_EQ(sm_menu_change(MNL_APPLIC, "app", "file", MN_NAME, 0, "renamed"), MNERR_READ_ONLY);
    EXPECT_EQ(sm_menu_change(MNL_APPLIC, "app", "file", MN_NUM_ITEMS, 1, nullptr), MNERR_READ_ONLY);
    EXPECT_STREQ(sm_menu_get_str(MNL_APPLIC, "app", "file", MN_NAME), "file");
    EXPECT_EQ(sm_inst_script(MNS_SCOPES), nullptr);
    EXPECT_EQ(sm_menu_bar_error(), MNERR_DATA);
    EXPECT_STREQ(sm_inst_script(MNS_APPLIC), nullptr) << "installed without a script name";
    sm_menu_install(MNS_APPLIC, MNL_APPLIC, "app", "main");
    EXPECT_STREQ(sm_inst_script(MNS_APPLIC), "app");
    EXPECT_EQ(sm_menu_bar_error(), MNERR_OK);

    ASSERT_EQ(sm_menu_delete(MNL_APPLIC, "app", "file"), MNERR_OK);
    EXPECT_STREQ(sm_n_mnitem_get_str(MNL_APPLIC, "app", "main", "file", MNI_SUBMENU), "file");
    EXPECT_FALSE(menu_bar_install()->root.node->instance_of(*menu_bar_install()->menu()->items[0])->node);
}

TEST_F(MenuManager, AKeyIsShownByItsLabelElseByItsName) {
    EXPECT_STREQ(sm_keylabel(XMIT), "Ctrl T") << "from the key file";
    EXPECT_STREQ(sm_keylabel(PF2), "PF2");
}

}  // namespace
}  // namespace kov::test
