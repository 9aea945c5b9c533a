#include "runtime/files.h"

#include <gmock/gmock.h>

#include <filesystem>

#include <kov/dialogs.h>
#include <kov/fields.h>
#include <kov/file_operations.h>
#include <kov/keys.h>
#include <kov/kpl.h>

#include "kpl/functions/registry.h"
#include "kpl/variable.h"
#include "runtime/display_hook.h"
#include "screen/dialogs/dialog_requests.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class Files : public SessionTest, protected ScratchDirectory {
protected:
    Files() {
        std::filesystem::create_directory("sub");
        for (const char* name : {"a.txt", "b.txt", "c.dat", "sub/inner.txt"}) replace_file(name, "one\r\ntwo\rend");
        open_screen(R"(
            [[field]]
            name = "path"
            length = 70
            [[field]]
            name = "notes"
            line = 1
            length = 40
            elements = 8
            max_occurrences = "unlimited"
            word_wrap = true)");
    }
    void TearDown() override {
        EXPECT_EQ(rt_getcwd_alloc(), home);
        EXPECT_TRUE(terminal.script_finished());
        EXPECT_EQ(terminal.keys_missed(), 0);
    }

    std::string choose(int flags, int expected_result = 1) {
        char name[260] = "unchanged";
        EXPECT_EQ(sm_filebox(name, sizeof name, "", "*.txt", "Pick", flags), expected_result);
        return name;
    }

    const std::string home = *rt_getcwd_alloc();
};

TEST_F(Files, CopyingAndMovingNeverLoseTheSource) {
    EXPECT_EQ(sm_file_copy("a.txt", "bytes", "binary"), 0);
    EXPECT_EQ(read_file("bytes"), "one\r\ntwo\rend");
    EXPECT_EQ(sm_file_copy("a.txt", "text", "t"), 0);
    EXPECT_EQ(read_file("text"), "one\ntwo\rend");
    EXPECT_EQ(sm_file_move("text", "sub/moved", "b"), 0);
    EXPECT_EQ(sm_file_exists("sub/moved"), 1);
    EXPECT_EQ(sm_file_remove("text"), -1);

    EXPECT_EQ(sm_file_copy("a.txt", "never", "x"), -1);
    EXPECT_EQ(sm_file_copy("sub", "never", "b"), -1);
    EXPECT_EQ(sm_file_exists("never"), 0);
    EXPECT_EQ(sm_file_exists("sub"), 0);

    EXPECT_EQ(sm_file_copy("a.txt", "sub/../a.txt", "b"), -1);
    EXPECT_EQ(sm_file_move("a.txt", "./a.txt", "b"), -1);
    EXPECT_EQ(sm_file_move("a.txt", "missing/a.txt", "b"), -1);
    EXPECT_EQ(read_file("a.txt"), "one\r\ntwo\rend");
}

TEST_F(Files, TheBoxListsMatchesAndGivesBareNamesAtHome) {
    const size_t functions = installed_functions(HookKind::prototyped).size();
    terminal.then([&] {
        EXPECT_THAT(terminal.text(),
                    AllOf(HasSubstr("Pick"), HasSubstr("sub"), HasSubstr("b.txt"), Not(HasSubstr("c.dat"))));
    });
    terminal.press({TAB, TAB, DARR, NL});
    EXPECT_EQ(choose(FB_OPEN), "b.txt");
    terminal.press(EXIT);
    EXPECT_EQ(choose(FB_OPEN, 0), "");
    EXPECT_EQ(installed_functions(HookKind::prototyped).size(), functions);
}

TEST_F(Files, TheBoxRemembersTheDirectoryOfAFilter) {
    terminal.press({TAB, DARR, NL, TAB, NL});
    EXPECT_EQ(choose(FB_OPEN), home + "/sub/inner.txt");
    terminal.then([&] { EXPECT_THAT(terminal.text(), HasSubstr("inner.txt")); });
    terminal.type("../*.dat").press({NL, TAB, TAB, NL});
    EXPECT_EQ(choose(FB_OPEN), "c.dat");
}

TEST_F(Files, OnlyOpeningNeedsAnExistingFile) {
    terminal.type("New.txt").press({NL, EXIT});
    choose(FB_OPEN, 0);
    EXPECT_EQ(last_message(), "The file cannot be found or opened.");
    terminal.type("New.txt").press(NL);
    EXPECT_EQ(choose(FB_SAVE), "New.txt");

    // Too long for the caller's buffer: the caller's to tell of.
    char small[5] = "four";
    messages.clear();
    terminal.type("a.txt").press(NL);
    EXPECT_EQ(sm_filebox(small, sizeof small, "", "*", "", FB_OPEN), -1);
    EXPECT_STREQ(small, "four");
    EXPECT_THAT(messages, ElementsAre());
}

TEST_F(Files, CheckedBoxesComeBackWithTheName) {
    sm_filebox_checks("&Read only", "Hidden", 0);
    terminal.type("a.txt").press({EMOH, ' ', XMIT});
    EXPECT_EQ(sm_jfilebox("path", "", "*.txt", "", FB_OPEN | FB_BUTTON1), 1 | FB_BUTTON1);
    EXPECT_STREQ(sm_n_fptr("path"), "a.txt");
    EXPECT_EQ(sm_jfilebox("nowhere", "", "", "", FB_OPEN), -1);
}

TEST_F(Files, TheInterfacesDialogStartsWhereTheLastOneEnded) {
    static std::string started;
    display_hook = [](unsigned code, int, void* data) {
        if (code != PX_EV_MSGLINE_FORWARD_C02.code) return 0;
        auto& request = *static_cast<FileDialogRequest*>(data);
        started = request.start_directory;
        request.directory = "D:\\data";
        request.file = "D:\\data\\x.txt";
        return 1;
    };
    EXPECT_EQ(choose(FB_OPEN), "D:\\data\\x.txt");
    EXPECT_EQ(started, home);
    choose(FB_OPEN);
    EXPECT_EQ(started, "D:\\data");
}

// A name that its target cannot hold whole, or that is longer than the 259 characters that the box gives, leaves the
// target as it was: the KPL that asked hears of it by the -1, and tells the user, who hears of it once.
TEST_F(Files, ANameThatItsTargetCannotHoldIsLeftForTheApplicationToTellOf) {
    static std::string given;
    display_hook = [](unsigned code, int, void* data) {
        if (code != PX_EV_MSGLINE_FORWARD_C02.code) return 0;
        static_cast<FileDialogRequest*>(data)->file = given;
        return 1;
    };
    sm_d_kplpublic(
        "global wide(255)\nproc choose(target)\nif sm_jfilebox(target, '', '*.txt', '', 1) < 0\n"
        "msg emsg 'No file was chosen.'",
        0, "chooser");
    struct Case {
        size_t length;
        const char* target;
        bool written;
    };
    // A word-wrapped field taken whole holds more than the box gives.
    const Case cases[] = {{70, "path", true},   {71, "path", false},  {255, "wide", true},
                          {260, "wide", false}, {259, "notes", true}, {260, "notes", false}};
    const auto text_of = [](std::string_view target) {
        if (target == "path") return std::string(sm_n_fptr("path"));
        if (target == "wide") return std::string(kpl_find_global("wide")->text(1));
        std::string text(sm_n_ww_length("notes") + 1, '\0');
        text.resize(std::max(sm_n_ww_read("notes", text.data(), static_cast<int>(text.size()), 0), 0));
        return text;
    };
    for (const auto& [length, target, written] : cases) {
        sm_n_putfield("path", "before");
        kpl_find_global("wide")->set_text(1, "before");
        sm_n_pwrap("notes", "before");
        messages.clear();
        given = std::string(length - 4, 'n') + ".txt";
        sm_kplcall((std::string("choose '") + target + "'").c_str());
        const std::string now = text_of(target);
        EXPECT_EQ(now, written ? given : "before") << length << " into " << target;
        EXPECT_EQ(messages, written ? std::vector<std::string>() : std::vector<std::string>{"No file was chosen."})
            << length << " into " << target;
    }
}

}  // namespace
}  // namespace kov::test
