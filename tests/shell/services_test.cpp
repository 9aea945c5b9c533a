#include <gmock/gmock.h>

#include <cstdlib>

#include "mswin/context.h"
#include "mswin/ini.h"
#include "mswin/services/help.h"
#include "mswin/services/output_window.h"
#include "mswin/services/timer.h"
#include "mswin/shell/settings.h"
#include "runtime/os.h"
#include "support/scratch_directory.h"
#include "support/windows/desktop.h"

namespace kov::test {
namespace {

class IniFile : public ::testing::Test {
protected:
    void write(const std::string& text) {
        mw_context().ini_file = std::filesystem::absolute("test.ini").string();
        directory_.write(mw_context().ini_file, text);
    }

private:
    ScratchDirectory directory_;
};

TEST_F(IniFile, LongValuesAndKeyListsAreReadWhole) {
    std::string text = "[Environment]\nLONG=" + std::string(3000, 'x') + "\n";
    for (int number = 0; number < 300; ++number) text += "VARIABLE_" + std::to_string(number) + "=%KOV_BASE%\\100%%\n";
    write(text);
    os::set_environment("KOV_BASE", "C:");

    mw_read_options();
    EXPECT_EQ(mw_ini_get("Environment", "LONG").size(), 3000u);
    EXPECT_STREQ(std::getenv("VARIABLE_299"), "C:\\100%");
}

TEST(IniSwitch, IsTakenOutOfTheArguments) {
    std::string words[] = {"kovrun.exe", "/inifile", "C:\\other.ini", "first"};
    char* arguments[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), nullptr};
    char** vector = arguments;
    int count = 4;
    ProgramArguments program{.count = &count, .vector = &vector};

    mw_find_ini_file(program);
    EXPECT_EQ(mw_context().ini_file, "C:\\other.ini");
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(arguments[1], "first");
}

TEST(Timer, RunsOnceAndOneAtATime) {
    EXPECT_EQ(mw_timer_set(1), px_ok);
    EXPECT_EQ(mw_timer_set(1), px_cannot_create);
    EXPECT_TRUE(wait_until([] { return !mw_timer_running(); }));
}

TEST(Help, CompiledHtmlIsKnownByItsExtension) {
    for (const char* name : {"a.CHM", "a.chm>main", "a.chm::/topic.htm"}) EXPECT_TRUE(mw_is_html_help(name)) << name;
    for (const char* name : {"a.hlp", "a.chmx", ".chm"}) EXPECT_FALSE(mw_is_html_help(name)) << name;
}

TEST(OutputWindow, LineEndsBecomeCrLf) { EXPECT_EQ(with_windows_line_ends("a\nb\r\nc"), "a\r\nb\r\nc"); }

}  // namespace
}  // namespace kov::test
