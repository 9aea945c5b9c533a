// The program's own start-up, in this process: once it has run, every slot through which one area reaches another
// is filled, so that nothing answers as if its component were missing. The slots are the program's own list of them.
#include "kovrun/startup.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kov/mswin.h>

#include "kovrun/slots.h"
#include "kpl/functions/registry.h"
#include "runtime/os.h"
#include "runtime/setup/setup.h"
#include "rw/drivers/driver.h"
#include "rw_windows/printer_driver.h"
#include "support/paths.h"
#include "support/scratch_directory.h"

namespace kov::test {
namespace {

std::vector<std::string> messages;

int collect_message(int /*number*/, const char* text, int /*quiet*/) {
    messages.emplace_back(text);
    return 1;
}

class ProgramStartup : public testing::Test, protected ScratchDirectory {
protected:
    ProgramStartup() {
        os::set_environment(std::string(setup_variable::base_directory), dist_dir());
        // A message would wait for a key that nobody presses.
        install_single_hook(HookKind::message, hook_row("collect_message", collect_message));
        sm_mw_save_main_args(GetModuleHandleA(nullptr), nullptr, "", SW_SHOWNORMAL);
    }
};

TEST_F(ProgramStartup, FillsEverySlotThroughWhichOneAreaReachesAnother) {
    char program[] = "kovrun";
    char* arguments[] = {program, nullptr};
    int argc = 1;
    char** argv = arguments;
    ASSERT_TRUE(app_start_interface(argc, argv));
    const bool started = app_init();
    EXPECT_TRUE(started);
    if (started) app_start_managers();
    EXPECT_TRUE(messages.empty()) << messages.front();

    for (const ProgramSlot& slot : app_program_slots()) EXPECT_TRUE(slot.filled()) << slot.name;
    // The report writer's output drivers, the window system's among them: a report sent to a name that is missing
    // would be written as plain text without a word.
    EXPECT_THAT(rw_driver_names(), testing::IsSupersetOf({"text", "postscript", "rwmetafile", "html", "pdf", "xml",
                                                          "csv", "windows", "default", "clipboard"}));
    EXPECT_EQ(rw_driver_find("default"), rw_windows_printer_driver);
    EXPECT_EQ(rw_driver_find("clipboard"), rw_windows_clipboard_driver);
    app_shutdown();
}

}  // namespace
}  // namespace kov::test
