#include "rw/viewer/print_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace
}  // namespace kov
