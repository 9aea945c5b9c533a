// Memory running out at each allocation in turn in the exported menu calls.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include <kov/menus.h>
#include <kov/messages.h>
#include <kov/screens.h>

#include "menus/application_menus.h"
#include "menus/menu/manager.h"
#include "menus/menu_scripts.h"
#include "objects/screen.h"
#include "support/allocation/failing_allocator.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

class MenuMemory : public SessionTest {
protected:
    MenuMemory() {
        define_menu_script("app", application_menus);
        define_menu_script("own", "[[menu]]\nname = 'own_bar'");
        EXPECT_EQ(sm_mnscript_load(MNL_APPLIC, "app"), MNERR_OK);
    }
};

// Each call that memory stops answers MNERR_MALLOC, which sm_menu_bar_error answers too, the user is told once, and
// the call goes through once memory is back.
TEST_F(MenuMemory, ACallThatRunsOutAnswersMallocAndIsTold) {
    const struct {
        const char* what;
        std::function<int()> call;
        std::function<void()> undo;
    } calls[] = {
        {"a script loads", [] { return sm_mnscript_load(MNL_APPLIC, "own"); },
         [] { sm_mnscript_unload(MNL_APPLIC, "own"); }},
        {"a menu is installed", [] { return sm_menu_install(MNS_APPLIC, MNL_ANY, "app", "main"); },
         [] { sm_menu_remove(MNS_APPLIC); }},
        {"an item is made", [] { return sm_mnitem_create(MNL_APPLIC, "app", "file", -1, MI_ACTION_BTTN, "extra"); },
         [] { sm_n_mnitem_delete(MNL_APPLIC, "app", "file", "extra"); }},
        {"an item is renamed",
         [] {
             return sm_n_mnitem_change(MNL_APPLIC, "app", "file", "save", MNI_LABEL, 0, "Keep it all, as it stands");
         },
         [] {}},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.what);
        for (long allocation = 1;; ++allocation) {
            SCOPED_TRACE(allocation);
            messages.clear();
            fail_allocation(allocation);
            const int result = c.call();
            const bool failed = stop_failing_allocations();
            if (!failed) {
                EXPECT_EQ(result, MNERR_OK);
                EXPECT_GT(allocation, 1) << "memory ran out";
                c.undo();
                break;
            }
            EXPECT_EQ(result, MNERR_MALLOC);
            EXPECT_EQ(sm_menu_bar_error(), MNERR_MALLOC);
            EXPECT_THAT(messages, testing::ElementsAre(sm_msg_get(SM_MALLOC)));
            c.undo();
            if (result != MNERR_MALLOC) break;
        }
    }
}

// A screen's or field's menu that memory stops installing leaves nothing in force that the screen does not hold: what
// it installed goes with it when it closes.
TEST_F(MenuMemory, AMenuThatCouldNotBeInstalledDoesNotOutliveItsScreen) {
    open_screen("field = [{name = 'own', line = 0, column = 0, length = 3}]", "lower");
    for (const int scope : {MNS_SCREEN, MNS_FIELD}) {
        SCOPED_TRACE(scope);
        for (long allocation = 1;; ++allocation) {
            SCOPED_TRACE(allocation);
            open_window("field = [{name = 'own', line = 0, column = 0, length = 3}]", "upper");
            fail_allocation(allocation);
            const int result = sm_menu_install(scope, MNL_APPLIC, "app", "main");
            const bool failed = stop_failing_allocations();
            ASSERT_EQ(sm_close_window(), 0);
            EXPECT_EQ(menu_get_install(scope), nullptr) << "answered " << result;
            if (!failed) break;
        }
    }
}

// A screen's menu goes with the screen, whatever memory does as it closes: also when it runs out twice, as the menu is
// removed and again as the menu bar of the screens left is found.
TEST_F(MenuMemory, AScreensMenuGoesWithItWhateverMemoryDoes) {
    open_screen("field = [{name = 'own', line = 0, column = 0, length = 3}]", "lower");
    constexpr long soon = 24;
    for (long first = 1, then = 1;; ++then) {
        SCOPED_TRACE(testing::Message() << first << " and " << then << " after");
        open_window("menu_name = 'main'", "upper");
        ASSERT_NE(menu_get_install(MNS_SCREEN), nullptr);
        fail_allocation(first, then);
        sm_close_window();
        const int failures = stop_failing_allocations();
        if (current_screen->name == "upper") {
            EXPECT_EQ(menu_get_install(MNS_SCREEN), menu_install_of(*current_screen));
            ASSERT_EQ(sm_close_window(), 0);
        }
        EXPECT_EQ(menu_get_install(MNS_SCREEN), nullptr) << "the menu of a screen that has gone";
        if (failures == 0) break;
        if (failures == 1 || then == soon) {
            ++first;
            then = 0;
        }
    }
}

}  // namespace
}  // namespace kov::test
