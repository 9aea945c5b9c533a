#include "rw/viewer/print_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/scope_guard.h"
#include "rw/gui_hooks.h"
#include "rw/viewer/print_commands.h"
#include "support/scratch_directory.h"

namespace kov {
namespace {

std::string contents(const char* path) {
    std::ifstream file(path);  // a text file, with the line ends of the system
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(PrintSettings, WithoutAFileTheInitialValuesHold) {
    const test::ScratchDirectory directory;
    rw_print_settings_start();
    EXPECT_FALSE(rw_print_settings.settings_path);
    EXPECT_EQ(rw_print_settings.duplex, -1);
    EXPECT_EQ(rw_print_settings.pipe_output, 1);
    EXPECT_EQ(rw_print_settings.output_driver, "text");
    rw_print_settings_shutdown();
    EXPECT_FALSE(std::filesystem::exists(rw_print_settings_file)) << "nothing asked to keep them";
}

TEST(PrintSettings, KeysMatchByPrefixAndAbsentIntegersAreZero) {
    const test::ScratchDirectory directory;
    directory.write(rw_print_settings_file, std::string("DRIVERX  LaserJet\r\n") + std::string(600, 'x') +
                                                "SPOOL_FILE junk\n" + "SPOOL_COMMAND\n" + "ORIENTATION 1\n" +
                                                "PAPER_SIZE Custom\nCUSTOM_PAPER_SIZE 8in x 5in\n" +
                                                "LEFTMARGIN  \nnonsense line\nSAVE_SETTINGS_ON_EXIT zz\n");
    rw_print_settings_start();
    const rw_print_settings_rec& settings = rw_print_settings;
    EXPECT_TRUE(settings.settings_path);
    EXPECT_EQ(settings.driver, "LaserJet") << "DRIVERX is DRIVER; the character after the key is passed over";
    EXPECT_EQ(settings.output_driver, "postscript");
    EXPECT_FALSE(settings.spool_file) << "the rest of a long line is no line of its own";
    EXPECT_FALSE(settings.spool_command) << "an empty value is absent";
    EXPECT_FALSE(settings.left_margin);
    EXPECT_EQ(settings.orientation, 1);
    EXPECT_EQ(settings.paper_size, "Custom");
    EXPECT_EQ(settings.custom_paper_size, "8in x 5in");
    EXPECT_EQ(settings.duplex, 0);
    EXPECT_EQ(settings.pipe_output, 0);
    EXPECT_EQ(settings.save_on_exit, 0);

    directory.write(rw_print_settings_file, "DRIVER Generic Printer\n");
    rw_print_settings_start();
    EXPECT_EQ(rw_print_settings.output_driver, "text") << "plain text";
}

TEST(PrintSettings, AreKeptWhenAskedAndAFileThatNoLongerAsksKeepsItsValues) {
    const test::ScratchDirectory directory;
    directory.write(rw_print_settings_file, "DRIVER a\nSAVE_SETTINGS_ON_EXIT 1\n");
    rw_print_settings_start();
    rw_print_settings.spool_command = "lpr -P queue";
    rw_print_settings.duplex = 2;
    rw_print_settings_shutdown();
    EXPECT_EQ(
        contents(rw_print_settings_file),
        "DRIVER a\nSPOOL_COMMAND lpr -P queue\nORIENTATION 0\nDUPLEX 2\nPIPE_OUTPUT 0\nSAVE_SETTINGS_ON_EXIT 1\n");

    rw_print_settings_start();
    EXPECT_EQ(rw_print_settings.spool_command, "lpr -P queue");
    rw_print_settings.save_on_exit = 0;
    rw_print_settings.driver = "changed";
    rw_print_settings_shutdown();
    EXPECT_EQ(
        contents(rw_print_settings_file),
        "DRIVER a\nSPOOL_COMMAND lpr -P queue\nORIENTATION 0\nDUPLEX 2\nPIPE_OUTPUT 0\nSAVE_SETTINGS_ON_EXIT 0\n");
    EXPECT_FALSE(rw_print_settings.driver);

    std::filesystem::create_directory("unwritable");
    rw_print_settings_rec settings;
    EXPECT_FALSE(rw_print_settings_write("unwritable", settings));
    EXPECT_FALSE(rw_print_settings_read("unwritable/none", settings));
}

// The window system's default printer, as a fake hook gives it: A4 in landscape.
std::vector<int32_t> asked;
int default_printer(GuiOp op, void*, void* data) {
    if (op != GuiOp::print_dialog) return 0;
    auto& request = *static_cast<rw_print_request_rec*>(data);
    asked.push_back(request.flags);
    if (request.flags & rw_print_flag::defaults) {
        request.orientation = 1;
        request.paper = "210 x 297mm (A4)";
        request.settings = &asked;
    }
    return 1;
}

// The default printer is asked for once, when the settings are first needed; the settings file's own orientation
// and paper still take precedence over it.
TEST(PrintSettings, TheDefaultPrinterIsAskedForWhenFirstNeeded) {
    const test::ScratchDirectory directory;
    const ScopedValue hook(rw_gui_hook, &default_printer);
    asked.clear();
    rw_print_settings.windows_printing = true;
    rw_print_settings_start();
    EXPECT_TRUE(asked.empty()) << "a program that never prints does not wait for the printer";
    rw_print_default_page();
    rw_print_default_page();
    EXPECT_EQ(asked, std::vector<int32_t>{rw_print_flag::defaults});
    EXPECT_EQ(rw_print_settings.orientation, 1);
    EXPECT_EQ(rw_print_settings.paper_size, "Custom");
    EXPECT_EQ(rw_print_settings.custom_paper_size, "210 x 297mm (A4)");
    EXPECT_EQ(rw_print_settings.device_data, &asked);
    rw_print_settings_shutdown();
    EXPECT_EQ(asked.back(), rw_print_flag::release);

    directory.write(rw_print_settings_file, "ORIENTATION 0\nPAPER_SIZE 8.5 x 11in (Letter)\n");
    asked.clear();
    rw_print_settings.windows_printing = true;
    rw_print_settings_start();
    rw_print_default_page();
    EXPECT_EQ(rw_print_settings.orientation, 0);
    EXPECT_EQ(rw_print_settings.paper_size, "8.5 x 11in (Letter)");
    rw_print_settings_shutdown();

    asked.clear();
    rw_print_settings.windows_printing = true;
    rw_print_settings_start();
    rw_print_settings_shutdown();
    EXPECT_TRUE(asked.empty()) << "nothing to release";
    rw_print_settings.windows_printing = false;
}

}  // namespace
}  // namespace kov
