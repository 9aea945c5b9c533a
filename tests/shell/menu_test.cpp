#include <windows.h>

#include <commctrl.h>

#include <string>
#include <utility>

#include "kovpack/compilers.h"
#include "mswin/window_records.h"
#include "support/windows/host_keyboard.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

constexpr const char* menus = R"(
[[menu]]
name = "main"
item = [{label = "&File", submenu = "file"}, {label = "&Edit", submenu = "edit"}]
[[menu]]
name = "file"
item = [
    {type = "window_options"},
    {label = "No button", submenu = "none", display_on = "both"},
    {name = "change", label = "C&hange", control = "^change", display_on = "both"},
    {name = "old", label = "Old", display_on = "both"},
    {name = "report", label = "&Report", control = "^report", display_on = "both"},
]
[[menu]]
name = "edit"
item = [{type = "cut", display_on = "both"}, {type = "select_all"}, {type = "copy", display_on = "both"}]
)";

constexpr const char* main_screen = R"(
title = "Main"
border = true
menu_script_file = "bar"
menu_name = "main"
popup_menu = "file"
kpl = '''
proc change
    call sm_n_mnitem_delete(MNL_SCREEN, "bar", "file", "old")
    call sm_n_mnitem_change_i_screen("bar", "file", "report", MNI_MNEMONIC, 2)
    @app()->toolbar_current_site = PV_TOOLBAR_BOTTOM
    @app()->title = "changed"
proc report
    @app()->title = "text " ## word ## ", site " ## @app()->toolbar_current_site
'''
[[field]]
name = "word"
type = "single_line_text"
line = 1
column = 1
length = 10
text = "abc"
[[field]]
name = "locked"
type = "single_line_text"
line = 2
column = 1
length = 10
text = "xyz"
input_protection = true
)";

class Menus : public KovrunTest {
protected:
    void SetUp() override {
        add_file("bar", pack::compile_menus({"bar.toml", menus}));
        start(main_screen);
        ASSERT_TRUE(screen("Main"));
        ASSERT_TRUE(wait_until([&] { return toolbar() != nullptr; }));
    }

    HWND toolbar() const { return child_with_text(frame(), "Toolbar"); }
    LRESULT buttons() const { return SendMessageA(toolbar(), TB_BUTTONCOUNT, 0, 0); }
    void click_button(int index) const { click(toolbar(), {23 * index + 11, 10}); }
};

TEST_F(Menus, ItemsAreChosenAndChangedAsEntriesAndAsButtons) {
    EXPECT_EQ(buttons(), 5);
    choose_on_keyboard('F', 'H');
    ASSERT_TRUE(frame_title_becomes("changed"));
    ASSERT_TRUE(wait_until([&] { return buttons() == 4 && GetDlgCtrlID(GetParent(toolbar())) == 0xE81E; }));
    click_button(1);
    EXPECT_TRUE(frame_title_becomes("text abc, site 64"));
    type_text("x");
    choose_on_keyboard('F', 'P');
    EXPECT_TRUE(wait_until([&] { return window_text(frame()).starts_with("text x"); }));
}

TEST_F(Menus, CutButtonFollowsTheSelection) {
    const auto can_cut = [&] { return SendMessageA(toolbar(), TB_ISBUTTONENABLED, 21, 0) != 0; };
    ASSERT_TRUE(wait_until([&] { return !can_cut(); }));
    choose_on_keyboard('E', 'S');
    ASSERT_TRUE(wait_until(can_cut));
    click_button(3);
    ASSERT_TRUE(wait_until([&] { return !can_cut(); }));
    choose_on_keyboard('F', 'R');
    EXPECT_TRUE(frame_title_becomes("text , site 16"));
}

TEST_F(Menus, EditEntriesGreyWithTheFieldsProtection) {
    const auto enabled = [&](int command) { return SendMessageA(toolbar(), TB_ISBUTTONENABLED, command, 0) != 0; };
    press_key(VK_TAB);
    choose_on_keyboard('E', 'S');
    ASSERT_TRUE(wait_until([&] { return enabled(25); })) << "a protected field's text can still be copied";
    EXPECT_FALSE(enabled(21));
    press_key(VK_TAB);
    choose_on_keyboard('E', 'S');
    EXPECT_TRUE(wait_until([&] { return enabled(21) && enabled(25); }));
}

TEST_F(Menus, RightClickPopsUpTheScreensMenu) {
    click(screen("Main"), {100, 4}, test::Button::right);
    ASSERT_TRUE(wait_until([] { return !child_windows(nullptr, "#32768").empty(); }));
    press_key('R');
    EXPECT_TRUE(frame_title_becomes("text abc, site 16"));
}

TEST_F(KovrunTest, ScreenOpensInAPaneWhoseSizeIsAProperty) {
    HWND split = start_split(R"(
        title = "Inner"
        kpl = '''
        proc report
            @app()->title = "width " ## (halves->pane_width[1] > 12)
        '''
        keys = {PF2 = "^report"}
        field = [{name = "word", type = "single_line_text", line = 1, column = 1, length = 5, text = "abc"}])",
                             R"(pane_width = ["10", "40"])");
    ASSERT_TRUE(split) << "the split screen shows its pane";
    HWND splitter = GetDlgItem(split, 0xE900);
    HWND pane = child_windows(splitter, "kovform").front();
    RECT area{};
    ASSERT_TRUE(wait_until([&] { return GetClientRect(pane, &area) && area.right > 40 && area.bottom > 80; }));
    drag(pane, {area.right + 3, 50}, {area.right + 63, 50});
    press_key(VK_F2);
    EXPECT_TRUE(frame_title_becomes("width 1"));
}

// The system's bar lists the open screens under Window, also after another of its entries has been given its submenu
// again, as the report writer's entry is at start: choosing the first screen there brings it forward.
TEST_F(KovrunTest, TheWindowMenuListsTheScreens) {
    add_screen("second", "title = 'Second'\nborder = true\nlines = 3\ncolumns = 12");
    start("title = 'First'\nborder = true\nlines = 3\ncolumns = 12\nkeys = {PF3 = \"&&second\"}");
    HWND first = screen("First");
    ASSERT_TRUE(first);
    press_key(VK_F3);
    HWND second = screen("Second");
    ASSERT_TRUE(second);
    HWND client = GetParent(first);
    const auto active = [&] { return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)); };
    ASSERT_TRUE(wait_until([&] { return active() == second; }));
    choose_on_keyboard('W', '1');
    EXPECT_TRUE(wait_until([&] { return active() == first; })) << window_text(active()) << " is active";
}

constexpr const char* described_bar = R"(
[[menu]]
name = "own"
item = [{label = "&Edit", submenu = "edit", status_text = "Edit it"},
        {label = "&Window", submenu = "wins", status_text = "Arrange them"}]
[[menu]]
name = "edit"
item = [{type = "cut", status_text = "Cut it"}, {type = "copy"}]
[[menu]]
name = "wins"
item = [{type = "window_options"}, {label = "Other", status_text = "Other"}, {type = "window_list"}]
)";

// The Edit and Window entries, and the open screens that Windows lists, are no items of the menu: highlighted, they
// clear the status line, whatever the item that opens their menu says.
TEST_F(KovrunTest, StandardEntriesClearTheStatusLine) {
    add_file("bar", pack::compile_menus({"bar.toml", described_bar}));
    start("title = 'Own'\nborder = true\nlines = 3\ncolumns = 12\nmenu_script_file = 'bar'\nmenu_name = 'own'");
    ASSERT_TRUE(screen("Own"));
    const HWND status = GetDlgItem(frame(), status_bar_id);
    ASSERT_TRUE(status);
    const auto says = [&](std::string_view text) { return text_becomes(status, text); };
    const auto to_other = [&] {
        press_key(VK_DOWN);
        return says("Other");
    };
    press_on_keyboard('W', {VK_MENU});
    for (int entry = 0; entry < 2; ++entry) press_key(VK_DOWN);
    ASSERT_TRUE(to_other());
    press_key(VK_DOWN);
    EXPECT_TRUE(says("")) << "the screen's entry";
    press_key(VK_UP);
    ASSERT_TRUE(says("Other"));
    press_key(VK_UP);
    EXPECT_TRUE(says("")) << "Arrange Icons";
    ASSERT_TRUE(to_other());
    press_key(VK_LEFT);
    EXPECT_TRUE(says("")) << "Cut";
    press_key(VK_ESCAPE);
    press_key(VK_ESCAPE);
}

constexpr const char* own_bar = R"(
[[menu]]
name = "own"
item = [{name = "file", label = "&File", submenu = "file"}, {name = "wins", label = "&Window", submenu = "wins"}]
[[menu]]
name = "file"
item = [{name = "old", label = "Old"}, {name = "sub", label = "Sub", submenu = "sub"}, {name = "keep", label = "Keep"}]
[[menu]]
name = "sub"
item = [{name = "inner", label = "Inner"}]
[[menu]]
name = "wins"
item = [{type = "window_options"}, {type = "window_list"}]
)";

// Screens with a bar of their own and with the system's, opened and closed, and a bar that loses an entry and a
// submenu: whichever bar shows lists the open screens under Window, and choosing one there brings it forward.
TEST_F(KovrunTest, EveryBarsWindowMenuListsTheOpenScreens) {
    add_file("bar", pack::compile_menus({"bar.toml", own_bar}));
    add_screen("own", R"(
        title = "Own"
        border = true
        lines = 3
        columns = 12
        menu_script_file = "bar"
        menu_name = "own"
        keys = {PF4 = "^close", PF6 = "^drop_plain", PF7 = "^drop_sub", PF8 = "^drop_list"}
        kpl = '''
        proc close
            call sm_close_window()
        proc drop_plain
            call sm_n_mnitem_delete(MNL_SCREEN, "bar", "file", "old")
            @app()->title = "plain dropped"
        proc drop_sub
            call sm_n_mnitem_delete(MNL_SCREEN, "bar", "file", "sub")
            @app()->title = "sub dropped"
        proc drop_list
            call sm_n_mnitem_delete(MNL_SCREEN, "bar", "own", "wins")
            @app()->title = "list dropped"
        '''
        )");
    add_screen("plain", "title = 'Plain'\nborder = true\nlines = 3\ncolumns = 12");
    start("title = 'First'\nborder = true\nlines = 3\ncolumns = 12\nkeys = {PF3 = \"&&own\", PF5 = \"&&plain\"}");
    HWND first = screen("First");
    ASSERT_TRUE(first);
    HWND client = GetParent(first);
    const auto active = [&] {
        return window_text(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)));
    };
    const auto brings_forward = [&](int number, const std::string& title) {
        choose_on_keyboard('W', number);
        return wait_until([&] { return active() == title; });
    };
    press_key(VK_F3);
    ASSERT_TRUE(wait_until([&] { return active() == "Own"; }));
    press_key(VK_F6);
    ASSERT_TRUE(frame_title_becomes("plain dropped"));
    press_key(VK_F7);
    ASSERT_TRUE(frame_title_becomes("sub dropped"));
    EXPECT_TRUE(brings_forward('1', "First")) << active() << " is active";
    EXPECT_TRUE(brings_forward('2', "Own")) << active() << " is active";
    press_key(VK_F4);
    ASSERT_TRUE(wait_until([&] { return active() == "First"; }));
    press_key(VK_F5);
    ASSERT_TRUE(wait_until([&] { return active() == "Plain"; }));
    EXPECT_TRUE(brings_forward('1', "First")) << active() << " is active";
    press_key(VK_F3);
    ASSERT_TRUE(wait_until([&] { return active() == "Own"; }));
    EXPECT_TRUE(brings_forward('2', "Plain")) << active() << " is active";
    EXPECT_TRUE(brings_forward('3', "Own")) << active() << " is active";
    press_key(VK_F8);
    ASSERT_TRUE(frame_title_becomes("list dropped"));
    press_key(VK_F4);
    ASSERT_TRUE(wait_until([&] { return active() == "Plain"; }));
    EXPECT_TRUE(brings_forward('1', "First")) << active() << " is active";
}

// What the frame's menu bar shows at its left end: the maximised child's icon.
Picture menu_bar_icon(HWND frame) {
    RECT outer{};
    GetWindowRect(frame, &outer);
    POINT client{};
    ClientToScreen(frame, &client);
    const int bottom = client.y - outer.top;
    const int left = client.x - outer.left;
    return Picture::of_screen(frame).part(
        {left, bottom - GetSystemMetrics(SM_CYMENU), left + GetSystemMetrics(SM_CXSMICON) + 2, bottom});
}

class MaximisedScreens : public KovrunTest {
protected:
    // Maximises the screen "Main" and gives in `icon` what then heads the frame's bar: the application's icon, which
    // is no plain stretch of the bar. The frame takes its new title before the bar shows on the screen drawn again, so
    // the icon is read once the bar's left end has changed and stays as it is.
    void maximise_main(Picture& icon) const {
        HWND main = screen("Main");
        ASSERT_TRUE(main);
        const Picture restored = menu_bar_icon(frame());
        SendMessageA(GetParent(main), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(main), 0);
        ASSERT_TRUE(wait_until([&] { return window_text(frame()) == "test - [Main]"; }));
        ASSERT_TRUE(wait_until([&] {
            const Picture now = menu_bar_icon(frame());
            return now != restored && now == std::exchange(icon, now);
        })) << "the bar is not drawn again";
        ASSERT_LT(icon.count(icon.at({0, 0})), icon.width() * icon.height()) << "the bar shows no icon";
    }
};

// The client maximises a screen opened over a maximised one while creating it, and the frame takes the icon for its
// menu bar then: the standard one, or the screen's own, as it shows when the screen is maximised after it was opened.
TEST_F(MaximisedScreens, AScreenOpenedOverAMaximisedOneShowsItsIconInTheMenuBar) {
    // The split screen's pane is its current screen, which takes the keys.
    add_screen("figures", "lines = 5\ncolumns = 20\nkeys = {PF7 = \"&&warned\"}");
    add_screen("split", split_screen("system_menu = true", "figures"));
    add_screen("warned", R"(
        title = "Warned"
        system_menu = true
        icon = "IDI_WARNING"
        lines = 10
        columns = 50)");
    start(R"(
        title = "Main"
        system_menu = true
        lines = 10
        columns = 50
        keys = {PF6 = "&&split"})");
    Picture application_icon;
    ASSERT_NO_FATAL_FAILURE(maximise_main(application_icon));
    press_key(VK_F6);
    ASSERT_TRUE(wait_until([&] { return window_text(frame()) == "test - [Split]"; }));
    EXPECT_TRUE(wait_until([&] { return menu_bar_icon(frame()) == application_icon; }));

    press_key(VK_F7);
    ASSERT_TRUE(wait_until([&] { return window_text(frame()) == "test - [Warned]"; }));
    // Another icon, read once the menu bar has settled.
    Picture opened_maximised;
    ASSERT_TRUE(wait_until([&] {
        const Picture now = menu_bar_icon(frame());
        const bool settled = now == std::exchange(opened_maximised, now);
        return settled && now != application_icon;
    }));
    HWND warned = screen("Warned");
    HWND client = GetParent(warned);
    SendMessageA(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(warned), 0);
    ASSERT_TRUE(wait_until([&] { return window_text(frame()) == "test"; }));
    SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(warned), 0);
    ASSERT_TRUE(wait_until([&] { return window_text(frame()) == "test - [Warned]"; }));
    EXPECT_TRUE(wait_until([&] { return menu_bar_icon(frame()) == opened_maximised; }));
}

// A maximised screen's icon heads each bar that the frame is given while screens with bars of their own and with the
// system's take turns in front.
TEST_F(MaximisedScreens, EachBarShowsTheMaximisedScreensIcon) {
    add_file("bar", pack::compile_menus({"bar.toml", own_bar}));
    add_screen("own", R"(
        title = "Own"
        system_menu = true
        lines = 10
        columns = 50
        menu_script_file = "bar"
        menu_name = "own")");
    start("title = 'Main'\nsystem_menu = true\nlines = 10\ncolumns = 50\nkeys = {PF3 = \"&&own\"}");
    Picture application_icon;
    ASSERT_NO_FATAL_FAILURE(maximise_main(application_icon));
    press_key(VK_F3);
    ASSERT_TRUE(wait_until([&] { return window_text(frame()) == "test - [Own]"; }));
    EXPECT_TRUE(wait_until([&] { return menu_bar_icon(frame()) == application_icon; })) << "over Own";
    choose_on_keyboard('W', '1');
    ASSERT_TRUE(wait_until([&] { return window_text(frame()) == "test - [Main]"; }));
    EXPECT_TRUE(wait_until([&] { return menu_bar_icon(frame()) == application_icon; })) << "over Main";
    choose_on_keyboard('W', '2');
    ASSERT_TRUE(wait_until([&] { return window_text(frame()) == "test - [Own]"; }));
    EXPECT_TRUE(wait_until([&] { return menu_bar_icon(frame()) == application_icon; })) << "over Own again";
}

}  // namespace
}  // namespace kov::test
