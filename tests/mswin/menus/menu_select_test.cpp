#include <gtest/gtest.h>

#include "mswin/menus/install.h"
#include "mswin/menus/native_menus.h"
#include "mswin/shell_hooks.h"

namespace kov {
namespace {

TEST(MenuSelection, OfAnEntryWhoseItemIsGoneIsLeftToWindows) {
    mw_install_menu_commands();
    HMENU menu = CreatePopupMenu();
    const WindowMessage selection{nullptr, WM_MENUSELECT, MAKEWPARAM(first_item_command + 500, MF_STRING),
                                  reinterpret_cast<LPARAM>(menu)};
    EXPECT_FALSE(mw_hooks.menu_select(selection));
    DestroyMenu(menu);
}

}  // namespace
}  // namespace kov
