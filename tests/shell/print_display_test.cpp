// The print key's display, handed to the print command in a temporary file, which goes as the program ends, however
// it ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "runtime/files.h"
#include "runtime/os.h"
#include "runtime/scope_guard.h"
#include "support/temporary_folder.h"
#include "support/windows/kovrun_test.h"

namespace kov::test {
namespace {

constexpr const char* invoice_screen = R"toml(
title = "Invoice"
border = true
lines = 5
columns = 30
label = [{line = 1, column = 2, text = "Invoice 4711"}]
kpl = '''
proc cancel
    call sm_cancel(0)
proc printed
    @app()->title = "printed"
'''
[keys]
PF2 = "^km_keys LP"
PF3 = "^cancel"
PF4 = "^printed"
)toml";

using PrintedDisplay = KovrunTest;

// The window system's answer to the end of a session: the program is ended once its frame has answered, as after a
// kill, where it has not ended by then.
void end_as_the_session_does(const Program& program) {
    if (!program.exit_code()) TerminateProcess(program.process(), 1);
}

// Handles what is sent to the test's own windows meanwhile, as the end of a session asks every window.
bool ends_handling_messages(HANDLE process) {
    return wait_until([process] {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    });
}

TEST_F(PrintedDisplay, GoesAsTheProgramEndsHoweverItEnds) {
    const ScopeExit unset([] { os::set_environment("SMLPRINT", ""); });
    struct Ending {
        const char* how;
        const char* command;  // which copies the file it is given, to show what it was handed
        std::function<void()> end;
    };
    const Ending endings[] = {
        {"its frame closed and the user's leave given: the program's entry returns", "cmd /c copy /y %s printed.txt",
         [this] {
             PostMessageA(frame(), WM_SYSCOMMAND, SC_CLOSE, 0);
             HWND question = program().wait_for_window("#32770");
             ASSERT_TRUE(question);
             click(child_with_text(question, "&Yes"));
         }},
        {"sm_cancel, after a command that answered -1", "cmd /c copy /y %s printed.txt & exit -1",
         [] { press_key(VK_F3); }},
        {"the session's end, asked and told", "cmd /c copy /y %s printed.txt",
         [this] {
             constexpr UINT answer_within_ms = 20000;
             DWORD_PTR may_end = 0;
             ASSERT_TRUE(SendMessageTimeoutA(frame(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                             answer_within_ms, &may_end));
             ASSERT_EQ(may_end, TRUE);
             SendMessageTimeoutA(frame(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, answer_within_ms,
                                 nullptr);
             end_as_the_session_does(program());
         }},
        {"the session's end, as the window system's own program ends it", "cmd /c copy /y %s printed.txt",
         [this] {
             std::string command_line = "wineboot.exe --end-session";
             PROCESS_INFORMATION ender{};
             ASSERT_EQ(start_process(command_line, false, 0, {}, ender), 0u);
             const ScopeExit close([&] {
                 CloseHandle(ender.hThread);
                 CloseHandle(ender.hProcess);
             });
             // It ends each program itself once its windows have answered.
             ASSERT_TRUE(ends_handling_messages(ender.hProcess));
         }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.how);
        // Each its own, where one that fails leaves its file.
        const TemporaryFolder temporary(absolute_path("temporary-" + std::to_string(&ending - endings)));
        remove_file("printed.txt");
        os::set_environment("SMLPRINT", ending.command);
        start(invoice_screen);
        ASSERT_TRUE(screen("Invoice"));
        press_key(VK_F2);
        ASSERT_TRUE(wait_until([] { return file_exists("printed.txt"); }));
        // Once the print is over: the keys after it wait for it.
        press_key(VK_F4);
        ASSERT_TRUE(frame_title_becomes("printed"));
        EXPECT_NE(read_file("printed.txt").value_or("").find("Invoice 4711"), std::string::npos);
        EXPECT_EQ(temporary.files().size(), 1u) << "it stays while the program runs";
        ASSERT_NO_FATAL_FAILURE(ending.end());
        EXPECT_EQ(program().wait_for_exit().value_or(999), 0u);
        EXPECT_TRUE(temporary.files().empty()) << temporary.files().front();
    }
}

}  // namespace
}  // namespace kov::test
