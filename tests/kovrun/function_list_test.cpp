#include "kovrun/function_list.h"

#include <windows.h>

#include <gmock/gmock.h>

#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/kpl.h>

#include "long_paths/long_paths_win32.h"
#include "runtime/files.h"
#include "runtime/os.h"
#include "runtime/scope_guard.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;
using testing::UnorderedElementsAre;

class FunctionList : public SessionTest, protected ScratchDirectory {
protected:
    FunctionList() {
        app_install_function_list();
        open_screen(R"(
            kpl = '''
            proc key_intercept(is_character, key, lower, upper)
                seen = seen ## is_character ## key ## lower ## upper ## ","
            '''
            field = [{name = "plain", line = 0, column = 0, length = 20},
                     {name = "watched", line = 1, column = 0, length = 20, memo1 = "MEDRA", memo9 = "Y"},
                     {name = "seen", line = 2, column = 0, length = 70},
                     {name = "result", line = 3, column = 0, length = 70, max_data_length = 255},
                     {name = "list", line = 4, column = 0, length = 70, max_occurrences = 99}])");
    }

    static std::string evaluate(const std::string& expression) {
        EXPECT_EQ(sm_calc(0, 0, ("result = " + expression).c_str()), 0) << expression;
        return sm_n_fptr("result");
    }
    static std::vector<std::string> list_of(const std::string& expression) {
        sm_n_clear_array("list");
        EXPECT_EQ(evaluate(expression), "0");
        std::vector<std::string> texts;
        for (int number = 1; number <= sm_n_num_occurs("list"); ++number) texts.emplace_back(sm_i_fptr("list", number));
        return texts;
    }
};

TEST_F(FunctionList, TheKeyHookFiltersAndReportsKeys) {
    terminal.type("a'b%c\"").press(TAB).type("a'\\:").press(LARR).press(XMIT);
    EXPECT_EQ(sm_input(IN_AUTO), XMIT);
    EXPECT_STREQ(sm_n_fptr("plain"), "abc");
    EXPECT_STREQ(sm_n_fptr("watched"), "a'\\:");
    EXPECT_STREQ(sm_n_fptr("seen"), "1a2A,1'0',1\\0\\,1:0:,02800 ,");
    EXPECT_EQ(evaluate("get_current_key()"), "260");
}

TEST_F(FunctionList, SmallFunctionsAnswer) {
    os::set_environment("LEDGER", "north");
    const HWND window = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 120, 45, nullptr, nullptr, nullptr, nullptr);
    const std::string handle = std::to_string(HandleToLong(window));
    const std::pair<std::string, std::string> cases[] = {
        {"char_to_int('\xE9')", "-23"},
        {"int_to_ascii(321)", "A"},
        {"getEnvVar('LEDGER')", "north"},
        {"getEnvVar('NO_SUCH')", ""},
        {"findExecutable('no.such')", ""},
        {"rpt_Sleep(1)", "0"},
        {"vxa_sleep(1)", "0"},
        {"pdummy(1)", "0"},
        {"getScreenWidth(" + handle + ")", window ? "120" : "0"},
        {"getScreenHeight(" + handle + ")", window ? "45" : "0"},
    };
    for (const auto& [expression, value] : cases) EXPECT_EQ(evaluate(expression), value) << expression;
    EXPECT_THAT(evaluate("getCurrentDirectory()"), EndsWith("kovrun_tests.exe"));
    EXPECT_THAT(list_of("getODBCDataSourceNames('no such driver', 'list')"), ElementsAre());
}

TEST_F(FunctionList, DirectoriesAreMadeAndListed) {
    EXPECT_EQ(evaluate("mkdirs('top/sub/deep')"), "0");
    EXPECT_EQ(evaluate("mkdirs('top/sub')"), "0");
    replace_file("top/a.txt", "");
    EXPECT_THAT(list_of("listDirectory('top', 'list')"), ElementsAre("top/a.txt"));
    EXPECT_THAT(list_of("getFolderList('top', 'list')"), UnorderedElementsAre("top..", "topsub"));
    EXPECT_THAT(list_of("listDirectory('missing', 'list')"), ElementsAre());
    EXPECT_EQ(evaluate("mkdirs('top/a.txt/sub')"), "-1");
    EXPECT_THAT(last_message(), HasSubstr(" creating directory: top/a.txt/sub. Please call support for help."));
}

// Paths longer than the usual form takes, which the narrow calls refuse.
TEST_F(FunctionList, DirectoriesBeyondTheUsualLengthAreMadeAndListed) {
    const std::string deep = "long/" + std::string(120, 'd');
    const std::vector<std::string> folders{"long", deep, deep + "/" + std::string(120, 'e'),
                                           deep + "/" + std::string(120, 'e') + "/" + std::string(60, 'f')};
    const std::string file = folders.back() + "/b.txt";
    const ScopeExit remove([&] {
        DeleteFileW(system_path(file).c_str());
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
            RemoveDirectoryW(system_path(*folder).c_str());
    });
    ASSERT_GT(file.size(), size_t{MAX_PATH});
    EXPECT_EQ(evaluate("mkdirs('" + folders.back() + "')"), "0");
    ASSERT_TRUE(replace_file(file, ""));
    // The list's field is shorter than the names.
    EXPECT_THAT(list_of("listDirectory('" + folders.back() + "', 'list')"), ElementsAre(StartsWith("long/d")));
    EXPECT_THAT(list_of("getFolderList('" + folders.back() + "', 'list')"), ElementsAre(StartsWith("long/d")));
}

TEST_F(FunctionList, IniValuesComeFromEitherCopy) {
    EXPECT_EQ(evaluate("setIniVar('Test', 'Key', 'written')"), "1");
    char value[20];
    GetPrivateProfileStringA("Test", "Key", "", value, sizeof value, "VxaLedgerCapture.ini");
    WritePrivateProfileStringA("Test", nullptr, nullptr, "VxaLedgerCapture.ini");
    EXPECT_STREQ(value, "written");

    os::set_environment("windir", *rt_getcwd_alloc());
    CreateDirectoryA("system32", nullptr);
    replace_file("VxaLedgerCapture.ini", "[S]\r\nboth=first\r\n");
    replace_file("system32/VxaLedgerCapture.ini", "[S]\r\nboth=second\r\nonly=there\r\n");
    EXPECT_EQ(evaluate("getIniVar('S', 'both') ## getIniVar('S', 'only') ## getIniVar('S', 'no')"),
              "firstthere(ERROR)");

    evaluate("cp_WinHelp('1')");
    EXPECT_EQ(last_message(), "Couldn't get HelpFile from ini file");
}

TEST_F(FunctionList, ProcessesRunToTheirEnd) {
    EXPECT_EQ(evaluate("rpt_CreateProcess('cmd /c mkdir made', 'WAIT', 'HIDE')"), "0");
    EXPECT_TRUE(directory_exists("made"));
    EXPECT_EQ(evaluate("rpt_CreateProcess('no_such_program', 'NOWAIT', '')"), "-1");
    EXPECT_THAT(messages, ElementsAre("cmd /c mkdir made", "no_such_program",
                                      "rpt_CreateProcess failed. Please call support.", "System error 2"));
}

}  // namespace
}  // namespace kov::test
