// Our test control on a screen of the running program: created from its class id and stored properties, in place,
// with keys, events, ambient properties, status text and the property system reaching it.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/windows/host_keyboard.h"
#include "support/windows/kovrun_test.h"

namespace kov::test {
namespace {

constexpr const char* control_clsid = "{E7542D11-E087-4570-B064-7AF6ADE6FB33}";

std::string host_screen(const std::string& extra = {}) {
    return R"toml(
title = "Host"
border = true
lines = 14
columns = 60
kpl = '''
proc arm
    vars r
    r = sm_com_set_handler(sm_prop_id("ctl"), "KeyPress", "pressed")
    @app()->title = "armed " ## r
proc arm_click
    @app()->title = "armed click " ## sm_com_set_handler(sm_prop_id("ctl"), "Click", "clicked")
proc clicked
    @app()->title = "clicked on " ## sm_prop_get_str(sm_prop_id_screen("@current", 0), PR_NAME)
proc pressed
    parms k
    return_args (k - 32)
proc show
    vars c
    c = sm_prop_id("ctl")
    @app()->title = "<" ## sm_com_get_property(c, "Caption") ## "|" ## sm_com_get_property(c, "Loaded") ## "|" ## sm_com_get_property(c, "Count") ## "|" ## sm_com_get_property(c, "Typed") ## "|" ## after ## ">"
proc stored
    @app()->title = "stored " ## sm_com_get_property(sm_prop_id("ctl"), "Caption")
proc site
    @app()->title = sm_com_get_property(sm_prop_id("ctl"), "Site")
proc colors
    vars c, id
    c = sm_prop_id("ctl")
    id = sm_prop_name_to_id("ax_BackColor")
    @app()->title = "colors " ## sm_prop_get_str(c, id) ## "|" ## sm_com_get_property(c, "AmbientBackColor") ## "|" ## sm_prop_set_str(c, id, "&H80000005") ## "|" ## sm_prop_get_str(c, id)
proc recolor
    vars c
    c = sm_prop_id("ctl")
    @app()->title = "recolored " ## sm_prop_set_str(c, PR_BG_COLOR_NAME, "0/128/0")
proc ambient
    @app()->title = "ambient " ## sm_com_get_property(sm_prop_id("ctl"), "AmbientBackColor")
proc caption
    vars c, id, saved
    c = sm_prop_id("ctl")
    id = sm_prop_name_to_id("ax_Caption")
    call sm_prop_set_str(c, id, "Bye")
    saved = sm_save_screen(sm_prop_id_screen("@current", 0), "saved.scr")
    @app()->title = "caption " ## sm_com_call(c, "ShowStatus", "Ready") ## "|" ## sm_prop_get_str(c, id) ## "|" ## sm_prop_get_str(c, PR_STATUS_LINE_TEXT) ## "|" ## saved
proc status
    @app()->title = "status " ## sm_com_call(sm_prop_id("ctl"), "ShowStatus", "Ready")
proc long_status
    vars c
    c = sm_prop_id("ctl")
    @app()->title = "long " ## sm_com_call(c, "ShowLetters", 300) ## " " ## @length(sm_prop_get_str(c, PR_STATUS_LINE_TEXT))
proc veiled
    vars c, mode
    call sm_r_window("veiled", 0, 0)
    call sm_prop_set_int(sm_prop_id_screen("@current", 0), PR_HIDDEN, 1)
    call sm_flush()
    c = sm_prop_id("ctl")
    mode = sm_com_get_property(c, "UserMode") ## "|" ## sm_com_get_property(c, "Caption")
    call sm_close_window()
    @app()->title = "veiled " ## mode ## "|" ## sm_com_get_property(sm_prop_id("ctl"), "UserMode")
proc guard
    vars r
    r = sm_n_1protect("ctl", TPROTECT)
    @app()->title = "guarded " ## r
proc where
    @app()->title = "at " ## sm_getcurno() ## " clicks " ## sm_com_get_property(sm_prop_id("ctl"), "Clicks")
proc gone
    vars c
    c = sm_prop_id("ctl")
    call sm_com_get_property(c, "LiveCount")
    @app()->title = "gone " ## sm_obj_delete_id(c) ## " " ## sm_prop_id("ctl")
'''
[keys]
PF2 = "^show"
PF3 = "^arm"
PF4 = "^site"
PF5 = "^colors"
PF6 = "^recolor"
PF7 = "^caption"
PF8 = "^status"
PF9 = "^gone"
SPF4 = "^ambient"
SPF5 = "^stored"
SPF6 = "^arm_click"
PF11 = "^long_status"
SPF7 = "^veiled"
SPF11 = "^guard"
SPF9 = "^where"
SPF2 = "&&beside"
SPF3 = "&above"
[[field]]
name = "first"
line = 1
column = 2
length = 10
[[field]]
name = "ctl"
type = "activex"
line = 3
column = 2
length = 30
clsid = ")toml" +
           std::string(control_clsid + 1, 36) + R"toml("
bg_color_name = "40/50/60"
control_properties = ["Caption=Hello", "(color)BackColor=#FF0000"]
loaded_properties = ["(int)Count=7"]
)toml" + extra +
           R"toml(
[[field]]
name = "after"
line = 11
column = 2
length = 10
)toml";
}

constexpr const char* other_screen = R"toml(
title = "%s"
lines = 3
columns = 16
kpl = '''
proc clicks
    @app()->title = "clicks " ## sm_com_get_property(sm_prop_id("first!ctl"), "Clicks")
'''
field = [{name = "x", line = 1, column = 1, length = 5}]
[keys]
PF2 = "^clicks"
)toml";

// The control again, on a screen that the program keeps from view.
std::string veiled_screen() {
    return R"toml(
title = "Veiled"
lines = 6
columns = 40
[[field]]
name = "ctl"
type = "activex"
line = 1
column = 2
length = 30
clsid = ")toml" +
           std::string(control_clsid + 1, 36) + R"toml("
control_properties = ["Caption=Veiled"]
)toml";
}

void set_key(const std::string& key, const char* name, const std::string& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, ("Software\\Classes\\" + key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS) {
        return;
    }
    RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
}

std::string own_folder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string other(const char* title) {
    std::string text = other_screen;
    text.replace(text.find("%s"), 2, title);
    return text;
}

class ActiveXHost : public KovrunTest {
protected:
    static void SetUpTestSuite() {
        const std::string key = std::string("CLSID\\") + control_clsid;
        set_key(key, nullptr, "Kovrun Test Control");
        set_key(key + "\\InprocServer32", nullptr, own_folder() + "kovtest_server.dll");
        set_key(key + "\\InprocServer32", "ThreadingModel", "Apartment");
    }

    void open(const std::string& extra = {}) {
        live_log_ = std::filesystem::absolute("live.log").string();
        std::filesystem::remove(live_log_);
        SetEnvironmentVariableA("KOVTEST_LIVE_LOG", live_log_.c_str());
        add_screen("beside", other("Beside"));
        add_screen("above", other("Above"));
        add_screen("veiled", veiled_screen());
        start(host_screen(extra));
        window_ = screen("Host");
        ASSERT_TRUE(window_);
        ASSERT_TRUE(wait_until([&] { return (host_ = child_of_class(window_, "ThalvenActiveX")) != nullptr; }));
        ASSERT_TRUE(wait_until([&] { return (control_ = child_of_class(host_, "KovTestControl")) != nullptr; }));
    }

    static HWND child_of_class(HWND parent, const char* name) {
        const std::vector<HWND> found = child_windows(parent, name);
        return found.empty() ? nullptr : found.front();
    }

    bool shows(int key, std::string_view title, std::initializer_list<int> modifiers = {}) {
        press_on_keyboard(key, modifiers);
        return frame_title_becomes(title);
    }

    // What the live-object log says once the program has gone.
    std::string live_at_exit() {
        press_key(VK_ESCAPE);
        HWND question = program().wait_for_window("#32770");
        if (!question) return "no question";
        click(child_with_text(question, "&Yes"));
        if (program().wait_for_exit() != 0u) return "failed";
        std::ifstream log(live_log_);
        std::stringstream text;
        text << log.rdbuf();
        return text.str();
    }

    HWND window_ = nullptr;
    HWND host_ = nullptr;
    HWND control_ = nullptr;
    std::string live_log_;
};

TEST_F(ActiveXHost, TheControlLoadsItsPropertiesTakesTypedKeysAndLetsTabLeave) {
    open();
    EXPECT_TRUE(IsChild(host_, control_));
    // The bag gives the caption; what the control did not read is set by name.
    EXPECT_TRUE(shows(VK_F2, "<Hello|bag|7||>")) << window_text(frame());
    EXPECT_TRUE(shows(VK_F4,
                      "accelerators=6 mdi=1 windowless=80004002 can_windowless=00000001 locale=1024 ui_dead=0 "
                      "window=parent/parent"))
        << window_text(frame());
    EXPECT_TRUE(shows(VK_F3, "armed 0")) << window_text(frame());

    press_key(VK_TAB);
    ASSERT_TRUE(wait_until([&] { return program().focus() == control_; }));
    type_text("abc");
    // Its handler turns each key into a capital, through the event's out argument; a function key bound to a
    // control string still reaches the screen manager.
    EXPECT_TRUE(shows(VK_F2, "<Hello|bag|7|ABC|>")) << window_text(frame());
    EXPECT_EQ(program().focus(), control_);
    press_key(VK_TAB);
    ASSERT_TRUE(wait_until([&] { return program().focus() != control_ && program().focus() != nullptr; }));
    type_text("xy");
    EXPECT_TRUE(shows(VK_F2, "<Hello|bag|7|ABC|xy>")) << window_text(frame());
    // Everything is released at exit, and the frame that the control kept past its end answers a late call so.
    EXPECT_EQ(live_at_exit(), "live=0\nlate=8000ffff window=8000ffff\n");
}

TEST_F(ActiveXHost, WithoutTheBagTheControlStartsNewAndTakesEveryPropertyByName) {
    open("no_property_bag = true");
    EXPECT_TRUE(shows(VK_F2, "<Hello|initnew|7||>")) << window_text(frame());
    // Escape is the screen manager's even while the control has the focus.
    press_key(VK_TAB);
    ASSERT_TRUE(wait_until([&] { return program().focus() == control_; }));
    EXPECT_EQ(live_at_exit(), "live=0\nlate=8000ffff window=8000ffff\n");
}

TEST_F(ActiveXHost, AClassThatCannotBeCreatedLeavesAnEmptyWindowWithItsStoredProperties) {
    std::string source = host_screen();
    source.replace(source.find(std::string(control_clsid + 1, 36)), 36, "00000000-1111-2222-3333-444444444444");
    start(source);
    window_ = screen("Host");
    ASSERT_TRUE(window_);
    ASSERT_TRUE(wait_until([&] { return (host_ = child_of_class(window_, "ThalvenActiveX")) != nullptr; }));
    EXPECT_EQ(child_of_class(host_, ""), nullptr);
    EXPECT_TRUE(shows(VK_F5, "stored Hello", {VK_SHIFT})) << window_text(frame());
}

TEST_F(ActiveXHost, PropertiesReachTheLiveControlAndAreSavedWithTheScreen) {
    open("control_status_text = true");
    EXPECT_TRUE(shows(VK_F5, "colors 255/0/0|3945000|0|&H80000005 Window")) << window_text(frame());
    EXPECT_TRUE(shows(VK_F6, "recolored 0")) << window_text(frame());
    EXPECT_TRUE(shows(VK_F4, "ambient 32768", {VK_SHIFT})) << window_text(frame());
    EXPECT_TRUE(shows(VK_F7, "caption 0|Bye|Ready|0")) << window_text(frame());
    // A long text is cut, and the control hears so; the widget keeps as much as one of its items holds.
    EXPECT_TRUE(shows(VK_F11, "long 262560 252")) << window_text(frame());
    std::ifstream saved("saved.scr", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("Caption=Bye"), std::string::npos);
    EXPECT_NE(bytes.find("(color)BackColor=2147483653"), std::string::npos);
}

SIZE client_size(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return {rect.right, rect.bottom};
}

TEST_F(ActiveXHost, TheWindowTakesTheControlsOwnSize) {
    open();
    const SIZE host = client_size(host_);
    EXPECT_EQ(host.cx, 240);
    EXPECT_EQ(host.cy, 72);
    EXPECT_EQ(client_size(control_).cx, host.cx);
}

TEST_F(ActiveXHost, AWidgetThatFixesBothItsSizesKeepsThem) {
    open("gui_width = \"150p\"\ngui_height = \"40p\"");
    const SIZE host = client_size(host_);
    EXPECT_LE(host.cx, 150);
    EXPECT_LE(host.cy, 40);
    EXPECT_EQ(client_size(control_).cx, host.cx);
    EXPECT_EQ(client_size(control_).cy, host.cy);
}

TEST_F(ActiveXHost, StatusTextNeedsItsFlag) {
    open();
    EXPECT_TRUE(shows(VK_F8, "status 0")) << window_text(frame());
}

TEST_F(ActiveXHost, AClickBelowASiblingGoesToTheFormAndBelowAModalScreenNothingArrives) {
    open();
    EXPECT_TRUE(shows(VK_F6, "armed click 0", {VK_SHIFT}));
    press_on_keyboard(VK_F2, {VK_SHIFT});
    const HWND beside = screen("Beside");
    ASSERT_TRUE(beside);
    RECT rect;
    GetClientRect(control_, &rect);
    click(control_, {rect.right - 10, rect.bottom - 10});
    // The handler runs on the control's screen, though another is on top when the control fires.
    EXPECT_TRUE(frame_title_becomes("clicked on first")) << window_text(frame());
    ASSERT_TRUE(wait_until([&] { return program().focus() == control_; }));
    EXPECT_TRUE(shows(VK_F2, "<Hello|bag|7||>")) << window_text(frame());

    press_on_keyboard(VK_F3, {VK_SHIFT});
    ASSERT_TRUE(screen("Above"));
    click(control_, {rect.right - 10, rect.bottom - 10});
    EXPECT_TRUE(shows(VK_F2, "clicks 1")) << window_text(frame());
}

TEST_F(ActiveXHost, AControlOnAHiddenScreenIsNotInUserMode) {
    open();
    // The control of a screen kept from view reads USERMODE false; the shown one is in user mode.
    EXPECT_TRUE(shows(VK_F7, "veiled 0|Veiled|-1", {VK_SHIFT})) << window_text(frame());
}

TEST_F(ActiveXHost, AControlProtectedFromTabbingTakesNoClickAndTheCursorStays) {
    open();
    EXPECT_TRUE(shows(VK_F11, "guarded 0", {VK_SHIFT})) << window_text(frame());
    RECT rect;
    GetClientRect(control_, &rect);
    click(control_, {rect.right - 10, rect.bottom - 10});
    EXPECT_TRUE(shows(VK_F9, "at 1 clicks 0", {VK_SHIFT})) << window_text(frame());
    EXPECT_NE(program().focus(), control_);
}

TEST_F(ActiveXHost, DeletingTheWidgetByIdTearsItsControlDown) {
    open();
    EXPECT_TRUE(shows(VK_F9, "gone 0 -4")) << window_text(frame());
    EXPECT_TRUE(wait_until([&] { return !IsWindow(control_); }));
    // The widget's sites were let go with it; the frame that the control kept answers a late call so.
    EXPECT_EQ(live_at_exit(), "live=0\nlate=8000ffff window=8000ffff\n");
}

}  // namespace
}  // namespace kov::test
