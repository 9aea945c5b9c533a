#include <kov/menus.h>

#include "px/presentation_test.h"

namespace kov::test {
namespace {

using testing::ElementsAre;

class MenuBar : public PresentationTest {
protected:
    MenuBar() {
        open_form(R"(field = [{name = "a", type = "single_line_text", length = 8}])");
        sm_menu_create(MNL_APPLIC, "script", "bar");
        for (const char* name : {"open", "save"}) {
            sm_n_mnitem_create(MNL_APPLIC, "script", "bar", nullptr, MI_ACTION_BTTN, name);
            sm_n_mnitem_change(MNL_APPLIC, "script", "bar", name, MNI_LABEL, 0, name);
        }
        sm_menu_install(MNS_APPLIC, MNL_APPLIC, "script", "bar");
        px_sync();
        sent.clear();
    }
};

TEST_F(MenuBar, AnItemChangedOftenIsSentOnceForEachProperty) {
    for (const char* label : {"a", "b", "Save"}) {
        sm_n_mnitem_change(MNL_APPLIC, "script", "bar", "save", MNI_LABEL, 0, label);
        for (const int active : {0, 1}) sm_n_mnitem_change(MNL_APPLIC, "script", "bar", "save", MNI_ACTIVE, active, "");
    }
    px_sync();
    EXPECT_EQ(times_sent(PX_OP_MENU_ITEM_CHANGE), 2);
    ASSERT_NE(menu_bar, nullptr);
    EXPECT_THAT(menu_bar->labels(), ElementsAre("open", "Save"));
}

// The window system has no way to change the title of a menu that it shows.
TEST_F(MenuBar, ATitleChangeIsPassedOnAndChangesNothingShown) {
    sm_menu_change(MNL_APPLIC, "script", "bar", MN_TITLE, 0, "Actions");
    px_sync();
    EXPECT_GE(times_sent(PX_OP_MENU_TITLE), 1);
    EXPECT_EQ(times_sent(PX_OP_MENU_CREATE) + times_sent(PX_OP_MENU_INSTALL), 0);
    EXPECT_THAT(menu_bar->labels(), ElementsAre("open", "save"));
}

}  // namespace
}  // namespace kov::test
