#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kov/dialogs.h>
#include <kov/grid.h>

#include "kovpack/compilers.h"
#include "mswin/window_records.h"
#include "shell/waiting_window.h"
#include "support/called_from.h"
#include "support/windows/host_keyboard.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"
#include "widgets/text/text_control.h"

namespace kov::test {
namespace {

// The key that shows the elapsed time in the status line and says so in the title.
const std::string show_time_proc = R"kpl(
proc show_time
    call sm_sb_insert(0, SBS_ELAPSED_TIME, 10)
    @app()->title = "timed"
)kpl";

// What the screen's keys begin: a question in a box, a pop-up menu, and a wait for another program.
const std::string timed_screen = bordered_screen("Timed", 5, 30) + R"toml(system_menu = true
menu_script_file = "bar"
menu_name = "main"
popup_menu = "pop"
kpl = ''')toml" + show_time_proc +
                                 R"toml(proc ask
    @app()->title = "answer " ## sm_message_box("Save?", "Question", SM_MB_YESNO, "")
proc pop
    call sm_popup_at_cur()
proc wait_for_other
    @app()->title = "waited " ## sm_shell(other, 0)
'''
keys = {PF2 = "^show_time", PF5 = "^ask", PF6 = "^pop", PF7 = "^wait_for_other"}
field = [
    {name = "word", line = 1, column = 2, length = 12},
    {name = "other", line = 2, column = 2, length = 26, max_data_length = 255, text = '"KOV_WAITING_WINDOW"', input_protection = true},
]
)toml";

const std::string menus = menu_bar_dropping("&Window", R"({label = "One", display_on = "both"}, {label = "Two"})");

// A screen whose menu bar's button is on a tool bar that floats in a window of its own.
const std::string floating_bar_screen = bordered_screen("Floating", 5, 30) + R"toml(menu_script_file = "bar"
menu_name = "main"
kpl = '''
proc show_time
    call sm_sb_insert(0, SBS_ELAPSED_TIME, 10)
    @app()->toolbar_current_site = PV_TOOLBAR_FLOAT
    @app()->title = "timed"
'''
keys = {PF2 = "^show_time"}
)toml";

// A screen with the buttons of its caption, and a notice in a box that has one.
const std::string captioned_screen = bordered_screen("Captioned", 5, 30) + R"toml(system_menu = true
kpl = ''')toml" + show_time_proc + R"toml(proc notice
    @app()->title = "noticed " ## sm_message_box("Saved.", "Notice", SM_MB_OKCANCEL, "")
'''
keys = {PF2 = "^show_time", PF5 = "^notice"}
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

// Holds the button down at `at` in the window, which the frame's thread follows in a loop of the window system's own
// while the window has the mouse's capture: the status line's times go on there, and the window keeps the capture.
// Wine's desktop tells of a move of the pointer again a moment later: the program takes the last of them before the
// press, or the loop could take it after the move away, as if the pointer were back where it was pressed.
void times_go_on_while_held(const Program& program, HWND frame, HWND status, HWND window, POINT at,
                            Button button = Button::left, CalledFrom = {}) {
    move_mouse(window, at);
    ASSERT_TRUE(program.comes_to_rest());
    button_down(button);
    ASSERT_TRUE(wait_until([&] { return capture_of(frame) == window; }));
    const std::string before = time_shown(status);
    EXPECT_TRUE(wait_until([&] { return time_shown(status) != before; })) << "it stands at " << before;
    EXPECT_EQ(capture_of(frame), window) << "the window let the mouse go meanwhile";
}

// Shows the status line's elapsed time; the status bar once it shows.
HWND show_time(HWND frame) {
    const HWND status = GetDlgItem(frame, status_bar_id);
    if (!status) return nullptr;
    press_key(VK_F2);
    if (!wait_until([&] { return window_text(frame) == "timed"; })) return nullptr;
    return wait_until([&] { return time_shown(status).find(':') != std::string::npos; }) ? status : nullptr;
}

// The status bar once the screen's window has shown and the bar shows the elapsed time; else null.
HWND shown_and_timed(HWND window, HWND frame) { return window ? show_time(frame) : nullptr; }

bool box_up(HWND frame) {
    const HWND box = child_with_text(nullptr, "Question");
    return box && GetWindowThreadProcessId(box, nullptr) == GetWindowThreadProcessId(frame, nullptr);
}

bool menu_up(HWND frame) {
    return thread_in(frame, GUI_INMENUMODE | GUI_POPUPMENUMODE) && !child_windows(nullptr, "#32768").empty();
}

// The window of the program that the screen waits for.
HWND other_program() { return FindWindowA(WAITING_WINDOW_CLASS, nullptr); }

// The drag's own window holds the mouse, hidden.
bool text_dragged(HWND frame) {
    const HWND capture = capture_of(frame);
    return capture && !IsWindowVisible(capture);
}

// Whether any of the loops below holds the program.
bool held(HWND frame) {
    return box_up(frame) || thread_in(frame, GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_INMOVESIZE) || other_program() ||
           capture_of(frame);
}

// The field "word", holding "ada byron" with its first word selected.
HWND word_selected(HWND screen) {
    std::vector<HWND> texts = child_windows(screen, text_window_class);
    if (texts.empty()) return nullptr;
    std::ranges::sort(texts, {}, [](HWND text) {
        RECT place{};
        GetWindowRect(text, &place);
        return place.top;
    });
    click(texts.front(), {4, 4});
    type_text("ada byron");
    double_click(texts.front(), {8, 8});
    const bool selected = wait_until([&] { return SendMessageA(texts.front(), EM_GETSEL, 0, 0) == MAKELRESULT(0, 3); });
    return selected ? texts.front() : nullptr;
}

// A loop that holds the program, how to begin it, whether it is up, and how to end it.
struct ModalLoop {
    const char* name;
    std::function<void(HWND frame, HWND screen)> begin;
    std::function<bool(HWND frame)> is_up;
    std::function<void(HWND frame, HWND screen)> end;
};

const ModalLoop modal_loops[] = {
    {"a message box", [](HWND, HWND) { press_key(VK_F5); }, box_up, [](HWND, HWND) { press_key('N'); }},
    {"the frame's menu", [](HWND, HWND) { press_on_keyboard('W', {VK_MENU}); }, menu_up,
     [](HWND frame, HWND) { PostMessageA(frame, WM_CANCELMODE, 0, 0); }},
    {"a screen moved by the keyboard", [](HWND, HWND screen) { PostMessageA(screen, WM_SYSCOMMAND, SC_MOVE, 0); },
     [](HWND frame) { return thread_in(frame, GUI_INMOVESIZE); }, [](HWND, HWND) { press_key(VK_ESCAPE); }},
    {"a pop-up menu", [](HWND, HWND) { press_key(VK_F6); }, menu_up,
     [](HWND frame, HWND) { PostMessageA(frame, WM_CANCELMODE, 0, 0); }},
    {"the screen's window menu", [](HWND, HWND) { press_on_keyboard(VK_OEM_MINUS, {VK_MENU}); }, menu_up,
     [](HWND, HWND screen) { PostMessageA(screen, WM_CANCELMODE, 0, 0); }},
    {"a text dragged",
     [](HWND, HWND screen) {
         if (const HWND word = word_selected(screen)) {
             move_mouse(word, {8, 8});
             button_down();
         }
     },
     text_dragged, [](HWND, HWND) { button_up(); }},
    {"a wait for another program", [](HWND, HWND) { press_key(VK_F7); },
     [](HWND) { return other_program() != nullptr; },
     [](HWND, HWND) { PostMessageA(other_program(), WM_CLOSE, 0, 0); }},
};

// The status line's elapsed time goes on while the program is held in a loop of the window system's: the key reader,
// which brings it up to date as it waits, does not wait there.
TEST_F(KovrunTest, TheStatusLinesTimesGoOnWhileAWindowSystemsLoopHoldsTheProgram) {
    add_file("bar", pack::compile_menus({"bar.toml", menus}));
    std::string source = timed_screen;
    source.replace(source.find("KOV_WAITING_WINDOW"), std::string_view("KOV_WAITING_WINDOW").size(),
                   windows_name(KOV_WAITING_WINDOW));
    start(source);
    const HWND timed = screen("Timed");
    const HWND status = shown_and_timed(timed, frame());
    ASSERT_TRUE(status);

    for (const ModalLoop& loop : modal_loops) {
        SCOPED_TRACE(loop.name);
        loop.begin(frame(), timed);
        ASSERT_TRUE(wait_until([&] { return loop.is_up(frame()); })) << window_text(frame());
        const std::string before = time_shown(status);
        EXPECT_TRUE(wait_until([&] { return time_shown(status) != before; })) << "it stands at " << before;
        EXPECT_TRUE(loop.is_up(frame())) << "the loop has ended meanwhile";
        if (loop.name == modal_loops[0].name) keep_picture("status_clock_under_a_box");
        loop.end(frame(), timed);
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
    const HWND status = shown_and_timed(scrolled, frame());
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
        ASSERT_NO_FATAL_FAILURE(times_go_on_while_held(program(), frame(), status, window, thumb));
        if (window == texts.front()) keep_picture("status_clock_under_a_held_scroll_bar");
        button_up();
        ASSERT_TRUE(wait_until([&] { return capture_of(frame()) == nullptr; }));
        ASSERT_TRUE(program().comes_to_rest());
    }
}

// The message box of the captioned screen's notice, once it shows; else null.
HWND notice_box(HWND frame) {
    HWND box = nullptr;
    const bool up = wait_until([&] {
        box = child_with_text(nullptr, "Notice");
        return box && GetWindowThreadProcessId(box, nullptr) == GetWindowThreadProcessId(frame, nullptr);
    });
    return up ? box : nullptr;
}

// A caption button held down, or a caption held with the right button, is followed in a loop that takes the mouse's
// messages alone, and so no timer's; also within the loop of a message box, which takes the press itself. Let go away
// from it, the hold does nothing.
TEST_F(KovrunTest, TheStatusLinesTimesGoOnWhileACaptionButtonIsHeld) {
    start(captioned_screen);
    const HWND captioned = screen("Captioned");
    const HWND status = shown_and_timed(captioned, frame());
    ASSERT_TRUE(status);
    const auto frame_window = [&] { return frame(); };
    const auto screen_window = [&] { return captioned; };
    const auto box_shown = [&] {
        press_key(VK_F5);
        return notice_box(frame());
    };
    const struct {
        const char* name;
        std::function<HWND()> window;
        LRESULT part;
        Button button;
        const char* picture;
    } holds[] = {
        {"the frame's close button", frame_window, HTCLOSE, Button::left, "frames_close_button"},
        {"the frame's minimise button", frame_window, HTMINBUTTON, Button::left, "frames_minimise_button"},
        {"the screen's close button", screen_window, HTCLOSE, Button::left, "screens_close_button"},
        {"the frame's caption, by the right button", frame_window, HTCAPTION, Button::right, "frames_caption"},
        {"the screen's caption, by the right button", screen_window, HTCAPTION, Button::right, "screens_caption"},
        {"a message box's close button", box_shown, HTCLOSE, Button::left, "boxs_close_button"},
    };

    for (const auto& [name, window_of, part, button, picture] : holds) {
        SCOPED_TRACE(name);
        const HWND window = window_of();
        ASSERT_TRUE(window);
        const std::optional<POINT> on_part = caption_button(window, part);
        ASSERT_TRUE(on_part);
        POINT held = *on_part;
        ScreenToClient(window, &held);
        const HeldButtonLook look(*on_part);
        ASSERT_NO_FATAL_FAILURE(times_go_on_while_held(program(), frame(), status, window, held, button));
        keep_picture(std::string("status_clock_while_held_on_the_") + picture);
        if (button == Button::left) {
            ASSERT_NO_FATAL_FAILURE(look.leave(program(), window));
        } else {
            // The loop of a caption held by the right button asks where the pointer is as it is let go.
            RECT inside{};
            GetClientRect(window, &inside);
            move_mouse(window, middle_of(inside));
            ASSERT_TRUE(program().comes_to_rest());
        }
        button_up(button);
        ASSERT_TRUE(wait_until([&] { return capture_of(frame()) == nullptr; }));
        ASSERT_TRUE(program().comes_to_rest());
        EXPECT_TRUE(IsWindowVisible(captioned) && !IsIconic(frame()) && !menu_up(frame()));
        if (window == frame() || window == captioned) continue;
        EXPECT_TRUE(IsWindowVisible(window)) << "the box has closed";
        press_key(VK_ESCAPE);
        EXPECT_TRUE(frame_title_becomes("noticed " + std::to_string(SM_IDCANCEL)));
    }
}

// The docking layer's floating bar is sized in a loop of the window system's within a window of that library's. The
// loop begins at the press, and takes no message while the mouse rests.
TEST_F(KovrunTest, TheStatusLinesTimesGoOnWhileAFloatingToolBarIsSized) {
    add_file("bar", pack::compile_menus({"bar.toml", menus}));
    start(floating_bar_screen);
    const HWND status = shown_and_timed(screen("Floating"), frame());
    ASSERT_TRUE(status);
    HWND floating = nullptr;
    ASSERT_TRUE(wait_until([&] {
        for (const HWND window : child_windows(nullptr)) {
            if (window != frame() && IsWindowVisible(window) && !child_windows(window, "ToolbarWindow32").empty() &&
                GetWindowThreadProcessId(window, nullptr) == GetWindowThreadProcessId(frame(), nullptr))
                floating = window;
        }
        return floating != nullptr;
    })) << "the tool bar does not float";
    ASSERT_TRUE(program().comes_to_rest());

    RECT place{};
    GetWindowRect(floating, &place);
    // In the right border, held still there.
    POINT border{place.right - 2, (place.top + place.bottom) / 2};
    ScreenToClient(floating, &border);
    move_mouse(floating, border);
    button_down();
    ASSERT_TRUE(wait_until([&] { return thread_in(frame(), GUI_INMOVESIZE); }));
    const std::string before = time_shown(status);
    EXPECT_TRUE(wait_until([&] { return time_shown(status) != before; })) << "it stands at " << before;
    EXPECT_TRUE(thread_in(frame(), GUI_INMOVESIZE)) << "the sizing has ended meanwhile";
    keep_picture("status_clock_while_a_floating_bar_is_sized");
    button_up();
    ASSERT_TRUE(wait_until([&] { return !thread_in(frame(), GUI_INMOVESIZE); }));
    ASSERT_TRUE(program().comes_to_rest());
}

}  // namespace
}  // namespace kov::test
