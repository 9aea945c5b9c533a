#include <windows.h>

#include <functional>
#include <string>

#include <kov/grid.h>

#include "mswin/window_records.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"
#include "widgets/text/text_control.h"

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

// A field whose window has a scroll bar of its own, and a grid, each with more rows than it shows.
const std::string scrolled_screen = bordered_screen("Scrolled", 14, 40) + R"toml(kpl = '''
vars i
for i = 1 while i <= 40
{
    notes[i] = "note " ## i
    code[i] = "row " ## i
}
proc show_time
    call sm_sb_insert(0, SBS_ELAPSED_TIME, 10)
    @app()->title = "timed"
'''
keys = {PF2 = "^show_time"}

[[field]]
name = "notes"
type = "multiline_text"
line = 1
column = 2
length = 20
elements = 4
max_occurrences = 40
vert_scroll_bar = true

[[field]]
name = "code"
type = "single_line_text"
length = 8
max_occurrences = 40
column_title = "Code"

[[box]]
type = "grid"
line = 6
column = 2
lines = 6
max_occurrences = 40
members = ["code"]
column_titles = "PV_PER_COLUMN"
vert_scroll_bar = true
)toml";

bool thread_in(HWND window, DWORD modes) {
    GUITHREADINFO info{.cbSize = sizeof info};
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && (info.flags & modes) != 0;
}

HWND capture_of(HWND window) {
    GUITHREADINFO info{.cbSize = sizeof info};
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndCapture : nullptr;
}

// The last word of the status bar, where the elapsed time stands.
std::string time_shown(HWND status) {
    const std::string text = window_text(status);
    const std::size_t start = text.find_last_of(' ');
    return start == std::string::npos ? text : text.substr(start + 1);
}

// Shows the status line's elapsed time; the status bar once it shows.
HWND show_time(HWND frame) {
    const HWND status = GetDlgItem(frame, status_bar_id);
    if (!status) return nullptr;
    press_key(VK_F2);
    if (!wait_until([&] { return window_text(frame) == "timed"; })) return nullptr;
    return wait_until([&] { return time_shown(status).find(':') != std::string::npos; }) ? status : nullptr;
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
    const HWND status = show_time(frame());
    ASSERT_TRUE(status);

    for (const ModalLoop& loop : modal_loops) {
        SCOPED_TRACE(loop.name);
        loop.begin(frame(), timed);
        ASSERT_TRUE(wait_until([&] { return loop.is_up(frame()); }));
        const std::string before = time_shown(status);
        EXPECT_TRUE(wait_until([&] { return time_shown(status) != before; })) << "it stands at " << before;
        EXPECT_TRUE(loop.is_up(frame())) << "the loop has ended meanwhile";
        if (loop.name == modal_loops[0].name) keep_picture("status_clock_under_a_box");
        loop.end(frame());
        ASSERT_TRUE(wait_until([&] { return !held(frame()); }));
        // The keys of the next are for the program once it is back from this one.
        ASSERT_TRUE(program().comes_to_rest());
    }
}

// A scroll bar that the user holds is followed in a loop of the window system's own, within the field's or the grid's
// window.
TEST_F(KovrunTest, TheStatusLinesTimesGoOnWhileAFieldsOwnScrollBarIsHeld) {
    start(scrolled_screen);
    const HWND scrolled = screen("Scrolled");
    ASSERT_TRUE(scrolled);
    const HWND status = show_time(frame());
    ASSERT_TRUE(status);
    const std::vector<HWND> texts = child_windows(scrolled, text_window_class);
    const std::vector<HWND> grids = child_windows(scrolled, KG_CLASS_NAME);
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(grids.size(), 1u);

    for (const HWND window : {texts.front(), grids.front()}) {
        SCOPED_TRACE(window_class(window));
        ASSERT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_VSCROLL);
        RECT inside{};
        GetClientRect(window, &inside);
        // On the thumb, just below the upper arrow.
        const POINT thumb{inside.right + GetSystemMetrics(SM_CXVSCROLL) / 2, GetSystemMetrics(SM_CYVSCROLL) + 3};
        move_mouse(window, thumb);
        button_down();
        ASSERT_TRUE(wait_until([&] { return capture_of(frame()) == window; }));
        const std::string before = time_shown(status);
        EXPECT_TRUE(wait_until([&] { return time_shown(status) != before; })) << "it stands at " << before;
        EXPECT_EQ(capture_of(frame()), window) << "the bar was let go meanwhile";
        if (window == texts.front()) keep_picture("status_clock_under_a_held_scroll_bar");
        button_up();
        ASSERT_TRUE(wait_until([&] { return capture_of(frame()) == nullptr; }));
        ASSERT_TRUE(program().comes_to_rest());
    }
}

}  // namespace
}  // namespace kov::test
