#include <windows.h>

#include <functional>
#include <string>

#include "mswin/window_records.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

const std::string timed_screen = bordered_screen("Timed", 5, 30) + R"toml(kpl = '''
proc show_time
    call sm_sb_insert(0, SBS_ELAPSED_TIME, 10)
    @app()->title = "timed"
proc ask
    @app()->title = "answer " ## sm_message_box("Save?", "Question", SM_MB_YESNO, "")
'''
keys = {PF2 = "^show_time", PF5 = "^ask"}
)toml";

bool thread_in(HWND window, DWORD modes) {
    GUITHREADINFO info{.cbSize = sizeof info};
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && (info.flags & modes) != 0;
}

bool box_up(HWND frame) {
    const HWND box = child_with_text(nullptr, "Question");
    return box && GetWindowThreadProcessId(box, nullptr) == GetWindowThreadProcessId(frame, nullptr);
}

// Whether any of the loops below holds the program.
bool held(HWND frame) { return box_up(frame) || thread_in(frame, GUI_INMENUMODE | GUI_INMOVESIZE); }

// A loop of the window system's own that holds the program, how to begin it, whether it is up, and how to end it.
struct ModalLoop {
    const char* name;
    std::function<void(HWND frame, HWND screen)> begin;
    std::function<bool(HWND frame)> is_up;
    std::function<void(HWND frame)> end;
};

const ModalLoop modal_loops[] = {
    {"a message box", [](HWND, HWND) { press_key(VK_F5); }, box_up, [](HWND) { press_key('N'); }},
    {"the frame's menu", [](HWND, HWND) { press_key('W', {VK_MENU}); },
     [](HWND frame) { return thread_in(frame, GUI_INMENUMODE) && !child_windows(nullptr, "#32768").empty(); },
     [](HWND frame) { PostMessageA(frame, WM_CANCELMODE, 0, 0); }},
    {"a screen moved by the keyboard", [](HWND, HWND screen) { PostMessageA(screen, WM_SYSCOMMAND, SC_MOVE, 0); },
     [](HWND frame) { return thread_in(frame, GUI_INMOVESIZE); }, [](HWND) { press_key(VK_ESCAPE); }},
};

// The status line's elapsed time goes on while the program is held in a loop of the window system's: the key reader,
// which brings it up to date as it waits, does not wait there.
TEST_F(KovrunTest, TheStatusLinesTimesGoOnWhileAWindowSystemsLoopHoldsTheProgram) {
    start(timed_screen);
    const HWND timed = screen("Timed");
    ASSERT_TRUE(timed);
    const HWND status = GetDlgItem(frame(), status_bar_id);
    ASSERT_TRUE(status);
    press_key(VK_F2);
    ASSERT_TRUE(frame_title_becomes("timed"));
    const auto time_shown = [&] {
        const std::string text = window_text(status);
        const std::size_t start = text.find_last_of(' ');
        return start == std::string::npos ? text : text.substr(start + 1);
    };
    ASSERT_TRUE(wait_until([&] { return time_shown().find(':') != std::string::npos; })) << window_text(status);

    for (const ModalLoop& loop : modal_loops) {
        SCOPED_TRACE(loop.name);
        loop.begin(frame(), timed);
        ASSERT_TRUE(wait_until([&] { return loop.is_up(frame()); }));
        const std::string before = time_shown();
        EXPECT_TRUE(wait_until([&] { return time_shown() != before; })) << "it stands at " << before;
        EXPECT_TRUE(loop.is_up(frame())) << "the loop has ended meanwhile";
        if (loop.name == modal_loops[0].name) keep_picture("status_clock_under_a_box");
        loop.end(frame());
        ASSERT_TRUE(wait_until([&] { return !held(frame()); }));
        // The keys of the next are for the program once it is back from this one.
        ASSERT_TRUE(program().comes_to_rest());
    }
}

}  // namespace
}  // namespace kov::test
