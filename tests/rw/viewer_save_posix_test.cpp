// File > Save, and the print settings, on a disk that fills up: the file they were to replace stays whole. A file-size
// limit stands in for the full disk.
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <kov/keys.h>
#include <kov/report.h>

#include "rw/names_report.h"
#include "rw/report_fixture.h"
#include "rw/viewer/print_settings.h"
#include "rw/viewer/viewer.h"
#include "rw/viewer/viewer_functions.h"

namespace kov::test {
namespace {

class ViewerSave : public ReportTest {
protected:
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const DirectoryEntry& entry : read_directory(directory.path()).value_or(std::vector<DirectoryEntry>{}))
            names.push_back(entry.name);
        std::ranges::sort(names);
        return names;
    }
};

TEST_F(ViewerSave, ACopyThatDoesNotFitKeepsTheFileItWasToReplace) {
    make_customers();
    define_report("names", names_report);
    const std::string shown = directory.path() + "/names.rwm";
    ASSERT_EQ(sm_rw_runreport(("names driver=rwmetafile overwrite lines=2 output=" + shown).c_str()), 0);
    const std::string saved = directory.path() + "/saved.rwm";
    directory.write("saved.rwm", "the copy saved last week");
    ASSERT_EQ(sm_rw_play_metafile((shown + " view").c_str()), 0);
    while (sm_keyhit(0)) sm_getkey();
    const std::vector<std::string> before = files();

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const auto room = static_cast<rlim_t>(std::filesystem::file_size(shown) / 2);
    const rlimit small{room, limit.rlim_max};
    // The name, then Yes to overwrite it.
    terminal.type(saved).press(NL).press(NL);
    setrlimit(RLIMIT_FSIZE, &small);
    const int result = sm_rw_view_menu("file_save");
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_EQ(result, 0);
    EXPECT_THAT(terminal.status_line(), testing::StartsWith("File save error"));
    EXPECT_EQ(read_file(saved), "the copy saved last week");
    EXPECT_EQ(files(), before) << "nothing is left beside it";

    // With room on the disk the copy replaces it, and again nothing is left beside it.
    terminal.type(saved).press(NL).press(NL);
    EXPECT_EQ(sm_rw_view_menu("file_save"), 0);
    EXPECT_THAT(terminal.status_line(), testing::StartsWith("File saved"));
    EXPECT_EQ(read_file(saved), read_file(shown));
    EXPECT_EQ(files(), before);
    EXPECT_EQ(terminal.keys_missed(), 0);
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    while (sm_keyhit(0)) sm_getkey();
}

// The print settings kept for the next run, written on a disk that fills up: the file keeps its old values, and
// nothing is left beside it.
TEST_F(ViewerSave, PrintSettingsThatDoNotFitKeepTheFileTheyWereToReplace) {
    const std::string path = directory.path() + "/" + rw_print_settings_file;
    directory.write(rw_print_settings_file, "DRIVER last week's printer\nSAVE_SETTINGS_ON_EXIT 1\n");
    const std::vector<std::string> before = files();
    rw_print_settings_rec settings;
    settings.driver = "a printer whose name is longer than the room left on the disk";
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{16, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = rw_print_settings_write(path, settings);
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_FALSE(written);
    EXPECT_EQ(read_file(path), "DRIVER last week's printer\nSAVE_SETTINGS_ON_EXIT 1\n");
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(rw_print_settings_write(path, settings));
    EXPECT_THAT(read_file(path).value_or(""), testing::StartsWith("DRIVER a printer whose name"));
}

}  // namespace
}  // namespace kov::test
