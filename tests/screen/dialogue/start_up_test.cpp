#include <gmock/gmock.h>

#include <algorithm>

#include <kov/dialogs.h>
#include <kov/dialogue.h>
#include <kov/fio.h>
#include <kov/help.h>
#include <kov/inquire.h>
#include <kov/keys.h>
#include <kov/kpl.h>
#include <kov/status_line.h>

#include "kpl/functions/registry.h"
#include "kpl/modules/resident_modules.h"
#include "menus/menu/manager.h"
#include "objects/color_map.h"
#include "objects/options.h"
#include "runtime/display_hook.h"
#include "runtime/files.h"
#include "runtime/os.h"
#include "screen/dialogs/file_box.h"
#include "screen/dialogue/control_strings.h"
#include "screen/dialogue/screen_manager.h"
#include "screen/dialogue/terminal_output.h"
#include "screen/help/help.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::ExitedWithCode;

TEST(StartUp, SetupVariablesBindKeysAndLoadModulesOnce) {
    const ScratchDirectory directory;
    replace_file("one.kpl", "msg emsg 'one'\n");
    replace_file("two.kpl", "msg emsg 'two'\n");
    os::set_environment("SMINITKPL", " one.kpl | two.kpl;; ");
    os::set_environment("SMINICTRL", "Shift-PF2 = ^f a=b");

    Session session;
    EXPECT_STREQ(sm_getjctrl(SPF2, 1), "^f a=b");
    EXPECT_EQ(sm_getjctrl(SPF1, 1), nullptr);
    EXPECT_EQ(sm_load_init_kpl(), 0);
    EXPECT_EQ(sm_load_init_kpl(), 0);
    EXPECT_THAT(session.messages, ElementsAre("one", "two"));

    menu_manager_active = false;
    app_init_ctrl_table();
    EXPECT_STREQ(sm_getjctrl(SPF1, 1), "^km_gotop");
}

// Unset or empty, SMCOLMAP names the installation's colour map, which gives the printed faces their standard fonts
// and leaves the display's faces and colours alone. A named map that is missing or damaged is passed over without a
// word: the start goes on with no map at all.
TEST(StartUp, TheColourMapIsTheInstallationsUnlessAnotherIsNamed) {
    const ScratchDirectory directory;
    const std::optional<std::string> shipped = read_file(dist_dir() + "/config/colormap.bin");
    ASSERT_TRUE(shipped);
    replace_file("copy.bin", *shipped);
    replace_file("damaged.bin", shipped->substr(0, shipped->size() / 2));
    struct Case {
        const char* named;
        bool installation_map;
    };
    for (const Case& each : {Case{nullptr, true}, Case{"", true}, Case{"copy.bin", true}, Case{"missing.bin", false},
                             Case{"damaged.bin", false}}) {
        clr_install_color_map({});
        if (each.named) os::set_environment("SMCOLMAP", each.named);
        {
            const Session session;
            const MappedFont* arial = obj_font_lookup("Arial", DeviceClass::postscript);
            EXPECT_EQ(arial ? arial->substitute : "", each.installation_map ? "Helvetica" : "")
                << (each.named ? each.named : "unset");
            EXPECT_EQ(obj_font_lookup("Arial", DeviceClass::display), nullptr);
            EXPECT_EQ(obj_color_name_lookup("red"), nullptr);
            EXPECT_THAT(session.messages, testing::IsEmpty());
        }
        os::set_environment("SMCOLMAP", "");
    }
    clr_install_color_map({});
}

TEST(StartUp, AFailureNamesItsVariable) {
    for (const char* variable : {"SMINICTRL", "SMFLIBS", "SMVIDEO", "IN_VALID"}) {
        const auto start = [variable] {
            os::set_environment(variable, "nonsense");
            const Session session;
        };
        EXPECT_EXIT(start(), ExitedWithCode(2), variable);
    }
}

TEST(ShutDown, ScreensCloseFirstAndTheInterfaceLast) {
    static std::vector<std::string> events;
    events.clear();
    Session session(Session::Display::notices);
    install_functions(HookKind::screen, {hook_row(
                                            "leave", +[](char*, int) { return events.push_back("screen"), 0; })});
    install_single_hook(HookKind::shutdown, hook_row(
                                                "end", +[] { return events.push_back("hook"), 0; }));
    rt_at_shutdown([] {
        events.push_back("area");
        sm_jresetcrt();
    });
    open_screen("exit_function = 'leave'");

    sm_jresetcrt();
    sm_jresetcrt();
    EXPECT_THAT(events, ElementsAre("screen", "area", "hook"));
    EXPECT_EQ(session.notices.back().code, PX_EV_QUIT.code);
}

// A host may stop the screen manager and start it again in one process.
TEST(ShutDown, ANewStartHasTheFirstStartsOptionsFileHandlesAndFileBox) {
    const ScratchDirectory directory;
    Session session;
    sm_option(DECIMAL_PLACES, 2);
    sm_filebox_checks("&Read only", "", 0);
    sm_set_help();
    while (sm_fio_open("f", "a") >= 0) {
    }
    ASSERT_EQ(sm_fio_error(), KOV_FIO_NO_HANDLES);

    sm_jresetcrt();
    sm_mncrinit6();
    sm_jinitcrt("");
    EXPECT_EQ(option(DECIMAL_PLACES), initial_options()[DECIMAL_PLACES]);
    EXPECT_EQ(sm_fio_error(), 0);
    EXPECT_EQ(sm_fio_open("f", "r"), 0) << "the files of the last run were closed";
    EXPECT_EQ(scr_filebox_status_texts().labels[0], "");
    EXPECT_FALSE(inp_help_mode_state());
}

TEST(ShutDown, ANewStartLoadsAndRunsTheStartUpModulesAgain) {
    const ScratchDirectory directory;
    replace_file("one.kpl", "msg emsg 'one'\nproc greet\nmsg emsg 'hello'\n");
    os::set_environment("SMINITKPL", "one.kpl");
    Session session;
    EXPECT_EQ(sm_load_init_kpl(), 0);
    EXPECT_EQ(sm_kplload("one.kpl"), 0);

    sm_jresetcrt();
    EXPECT_EQ(find_public_module_with("greet"), nullptr);
    EXPECT_EQ(find_loaded_module("one"), nullptr);
    session.messages.clear();
    sm_mncrinit6();
    sm_jinitcrt("");
    EXPECT_EQ(sm_load_init_kpl(), 0);
    EXPECT_THAT(session.messages, ElementsAre("one"));
    EXPECT_EQ(sm_kplcall("greet"), 0);
    EXPECT_THAT(session.messages, ElementsAre("one", "hello"));
}

TEST(ShutDown, HelpModeEndsInTheWindowSystemToo) {
    Session session(Session::Display::notices);
    sm_set_help();
    ASSERT_TRUE(inp_help_mode_state());
    session.notices.clear();

    sm_jresetcrt();
    const auto help_cursor_off = [](const SentNotice& notice) {
        return notice.code == PX_EV_FORWARD_C1A.code && notice.argument == 0;
    };
    EXPECT_TRUE(std::ranges::any_of(session.notices, help_cursor_off));
    EXPECT_FALSE(inp_help_mode_state());
}

TEST(Terminal, IsRepaintedAfterItWasHandedBack) {
    Session session;
    const int line = open_screen(R"(label = [{line = 0, column = 0, text = "Ledger", attribute = "BLUE|REVERSE"}])")
                         .display_line_offset;
    sm_flush();
    sm_leave();
    EXPECT_EQ(session.terminal.line(line), "");
    sm_return();
    sm_flush();
    EXPECT_EQ(session.terminal.line(line), "Ledger");
    EXPECT_EQ(session.terminal.attribute(line, 0), B_BLUE | WHITE);
    EXPECT_EQ(scr_map_attr(WHITE | REVERSE), B_WHITE | HILIGHT);
}

}  // namespace
}  // namespace kov::test
