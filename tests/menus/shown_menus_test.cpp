// Menus as the window system is shown them: the bar in force with its submenus, and the toolbar.
#include <kov/menus.h>
#include <kov/screens.h>

#include "menus/application_menus.h"
#include "menus/menu/records.h"
#include "menus/menu_scripts.h"
#include "px/presentation_test.h"

namespace kov::test {
namespace {

using testing::ElementsAre;

class ShownMenus : public PresentationTest {
protected:
    ShownMenus() {
        define_menu_script("app", application_menus);
        define_menu_script("own", "[[menu]]\nname = 'own_bar'\nitem = [{name = 'mine', label = '&Mine'}]");
        EXPECT_EQ(sm_mnscript_load(MNL_APPLIC, "app"), MNERR_OK);
        EXPECT_EQ(sm_menu_install(MNS_APPLIC, MNL_ANY, nullptr, "main"), MNERR_OK);
        open_form("", "base");
        px_sync();
    }

    std::vector<std::string> bar() const { return menu_bar ? menu_bar->labels() : std::vector<std::string>{}; }
    std::vector<std::string> submenu(size_t entry) const {
        const FakeMenu* const menu = menu_bar ? menu_bar->entries.at(entry).submenu : nullptr;
        return menu ? menu->labels() : std::vector<std::string>{};
    }
    // By item name: a tool shows a picture or a button label of its own.
    std::vector<std::string> tools() const {
        std::vector<std::string> names;
        for (const FakeMenu::Entry& entry : toolbar ? toolbar->entries : std::vector<FakeMenu::Entry>{}) {
            names.push_back(*entry.item->name);
        }
        return names;
    }

    static void change(const char* menu, const char* item, int property, int number, const char* text = nullptr) {
        ASSERT_EQ(sm_n_mnitem_change(MNL_APPLIC, "app", menu, item, property, number, text), MNERR_OK);
    }
};

TEST_F(ShownMenus, AScreensBarReplacesTheApplicationsAndGoesWithIt) {
    EXPECT_THAT(bar(), ElementsAre("File", "Print", "Off"));
    open_screen("menu_script_file = 'own'", "lower");
    px_sync();
    EXPECT_THAT(bar(), ElementsAre("Mine"));
    open_screen("menu_name = 'file'", "upper");
    px_sync();
    EXPECT_THAT(bar(), ElementsAre("Save", "", "Again"));

    sm_close_window();
    px_sync();
    EXPECT_THAT(bar(), ElementsAre("Mine"));
    sm_close_window();
    px_sync();
    EXPECT_THAT(bar(), ElementsAre("File", "Print", "Off"));
    EXPECT_THAT(submenu(0), ElementsAre("Save", "", "Again"));
    EXPECT_THAT(tools(), ElementsAre("open", "save", "print"));
}

TEST_F(ShownMenus, ItemChangesReachTheBarAndTheToolbar) {
    change("main", "print", MNI_LABEL, 0, "Print all");
    change("file", "save", MNI_ORDER, 10);
    px_sync();
    EXPECT_THAT(bar(), ElementsAre("File", "Print all", "Off"));
    EXPECT_THAT(tools(), ElementsAre("save", "open", "print"));

    change("file", "open", MNI_DISPLAY_ON, DISPLAY_MENU);
    change("file", "save", MNI_DISPLAY_ON, DISPLAY_TOOL);
    px_sync();
    EXPECT_THAT(submenu(0), ElementsAre("", "Again", "Open"));
    EXPECT_THAT(tools(), ElementsAre("save", "print"));

    ASSERT_EQ(sm_n_mnitem_create(MNL_APPLIC, "app", "main", "print", MI_ACTION_BTTN, "help"), MNERR_OK);
    change("main", "help", MNI_LABEL, 0, "Help");
    change("main", "help", MNI_DISPLAY_ON, DISPLAY_BOTH);
    ASSERT_EQ(sm_n_mnitem_delete(MNL_APPLIC, "app", "main", "print"), MNERR_OK);
    px_sync();
    EXPECT_THAT(bar(), ElementsAre("File", "Help", "Off"));
    EXPECT_THAT(tools(), ElementsAre("save", "help"));

    change("main", "file", MNI_SUBMENU, 0, "missing");
    px_sync();
    EXPECT_THAT(tools(), ElementsAre("help")) << "the tools of a submenu that is no longer reached go";
}

TEST_F(ShownMenus, AFieldsPopUpBeatsTheScreens) {
    open_form(R"(
        popup_menu = "file"
        field = [{name = "own", type = "single_line_text", length = 3, menu_name = "main"},
                 {name = "plain", type = "single_line_text", line = 1, length = 3}]
    )");
    const auto popped_up = [this] {
        popup = nullptr;
        sm_popup_at_cur();
        work();
        return popup ? popup->labels() : std::vector<std::string>{"nothing"};
    };
    EXPECT_THAT(popped_up(), ElementsAre("File", "Print", "Off"));
    sm_n_gofield("plain");
    EXPECT_THAT(popped_up(), ElementsAre("Save", "", "Again"));
}

}  // namespace
}  // namespace kov::test
