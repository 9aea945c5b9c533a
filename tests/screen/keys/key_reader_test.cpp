#include "screen/keys/key_reader.h"

#include <gmock/gmock.h>

#include <algorithm>

#include <kov/fields.h>

#include "kpl/functions/registry.h"
#include "runtime/files.h"
#include "runtime/platform_hook.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/key_tables.h"
#include "runtime/setup/setup.h"
#include "runtime/setup/video.h"
#include "runtime/text.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/timers.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session_test.h"
#include "support/temporary_folder.h"

namespace kov::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

std::vector<int> calls;
int answer = 0;

int note_call(int argument) {
    calls.push_back(argument);
    return answer;
}

std::vector<int> read_all_keys() {
    std::vector<int> keys;
    for (int key = sm_getkey(); key != close_application_key; key = sm_getkey()) keys.push_back(key);
    return keys;
}

class KeyReader : public SessionTest {
protected:
    KeyReader() {
        calls.clear();
        answer = 0;
    }
    // A timer is an installed function, which outlives a session.
    ~KeyReader() override {
        replace_functions(HookKind::idle_timer, {});
        replace_functions(HookKind::periodic_timer, {});
    }
};
using KeyReaderWithDisplay = NoticeSessionTest;

TEST_F(KeyReader, PushedKeysComeFirstAndInReverse) {
    EXPECT_EQ(sm_keyhit(0), 0);
    terminal.pause(5).type("c");
    sm_ungetkey('a');
    sm_ungetkey('b');
    EXPECT_EQ(sm_getkey(), 'b');
    EXPECT_EQ(sm_getkey(), 'a');
    EXPECT_EQ(sm_keyhit(3), 0);
    EXPECT_EQ(sm_keyhit(3), 1);
    EXPECT_EQ(sm_getkey(), 'c');
}

TEST_F(KeyReader, AbortIsDroppedUntilAcceptedAndThenStaysPending) {
    terminal.press({ABORT, 'a', ABORT, 'b'});
    EXPECT_EQ(sm_getkey(), 'a');
    EXPECT_EQ(sm_isabort(abort_none), abort_refused);
    EXPECT_EQ(sm_keyhit(0), 1);
    EXPECT_EQ(sm_getkey(), ABORT);
    EXPECT_EQ(sm_getkey(), ABORT);
    EXPECT_EQ(sm_isabort(abort_none), abort_pending);
    EXPECT_EQ(sm_getkey(), 'b');
}

TEST_F(KeyReader, SequencesBecomeKeysAndDeadEndsAreReplayed) {
    key_table_new().entries = {{"\033[A", UARR}, {"\033[B", DARR}};
    video_setup().key_timeout = 2;
    terminal.type("\033[A").type("\033[x").type("\033").pause(3).type("[B\b");
    EXPECT_THAT(read_all_keys(), ElementsAre(UARR, EXIT, '[', 'x', EXIT, '[', 'B', BKSP));
}

TEST_F(KeyReader, TheLongestSequenceWinsAndTheFirstTableDecides) {
    key_table_new().entries = {{"\033O", PF1}, {"\033OP", PF2}, {"\033OQ", PF3}, {"\033[", HOME}};
    key_table_new().entries = {{"\033OQ", PF4}, {"\033OR", PF5}};
    video_setup().key_timeout = 2;
    terminal.type("\033OP").type("\033OQ").type("\033OR").type("\033Ox").type("\033[");
    EXPECT_THAT(read_all_keys(), ElementsAre(PF2, PF4, PF5, PF1, 'x', HOME));
}

TEST_F(KeyReaderWithDisplay, UnknownVirtualKeysLeaveNothingBehind) {
    key_table_new().entries = {{"\0\x70\x01"s, PF1}, {"\0\x90\x01"s, PF2}};
    terminal.type("\0\x90\x01\0\x55\x09\0\x70\x09\0\x70\x01"s);
    EXPECT_THAT(read_all_keys(), ElementsAre(PF2, PF1));
}

TEST_F(KeyReader, HooksChangePlayAndRecordNewKeysOnly) {
    install_single_hook(HookKind::key_change, hook_row(
                                                  "change", +[](int key) {
                                                      return key == 'x' ? 0 : key == 'a' ? 'A' : key;
                                                  }));
    install_single_hook(HookKind::key_record, hook_row("record", note_call));
    install_single_hook(HookKind::key_playback, hook_row(
                                                    "play", +[] { return calls.empty() ? int{'p'} : 0; }));
    terminal.type("axb");
    sm_ungetkey('a');
    EXPECT_THAT(read_all_keys(), ElementsAre('a', 'p', 'A', 'b'));
    EXPECT_THAT(calls, ElementsAre('p', 'A', 'b', close_application_key));

    calls.clear();
    const int filter = sm_keyfilter(0);
    const ScopeExit restore([filter] { sm_keyfilter(filter); });
    terminal.type("z");
    EXPECT_EQ(sm_getkey(), 'z');
    EXPECT_THAT(calls, IsEmpty());
}

TEST_F(KeyReader, BuiltInKeysFollowTheirRouting) {
    install_single_hook(HookKind::insert_mode, hook_row("insert", note_call));
    terminal.press({INS, ADDM, SFT3});
    EXPECT_THAT(read_all_keys(), ElementsAre(PF3));
    EXPECT_FALSE(key_select_mode());

    sm_keyoption(INS, KEY_ROUTING, EXECUTE | RETURN);
    terminal.press(INS);
    EXPECT_THAT(read_all_keys(), ElementsAre(INS));
    EXPECT_THAT(calls, ElementsAre(0, 1));
}

// The display goes to the print command in a temporary file, which stays while the program runs, since a command may
// answer before it has read its file, and goes as the program ends. Where no command is set up the message names the
// file for the user to print: it stays as long too. Only a command that could not start leaves it to nobody: it goes at
// once, but not for a command that ran and answered -1.
TEST_F(KeyReader, PrintKeyHandsTheDisplayToThePrintCommandInAFileThatGoesWithTheProgram) {
    const ScratchDirectory scratch;
    const TemporaryFolder temporary(absolute_path("temporary"));
    const auto left = [] {
        return std::ranges::count(read_directory("temporary").value_or(std::vector<DirectoryEntry>()), false,
                                  &DirectoryEntry::is_directory);
    };
    const ScopeExit restore([] { set_string_option(SO_LPRINT, ""); });
    open_screen(R"(label = [{line = 0, column = 2, text = "Invoice"}])");
    const auto handed_to = [](const std::string& named) {
        return read_file(replace_all(named, "\"", "")).value_or("").find("\n  Invoice\n") != std::string::npos;
    };
    // The message ends "... to print FILE."
    const auto named_in = [](const std::string& message) {
        const size_t start = message.rfind(' ') + 1;
        return message.substr(start, message.size() - start - 1);
    };
    struct Print {
        const char* command;
        int answer;
        bool starts;
    };
    const auto print_then_end = [&](const Print& print) {
        set_string_option(SO_LPRINT, print.command);
        terminal.command_result = print.answer;
        terminal.commands_start = print.starts;
        terminal.press(LP);
        read_all_keys();
        if (!print.starts) std::exit(terminal.commands.size() == 1 && left() == 0 ? 0 : 1);
        const bool handed = *print.command ? terminal.commands.size() == 1 && handed_to(terminal.commands[0])
                                           : last_message().find("SMLPRINT") != std::string::npos &&
                                                 handed_to(named_in(last_message()));
        std::exit(handed && left() == 1 ? 0 : 1);
    };
    for (const Print& print : {Print{"%s", 0, true}, Print{"%s", command_not_started, true}, Print{"", 0, true},
                               Print{"%s", command_not_started, false}}) {
        EXPECT_EXIT(print_then_end(print), testing::ExitedWithCode(0), "")
            << print.command << " answering " << print.answer << (print.starts ? "" : ", not started");
        EXPECT_EQ(left(), 0) << "it goes as the program ends";
    }
}

TEST_F(KeyReader, IdleTimerFiresWhileNothingIsTypedAndHearsOfTheKey) {
    install_functions(HookKind::idle_timer, {hook_row("s", note_call, 5)});
    terminal.pause(49).type("a").pause(110).type("b");
    sm_getkey();
    EXPECT_THAT(calls, IsEmpty());
    sm_getkey();
    EXPECT_THAT(calls, ElementsAre(0, 0, 1));

    answer = PF4;
    EXPECT_EQ(sm_getkey(), PF4);

    calls.clear();
    answer = -1;
    EXPECT_EQ(sm_keyhit(200), 0);
    EXPECT_EQ(sm_keyhit(200), 0);
    EXPECT_THAT(calls, ElementsAre(0, 0)) << "it stops for one wait";
}

TEST_F(KeyReader, PeriodicTimerCatchesUpAcrossAWrapOfTheClock) {
    terminal.now = 0xFFFFFF00;
    install_functions(HookKind::periodic_timer, {hook_row("s", note_call, 1)});
    terminal.now += 3500;
    sm_keyhit(1);
    EXPECT_THAT(calls, ElementsAre(0, 1, 1));
    sm_keyhit(4);
    EXPECT_THAT(calls, ElementsAre(0, 1, 1, 0));
}

TEST_F(KeyReader, ATimerMayWaitAndRemoveEveryTimer) {
    const auto remove_all = +[](int argument) {
        calls.push_back(argument);
        sm_keyhit(3);
        sm_install(KOV_HOOK_IDLE_TIMER, nullptr, nullptr);
        return 0;
    };
    install_functions(HookKind::idle_timer, {hook_row("s", note_call, 9), hook_row("t", remove_all, 1)});
    sm_keyhit(200);
    EXPECT_THAT(calls, ElementsAre(0));
}

TEST_F(KeyReader, KeyboardTimeoutRestartsWithEachWait) {
    install_single_hook(HookKind::key_timeout, hook_row(
                                                   "timeout", +[] { return note_call(0); }, 4));
    sm_keyhit(9);
    EXPECT_EQ(calls.size(), 2u);
    answer = -1;
    sm_keyhit(9);
    sm_keyhit(9);
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(KeyReader, WidgetTimeoutClearsItsField) {
    const screen_rec& screen = open_screen(R"(field = [{line = 0, column = 0, length = 6, text = "secret"}])");
    key_set_widget_timeout(screen.handle, 1, 2);
    sm_keyhit(19);
    EXPECT_STREQ(sm_fptr(1), "secret");
    sm_keyhit(1);
    EXPECT_STREQ(sm_fptr(1), "");

    sm_putfield(1, "again");
    key_remove_widget_timeouts(screen.handle, 0);
    sm_keyhit(100);
    EXPECT_STREQ(sm_fptr(1), "again");
}

}  // namespace
}  // namespace kov::test
