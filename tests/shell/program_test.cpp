#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <kov/grid.h>

#include "kovpack/compilers.h"
#include "mswin/window_records.h"
#include "runtime/files.h"
#include "runtime/scope_guard.h"
#include "shell/two_fields.h"
#include "support/windows/drawn_pictures.h"
#include "support/windows/held_pipe.h"
#include "support/windows/host_keyboard.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"
#include "support/windows/plain_window.h"
#include "widgets/text/text_control.h"

namespace kov::test {
namespace {

// The start of a framed screen's description with a system menu: its title and its size in lines and columns.
std::string framed_head(std::string_view title, int lines, int columns) {
    return "title = \"" + std::string(title) +
           "\"\nborder = true\nsystem_menu = true\nlines = " + std::to_string(lines) +
           "\ncolumns = " + std::to_string(columns) + "\n";
}

std::string main_screen() {
    return framed_head("Main", 10, 40) + R"toml(
bg_color_name = "10/200/30"
kpl = '''
proc ask
    @app()->title = "answer " ## sm_message_box("Save?", "Question", SM_MB_YESNOCANCEL, "")
proc name_module
    vars file_name, named
    file_name = "                                                                                                    "
    call sm_slib_load("kernel32.dll")
    call sm_slib_install("GetModuleFileNameA(i,s,i)", 1, 0)
    named = GetModuleFileNameA(sm_mw_get_instance(), file_name, 100)
    call sm_slib_install("GetModuleHandleA(s)", 1, 4)
    named = named ## " " ## GetModuleFileNameA(GetModuleHandleA("kovrun.exe"), file_name, 100)
    @app()->title = "named " ## named
proc ask_all
    @app()->title = "answer " ## sm_message_box("Print?", "All", SM_MB_OKALL, "")
proc ask_help
    @app()->title = "answer " ## sm_message_box("Keep?", "Help", SM_MB_YESNOHELP, "")
proc ask_abort
    @app()->title = "answer " ## sm_message_box("Failed.", "Abort", SM_MB_ABORTRETRYIGNORE, "")
proc rename_me
    @screen("first")->title = "Renamed"
proc list_menus
    call sm_slib_load("menu_texts.dll")
    call sm_slib_install("write_menu_texts(s)", 1, 0)
    @app()->title = "drop-downs " ## write_menu_texts("menus.txt")
proc run
    @app()->title = "code " ## sm_shell("cmd /c exit 7", 0)
proc run_missing
    @app()->title = "code " ## sm_shell("no_such_program_here.exe", 0)
proc far
    call sm_setsibling()
    call sm_r_window("sibling", 2, 300)
proc show_help
    @app()->title = "help " ## @app()->help_file
proc run_long
    @app()->title = "code " ## sm_shell("cmd /c ping -n 3 127.0.0.1 >nul & exit 9", 0)
proc run_longer
    @app()->title = "code " ## sm_shell("cmd /c ping -n 8 127.0.0.1 >nul & exit 8", 0)
proc maximise_me
    @screen("first")->window_state = PV_MAXIMIZED
proc restore_me
    @screen("first")->window_state = PV_NORMAL
'''
[keys]
PF2 = "&dialog"
PF3 = "&&sibling"
PF4 = "^show_help"
PF5 = "^ask"
SPF2 = "^ask_all"
SPF5 = "^name_module"
SPF3 = "^ask_help"
SPF4 = "^ask_abort"
SPF6 = "^run"
PF6 = "^run_longer"
PF7 = "^run_long"
PF8 = "^far"
PF9 = "^run_missing"
)toml";
}

// A screen titled "Large" taller than its window, 30 columns wide: a field "top" on its first line, then one field
// for each of `below` (its name and line) with `functions` (TOML lines that name its functions); `kpl` holds the
// procedures, and a label on `end_line` ends the screen.
std::string tall_screen(int end_line, std::string_view kpl,
                        std::initializer_list<std::pair<std::string_view, int>> below, std::string_view functions) {
    std::string toml = "title = 'Large'\nborder = true\ncolumns = 30\nlabel = [{line = " + std::to_string(end_line) +
                       ", column = 1, text = 'End'}]\nkpl = '''\n" + std::string(kpl) +
                       "'''\n\n[[field]]\nname = 'top'\nline = 1\ncolumn = 2\nlength = 10\n";
    for (const auto& [name, line] : below) {
        toml += "\n[[field]]\nname = '" + std::string(name) + "'\nline = " + std::to_string(line) +
                "\ncolumn = 2\nlength = 10\n" + std::string(functions);
    }
    return toml;
}

// The top of `window` within the client area of `parent`.
LONG top_within(HWND window, HWND parent) {
    RECT place{};
    GetWindowRect(window, &place);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    return place.top;
}

// Screens that the main screen opens.
constexpr const char* sibling_screen = "title = 'Sibling'\nborder = true\nlines = 3\ncolumns = 12";
constexpr const char* dialog_screen = "title = 'Dialog'\nborder = true\nsystem_menu = true\nlines = 5\ncolumns = 20";

// A first screen with that title whose entry, when the screen opens, runs `opening`: KPL lines indented twice.
std::string opening_screen(std::string_view title, std::string_view opening) {
    return "title = '" + std::string(title) +
           "'\nborder = true\nlines = 5\ncolumns = 20\nentry_function = 'on_entry'\nkpl = '''\n"
           "proc on_entry(screen, flags)\n    if !(flags & K_EXPOSE)\n" +
           std::string(opening) + "'''";
}

// A screen coming into view, looked at while its program is held as a loaded machine would hold it: the window
// titled `title` (an MDI child or a window of its own), and the looks of the display taken between holds from when it
// is on show until it and its controls have nothing left to paint and a look has found it on the display (`on_show`,
// given the window and the look), none the same as the one before. The first look is held a while longer.
struct ComingIntoView {
    HWND screen = nullptr;
    std::vector<Picture> looks;
    bool painted = false;
};
template <typename OnShow>
ComingIntoView looks_as_it_comes_into_view(HWND frame, const char* title, std::size_t most_looks, OnShow on_show) {
    constexpr int held_ms = 120;
    const HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    ComingIntoView view;
    const auto painted = [&] {
        if (!view.screen || !IsWindowVisible(view.screen) || GetUpdateRect(view.screen, nullptr, FALSE)) return false;
        const std::vector<HWND> parts = child_windows(view.screen);
        return !parts.empty() &&
               std::ranges::none_of(parts, [](HWND part) { return GetUpdateRect(part, nullptr, FALSE); });
    };
    std::vector<Picture>& looks = view.looks;
    bool seen = false;
    for (const DWORD start = GetTickCount(); !(seen && painted()) && GetTickCount() - start < patience_ms;) {
        const HeldThread held(frame);
        if (!view.screen) view.screen = FindWindowExA(client, nullptr, "kovform", title);
        for (const char* kind : {"kovdlg", "kovform"}) {
            if (!view.screen) view.screen = FindWindowA(kind, title);
        }
        if (!view.screen || !IsWindowVisible(view.screen) || looks.size() == most_looks) continue;
        looks.push_back(Picture::of_screen(view.screen));
        seen = seen || on_show(view.screen, looks.back());
        if (looks.size() == 1) Sleep(held_ms);
        if (looks.size() > 1 && looks.back() == looks[looks.size() - 2]) looks.pop_back();
    }
    // Once it is on show whole its controls are left to paint themselves, a moment after it looked done.
    view.painted = wait_until(painted);
    return view;
}

class Shell : public KovrunTest {
protected:
    // Starts the main screen and opens the screen `name` over it by a key: the window of `title` once it is there,
    // null when either does not appear.
    HWND open_over_main(const std::string& name, std::string_view source, int key, const char* title,
                        const std::string& options = "FrameTitle=test") {
        add_screen(name, source);
        start(main_screen(), options);
        if (!screen("Main")) return nullptr;
        press_key(key);
        return screen(title);
    }

    // Starts the main screen and opens the screen titled `title` over it by F2, looking at it as it comes into view;
    // no screen when either does not appear.
    template <typename OnShow>
    ComingIntoView opened_into_view(const std::string& options, const char* title, std::size_t most_looks,
                                    OnShow on_show) {
        start(main_screen(), options);
        if (!screen("Main")) return {};
        press_key(VK_F2);
        return looks_as_it_comes_into_view(frame(), title, most_looks, on_show);
    }

    // Presses the cover at `at`, a point of the display, in a moment when `ready(cover)` holds with the program held
    // there, as a loaded machine could hold it; then waits for the program to rest and the cover to go. Whether it
    // pressed.
    template <typename Ready>
    bool press_on_cover_when(Ready ready, POINT at) {
        bool pressed = false;
        for (const DWORD start = GetTickCount(); !pressed && GetTickCount() - start < patience_ms; look_again_soon())
            pressed = pressed_on_cover_if(ready, at);
        return pressed && rests_uncovered();
    }

    // Restores the maximised frame and presses the cover at `at` as press_on_cover_when does, in a moment of the change
    // when `ready(cover)` holds and the cover still takes the presses that no window takes. Where the change has gone
    // past that moment before a look caught it, the frame is maximised again, `again()` puts back what the change
    // altered, and the frame is restored again. Whether it pressed.
    template <typename Ready, typename Again>
    bool press_on_cover_during_restore(Ready ready, POINT at, Again again) {
        const auto takes_presses = [] { return !child_windows(nullptr, "kovbackstop").empty(); };
        const auto covered = [&](HWND cover) { return takes_presses() && ready(cover); };
        for (const DWORD start = GetTickCount(); GetTickCount() - start < patience_ms;) {
            PostMessageA(frame(), WM_SYSCOMMAND, SC_RESTORE, 0);
            for (; IsZoomed(frame()) || takes_presses(); look_again_soon()) {
                if (pressed_on_cover_if(covered, at)) return rests_uncovered();
                if (GetTickCount() - start >= patience_ms) return false;
            }
            if (!maximised_again()) return false;
            again();
        }
        return false;
    }

    // Starts the main screen in a small frame and maximises it: once it is in front and at rest, its cover gone.
    void start_small_frame_maximised();

    // A moment's pause between two looks for the cover: it shows for a few milliseconds, which a look every
    // millisecond still catches, and the program that is to show it keeps the machine's cores meanwhile.
    static void look_again_soon() { Sleep(1); }

    // Presses the cover at `at` where `ready(cover)` holds with the program held: whether it did.
    template <typename Ready>
    bool pressed_on_cover_if(Ready ready, POINT at) {
        const std::vector<HWND> covers = child_windows(nullptr, "kovcover");
        if (covers.empty() || !ready(covers.front())) return false;
        const HeldThread held(frame());
        if (!ready(covers.front())) return false;
        ScreenToClient(covers.front(), &at);
        click(covers.front(), at);
        return true;
    }
    bool rests_uncovered() {
        EXPECT_TRUE(program().comes_to_rest());
        EXPECT_TRUE(wait_until([&] { return child_windows(nullptr, "kovcover").empty(); }));
        return true;
    }
    // The frame maximised from restored, in front and at rest, its cover gone: whether it came so.
    bool maximised_again() {
        PostMessageA(frame(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        return wait_until([&] { return IsZoomed(frame()) && GetForegroundWindow() == frame(); }) &&
               program().comes_to_rest() && wait_until([&] { return child_windows(nullptr, "kovcover").empty(); });
    }

    std::string option(const char* key) const {
        char value[64];
        GetPrivateProfileStringA("Corvane Options", key, "absent", value, sizeof value, ini_file().c_str());
        return value;
    }

    // Starts the program on the screens of `toml` in a small frame: its screen `name` once it shows maximised and drawn
    // whole, named in the frame's caption; null where it does not.
    HWND started_maximised(std::string_view toml, const char* name);

    // What the display shows where the frame comes to stand as its own system command `command` changes it, until it
    // is no icon, maximised or not as `maximised` says, and `done` holds where given (see display_change_of).
    std::optional<DisplayChange> frame_change(UINT command, bool maximised, const std::function<bool()>& done = {}) {
        return display_change_of(
            frame(), [&] { PostMessageA(frame(), WM_SYSCOMMAND, command, 0); },
            [&] { return !IsIconic(frame()) && (IsZoomed(frame()) != FALSE) == maximised && (!done || done()); });
    }
    // The same where the command maximises the frame or restores it from maximised.
    std::optional<DisplayChange> frame_change(bool maximising, const std::function<bool()>& done = {}) {
        return frame_change(maximising ? SC_MAXIMIZE : SC_RESTORE, maximising, done);
    }

    static bool closes(HWND window) {
        return wait_until([&] { return !IsWindowVisible(window); });
    }
    static void use_close_box(HWND window) { PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); }
};

TEST_F(Shell, FrameOpensAsTheIniFileSaysAndWritesItsPlacementBack) {
    start(main_screen(), "FrameTitle=Orders\nNormalSize=600 400\nNormalPosition=30 20\nSaveStateOnExit=Yes");
    ASSERT_TRUE(screen("Main"));
    RECT rect;
    GetWindowRect(frame(), &rect);
    EXPECT_EQ(window_text(frame()), "Orders");
    EXPECT_EQ(std::tuple(rect.left, rect.top, rect.right, rect.bottom), std::tuple(30, 20, 630, 420));

    MoveWindow(frame(), 50, 60, 500, 300, TRUE);
    use_close_box(frame());
    HWND question = program().wait_for_window("#32770");
    ASSERT_TRUE(question);
    click(child_with_text(question, "&Yes"));
    EXPECT_EQ(program().wait_for_exit().value_or(999), 0u);
    EXPECT_EQ(option("NormalSize"), "500 300");
    EXPECT_EQ(option("NormalPosition"), "50 60");
    EXPECT_EQ(option("IconPosition"), "absent");
}

// A program that ends before its frame has shown, here from its first screen's entry, leaves the placement in the INI
// file as it was: a frame to start maximised is already as large as it will show, but its normal size is the file's.
TEST_F(Shell, AProgramThatEndsBeforeItsFrameShowsKeepsThePlacementSaved) {
    add_screen("first", opening_screen("Brief", "        call sm_cancel(0)\n"));
    add_file(ini_file(),
             "[Corvane Options]\nFrameTitle=test\nSaveStateOnExit=Yes\nStartupState=Maximized\n"
             "NormalSize=400 300\nNormalPosition=30 20\n");
    const Program brief("\"" + dist_dir() + "/kovrun.exe\" -ini \"" + ini_file() + "\" first");
    EXPECT_EQ(brief.wait_for_exit().value_or(999), 0u);
    EXPECT_EQ(option("StartupState"), "Maximized");
    EXPECT_EQ(option("NormalSize"), "400 300");
    EXPECT_EQ(option("NormalPosition"), "30 20");
}

// The frame shows once, as the program first waits for input: with its first screen and that screen's bar in place, so
// that a first screen whose entry takes a while leaves no empty frame on the display, and active, its screen in front.
TEST_F(Shell, TheFrameShowsWithItsFirstScreenInPlaceAndActive) {
    start(opening_screen("Slow",
                         "        vars i, total = 0\n"
                         "        for i = 1 while i <= 1000000\n"
                         "            total = total + i\n"));
    ASSERT_TRUE(wait_until([&] { return IsWindowVisible(frame()); }));
    const HWND slow = child_with_text(frame(), "Slow");
    ASSERT_TRUE(slow && IsWindowVisible(slow));
    EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == frame(); }));
    // Its caption shows it active.
    RECT bounds{};
    GetWindowRect(frame(), &bounds);
    const RECT caption{0, 0, bounds.right - bounds.left, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME)};
    const COLORREF active = GetSysColor(COLOR_ACTIVECAPTION);
    EXPECT_TRUE(
        wait_until([&] { return Picture::of_screen(frame()).part(caption).count(active) > 10 * caption.right; }));
    const HWND client = GetParent(slow);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), slow);
}

// A window of its own that the first screen opens as it starts comes up in front of the frame, which shows before it,
// and active: a dialog, and a screen in a window outside the frame.
TEST_F(Shell, AWindowOfItsOwnThatTheFirstScreenOpensComesUpInFront) {
    add_screen("dialog", dialog_screen);
    add_screen("own", "title = 'Own'\nborder = true\nlines = 3\ncolumns = 12\ntop_level = true");
    const auto opener = [](const std::string& opened) {
        return opening_screen("Opener", "        call sm_jwindow(\"" + opened + "\")\n");
    };
    for (const auto& [opened, title] : {std::pair("&dialog", "Dialog"), std::pair("own", "Own")}) {
        start(opener(opened), "FrameTitle=test\nStackedWindowType=Dialog");
        HWND window = screen(title);
        ASSERT_TRUE(window) << title;
        EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == window; })) << title;
        // The window system can tell of the window in front a moment before it puts the window above the frame.
        EXPECT_TRUE(wait_until([&] { return lies_in_front_of(window, frame()); })) << title;
    }
}

// Windows of the program's own that the frame owns stand in front of it, as the window system keeps them, a minimised
// one too; left behind it, they come back there as the program waits for input, several in the order they stood in.
// (The display layer can show the frame over them as another window goes, and take that for the window order.)
// Before, a window of its own that started minimised stood behind the frame, where nothing of it showed.
TEST_F(Shell, WindowsThatTheFrameOwnsStandInFrontOfIt) {
    constexpr const char* own = "border = true\nlines = 3\ncolumns = 12\ntop_level = true\nowned_by_frame = true";
    // A window of its own comes minimised only as it starts so: its system menu minimises nothing.
    add_screen("one", std::string("title = 'First'\nstart_minimized = true\n") + own);
    add_screen("two", std::string("title = 'Second'\n") + own);
    start(opening_screen("Opener", "        call sm_jwindow(\"one\")\n        call sm_jwindow(\"two\")\n"));
    const HWND first = screen("First");
    const HWND second = screen("Second");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(GetWindow(first, GW_OWNER), frame());
    ASSERT_TRUE(wait_until([&] { return IsIconic(first) && IsWindowVisible(first); }));
    const auto both_in_front = [&] { return lies_in_front_of(first, frame()) && lies_in_front_of(second, frame()); };
    EXPECT_TRUE(program().comes_to_rest() && both_in_front())
        << "the minimised one in front: " << lies_in_front_of(first, frame())
        << ", the other: " << lies_in_front_of(second, frame());

    const bool second_in_front = lies_in_front_of(second, first);
    SetWindowPos(frame(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    EXPECT_TRUE(program().comes_to_rest() && both_in_front())
        << "the minimised one in front: " << lies_in_front_of(first, frame())
        << ", the other: " << lies_in_front_of(second, frame());
    EXPECT_EQ(lies_in_front_of(second, first), second_in_front);
}

// Alt+F4 reaches the frame through Windows, and the dialogue asks before it ends the program.
TEST_F(Shell, AltF4AsksBeforeClosing) {
    start(main_screen());
    ASSERT_TRUE(screen("Main"));
    press_on_keyboard(VK_F4, {VK_MENU});
    HWND question = program().wait_for_window("#32770");
    ASSERT_TRUE(question);
    click(child_with_text(question, "&No"));
    EXPECT_TRUE(wait_until([&] { return !IsWindow(question); }));
    press_on_keyboard(VK_F6, {VK_SHIFT});
    EXPECT_TRUE(frame_title_becomes("code 7"));
}

constexpr const char* editing_screen = R"(
title = "Editing"
border = true
field = [{name = "name", type = "single_line_text", line = 1, column = 1, length = 20, text = "hello"}]
kpl = '''
proc show
    @app()->title = "[" ## name ## "]"
proc menu_key
    @app()->title = "F10 reached"
'''
[keys]
PF4 = "^show"
PF10 = "^menu_key"
)";

// Windows would open the frame's menu bar; the dialogue gets the key instead.
TEST_F(Shell, F10ReachesTheDialogue) {
    start(editing_screen);
    ASSERT_TRUE(screen("Editing"));
    press_on_keyboard(VK_F10);
    EXPECT_TRUE(frame_title_becomes("F10 reached"));
    GUITHREADINFO thread{.cbSize = sizeof thread};
    GetGUIThreadInfo(GetWindowThreadProcessId(frame(), nullptr), &thread);
    EXPECT_EQ(thread.flags & GUI_INMENUMODE, 0u);
}

TEST_F(Shell, DeleteRemovesTheSelection) {
    start(editing_screen);
    ASSERT_TRUE(screen("Editing"));
    press_key(VK_END);
    press_on_keyboard(VK_HOME, {VK_SHIFT});
    press_key(VK_DELETE);
    press_key(VK_F4);
    EXPECT_TRUE(frame_title_becomes("[]")) << window_text(frame());
}

// The accelerators' older keys of the Edit commands: Shift+Del cuts, Shift+Ins pastes. The keys go through the
// keyboard, since Wine lets go of a Shift sent by SendInput when the pointer that the double click moved makes it bring
// its keys into line with the X server's.
TEST_F(Shell, SecondKeysCutAndPaste) {
    start(two_fields_screen("moved", "a ## '|' ## b"));
    const HWND form = screen("Main");
    ASSERT_TRUE(wait_until([&] { return program().focus() && IsChild(form, program().focus()); }));
    double_click(program().focus(), {12, 8});
    press_on_keyboard(VK_DELETE, {VK_SHIFT});
    press_on_keyboard(VK_TAB);
    press_on_keyboard(VK_INSERT, {VK_SHIFT});
    press_on_keyboard(VK_F5);
    EXPECT_TRUE(frame_title_becomes("|moved")) << "the fields hold " << window_text(frame());
}

TEST_F(Shell, FrameStartsMaximized) {
    start(main_screen(), "StartupState=Maximized");
    ASSERT_TRUE(screen("Main"));
    EXPECT_TRUE(IsZoomed(frame()));
}

// Any other word that begins with m minimises, without taking the focus from another program.
TEST_F(Shell, FrameStartsMinimizedForOtherMWords) {
    start(main_screen(), "StartupState=mini");
    ASSERT_TRUE(wait_until([&] { return IsIconic(frame()) != 0; }));
    EXPECT_NE(program().focus(), frame());
}

// A frame that starts minimised leaves the front to the window that has it, and its caption shows it inactive. Restored
// by another program's call, and once minimised again by the taskbar's switch or the keyboard, it is in front and its
// caption shows it active; inactive again once it has left the front. So it is when another program restores it
// without bringing it to the front and only then calls it there, though the frame, active already, hears of that by
// no message: first while it is active since it started, and last once the restore has made it active behind the
// window in front.
TEST_F(Shell, AFrameStartedMinimisedShowsItselfInactiveUntilRestored) {
    const HWND front = CreateWindowExA(0, "STATIC", "In front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 300, 300, 200,
                                       nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(front);
    SetForegroundWindow(front);
    start(main_screen(), "StartupState=Minimized");
    ASSERT_TRUE(wait_until([&] { return IsIconic(frame()) != 0; }));
    const auto shows = [&](int colour, int other) {
        RECT caption{};
        GetWindowRect(frame(), &caption);
        if (!IsIconic(frame())) caption.bottom = caption.top + GetSystemMetrics(SM_CYCAPTION);
        const Picture shown = Picture::of_screen().part(caption);
        return shown.count(GetSysColor(colour)) > 10 * (caption.right - caption.left) &&
               shown.count(GetSysColor(other)) == 0;
    };
    EXPECT_TRUE(wait_until([&] { return shows(COLOR_INACTIVECAPTION, COLOR_ACTIVECAPTION); }));
    EXPECT_EQ(GetForegroundWindow(), front);
    const auto restore_behind_then_call = [](HWND frame) {
        ShowWindow(frame, SW_SHOWNOACTIVATE);
        SetForegroundWindow(frame);
    };
    const std::tuple<const char*, void (*)(HWND)> ways[] = {
        {"another program's restore behind it, then its call, since it started", restore_behind_then_call},
        {"another program's call",
         [](HWND frame) {
             ShowWindow(frame, SW_RESTORE);
             SetForegroundWindow(frame);
         }},
        {"the taskbar's switch", [](HWND frame) { SwitchToThisWindow(frame, TRUE); }},
        {"the keyboard's restore", [](HWND frame) { PostMessageA(frame, WM_SYSCOMMAND, SC_RESTORE, 0); }},
        {"another program's restore behind it, then its call", restore_behind_then_call},
    };
    for (const auto& [way, restore] : ways) {
        SCOPED_TRACE(way);
        restore(frame());
        ASSERT_TRUE(wait_until([&] { return IsIconic(frame()) == 0 && GetForegroundWindow() == frame(); }));
        EXPECT_TRUE(wait_until([&] { return shows(COLOR_ACTIVECAPTION, COLOR_INACTIVECAPTION); }));
        SetForegroundWindow(front);
        EXPECT_TRUE(wait_until([&] { return shows(COLOR_INACTIVECAPTION, COLOR_ACTIVECAPTION); }));
        PostMessageA(frame(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ASSERT_TRUE(wait_until([&] { return IsIconic(frame()) != 0; }));
        SetForegroundWindow(front);
    }
    DestroyWindow(front);
}

// A screen's window that the user minimised while it had the input stays minimised when the program comes to the
// front again, its screen taking the input as before. Each key sets the frame's title, and the second is read only once
// the program has dealt with coming to the front.
TEST_F(Shell, AWindowMinimisedByTheUserStaysSoAsTheProgramComesToTheFront) {
    const HWND front = CreateWindowExA(0, "STATIC", "In front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 300, 300, 200,
                                       nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(front);
    const ScopeExit destroy_front([&] { DestroyWindow(front); });
    start(R"(title = "Main"
border = true
system_menu = true
lines = 5
columns = 20
kpl = '''
proc first
    @app()->title = "first"
proc second
    @app()->title = "second"
'''
keys = {PF2 = "^first", PF3 = "^second"})");
    const HWND main = screen("Main");
    ASSERT_TRUE(main);
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == frame(); }));
    PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(wait_until([&] { return IsIconic(main) != 0; }));

    SetForegroundWindow(front);
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == front; }));
    SetForegroundWindow(frame());
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == frame(); }));
    press_key(VK_F2);
    ASSERT_TRUE(frame_title_becomes("first"));
    press_key(VK_F3);
    ASSERT_TRUE(frame_title_becomes("second"));
    EXPECT_TRUE(IsIconic(main));
}

// The status line answers the height that it asks of the frame: a fixed height in pixels as it stands, one with no
// number from 65535 of its unit, and one from its font by default. A fixed height is the window's too, and the MDI
// client ends where the status line begins.
TEST_F(Shell, StatusLineTakesTheHeightOfTheIniFile) {
    constexpr UINT size_for = WM_USER + 102;
    for (const auto& [height, lowest, highest] :
         {std::tuple("40p", 40, 40), std::tuple("p", 0xFFFF, 0xFFFF), std::tuple("DEFAULT", 8, 39)}) {
        start(main_screen(), std::string("FrameTitle=test\n[Corvane StatusLine]\nHeight=") + height);
        ASSERT_TRUE(screen("Main"));
        HWND status = GetDlgItem(frame(), status_bar_id);
        ASSERT_NE(status, nullptr);
        const int asked = HIWORD(SendMessageA(status, size_for, 0, 0));
        EXPECT_GE(asked, lowest) << height;
        EXPECT_LE(asked, highest) << height;
        RECT bar;
        GetWindowRect(status, &bar);
        if (lowest == highest && lowest != 0xFFFF) {
            EXPECT_EQ(bar.bottom - bar.top, lowest);
        }
        RECT client;
        GetWindowRect(GetParent(screen("Main")), &client);
        EXPECT_LE(client.bottom, bar.top) << height;
    }
}

TEST_F(Shell, IniFileWithoutOptionsIsReportedInTheOutputWindow) {
    start(main_screen(), "");
    HWND output = program().wait_for_window("Output Messages From ");
    ASSERT_TRUE(output);
    EXPECT_TRUE(window_text(GetTopWindow(output)).starts_with("Problem opening or reading"));
}

// Text printed while the user types into a screen shows in the output window, which comes up active; the keys
// typed next still reach the screen, since every key of the program's windows goes to the screen manager.
TEST_F(Shell, PrintedTextLeavesTheKeysToTheScreen) {
    start(R"toml(
title = "Notes"
border = true
field = [{name = "a", type = "single_line_text", line = 1, column = 1, length = 20}]
kpl = '''
proc note
    call sm_slib_load("kovrun.exe")
    call sm_slib_install("sm_err_print(s,i)", 1, 0)
    call sm_err_print("a note", 1)
'''
keys = {PF6 = "^note"}
)toml");
    HWND notes = screen("Notes");
    ASSERT_TRUE(notes);
    press_key(VK_F6);
    HWND output = program().wait_for_window("Output Messages From ");
    ASSERT_TRUE(output);
    EXPECT_TRUE(wait_until([&] { return window_text(GetTopWindow(output)).starts_with("a note"); }));
    EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == output; }));
    type_text("abc");
    const std::vector<HWND> fields = child_windows(notes, text_window_class);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_TRUE(wait_until([&] { return window_text(fields.front()).starts_with("abc"); }))
        << window_text(fields.front());
}

TEST_F(Shell, IntroPictureShowsUntilInputIsAwaited) {
    std::filesystem::copy_file(source_dir() + "/resources/icons/kovlogo.bmp", "intro.bmp");
    start("kpl = '''\nwhile !sm_file_exists(\"go\")\n    flush\n'''", "IntroPixmap=intro.bmp");
    HWND intro = program().wait_for_window("Logo");
    ASSERT_TRUE(intro);
    ScratchDirectory::write("go", "");
    EXPECT_TRUE(closes(intro));
}

TEST_F(Shell, ScreenIsAnMdiChildInItsOwnColour) {
    start(main_screen());
    HWND main = screen("Main");
    ASSERT_TRUE(main);
    EXPECT_EQ(window_class(GetParent(main)), "MDIClient");
    EXPECT_TRUE(wait_until([&] { return Picture::of_screen(main).count(RGB(10, 200, 30)) > 10'000; }));
}

// A screen's icon is the one its settings name, and shows while the screen is minimised inside the frame: the red of
// the warning sign, which the application's icon and the rest of a minimised screen's bar do not have.
TEST_F(Shell, AMinimisedScreenShowsItsOwnIcon) {
    HWND warned =
        open_over_main("sibling", "title = 'Warned'\nsystem_menu = true\nicon = 'IDI_WARNING'\nlines = 3\ncolumns = 20",
                       VK_F3, "Warned");
    ASSERT_TRUE(warned);
    HWND main = screen("Main");
    for (HWND each : {main, warned}) ShowWindow(each, SW_MINIMIZE);
    ASSERT_TRUE(wait_until([&] { return IsIconic(main) && IsIconic(warned); }));
    const auto red_shown = [](HWND window) {
        const Picture shown = Picture::of_screen(window);
        int red = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const COLORREF colour = shown.at({x, y});
                red += GetRValue(colour) > 160 && GetGValue(colour) < 90 && GetBValue(colour) < 90;
            }
        }
        return red;
    };
    EXPECT_TRUE(wait_until([&] { return red_shown(warned) > 10; })) << red_shown(warned);
    EXPECT_EQ(red_shown(main), 0);
}

TEST_F(Shell, ScreenShowsInItsOwnFont) {
    start("title = 'Large print'\nborder = true\npoint_size = 24\nlabel = [{line = 1, column = 1, text = 'Big'}]");
    HWND large = screen("Large print");
    ASSERT_TRUE(large);
    HWND label = nullptr;
    ASSERT_TRUE(wait_until([&] { return (label = child_with_text(large, "Big")) != nullptr; }));
    RECT rect;
    GetWindowRect(label, &rect);
    EXPECT_GE(rect.bottom - rect.top, 28);  // 24 points at 96 dots an inch are 32 pixels high
}

// Element 0 counts as the first; an element beyond the array has no window. A name with an element subscript names
// that element, and one with an occurrence subscript too unless the array scrolls.
TEST_F(Shell, ArrayElementsHaveTheirWindows) {
    start(R"(
title = "Array"
border = true
field = [{name = "names", type = "single_line_text", line = 1, column = 1, length = 10, elements = 3},
         {name = "lines", type = "single_line_text", line = 5, column = 1, length = 10, elements = 2, max_occurrences = 6}]
)" + probe_on_f4(R"(proc probe
vars first, one, beyond, second, named
first = sm_mwe_widget("names", 0)
one = sm_mwe_widget("names", 1)
beyond = sm_mwe_widget("names", 4)
second = sm_mwe_widget("lines", 2)
named = sm_mwn_widget("names") == one && sm_mwn_widget("names[[2]]") == sm_mwe_widget("names", 2)
named = named && sm_mwn_widget("names[3]") == sm_mwe_widget("names", 3) && sm_mwn_widget("names[[4]]") == 0
named = named && sm_mwn_widget("lines[[2]]") == second && second != 0 && sm_mwn_widget("lines[2]") == 0
if first == one && first != 0 && beyond == 0 && sm_mwe_widget("names", 2) != one && named
    @app()->title = "windows ok"
else
    @app()->title = "windows " ## first ## " " ## one ## " " ## beyond ## " " ## named
)"));
    EXPECT_TRUE(probe_reports("Array", "windows ok"));
}

// A screen that comes up over a maximised one has the frame held from the display while it is built. A frame held so
// counts as hidden wherever the window system looks for the window under the mouse: a press on it went to the desktop
// behind it, which took the front from the program for good. It leaves the program in front.
TEST_F(Shell, APressOnTheFrameWhileItIsHeldLeavesTheProgramInFront) {
    add_screen("over", framed_head("Over", 5, 20));
    start("start_maximized = true\n" + framed_head("Main", 10, 40) + "[keys]\nPF2 = '&&over'\n");
    ASSERT_TRUE(screen("Main"));
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == frame() && IsZoomed(screen("Main")); }));
    press_key(VK_F2);
    ASSERT_TRUE(clicked_while_held_from_display(frame())) << "the frame was never held";
    const HWND over = screen("Over");
    ASSERT_TRUE(over);
    ASSERT_TRUE(program().comes_to_rest());
    EXPECT_EQ(GetForegroundWindow(), frame())
        << window_class(GetForegroundWindow()) << " \"" << window_text(GetForegroundWindow()) << "\" is in front";
    EXPECT_TRUE(wait_until([&] { return program().focus() == over; }));
}

// A question that comes while another program is in front has this program's window that takes the input for its
// owner, as one that comes while this program is in front has: answered, it gives the front back to that window, the
// screen's own or the frame. Without an owner it gave the front to whatever window came next, another program's,
// since every window of this program is disabled while it asks.
TEST_F(Shell, AQuestionThatComesWhileAnotherProgramIsInFrontGivesTheFrontBackOnceAnswered) {
    const std::string asking = R"toml(
kpl = '''
proc ask_later
    while !sm_file_exists("go")
        flush
    @app()->title = "answer " ## sm_message_box("Keep?", "Question", SM_MB_YESNO, "")
'''
[keys]
PF2 = "&dialog"
PF5 = "^ask_later"
)toml";
    for (const bool over_a_dialog : {false, true}) {
        SCOPED_TRACE(over_a_dialog ? "over a dialog" : "over the frame");
        add_screen("dialog", std::string(dialog_screen) + "\ndialog = true" + asking);
        start(framed_head("Main", 10, 40) + asking);
        ASSERT_TRUE(screen("Main"));
        HWND asker = frame();
        if (over_a_dialog) {
            press_key(VK_F2);
            ASSERT_TRUE(asker = screen("Dialog"));
        }
        ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == asker; }));
        press_key(VK_F5);
        const HWND other = CreateWindowExA(0, "STATIC", "Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                           300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(other);
        const ScopeExit destroy_other([&] { DestroyWindow(other); });
        const auto active_in_program = [&] {
            GUITHREADINFO info{.cbSize = sizeof info};
            return GetGUIThreadInfo(GetWindowThreadProcessId(frame(), nullptr), &info) ? info.hwndActive : nullptr;
        };
        ASSERT_TRUE(wait_until([&] { return SetForegroundWindow(other) && active_in_program() == nullptr; }));
        add_file("go", "");
        HWND box = nullptr;
        ASSERT_TRUE(wait_until([&] { return (box = program().window("#32770")) != nullptr; }));
        // The user clicks the box to answer it.
        ASSERT_TRUE(wait_until([&] { return SetForegroundWindow(box) && GetForegroundWindow() == box; }));
        press_key(VK_RETURN);
        ASSERT_TRUE(frame_title_becomes("answer 6"));
        ASSERT_TRUE(program().comes_to_rest());
        EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == asker; }))
            << window_class(GetForegroundWindow()) << " \"" << window_text(GetForegroundWindow()) << "\" is in front";
        DeleteFileA("go");
    }
}

TEST_F(Shell, DialogBlocksTheFrameUntilItIsClosed) {
    HWND dialog = open_over_main(
        "dialog", std::string(dialog_screen) + "\ndialog = true\nbg_color_name = '250/240/120'", VK_F2, "Dialog");
    ASSERT_TRUE(dialog);
    HWND main = screen("Main");
    EXPECT_FALSE(IsChild(frame(), dialog));
    EXPECT_EQ(window_class(dialog), "kovdlg");
    EXPECT_TRUE(wait_until([&] { return Picture::of_screen(dialog).count(RGB(250, 240, 120)) > 1'000; }));
    EXPECT_TRUE(wait_until([&] { return !IsWindowEnabled(frame()) && !IsWindowEnabled(main); }));

    use_close_box(dialog);
    EXPECT_TRUE(closes(dialog));
    EXPECT_TRUE(wait_until([&] { return IsWindowEnabled(frame()) && program().focus() == main; }));
}

// Another program's window over the dialog: a click of any button on the frame that the dialog blocks brings the
// dialog to the front again, wherever the click falls, and leaves the frame blocked.
TEST_F(Shell, AClickOfAnyButtonOnTheFrameThatADialogBlocksBringsTheDialogToTheFront) {
    HWND dialog = open_over_main("dialog", std::string(dialog_screen) + "\ndialog = true", VK_F2, "Dialog");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(wait_until([&] { return !IsWindowEnabled(frame()) && GetForegroundWindow() == dialog; }));
    RECT over{};
    GetWindowRect(dialog, &over);
    constexpr int margin = 20;
    const HWND cover = CreateWindowExA(0, "STATIC", "Over the dialog", WS_POPUP | WS_BORDER | WS_VISIBLE,
                                       over.left - margin, over.top - margin, over.right - over.left + 2 * margin,
                                       over.bottom - over.top + 2 * margin, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(cover);
    const ScopeExit destroy_cover([&] { DestroyWindow(cover); });
    const auto dialog_over_cover = [&] { return lies_in_front_of(dialog, cover); };
    HWND main = screen("Main");
    ASSERT_TRUE(main);
    const std::pair<Button, const char*> buttons[] = {{Button::left, "left"},
                                                      {Button::right, "right"},
                                                      {Button::middle, "middle"},
                                                      {Button::x1, "X1"},
                                                      {Button::x2, "X2"}};
    for (const HWND clicked : {frame(), main}) {
        for (const auto& [button, name] : buttons) {
            // The program is done with the last activation before the cover takes the front from it.
            ASSERT_TRUE(program().comes_to_rest());
            ASSERT_TRUE(wait_until([&] {
                SetForegroundWindow(cover);
                SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                return GetForegroundWindow() == cover && !dialog_over_cover();
            }));
            click(clicked, POINT{2, 2}, button);
            EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == dialog && dialog_over_cover(); }))
                << "the " << name << " button clicked on the " << window_class(clicked);
            EXPECT_FALSE(IsWindowEnabled(frame()));
        }
    }
}

// Close boxes used while a screen is moved by the keyboard, which another program can do (a user's click would end
// the move), wait in the program's own queue until the move ends: then each closes its own screen, and none closes a
// screen that it was not for, though one was used twice. Sibling screens in the frame, a split one among them, moved
// from the window menu that Alt+- drops, and a dialog, from the one of Alt+Space.
TEST_F(Shell, CloseBoxesUsedDuringAKeyboardMoveCloseTheirOwnScreensOnceTheMoveEnds) {
    const auto moving = [&] {
        GUITHREADINFO info{.cbSize = sizeof info};
        return GetGUIThreadInfo(GetWindowThreadProcessId(frame(), nullptr), &info) &&
               (info.flags & GUI_INMOVESIZE) != 0;
    };
    const auto used_during_a_move = [&](int menu_key, std::initializer_list<HWND> used) {
        ASSERT_TRUE(program().comes_to_rest());
        choose_on_keyboard(menu_key, 'M');
        ASSERT_TRUE(wait_until(moving));
        for (const HWND closed : used) use_close_box(closed);
        ASSERT_TRUE(program().comes_to_rest());
        ASSERT_TRUE(moving());
        EXPECT_TRUE(std::ranges::all_of(used, IsWindowVisible)) << "a screen closed within the move";
        press_key(VK_ESCAPE);
        for (const HWND closed : used) EXPECT_TRUE(closes(closed));
        ASSERT_TRUE(program().comes_to_rest());
        HWND box = nullptr;
        EXPECT_EQ(box_text(box), "");
        EXPECT_TRUE(IsWindowVisible(screen("Main"))) << "the main screen closed too";
        EXPECT_FALSE(program().exit_code());
    };
    constexpr const char* sibling_lines = "border = true\nsystem_menu = true\nlines = 3\ncolumns = 12\n";
    add_screen("pane", "title = 'Pane'\nlines = 3\ncolumns = 10");
    add_screen("second", split_screen("border = true\nsystem_menu = true", "pane"));
    add_screen("sibling", std::string(sibling_lines) + "title = 'One'\n[keys]\nPF3 = '&&second'");
    HWND dialog = open_over_main("dialog", std::string(dialog_screen) + "\ndialog = true", VK_F2, "Dialog");
    ASSERT_TRUE(dialog);
    used_during_a_move(VK_SPACE, {dialog, dialog});

    press_key(VK_F3);
    HWND one = screen("One");
    ASSERT_TRUE(one);
    press_key(VK_F3);
    HWND split = screen("Split");
    ASSERT_TRUE(split);
    used_during_a_move(VK_OEM_MINUS, {one, split, split, one});
}

// A dialog of help closed over two dialogs leaves both in front of the frame, which they still block.
TEST_F(Shell, HelpClosedOverTwoDialogsLeavesBothInFrontOfTheFrame) {
    constexpr const char* dialog_lines = "border = true\nsystem_menu = true\ndialog = true\nlines = 5\ncolumns = 20\n";
    add_screen("guide", std::string(dialog_lines) + "title = 'Guide'");
    add_screen("inner", std::string(dialog_lines) + "title = 'Inner'\nhelp_screen = 'guide'");
    HWND dialog = open_over_main("dialog", std::string(dialog_screen) + "\ndialog = true\n[keys]\nPF2 = '&inner'",
                                 VK_F2, "Dialog");
    ASSERT_TRUE(dialog);
    press_key(VK_F2);
    HWND inner = screen("Inner");
    ASSERT_TRUE(inner);
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == inner; }));
    press_key(VK_F1);
    HWND guide = screen("Guide");
    ASSERT_TRUE(guide);
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == guide; }));

    press_key(VK_ESCAPE);
    EXPECT_TRUE(closes(guide));
    EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == inner && program().focus() == inner; }));
    const std::vector<HWND> all = windows_front_to_back();
    std::vector<HWND> front_to_back = all;
    std::erase_if(front_to_back, [&](HWND window) { return window != inner && window != dialog && window != frame(); });
    std::string listed;
    for (const HWND window : all) listed += " " + window_class(window) + (IsWindowVisible(window) ? "" : " (hidden)");
    EXPECT_EQ(front_to_back, (std::vector<HWND>{inner, dialog, frame()}))
        << "inner " << inner << ", dialog " << dialog << ", frame " << frame() << "; from the front:" << listed;
    EXPECT_FALSE(IsWindowEnabled(frame()));
}

// A screen comes into view whole, a window of its own or an MDI child: the display never shows its frame with some of
// its controls still blank, however slowly the program paints. The test holds the program as soon as the window is on
// show, as a loaded machine would, then lets it go on a little at a time, looking at the display in between. (The
// text field is not compared: its caret blinks.)
TEST_F(Shell, AScreenComesIntoViewWhole) {
    constexpr COLORREF background = RGB(200, 30, 200);
    constexpr std::size_t most_looks = 400;
    std::string labels;
    for (int line = 1; line <= 6; ++line) {
        for (const int column : {2, 20}) {
            labels += "{line = " + std::to_string(line) + ", column = " + std::to_string(column) + ", text = 'Label " +
                      std::to_string(line * 100 + column) + "'},";
        }
    }
    add_screen("dialog",
               "title = 'Whole'\nborder = true\nlines = 9\ncolumns = 40\nbg_color_name = '200/30/200'\n"
               "label = [" +
                   labels +
                   "]\n"
                   "field = [{name = 'name', type = 'single_line_text', line = 7, column = 2, length = 12, "
                   "text = 'Smith'}, {name = 'ok', type = 'push_button', line = 7, column = 20, text = 'Save'}]\n");
    const auto on_show = [&](HWND, const Picture& look) { return look.count(background) > 0; };
    for (const char* options : {"FrameTitle=test", "StackedWindowType=MDI"}) {
        const ComingIntoView view = opened_into_view(options, "Whole", most_looks, on_show);
        const HWND dialog = view.screen;
        const std::vector<Picture>& looks = view.looks;
        ASSERT_TRUE(view.painted) << options;
        const std::optional<Picture> still = look_once_still(dialog, [&] { return Picture::of_screen(dialog); });
        ASSERT_TRUE(still) << "the picture does not hold still";
        const Picture& whole = *still;
        ASSERT_GT(whole.count(background), 1'000) << options;
        RECT outer{};
        GetWindowRect(dialog, &outer);
        std::vector<RECT> parts;
        for (const char* kind : {"Static", "Button"}) {
            for (const HWND part : child_windows(dialog, kind)) {
                RECT place{};
                GetWindowRect(part, &place);
                OffsetRect(&place, -outer.left, -outer.top);
                parts.push_back(place);
            }
        }
        ASSERT_EQ(parts.size(), 13U) << options;

        ASSERT_TRUE(std::ranges::any_of(looks, [&](const Picture& look) { return on_show(dialog, look); })) << options;
        for (std::size_t look = 0; look < looks.size(); ++look) {
            if (looks[look].count(background) == 0) continue;
            const auto shown_whole = [&](const RECT& part) { return looks[look].part(part) == whole.part(part); };
            ASSERT_TRUE(std::all_of(parts.begin(), parts.end(), shown_whole))
                << options << ": look " << look << " of " << looks.size()
                << " shows the screen with some of its controls not yet painted";
        }
    }
}

// The INI options of a test that reads the frame's picture at every message that the program handles and at every
// look while the program is held: the frame's title, and a frame smaller than by default, so that each picture is read
// and compared in less time. What the frame draws, and in what steps, is the same.
std::string small_frame(std::string_view title = "test") {
    return "FrameTitle=" + std::string(title) + "\nNormalSize=480 360";
}

void Shell::start_small_frame_maximised() {
    start(main_screen(), small_frame());
    ASSERT_TRUE(screen("Main"));
    ASSERT_TRUE(maximised_again());
}

// The client area of `window` in a picture of `pictured`, whose window's top left is the picture's 0, 0.
RECT client_in_picture_of(HWND window, HWND pictured) {
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    RECT outer{};
    GetWindowRect(pictured, &outer);
    OffsetRect(&client, -outer.left, -outer.top);
    return client;
}

// Where the frame shows its edge above the caption, the caption and the menu bar, within the frame.
RECT frame_top_area(HWND frame) {
    RECT outer{};
    GetWindowRect(frame, &outer);
    POINT origin{};
    ClientToScreen(frame, &origin);
    return {0, 0, outer.right - outer.left, origin.y - outer.top};
}

// What the frame shows of its maximised screen: its caption, which names the screen, with the edge above it and the
// menu bar below it, and the client that it fills.
struct MaximisedLook {
    Picture caption;
    Picture client;
    bool operator==(const MaximisedLook&) const = default;
};
// The frame's look at its maximised screen within a picture of the whole frame.
MaximisedLook maximised_look_in(const Picture& whole, HWND frame, HWND client) {
    RECT outer{};
    RECT inner{};
    GetWindowRect(frame, &outer);
    GetWindowRect(client, &inner);
    OffsetRect(&inner, -outer.left, -outer.top);
    return {whole.part(frame_top_area(frame)), whole.part(inner)};
}
MaximisedLook maximised_look(HWND frame, HWND client) {
    return maximised_look_in(Picture::of_screen(frame), frame, client);
}

// The frame's look at its maximised screen once it holds still; none when it does not.
std::optional<MaximisedLook> still_maximised_look(HWND frame, HWND client) {
    return look_once_still(frame, [&] { return maximised_look(frame, client); });
}

// The window and its controls are on show with nothing left to paint.
bool drawn_whole(HWND window) {
    if (!IsWindowVisible(window) || GetUpdateRect(window, nullptr, FALSE)) return false;
    return std::ranges::none_of(child_windows(window), [](HWND part) { return GetUpdateRect(part, nullptr, FALSE); });
}

HWND Shell::started_maximised(std::string_view toml, const char* name) {
    start(toml, small_frame());
    const HWND shown = screen(name);
    if (!shown || !wait_until([&] { return IsZoomed(shown) && drawn_whole(shown); })) return nullptr;
    return frame_title_becomes("test - [" + std::string(name) + "]") ? shown : nullptr;
}

// The frame's looks at its maximised screen as `change` changes it: those taken from the display while its program
// is held as a loaded machine would hold it, from the change until `done` (the first look held a while longer), and
// every look that its program drew, at each message from the change until the frame holds still: the display may
// show any of them, however the drawings and the display's updates fall.
template <typename Change, typename Done>
std::vector<MaximisedLook> maximised_looks_of(HWND frame, HWND client, Change change, Done done) {
    constexpr int held_ms = 120;
    constexpr std::size_t most_looks = 400;
    std::vector<MaximisedLook> looks;
    DrawnPictures drawn(frame);
    if (!drawn) return looks;
    change();
    for (const DWORD start = GetTickCount(); !done() && GetTickCount() - start < patience_ms;) {
        const HeldThread held(frame);
        if (looks.size() == most_looks) continue;
        looks.push_back(maximised_look(frame, client));
        if (looks.size() == 1) Sleep(held_ms);
    }
    (void)still_maximised_look(frame, client);
    for (const DrawnPicture& whole : drawn.read()) looks.push_back(maximised_look_in(whole.picture, frame, client));
    return looks;
}

// What the frame's caption may show while its client shows a look taken as the maximised screen changes.
enum class CaptionBetween {
    // The caption of the still look whose client shows.
    of_the_one_shown,
    // The caption before while the client shows the screen before; either once it shows the one after, since the
    // caption may be drawn after the client.
    old_until_the_client_changes,
    not_looked_at,
};

// How the looks taken as the maximised screen changes are checked, and how a failure names what they show.
struct Between {
    std::string_view before;  // the screen that the client shows before the change
    std::string_view after;   // and the one that it shows after it
    CaptionBetween caption = CaptionBetween::of_the_one_shown;
    std::string_view context = {};  // what each failure begins with
    // Whether a look shows the screen before; by default, when its client is the one of the still look before.
    std::function<bool(const MaximisedLook&)> shows_before = {};
    // What a failure adds about a look that shows neither screen.
    std::function<std::string(const MaximisedLook&)> detail = {};
};

// Each look shows the screen before, maximised, or the one after, maximised and whole, never a third picture (such as
// the one before restored as the other maximises), and the caption that `between` allows.
void expect_before_or_after(const std::vector<MaximisedLook>& looks, const MaximisedLook& before,
                            const MaximisedLook& after, const Between& between) {
    for (std::size_t look = 0; look < looks.size(); ++look) {
        const MaximisedLook& shown = looks[look];
        const bool shows_before = between.shows_before ? between.shows_before(shown) : shown.client == before.client;
        EXPECT_TRUE(shows_before || shown.client == after.client)
            << between.context << "look " << look << " of " << looks.size() << " shows neither " << between.before
            << ", maximised, nor " << between.after << " whole" << (between.detail ? between.detail(shown) : "");
        const auto caption_right = [&] {
            switch (between.caption) {
                case CaptionBetween::of_the_one_shown: return shown.caption == (shows_before ? before : after).caption;
                case CaptionBetween::old_until_the_client_changes:
                    return !shows_before || shown.caption == before.caption;
                case CaptionBetween::not_looked_at: return true;
            }
            return true;
        };
        if (!(shows_before || shown.client == after.client) || !caption_right()) {
            const std::string name = "maximised_look_" + std::to_string(GetTickCount()) + "_" + std::to_string(look);
            keep_picture(name + "_caption", shown.caption);
            keep_picture(name + "_client", shown.client);
        }
        EXPECT_TRUE(caption_right()) << between.context << "look " << look << " of " << looks.size()
                                     << " shows the frame's caption of "
                                     << (shows_before ? between.after : between.before) << " over "
                                     << (shows_before ? between.before : between.after);
    }
}

// A press on the cover that keeps the display's picture while the frame is restored from maximised, where the cover
// still shows the frame maximised and the frame stands no more, is taken by the cover and leaves the program in front.
// Passed over the cover, it went to the desktop behind, which took the front from the program for good.
TEST_F(Shell, APressOnTheCoverWhereTheRestoredFrameNoLongerStandsLeavesTheProgramInFront) {
    ASSERT_NO_FATAL_FAILURE(start_small_frame_maximised());
    // Near the display's corner, which the frame filled maximised.
    const POINT corner{GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5};
    // Restored and drawn so, while the cover still shows: the program is held there, as a loaded machine could hold it.
    const auto restored = [&] {
        RECT place{};
        GetWindowRect(frame(), &place);
        return !IsZoomed(frame()) && !PtInRect(&place, corner) && !GetUpdateRect(frame(), nullptr, FALSE);
    };
    ASSERT_TRUE(
        press_on_cover_during_restore([&](HWND cover) { return IsWindowVisible(cover) && restored(); }, corner, [] {}))
        << "no cover showed over the restored frame";
    EXPECT_EQ(GetForegroundWindow(), frame())
        << window_class(GetForegroundWindow()) << " \"" << window_text(GetForegroundWindow()) << "\" is in front";
}

// A window of the test's own, made and looked after by a thread of its own that takes no message until it is let
// go: a press that the window system gives it meanwhile waits, and under Wine the display does not move it in the
// window order as its thread takes messages. Its thread takes the front for it when told to, and takes nothing else.
class WindowOfAQuietThread {
public:
    WindowOfAQuietThread(POINT at, SIZE size)
        : thread_([this, at, size] {
              const PlainWindow window(RGB(200, 0, 0), at, size);
              window_ = window.window;
              made_.set_value();
              for (Order order = next_order(); order.what != Order::end; order = next_order()) {
                  if (order.what == Order::take_the_front) {
                      SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                      SetForegroundWindow(window_);
                  }
                  if (order.what == Order::come_to_the_top)
                      SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                  if (order.what == Order::let_go) pump_messages();
                  order.done.set_value();
              }
          }) {
        made_.get_future().wait();
    }
    WindowOfAQuietThread(const WindowOfAQuietThread&) = delete;
    WindowOfAQuietThread& operator=(const WindowOfAQuietThread&) = delete;
    ~WindowOfAQuietThread() {
        let_go();
        give(Order::end).wait();
        thread_.join();
    }

    HWND window() const { return window_; }
    // Its thread takes the messages that wait for it, and from then on none.
    void let_go() {
        if (std::exchange(let_go_called_, true)) return;
        give(Order::let_go).wait();
    }
    // Its thread puts it at the top of the window order and makes it the window in front.
    void take_the_front() { give(Order::take_the_front).wait(); }
    // The same, leaving the front where it is.
    void come_to_the_top() { give(Order::come_to_the_top).wait(); }

private:
    struct Order {
        enum What { take_the_front, come_to_the_top, let_go, end } what;
        std::promise<void> done;
    };
    std::future<void> give(Order::What what) {
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        {
            const std::lock_guard lock(orders_guard_);
            orders_.push_back({what, std::move(done)});
        }
        order_given_.notify_one();
        return finished;
    }
    Order next_order() {
        std::unique_lock lock(orders_guard_);
        order_given_.wait(lock, [&] { return !orders_.empty(); });
        Order order = std::move(orders_.front());
        orders_.pop_front();
        return order;
    }

    HWND window_ = nullptr;
    bool let_go_called_ = false;
    std::promise<void> made_;
    std::mutex orders_guard_;
    std::condition_variable order_given_;
    std::deque<Order> orders_;
    std::thread thread_;
};

// Near the display's corner, which the frame fills maximised and leaves restored, a quiet window, and a point within
// it.
constexpr int quiet_window_side = 50;
WindowOfAQuietThread quiet_window_near_the_corner() {
    return WindowOfAQuietThread(
        {GetSystemMetrics(SM_CXSCREEN) - 2 * quiet_window_side, GetSystemMetrics(SM_CYSCREEN) - 2 * quiet_window_side},
        {quiet_window_side, quiet_window_side});
}
POINT in_quiet_window_near_the_corner() {
    return {GetSystemMetrics(SM_CXSCREEN) - quiet_window_side - quiet_window_side / 2,
            GetSystemMetrics(SM_CYSCREEN) - quiet_window_side - quiet_window_side / 2};
}

// Restored from maximised, the frame comes in front of another program's window that stood in front of it. A press
// where that window stands and the frame no longer does, in the middle of the change while the cover still shows the
// frame maximised, is the cover's as any press where the frame no longer stands: the window now behind the frame does
// not take the front from the program. It did while the program had not yet put back what takes such presses behind
// the frame's new place in the window order.
TEST_F(Shell, APressDuringARestoreWhereAWindowNowBehindTheFrameStandsLeavesTheProgramInFront) {
    ASSERT_NO_FATAL_FAILURE(start_small_frame_maximised());
    // Shown in front of the frame without taking the front.
    WindowOfAQuietThread other = quiet_window_near_the_corner();
    ASSERT_TRUE(other.window() && lies_in_front_of(other.window(), frame()));
    const POINT on_other = in_quiet_window_near_the_corner();
    // The program is held as the frame has come forward, as a loaded machine could hold it there.
    const auto come_forward = [&](HWND cover) {
        RECT place{};
        GetWindowRect(frame(), &place);
        return IsWindowVisible(cover) && !IsZoomed(frame()) && !PtInRect(&place, on_other) &&
               lies_in_front_of(frame(), other.window());
    };
    ASSERT_TRUE(press_on_cover_during_restore(come_forward, on_other, [&] { other.come_to_the_top(); }))
        << "no cover showed over the frame come forward";
    // Given the press, the other window would take the front as its thread takes it.
    other.let_go();
    EXPECT_EQ(GetForegroundWindow(), frame())
        << window_class(GetForegroundWindow()) << " \"" << window_text(GetForegroundWindow()) << "\" is in front";
}

// While the program is busy, running another program, the frame is restored from maximised, and the cover stays while
// a key waits to be read. Another program's window comes in front of the cover itself and takes the front; given it
// back, the frame comes forward over that window with its cover. A press where that window stands and the restored
// frame does not, on the cover that still shows the frame maximised, is the cover's as any press where the frame no
// longer stands: that window does not take the front from the program. It did while what takes such presses stayed
// behind that window.
TEST_F(Shell, APressOnTheCoverWhereAWindowThatCameInFrontOfItStandsLeavesTheProgramInFront) {
    ASSERT_NO_FATAL_FAILURE(start_small_frame_maximised());
    WindowOfAQuietThread other = quiet_window_near_the_corner();
    ASSERT_TRUE(other.window());
    const POINT on_other = in_quiet_window_near_the_corner();
    // F6 is read before the command to restore the frame, which is handled before the key's run begins.
    {
        const HeldThread held(frame());
        GUITHREADINFO input{.cbSize = sizeof(GUITHREADINFO)};
        ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(frame(), nullptr), &input) && input.hwndFocus);
        PostMessageA(input.hwndFocus, WM_KEYDOWN, VK_F6, 1);
        PostMessageA(frame(), WM_SYSCOMMAND, SC_RESTORE, 0);
    }
    ASSERT_TRUE(wait_until([&] { return !IsWindowEnabled(frame()); })) << "the run did not begin";
    const auto cover_stays = [] { return !child_windows(nullptr, "kovbackstop").empty(); };
    ASSERT_TRUE(!IsZoomed(frame()) && cover_stays()) << "no cover stayed";
    other.take_the_front();
    const DWORD frame_thread = GetWindowThreadProcessId(frame(), nullptr);
    const auto frame_inactive = [&] {
        GUITHREADINFO input{.cbSize = sizeof(GUITHREADINFO)};
        return GetGUIThreadInfo(frame_thread, &input) && !input.hwndActive;
    };
    ASSERT_TRUE(wait_until(frame_inactive)) << "the frame stayed active";
    const HWND cover = child_windows(nullptr, "kovcover").front();
    ASSERT_TRUE(lies_in_front_of(other.window(), cover));
    // Given the front, the frame comes to the top of the window order, as the window system puts it there as it
    // activates it (which Wine leaves out).
    SetForegroundWindow(frame());
    SetWindowPos(frame(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const auto come_forward = [&](HWND shown) {
        RECT place{};
        GetWindowRect(frame(), &place);
        return IsWindowVisible(shown) && cover_stays() && !PtInRect(&place, on_other) &&
               lies_in_front_of(frame(), other.window());
    };
    ASSERT_TRUE(wait_until([&] { return come_forward(cover); })) << "the frame with its cover did not come forward";
    ASSERT_TRUE(press_on_cover_when(come_forward, on_other)) << "no cover showed over the frame come forward";
    EXPECT_TRUE(frame_title_becomes("code 8"));
    // Given the press, the other window would take the front as its thread takes it.
    other.let_go();
    EXPECT_EQ(GetForegroundWindow(), frame())
        << window_class(GetForegroundWindow()) << " \"" << window_text(GetForegroundWindow()) << "\" is in front";
}

// What the display shows in the middle of the window.
COLORREF middle_of_screen(HWND window) {
    const Picture shown = Picture::of_screen(window);
    return shown.at({shown.width() / 2, shown.height() / 2});
}

// Restored from maximised, the frame comes into view at its new place drawn whole, and with it what stands beside it
// there, as it is: here another program's window that the frame maximised hid. The display never shows the frame
// maximised around the restored one, as it did for the moment that the cover took to go.
TEST_F(Shell, RestoredFromMaximisedTheFrameComesIntoViewWithWhatStandsBesideIt) {
    // In the display's corner, which the frame leaves restored, a window of the test's own that stands behind it.
    constexpr int side = 50;
    const POINT corner{GetSystemMetrics(SM_CXSCREEN) - side, GetSystemMetrics(SM_CYSCREEN) - side};
    const COLORREF beside = RGB(200, 0, 0);
    const PlainWindow behind(beside, {corner.x - side / 2, corner.y - side / 2}, {side, side});
    ASSERT_TRUE(behind.window);
    start(main_screen(), small_frame());
    ASSERT_TRUE(screen("Main"));
    RECT restored{};
    GetWindowRect(frame(), &restored);
    ASSERT_FALSE(PtInRect(&restored, corner));
    ASSERT_TRUE(lies_in_front_of(frame(), behind.window));
    // Within the restored frame's edge, which the frame maximised shows otherwise.
    const POINT edge{restored.right - 3, restored.bottom - 3};
    PostMessageA(frame(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(wait_until([&] { return IsZoomed(frame()) && GetForegroundWindow() == frame(); }));
    ASSERT_TRUE(program().comes_to_rest());
    ASSERT_TRUE(wait_until([&] { return child_windows(nullptr, "kovcover").empty(); }));
    ASSERT_TRUE(painted(frame()));
    const COLORREF maximised_at_edge = Picture::of_screen().at(edge);
    ASSERT_NE(Picture::of_screen().at(corner), beside);

    PostMessageA(frame(), WM_SYSCOMMAND, SC_RESTORE, 0);
    // Looked at while the program is held with the cover up, as a loaded machine could hold it, once the restored
    // frame shows: the test's window there shows as soon as it has painted what comes into view of it.
    std::optional<bool> shown_beside;
    for (const DWORD start = GetTickCount(); !shown_beside && GetTickCount() - start < patience_ms;) {
        const std::vector<HWND> covers = child_windows(nullptr, "kovcover");
        if (covers.empty() || IsZoomed(frame())) continue;
        const HeldThread with_the_cover(frame());
        if (!IsWindowVisible(covers.front()) || Picture::of_screen().at(edge) == maximised_at_edge) continue;
        shown_beside = wait_until([&] { return middle_of_screen(behind.window) == beside; });
    }
    ASSERT_TRUE(shown_beside) << "the restored frame never showed while the cover did";
    EXPECT_TRUE(*shown_beside) << "beside the restored frame the display still shows it maximised";
    ASSERT_TRUE(program().comes_to_rest());
}

// A screen that opens over a maximised one, maximised as it takes the input or because it starts so, takes its place at
// once: the client shows the one before, still maximised, until it shows the new one whole, never the one before
// restored in between (the client restores it as the new one maximises), and the frame's caption names the one that
// shows. The test looks at the frame as the other one does.
TEST_F(Shell, AMaximisedScreenReplacesTheMaximisedOneWhole) {
    constexpr COLORREF main_background = RGB(10, 200, 30);
    std::string labels;
    for (int line = 1; line <= 8; ++line)
        labels += "{line = " + std::to_string(line) + ", column = 2, text = 'Label " + std::to_string(line) + "'},";
    for (const char* style : {"", "start_maximized = true\n"}) {
        add_screen("sibling", "title = 'Sibling'\nborder = true\n" + std::string(style) +
                                  "lines = 9\ncolumns = 30\nbg_color_name = '200/30/200'\nlabel = [" + labels + "]\n");
        start("start_maximized = true\n" + main_screen(), small_frame());
        HWND main = screen("Main");
        ASSERT_TRUE(main) << style;
        const HWND client = GetParent(main);
        ASSERT_TRUE(wait_until([&] { return IsZoomed(main) && !GetUpdateRect(main, nullptr, FALSE); }));
        ASSERT_TRUE(frame_title_becomes("test - [Main]")) << style << window_text(frame());
        const std::optional<MaximisedLook> before = still_maximised_look(frame(), client);
        ASSERT_TRUE(before) << "the frame does not hold still";
        ASSERT_GT(before->client.count(main_background), 1'000) << style;

        HWND sibling = nullptr;
        const auto painted = [&] {
            if (!sibling) sibling = FindWindowExA(client, nullptr, "kovform", "Sibling");
            return sibling && drawn_whole(sibling);
        };
        const std::vector<MaximisedLook> looks = maximised_looks_of(
            frame(), client, [] { press_key(VK_F3); }, painted);
        // Once it is on show whole, its screen may have it paint again.
        ASSERT_TRUE(wait_until(painted)) << style;
        ASSERT_TRUE(IsZoomed(sibling)) << style;
        ASSERT_TRUE(frame_title_becomes("test - [Sibling]")) << style << window_text(frame());
        const std::optional<MaximisedLook> after = still_maximised_look(frame(), client);
        ASSERT_TRUE(after) << "the frame does not hold still";
        ASSERT_EQ(after->client.count(main_background), 0) << style;
        expect_before_or_after(looks, *before, *after,
                               {.before = "the screen before", .after = "the new one", .context = style});
    }
}

// The first screen, started maximised, comes into view named in the frame's caption: no look shows it drawn under the
// frame's own title alone.
TEST_F(Shell, TheFirstScreenStartedMaximisedComesIntoViewNamed) {
    constexpr std::size_t most_looks = 400;
    start("start_maximized = true\n" + main_screen(), small_frame());
    const HWND client = FindWindowExA(frame(), nullptr, "MDIClient", nullptr);
    ASSERT_TRUE(client);
    HWND main = nullptr;
    const auto named = [&] {
        if (!main) main = FindWindowExA(client, nullptr, "kovform", "Main");
        return main && IsZoomed(main) && IsWindowVisible(main) && !GetUpdateRect(main, nullptr, FALSE) &&
               window_text(frame()) == "test - [Main]";
    };
    std::vector<MaximisedLook> looks;
    for (const DWORD start = GetTickCount(); !named() && GetTickCount() - start < patience_ms;) {
        const HeldThread held(frame());
        if (looks.size() < most_looks) looks.push_back(maximised_look(frame(), client));
    }
    ASSERT_TRUE(named()) << window_text(frame());
    const std::optional<MaximisedLook> after = still_maximised_look(frame(), client);
    ASSERT_TRUE(after) << "the frame does not hold still";
    for (std::size_t look = 0; look < looks.size(); ++look) {
        if (looks[look].client != after->client) continue;
        EXPECT_TRUE(looks[look].caption == after->caption)
            << "look " << look << " of " << looks.size() << " shows the screen before the frame's caption names it";
    }
}

// A maximised screen closed over a maximised one gives its place back at once: the client shows the closing one until
// it shows the one below maximised and whole, never the one below restored in between (the client restores it as the
// closing one goes), and the frame's caption names the one that shows. The test looks at the frame as the one above
// does.
TEST_F(Shell, AMaximisedScreenClosedGivesTheMaximisedOneBackWhole) {
    constexpr COLORREF main_background = RGB(10, 200, 30);
    constexpr COLORREF sibling_background = RGB(200, 30, 200);
    for (const char* style : {"", "start_maximized = true\n"}) {
        add_screen("sibling", "title = 'Sibling'\nborder = true\n" + std::string(style) +
                                  "lines = 9\ncolumns = 30\nbg_color_name = '200/30/200'\n"
                                  "label = [{line = 2, column = 2, text = 'Sibling'}]\n");
        start("start_maximized = true\n" + main_screen(), small_frame());
        HWND main = screen("Main");
        ASSERT_TRUE(main) << style;
        const HWND client = GetParent(main);
        ASSERT_TRUE(wait_until([&] { return IsZoomed(main) && !GetUpdateRect(main, nullptr, FALSE); }));
        // The frame names the maximised screen once it is drawn; that is the title it comes back to.
        std::string main_title;
        ASSERT_TRUE(wait_until([&] { return (main_title = window_text(frame())).ends_with("]"); })) << main_title;
        press_key(VK_F3);
        HWND sibling = nullptr;
        ASSERT_TRUE(wait_until([&] {
            sibling = FindWindowExA(client, nullptr, "kovform", "Sibling");
            return sibling && IsWindowVisible(sibling) && IsZoomed(sibling) && !GetUpdateRect(sibling, nullptr, FALSE);
        })) << style;
        ASSERT_TRUE(frame_title_becomes("test - [Sibling]")) << style << window_text(frame());
        const std::optional<MaximisedLook> shown = still_maximised_look(frame(), client);
        ASSERT_TRUE(shown) << "the frame does not hold still";
        ASSERT_GT(shown->client.count(sibling_background), 1'000) << style;

        const auto back = [&] { return !IsWindow(sibling) && IsZoomed(main) && drawn_whole(main); };
        const std::vector<MaximisedLook> looks = maximised_looks_of(
            frame(), client, [] { press_key(VK_ESCAPE); }, back);
        ASSERT_TRUE(wait_until(back)) << style << "the closing screen " << (IsWindow(sibling) ? "is there" : "has gone")
                                      << "; the one below is " << (IsZoomed(main) ? "" : "not ") << "maximised, "
                                      << (IsWindowVisible(main) ? "shown" : "hidden");
        EXPECT_TRUE(wait_until([&] { return window_text(frame()) == main_title; }))
            << style << window_text(frame()) << " not " << main_title;
        const std::optional<MaximisedLook> after = still_maximised_look(frame(), client);
        ASSERT_TRUE(after) << "the frame does not hold still";
        ASSERT_GT(after->client.count(main_background), 1'000) << style;
        // The closing screen may change a pixel of its frame as it goes: it counts as shown while all of it shows.
        const auto closing = [&](const MaximisedLook& look) {
            return look.client.count(sibling_background) == shown->client.count(sibling_background);
        };
        expect_before_or_after(
            looks, *shown, *after,
            {.before = "the closing screen", .after = "the one below", .context = style, .shows_before = closing});
    }
}

// A screen on show, restored behind the maximised one, that takes the input again is maximised by the client, which
// restores the maximised one first: the frame shows the one before, still maximised and named in its caption, until it
// shows the one selected maximised, drawn whole and named, never the two restored in between nor the name of one
// over the other. The test looks at the frame as the ones above do, in each look that the frame's caption can take:
// with its colours in a gradient or plain, and a title too long for the caption, cut before the buttons.
TEST_F(Shell, AScreenSelectedOverTheMaximisedOneTakesItsPlaceWhole) {
    constexpr COLORREF main_background = RGB(10, 200, 30);
    add_screen("sibling",
               "title = 'Sibling'\nborder = true\nlines = 9\ncolumns = 30\nbg_color_name = '200/30/200'\n"
               "label = [{line = 2, column = 2, text = 'Sibling'}]\n"
               "kpl = '''\nproc back\n    call sm_n_wselect(\"first\")\n'''\n[keys]\nPF11 = \"^back\"\n");
    const std::string long_title(120, 'W');
    struct Look {
        const char* name;
        std::string title;
        BOOL gradient = TRUE;
    };
    const Look captions[] = {
        {"in a gradient", "test"},
        {"plain", "test", FALSE},
        {"cut before the buttons", long_title},
    };
    for (const Look& caption : captions) {
        BOOL gradient = FALSE;
        SystemParametersInfoA(SPI_GETGRADIENTCAPTIONS, 0, &gradient, 0);
        SystemParametersInfoA(SPI_SETGRADIENTCAPTIONS, 0, reinterpret_cast<void*>(INT_PTR{caption.gradient}), 0);
        const ScopeExit kept(
            [&] { SystemParametersInfoA(SPI_SETGRADIENTCAPTIONS, 0, reinterpret_cast<void*>(INT_PTR{gradient}), 0); });
        start("start_maximized = true\n" + main_screen(), small_frame(caption.title));
        HWND main = screen("Main");
        ASSERT_TRUE(main) << caption.name;
        const HWND client = GetParent(main);
        press_key(VK_F3);
        HWND sibling = nullptr;
        ASSERT_TRUE(wait_until([&] {
            sibling = FindWindowExA(client, nullptr, "kovform", "Sibling");
            return sibling && IsZoomed(sibling) && !IsZoomed(main) && IsWindowVisible(main) &&
                   !GetUpdateRect(sibling, nullptr, FALSE);
        })) << caption.name;
        ASSERT_TRUE(frame_title_becomes(caption.title + " - [Sibling]")) << caption.name << window_text(frame());
        const std::optional<MaximisedLook> before = still_maximised_look(frame(), client);
        ASSERT_TRUE(before) << caption.name << ": the frame does not hold still";
        ASSERT_EQ(before->client.count(main_background), 0) << caption.name;

        const auto drawn = [&] { return IsZoomed(main) && drawn_whole(main); };
        const std::vector<MaximisedLook> looks = maximised_looks_of(
            frame(), client, [] { press_key(VK_F11); }, drawn);
        ASSERT_TRUE(wait_until(drawn)) << caption.name << ": the one selected is " << (IsZoomed(main) ? "" : "not ")
                                       << "maximised";
        ASSERT_TRUE(frame_title_becomes(caption.title + " - [Main]")) << caption.name << window_text(frame());
        const std::optional<MaximisedLook> after = still_maximised_look(frame(), client);
        ASSERT_TRUE(after) << caption.name << ": the frame does not hold still";
        ASSERT_GT(after->client.count(main_background), 1'000) << caption.name;
        const std::string context = std::string("the caption ") + caption.name + ": ";
        expect_before_or_after(looks, *before, *after,
                               {.before = "the screen before", .after = "the one selected", .context = context});
        // Drawn again whole by the window system, the frame shows the same.
        RedrawWindow(frame(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
        EXPECT_TRUE(still_maximised_look(frame(), client) == after) << context << "drawn again, it shows otherwise";
    }
}

// A screen that its application hid while no screen was maximised comes back as it was left; but selected while the
// user keeps another maximised, it takes that one's place, maximised by the client as it takes the input: the frame
// shows the maximised one until it shows the one that came back maximised and whole, never that one restored over it.
// The test looks at the frame as the ones above do.
TEST_F(Shell, AScreenShownAgainOverTheMaximisedOneTakesItsPlaceWhole) {
    constexpr COLORREF main_background = RGB(10, 200, 30);
    constexpr COLORREF sibling_background = RGB(200, 30, 200);
    add_screen("sibling",
               "title = 'Sibling'\nborder = true\nlines = 9\ncolumns = 30\nbg_color_name = '200/30/200'\n"
               "label = [{line = 2, column = 2, text = 'Sibling'}]\n"
               "kpl = '''\nproc away\n    @screen(\"first\")->hidden = 1\n"
               "proc back\n    @screen(\"first\")->hidden = 0\n    call sm_n_wselect(\"first\")\n'''\n"
               "[keys]\nPF11 = \"^away\"\nPF12 = \"^back\"\n");
    start(main_screen(), small_frame() + "\nHideHiddenWindows=Yes");
    HWND main = screen("Main");
    ASSERT_TRUE(main);
    const HWND client = GetParent(main);
    press_key(VK_F3);
    HWND sibling = screen("Sibling");
    ASSERT_TRUE(sibling);
    press_key(VK_F11);
    ASSERT_TRUE(wait_until([&] { return !IsWindowVisible(main); }));
    PostMessageA(sibling, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(wait_until([&] { return IsZoomed(sibling) && drawn_whole(sibling); }));
    const std::optional<MaximisedLook> before = still_maximised_look(frame(), client);
    ASSERT_TRUE(before) << "the frame does not hold still";
    ASSERT_GT(before->client.count(sibling_background), 1'000);

    const auto drawn = [&] { return IsZoomed(main) && drawn_whole(main); };
    const std::vector<MaximisedLook> looks = maximised_looks_of(
        frame(), client, [] { press_key(VK_F12); }, drawn);
    ASSERT_TRUE(wait_until(drawn)) << "the one shown again is " << (IsZoomed(main) ? "" : "not ") << "maximised, "
                                   << (IsWindowVisible(main) ? "shown" : "hidden");
    const std::optional<MaximisedLook> after = still_maximised_look(frame(), client);
    ASSERT_TRUE(after) << "the frame does not hold still";
    ASSERT_GT(after->client.count(main_background), 1'000);
    const auto points = [&](const MaximisedLook& look) {
        return ": " + std::to_string(look.client.count(sibling_background)) + " points of the one before, " +
               std::to_string(look.client.count(main_background)) + " of the one shown again";
    };
    expect_before_or_after(looks, *before, *after,
                           {.before = "the screen before",
                            .after = "the one shown again",
                            .caption = CaptionBetween::not_looked_at,
                            .detail = points});
}

// A split screen whose pane is selected over the maximised one takes its place maximised and uppermost, the screen that
// the pane opened behind it, and the frame's caption names it as it does a screen with a window of its own. It comes
// into view drawn whole, its splitter's bars and edges too, and no look at the frame shows its name over the screen
// before. Before, the bars were left to paint after the frame's caption had come to name it, and the split screen
// showed without them meanwhile. The test looks at the frame as the ones above do.
TEST_F(Shell, ASplitScreenSelectedOverTheMaximisedOneTakesItsPlace) {
    constexpr COLORREF sibling_background = RGB(200, 30, 200);
    add_screen("sibling",
               "title = 'Sibling'\nborder = true\nstart_maximized = true\nlines = 9\ncolumns = 30\n"
               "bg_color_name = '200/30/200'\n"
               "kpl = '''\nproc back\n    call sm_n_wselect(\"inner\")\n'''\n[keys]\nPF11 = \"^back\"\n");
    HWND split =
        start_split("title = 'Inner'\nlines = 3\ncolumns = 10\n[keys]\nPF3 = \"&&sibling\"\n", "", small_frame());
    ASSERT_TRUE(split);
    const HWND client = GetParent(split);
    press_key(VK_F3);
    HWND sibling = screen("Sibling");
    ASSERT_TRUE(sibling);
    ASSERT_TRUE(wait_until([&] { return IsZoomed(sibling) && drawn_whole(sibling); }));
    ASSERT_TRUE(frame_title_becomes("test - [Sibling]")) << window_text(frame());
    const std::optional<MaximisedLook> before = still_maximised_look(frame(), client);
    ASSERT_TRUE(before) << "the frame does not hold still";
    ASSERT_GT(before->client.count(sibling_background), 1'000);

    const auto drawn = [&] { return IsZoomed(split) && drawn_whole(split); };
    const std::vector<MaximisedLook> looks = maximised_looks_of(
        frame(), client, [] { press_key(VK_F11); }, drawn);
    EXPECT_TRUE(wait_until([&] { return IsZoomed(split) && GetTopWindow(client) == split; }))
        << "the uppermost window is " << window_text(GetTopWindow(client));
    EXPECT_TRUE(frame_title_becomes("test - [Split]")) << window_text(frame());
    ASSERT_TRUE(wait_until(drawn));
    const std::optional<MaximisedLook> after = still_maximised_look(frame(), client);
    ASSERT_TRUE(after) << "the frame does not hold still";
    ASSERT_EQ(after->client.count(sibling_background), 0);
    // The caption is drawn as the client has come to show the split screen: a look may catch the old one over it.
    expect_before_or_after(looks, *before, *after,
                           {.before = "the screen before",
                            .after = "the split screen",
                            .caption = CaptionBetween::old_until_the_client_changes});
}

// A screen with a menu bar whose procedure renames the frame, and that opens one with another bar.
constexpr const char* framed_screen = R"toml(
title = "Framed"
border = true
lines = 5
columns = 30
menu_script_file = "bar"
menu_name = "main"
kpl = '''
proc rename
    @app()->title = "renamed"
'''
[keys]
PF2 = "^rename"
PF3 = "&&other"
)toml";
constexpr const char* framed_menus = R"toml(
[[menu]]
name = "main"
item = [{label = "&File", submenu = "pop"}]
[[menu]]
name = "second"
item = [{label = "&Edit", submenu = "pop"}, {label = "&Window", submenu = "pop"}, {label = "&Help", submenu = "pop"}]
[[menu]]
name = "pop"
item = [{label = "One"}]
)toml";

// A change of the frame's top, and when it is done.
struct TopChange {
    const char* name;
    std::function<void()> change;
    std::function<bool()> done;
};

// Makes the change and expects the frame's edge, caption and menu bar to change whole: each look taken while its
// program is held, as a loaded machine would hold it, and each picture that the program drew, shows them as before or
// as after, never drawn in part (a caption filled but not yet named, a bar blank).
void expect_top_changes_whole(HWND frame, const TopChange& road) {
    const auto top = [&] { return Picture::of_screen(frame).part(frame_top_area(frame)); };
    constexpr int held_ms = 120;
    constexpr std::size_t most_looks = 400;
    const std::optional<Picture> before = look_once_still(frame, top);
    ASSERT_TRUE(before) << road.name << ": the frame does not hold still";
    DrawnPictures drawn(frame);
    ASSERT_TRUE(drawn) << road.name;
    road.change();
    // Looks go on once the change is done, until they hold still: its drawing may follow.
    std::vector<Picture> looks;
    const auto still = [&] {
        constexpr std::size_t alike = 3;
        return looks.size() >= alike &&
               std::all_of(looks.end() - alike, looks.end(), [&](const Picture& look) { return look == looks.back(); });
    };
    for (const DWORD start = GetTickCount(); !(road.done() && still()) && GetTickCount() - start < patience_ms;) {
        const HeldThread held(frame);
        if (looks.size() == most_looks) break;
        looks.push_back(top());
        if (looks.size() == 1) Sleep(held_ms);
    }
    ASSERT_TRUE(wait_until(road.done)) << road.name;
    const std::optional<Picture> after = look_once_still(frame, top);
    ASSERT_TRUE(after) << road.name << ": the frame does not hold still";
    EXPECT_NE(*after, *before) << road.name << ": the frame's top shows no change";
    // And every look that its program drew, which the display may show at any moment.
    for (const DrawnPicture& whole : drawn.read()) looks.push_back(whole.picture.part(frame_top_area(frame)));
    // Drawn again whole by the window system, the frame shows the same.
    RedrawWindow(frame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
    const std::optional<Picture> redrawn = look_once_still(frame, top);
    EXPECT_TRUE(redrawn == after) << road.name << ": the frame's top drawn again shows otherwise";
    for (std::size_t look = 0; look < looks.size(); ++look) {
        if (!(looks[look] == *before || looks[look] == *after))
            keep_picture("frame_top_" + std::to_string(GetTickCount()) + "_" + std::to_string(look), looks[look]);
        EXPECT_TRUE(looks[look] == *before || looks[look] == *after)
            << road.name << ": look " << look << " of " << looks.size()
            << " shows the frame's edge, caption and menu bar neither as before nor as after";
    }
}

// The frame's edge, caption and menu bar change whole on every road that draws them again: renamed by a procedure,
// given another menu bar, made inactive by another program's window and active again. Each look taken while its
// program is held, as a loaded machine would hold it, shows them as before or as after, never drawn in part (a caption
// filled but not yet named, a bar blank). The screens are not maximised: the frame's own title shows.
TEST_F(Shell, TheFramesCaptionAndMenuBarChangeWhole) {
    add_file("bar", pack::compile_menus({"bar.toml", framed_menus}));
    add_screen("other",
               "title = 'Other'\nborder = true\nlines = 3\ncolumns = 20\nmenu_script_file = 'bar'\n"
               "menu_name = 'second'\n");
    start(framed_screen, small_frame());
    ASSERT_TRUE(screen("Framed"));
    const HWND frame = this->frame();
    // A window of the test's own, away from the frame's top, that takes the activation from it.
    const int desktop_height = GetSystemMetrics(SM_CYSCREEN);
    const HWND away = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "away", WS_POPUP | WS_BORDER, 0, desktop_height - 40,
                                      40, 30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(away);
    const ScopeExit gone([&] { DestroyWindow(away); });
    const TopChange roads[] = {
        {"renamed", [] { press_key(VK_F2); }, [&] { return window_text(frame) == "renamed"; }},
        {"given another menu bar", [] { press_key(VK_F3); },
         [&] { return drawn_whole(child_with_text(frame, "Other")); }},
        {"made inactive",
         [&] {
             ShowWindow(away, SW_SHOW);
             SetForegroundWindow(away);
         },
         [&] { return GetForegroundWindow() == away; }},
        {"made active again", [&] { SetForegroundWindow(frame); }, [&] { return GetForegroundWindow() == frame; }},
    };
    for (const TopChange& road : roads) ASSERT_NO_FATAL_FAILURE(expect_top_changes_whole(frame, road));
}

// Where the frame's edges change colour with its activation, the frame made inactive by another window and active
// again shows its edges and caption in the colours of the state it is in, no part of them left in the other state's.
// The system's colours are set for the test (each state's its own), and put back after.
TEST_F(Shell, TheFramesEdgesAndCaptionTakeTheColoursOfItsState) {
    constexpr COLORREF active_edge = RGB(230, 40, 40);
    constexpr COLORREF inactive_edge = RGB(40, 40, 230);
    constexpr COLORREF active_caption = RGB(160, 30, 140);
    constexpr COLORREF inactive_caption = RGB(30, 140, 60);
    constexpr int parts[] = {COLOR_ACTIVEBORDER,    COLOR_INACTIVEBORDER,        COLOR_ACTIVECAPTION,
                             COLOR_INACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION};
    constexpr COLORREF colours[] = {active_edge,      inactive_edge,  active_caption,
                                    inactive_caption, active_caption, inactive_caption};
    COLORREF before[std::size(parts)];
    for (std::size_t part = 0; part < std::size(parts); ++part) before[part] = GetSysColor(parts[part]);
    ASSERT_TRUE(SetSysColors(std::size(parts), parts, colours));
    const ScopeExit put_back([&] { SetSysColors(std::size(parts), parts, before); });

    start(main_screen());
    ASSERT_TRUE(screen("Main"));
    const HWND frame = this->frame();
    const HWND away = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "away", WS_POPUP | WS_BORDER, 0,
                                      GetSystemMetrics(SM_CYSCREEN) - 40, 40, 30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(away);
    const ScopeExit gone([&] { DestroyWindow(away); });
    const RECT top = frame_top_area(frame);
    const int caption_points = (top.right - top.left) * GetSystemMetrics(SM_CYCAPTION) / 2;
    struct Colours {
        COLORREF edge;
        COLORREF caption;
    };
    // By whether the frame is active.
    constexpr Colours of_state[] = {{inactive_edge, inactive_caption}, {active_edge, active_caption}};
    const struct {
        const char* name;
        std::function<void()> change;
        bool active;
    } states[] = {
        {"active", [] {}, true},
        {"made inactive",
         [&] {
             ShowWindow(away, SW_SHOW);
             SetForegroundWindow(away);
         },
         false},
        {"made active again", [&] { SetForegroundWindow(frame); }, true},
    };
    for (const auto& state : states) {
        const Colours& own = of_state[state.active];
        const Colours& other = of_state[!state.active];
        state.change();
        ASSERT_TRUE(program().comes_to_rest()) << state.name;
        const auto whole = [&] { return Picture::of_screen(frame); };
        const std::optional<Picture> shown = look_once_still(frame, whole);
        ASSERT_TRUE(shown) << state.name << ": the frame does not hold still";
        keep_picture(std::string("frame_") + state.name, *shown);
        EXPECT_GT(shown->count(own.edge), 0) << state.name << ": no edge in its colour";
        EXPECT_GT(shown->part(top).count(own.caption), caption_points) << state.name << ": the caption";
        EXPECT_EQ(shown->count(other.edge), 0) << state.name << ": an edge in the other state's colour";
        EXPECT_EQ(shown->count(other.caption), 0) << state.name << ": a caption in the other state's colour";
        // Drawn again whole by the window system, the frame shows the same.
        RedrawWindow(frame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
        EXPECT_TRUE(look_once_still(frame, whole) == shown) << state.name << ": drawn again, it shows otherwise";
    }
}

// A grid comes into view with its screen, drawn whole, as a window of its own or an MDI child: the screen's first look
// shows its cells. (Its scroll bars come with its own painting.)
TEST_F(Shell, AGridComesIntoViewWithItsScreen) {
    constexpr std::size_t most_looks = 200;
    constexpr int shown_pixels = 5'000;
    add_file("flag.png", read_file(source_dir() + "/tests/fuzz/seeds/picture/flag.png").value());
    add_screen("dialog", read_file(source_dir() + "/tests/widgets/gallery.toml").value());
    // The grid's cells in the window of the screen, and where the screen shows beside them.
    const auto cells_of = [](HWND gallery) {
        const std::vector<HWND> grids = child_windows(gallery, KG_CLASS_NAME);
        return grids.empty() ? RECT{} : client_in_picture_of(grids.front(), gallery);
    };
    const auto left_of_grid = [&](HWND gallery) {
        RECT outer{};
        GetWindowRect(gallery, &outer);
        const RECT cells = cells_of(gallery);
        return RECT{0, cells.top, cells.left, outer.bottom - outer.top};
    };
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    const auto on_show = [&](HWND gallery, const Picture& look) {
        return look.part(left_of_grid(gallery)).count(background) >= shown_pixels;
    };
    for (const char* options : {"FrameTitle=test", "StackedWindowType=MDI"}) {
        const ComingIntoView view = opened_into_view(options, "Gallery", most_looks, on_show);
        const HWND gallery = view.screen;
        const std::vector<Picture>& looks = view.looks;
        ASSERT_TRUE(gallery) << options;
        ASSERT_TRUE(painted(gallery)) << options;
        const std::optional<Picture> still = look_once_still(gallery, [&] { return Picture::of_screen(gallery); });
        ASSERT_TRUE(still) << "the picture does not hold still";
        const Picture& whole = *still;
        ASSERT_TRUE(on_show(gallery, whole)) << options;
        const auto shown = std::ranges::find_if(looks, [&](const Picture& look) { return on_show(gallery, look); });
        ASSERT_NE(shown, looks.end()) << options;
        const RECT cells = cells_of(gallery);
        EXPECT_TRUE(shown->part(cells) == whole.part(cells))
            << options << ": the screen came into view, its grid blank";
    }
}

// A screen of controls that erase before they paint, draw pictures or draw on top of what Windows draws: the first look
// of it shows each of them as it ends up, and so does every look after, for none of them blinks as it paints. (The
// focused button is not compared, as it shows its focus a moment later, nor are the controls' frames and scroll bars,
// which come as the controls paint them.)
TEST_F(Shell, ListsScalesPicturesChartsAndCardsComeIntoViewWithTheirScreen) {
    constexpr COLORREF background = RGB(200, 30, 200);
    constexpr std::size_t most_looks = 400;
    add_file("flag.png", read_file(source_dir() + "/tests/fuzz/seeds/picture/flag.png").value());
    add_screen("dialog", R"toml(
title = "Controls"
border = true
lines = 22
columns = 76
bg_color_name = "200/30/200"
label = [{line = 1, column = 16, text = "", active_pixmap = "flag.png"}]

[[field]]
name = "ok"
type = "push_button"
line = 1
column = 2
text = "OK"

[[field]]
name = "pick"
type = "list_box"
line = 4
column = 2
length = 10
elements = 4
max_occurrences = "unlimited"
text = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta"]

[[field]]
name = "level"
type = "horizontal_scale"
line = 4
column = 16
length = 12
minimum_value = "0"
maximum_value = "100"
text = "40"

[[field]]
name = "depth"
type = "vertical_scale"
line = 4
column = 30
length = 3
height = 6
minimum_value = "0"
maximum_value = "10"
text = "3"

[[field]]
name = "colour"
type = "option_menu"
line = 11
column = 2
length = 10
drop_down_source = "PV_CONSTANT_DATA"
drop_down_data = ["Red", "Green", "Blue"]
text = "Green"

[[field]]
name = "town"
type = "combo_box"
line = 11
column = 16
length = 10
drop_down_source = "PV_CONSTANT_DATA"
drop_down_data = ["Leeds", "York", "Hull"]
text = "York"

[[field]]
name = "amount"
elements = 3
length = 5
line = 14
column = 2
text = ["2", "5", "9"]

[[box]]
type = "chart"
name = "sales"
line = 15
column = 2
lines = 7
columns = 30
chart_type = "PV_BAR"
value_source = ["amount"]
data_basic_color = [4]

[[box]]
type = "tab_control"
line = 2
column = 38
lines = 14
columns = 36
members = ["first_card", "second_card"]

[[field]]
name = "first_card"
type = "tab_card"
text = "First"

[[field]]
name = "second_card"
type = "tab_card"
text = "Second"

[[box]]
name = "rule"
type = "line"
line = 8
column = 40
columns = 30
style = "single"
card = "first_card"

[[field]]
name = "note"
type = "dynamic_label"
line = 5
column = 41
length = 20
text = "On the first card"
card = "first_card"
)toml");
    const auto on_show = [&](HWND, const Picture& look) { return look.count(background) > 0; };
    for (const char* options : {"FrameTitle=test", "StackedWindowType=MDI"}) {
        const ComingIntoView view = opened_into_view(options, "Controls", most_looks, on_show);
        const HWND dialog = view.screen;
        const std::vector<Picture>& looks = view.looks;
        ASSERT_TRUE(view.painted) << options;
        const std::optional<Picture> still = look_once_still(dialog, [&] { return Picture::of_screen(dialog); });
        ASSERT_TRUE(still) << "the picture does not hold still";
        const Picture& whole = *still;
        RECT outer{};
        GetWindowRect(dialog, &outer);
        RECT focused{};
        GetWindowRect(program().focus(), &focused);
        ASSERT_EQ(window_class(program().focus()), "Button") << options;
        std::vector<std::pair<std::string, RECT>> insides;
        for (const HWND control : child_windows(dialog)) {
            RECT inside{};
            GetClientRect(control, &inside);
            MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&inside), 2);
            RECT overlap{};
            if (IntersectRect(&overlap, &inside, &focused)) continue;
            OffsetRect(&inside, -outer.left, -outer.top);
            insides.emplace_back(window_class(control), inside);
        }
        // The picture, the scales, the chart, the lists, the tab control and what lies on its card.
        ASSERT_GE(insides.size(), 10U) << options;
        ASSERT_TRUE(std::ranges::any_of(looks, [&](const Picture& look) { return on_show(dialog, look); })) << options;
        for (std::size_t look = 0; look < looks.size(); ++look) {
            if (!on_show(dialog, looks[look])) continue;
            for (const auto& [kind, place] : insides) {
                ASSERT_TRUE(looks[look].part(place) == whole.part(place))
                    << options << ": look " << look << " of " << looks.size() << " shows the " << kind << " at "
                    << place.left << "," << place.top << " otherwise than it ends up";
            }
        }
    }
}

// A screen split into panes comes into view with its panes' screens drawn: no look that shows the window with its
// splitter's bar shows a pane still blank, or the list in it otherwise than it ends up (inside its frame). Before,
// each pane's screen came into view on its own after the window, and a blank pane had the window erased first.
TEST_F(Shell, ASplitScreenComesIntoViewWithItsPanes) {
    constexpr std::size_t most_looks = 300;
    constexpr int bar_pixels = 200;
    add_screen("inner", R"toml(
title = "Inner"
lines = 6
columns = 20
bg_color_name = "30/30/200"
label = [{line = 0, column = 1, text = "In the pane"}]
field = [{name = "ok", type = "push_button", line = 0, column = 14, text = "OK"},
         {name = "pick", type = "list_box", line = 1, column = 1, length = 10, elements = 3, text = ["one", "two", "three"]}]
)toml");
    add_screen("dialog", split_screen("border = true", "inner", R"(pane_width = ["30", "20"])"));
    const COLORREF bar = GetSysColor(COLOR_BTNFACE);
    // In the window's client area, where the splitter's bar stands beside the panes.
    const auto inside_of = [](HWND split) { return client_in_picture_of(split, split); };
    // Where the window shows, the main screen does not show through.
    constexpr COLORREF main_background = RGB(10, 200, 30);
    const auto on_show = [&](HWND split, const Picture& look) {
        const Picture inside = look.part(inside_of(split));
        return inside.count(bar) >= bar_pixels && inside.count(main_background) == 0;
    };
    for (const char* options : {"FrameTitle=test", "StackedWindowType=MDI"}) {
        const ComingIntoView view = opened_into_view(options, "Split", most_looks, on_show);
        const HWND split = view.screen;
        ASSERT_TRUE(split) << options;
        ASSERT_TRUE(view.painted) << options;
        const std::optional<Picture> still = look_once_still(split, [&] { return Picture::of_screen(split); });
        ASSERT_TRUE(still) << "the picture does not hold still";
        const Picture& whole = *still;
        const std::vector<HWND> lists = child_windows(split, "ListBox");
        ASSERT_EQ(lists.size(), 1U) << options;
        const RECT list = client_in_picture_of(lists.front(), split);
        ASSERT_TRUE(std::ranges::any_of(view.looks, [&](const Picture& look) { return on_show(split, look); }))
            << options;
        for (std::size_t look = 0; look < view.looks.size(); ++look) {
            if (!on_show(split, view.looks[look])) continue;
            ASSERT_TRUE(view.looks[look].part(list) == whole.part(list))
                << options << ": look " << look << " of " << view.looks.size()
                << " shows the window with its pane's list otherwise than it ends up";
        }
    }
}

// The first screen, drawn whole as the frame comes into view with it, paints as any other once it has: given another
// background, it shows it behind its transparent labels too. Before, the window went on sparing the places of the
// controls it had been drawn with, as if they were still to paint themselves, and kept the old colour behind them.
TEST_F(Shell, TheFirstScreenPaintsBehindItsControlsOnceItHasComeIntoView) {
    start(R"toml(
title = "Main"
border = true
lines = 6
columns = 40
bg_color_name = "10/200/30"
entry_function = "on_entry"
label = [{line = 2, column = 2, text = "A label that shows the screen behind it"}]
kpl = '''
proc on_entry(screen, flags)
    @app()->transparent_labels = PV_YES
proc recolour
    @screen("first")->bg_color_name = "200/30/30"
    @app()->title = "recoloured"
'''
keys = {PF2 = "^recolour"})toml");
    const HWND main = screen("Main");
    ASSERT_TRUE(main);
    const std::vector<HWND> labels = child_windows(main, "Static");
    ASSERT_EQ(labels.size(), 1U);
    RECT label{};
    GetWindowRect(labels.front(), &label);
    RECT outer{};
    GetWindowRect(main, &outer);
    OffsetRect(&label, -outer.left, -outer.top);
    constexpr COLORREF before = RGB(10, 200, 30), after = RGB(200, 30, 30);
    ASSERT_TRUE(wait_until([&] { return Picture::of_screen(main).part(label).count(before) > 0; }));

    press_key(VK_F2);
    ASSERT_TRUE(frame_title_becomes("recoloured"));
    ASSERT_TRUE(wait_until([&] { return Picture::of_screen(main).count(after) > 1'000; }));
    const std::optional<Picture> still = look_once_still(main, [&] { return Picture::of_screen(main); });
    ASSERT_TRUE(still) << "the picture does not hold still";
    const Picture behind = still->part(label);
    EXPECT_EQ(behind.count(before), 0) << "the label still shows the old background";
    EXPECT_GT(behind.count(after), 0) << "the label does not show the new background";
}

// A window that opens is painted whole at once, whatever input waits: keys typed ahead are taken before any painting,
// and the one typed here holds the program until the test has looked. (What the display shows then is the window
// system's affair: it may show the last of the painting only once the program looks at its messages again.)
TEST_F(Shell, AWindowIsPaintedWholeBeforeTheKeysTypedAheadAreHandled) {
    HeldPipe pipe;
    ASSERT_TRUE(pipe.waits());
    add_screen("dialog", R"(title = "Made"
border = true
lines = 6
columns = 30
label = [{line = 1, column = 1, text = "Name"}]
field = [{name = "name", type = "single_line_text", line = 1, column = 8, length = 12, text = "Smith"},
         {name = "ok", type = "push_button", line = 4, column = 8, text = "Save"}]
keys = {PF6 = "^hold"}
kpl = '''
proc hold
)" + pipe.read_in_kpl() + "'''\n");
    start(main_screen());
    ASSERT_TRUE(screen("Main"));
    {
        const HeldThread held(frame());
        ASSERT_TRUE(held);
        press_key(VK_F2);
        press_key(VK_F6);
    }
    ASSERT_TRUE(pipe.held()) << "the key typed ahead did not reach the pipe";

    const HWND dialog = FindWindowA("kovdlg", "Made");
    ASSERT_TRUE(dialog && IsWindowVisible(dialog));
    const HWND label = FindWindowExA(dialog, nullptr, "Static", "Name");
    const HWND button = FindWindowExA(dialog, nullptr, "Button", "Save");
    // The field has taken the focus as well.
    const HWND name = FindWindowExA(dialog, nullptr, text_window_class, nullptr);
    ASSERT_TRUE(label && button && name);
    GUITHREADINFO input{.cbSize = sizeof input};
    ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &input));
    EXPECT_EQ(input.hwndFocus, name);
    for (const HWND part : {dialog, label, button, name})
        EXPECT_FALSE(GetUpdateRect(part, nullptr, FALSE)) << window_class(part) << " is still to paint";

    ASSERT_TRUE(pipe.release());
    use_close_box(dialog);
    EXPECT_TRUE(closes(dialog));
}

// A screen closed by a procedure that goes on goes at once, a window of its own or an MDI child: a window left for the
// next key would show as an empty frame all the while. The procedure sleeps, which lets the window system paint, or
// waits on a pipe, which does not.
TEST_F(Shell, AScreenClosedByAProcedureThatGoesOnGoesAtOnce) {
    HeldPipe pipe;
    const std::string resting = R"(title = "Resting"
border = true
lines = 5
columns = 20
field = [{name = "ok", type = "push_button", line = 2, column = 2, text = "Save"}]
keys = {PF6 = "^close_and_rest", PF7 = "^close_and_wait"}
kpl = '''
proc close_and_rest
    call sm_close_window()
    call sm_sleep(3000)
proc close_and_wait
    call sm_close_window()
)" + pipe.read_in_kpl() + "'''\n";
    for (const char* options : {"FrameTitle=test", "StackedWindowType=MDI"}) {
        for (const int key : {VK_F6, VK_F7}) {
            const std::string step = std::string(options) + (key == VK_F6 ? ", sleeping" : ", waiting on a pipe");
            HWND dialog = open_over_main("dialog", resting, VK_F2, "Resting", options);
            ASSERT_TRUE(dialog) << step;
            ASSERT_TRUE(wait_until([&] { return child_with_text(dialog, "Save") != nullptr; })) << step;
            ASSERT_TRUE(key == VK_F6 || pipe.waits()) << step;
            press_key(key);
            ASSERT_TRUE(key == VK_F6 || pipe.held()) << step;
            ASSERT_TRUE(wait_until([&] { return !IsWindow(dialog) || child_windows(dialog).empty(); })) << step;
            EXPECT_TRUE(wait_until([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }))
                << step << ": the closed screen shows without its controls while the procedure goes on";
            ASSERT_TRUE(key == VK_F6 || pipe.release()) << step;
        }
    }
}

// With stacked windows of the MDI type, a screen opened over another is one more MDI child.
TEST_F(Shell, StackedScreensCanOpenInsideTheFrame) {
    HWND dialog = open_over_main("dialog", dialog_screen, VK_F2, "Dialog", "StackedWindowType=MDI");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(IsChild(frame(), dialog));
    EXPECT_EQ(window_class(dialog), "kovform");
}

// Only the current screen, or one of its siblings, may be closed by its close box.
TEST_F(Shell, CloseBoxOfAScreenBelowADialogDoesNothing) {
    HWND dialog = open_over_main("dialog", std::string(dialog_screen) + "\ndialog = true", VK_F2, "Dialog");
    ASSERT_TRUE(dialog);
    HWND main = screen("Main");
    use_close_box(main);
    use_close_box(dialog);
    EXPECT_TRUE(closes(dialog));
    press_on_keyboard(VK_F6, {VK_SHIFT});
    EXPECT_TRUE(frame_title_becomes("code 7"));
    EXPECT_TRUE(IsWindowVisible(main));
}

TEST_F(Shell, SiblingLeavesTheScreenBelowUsable) {
    HWND sibling = open_over_main("sibling", sibling_screen, VK_F3, "Sibling");
    ASSERT_TRUE(sibling);
    HWND main = screen("Main");
    ASSERT_TRUE(IsChild(frame(), sibling));
    EXPECT_TRUE(IsWindowEnabled(main));
    press_key(VK_ESCAPE);
    EXPECT_TRUE(closes(sibling));
}

// A frame that starts maximised has its size before it shows: a screen that its first screen places beyond the
// frame's normal size, inside the maximised one, stays where it was put.
TEST_F(Shell, AScreenThatTheFirstScreenPlacesInAMaximisedFrameStaysWhereItWasPut) {
    add_screen("sibling", sibling_screen);
    start(opening_screen("Opener",
                         "        call sm_setsibling()\n"
                         "        call sm_r_window(\"sibling\", 2, 70)\n"),
          "FrameTitle=test\nKeepInMDI=Yes\nNormalSize=400 300\nStartupState=Maximized");
    HWND sibling = screen("Sibling");
    ASSERT_TRUE(sibling);
    ASSERT_TRUE(wait_until([&] { return IsWindowVisible(frame()) && IsZoomed(frame()); }));
    RECT area, window;
    GetClientRect(GetParent(sibling), &area);
    GetWindowRect(sibling, &window);
    MapWindowPoints(nullptr, GetParent(sibling), reinterpret_cast<POINT*>(&window), 2);
    EXPECT_GT(window.left, 400);
    EXPECT_LE(window.right, area.right);
}

// A window opened beyond the right of the client is brought back inside it.
TEST_F(Shell, KeepInMdiKeepsAFarScreenInsideTheClient) {
    HWND sibling = open_over_main("sibling", sibling_screen, VK_F8, "Sibling", "KeepInMDI=Yes\nNormalSize=600 400");
    ASSERT_TRUE(sibling);
    HWND client = GetParent(sibling);
    const auto inside = [&] {
        RECT area, window;
        GetClientRect(client, &area);
        GetWindowRect(sibling, &window);
        MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&window), 2);
        return IsWindowVisible(sibling) && window.left >= 0 && window.right <= area.right;
    };
    EXPECT_TRUE(wait_until(inside));
}

// The client shows a scroll bar while a screen reaches beyond it on that side, also after it has hidden its bars.
TEST_F(Shell, TheClientScrollsToAScreenBeyondIt) {
    HWND sibling = open_over_main("sibling", sibling_screen, VK_F8, "Sibling", "NormalSize=600 400");
    ASSERT_TRUE(sibling);
    HWND client = GetParent(sibling);
    const auto bars = [client] { return GetWindowLongA(client, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
    EXPECT_TRUE(wait_until([&] { return bars() == WS_HSCROLL; })) << std::hex << bars();
    // While a screen is maximised the client shows no bars; restored, the screen has its bar again.
    PostMessageA(sibling, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(wait_until([&] { return IsZoomed(sibling) && bars() == 0; })) << std::hex << bars();
    PostMessageA(sibling, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(wait_until([&] { return !IsZoomed(sibling) && bars() == WS_HSCROLL; })) << std::hex << bars();
    // Scrolled to the end, it shows whole. The end of a scroll has the client work out the bar's range at once, as it
    // does soon after the bar has come.
    SendMessageA(client, WM_HSCROLL, SB_ENDSCROLL, 0);
    SendMessageA(client, WM_HSCROLL, SB_BOTTOM, 0);
    RECT area, window;
    GetClientRect(client, &area);
    GetWindowRect(sibling, &window);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&window), 2);
    EXPECT_GE(window.left, 0);
    EXPECT_LE(window.right, area.right);

    press_key(VK_ESCAPE);
    ASSERT_TRUE(closes(sibling));
    EXPECT_TRUE(wait_until([&] { return bars() == 0; })) << std::hex << bars();

    // Moved partly below and beyond the right of the client.
    HWND main = screen("Main");
    GetClientRect(client, &area);
    SetWindowPos(main, nullptr, area.right - 60, area.bottom - 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(wait_until([&] { return bars() == (WS_HSCROLL | WS_VSCROLL); })) << std::hex << bars();
    SetWindowPos(main, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(wait_until([&] { return bars() == 0; })) << std::hex << bars();
}

// A split screen's window, whose panes belong to the splitter inside it, has the client's bars follow it as any other.
TEST_F(Shell, TheClientScrollsToASplitScreenBeyondIt) {
    HWND split = start_split("title = 'Inner'\nlines = 3\ncolumns = 10");
    ASSERT_TRUE(split) << "the split screen shows its pane";
    HWND client = GetParent(split);
    const auto bars = [client] { return GetWindowLongA(client, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
    ASSERT_TRUE(wait_until([&] { return bars() == 0; })) << std::hex << bars();

    RECT area;
    GetClientRect(client, &area);
    SetWindowPos(split, nullptr, area.right - 60, area.bottom - 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(wait_until([&] { return bars() == (WS_HSCROLL | WS_VSCROLL); })) << std::hex << bars();
    SetWindowPos(split, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(wait_until([&] { return bars() == 0; })) << std::hex << bars();
}

TEST_F(Shell, ClickSelectsASibling) {
    add_screen("sibling", sibling_screen);
    start(main_screen());
    HWND main = screen("Main");
    press_key(VK_F3);
    ASSERT_TRUE(screen("Sibling"));
    RECT area;
    GetClientRect(main, &area);
    click(main, {area.right - 5, area.bottom - 5});
    press_on_keyboard(VK_F6, {VK_SHIFT});
    EXPECT_TRUE(frame_title_becomes("code 7"));
}

// Ctrl+F6 goes to the next window that can take the keyboard, maximised as the one it leaves. With none, the
// maximised screen stays as it is: it was restored before, over a client that kept its maximised picture.
TEST_F(Shell, NextWindowKeyOverAMaximisedScreen) {
    add_screen("sibling", sibling_screen);
    start("start_maximized = true\n" + main_screen());
    HWND main = screen("Main");
    ASSERT_TRUE(main);
    ASSERT_TRUE(wait_until([&] { return IsZoomed(main); }));
    press_on_keyboard(VK_F6, {VK_CONTROL});
    press_on_keyboard(VK_F6, {VK_SHIFT});
    ASSERT_TRUE(wait_until([&] { return window_text(frame()).starts_with("code 7"); })) << window_text(frame());
    EXPECT_TRUE(IsZoomed(main));

    press_key(VK_F3);
    HWND sibling = screen("Sibling");
    ASSERT_TRUE(sibling);
    HWND client = GetParent(main);
    const auto active = [&] { return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)); };
    ASSERT_TRUE(wait_until([&] { return active() == sibling; }));
    press_on_keyboard(VK_F6, {VK_CONTROL});
    EXPECT_TRUE(wait_until([&] { return active() == main && IsZoomed(main) && !IsZoomed(sibling); }))
        << window_text(active()) << " is active";
}

// A screen that lays itself out for its window, whose window is maximised when the screen asks for its size. Its
// resize function counts the changes in the frame's title, from when F2 is pressed.
std::string sized_screen() {
    return framed_head("Sized", 40, 120) + R"toml(
resize_function = "note_size"
kpl = '''
proc note_size
    @app()->title = @app()->title ## "+"
proc start_counting
    @app()->title = "counting "
'''
[keys]
PF2 = "^start_counting"
)toml";
}

void resize_by(HWND window, int width, int height, UINT flags = 0) {
    RECT place{};
    GetWindowRect(window, &place);
    SetWindowPos(window, nullptr, 0, 0, place.right - place.left + width, place.bottom - place.top + height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
}

// Each change of a window's size reaches the screen's resize function once: restoring a window that was maximised
// when it was given its size (which it took as the size to restore to), maximising it again from its caption,
// restoring it, dragging its frame, cascading, another window taking the maximised state and giving it back. A window
// whose size stays tells nothing.
TEST_F(Shell, TheResizeFunctionHearsEachChangeOfTheWindowsSizeOnce) {
    add_screen("sized", sized_screen());
    start("start_maximized = true\n" + main_screen() + "SPF7 = \"&&sized\"\n");
    ASSERT_TRUE(screen("Main"));
    press_on_keyboard(VK_F7, {VK_SHIFT});
    HWND sized = screen("Sized");
    ASSERT_TRUE(sized);
    ASSERT_TRUE(wait_until([&] { return IsZoomed(sized); }));
    press_key(VK_F2);
    ASSERT_TRUE(wait_until([&] { return window_text(frame()).starts_with("counting"); })) << window_text(frame());
    const auto changes_heard = [&] {
        const std::string title = window_text(frame());
        return std::ranges::count(title.substr(0, title.find(" - [")), '+');
    };
    const auto hears = [&](int count) { return wait_until([&] { return changes_heard() >= count; }); };

    PostMessageA(sized, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(hears(1)) << window_text(frame());
    ASSERT_FALSE(IsZoomed(sized));
    double_click(sized, {40, -GetSystemMetrics(SM_CYCAPTION) / 2});
    ASSERT_TRUE(hears(2)) << window_text(frame());
    ASSERT_TRUE(IsZoomed(sized));
    PostMessageA(sized, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(hears(3)) << window_text(frame());
    resize_by(sized, 0, 0, SWP_FRAMECHANGED);
    resize_by(sized, 60, 40);
    ASSERT_TRUE(hears(4)) << window_text(frame());
    resize_by(sized, -60, 0);
    ASSERT_TRUE(hears(5)) << window_text(frame());
    // The MDI client's cascade, and the maximised state passing to another window and back.
    HWND client = GetParent(sized);
    PostMessageA(client, WM_MDICASCADE, 0, 0);
    ASSERT_TRUE(hears(6)) << window_text(frame());
    PostMessageA(sized, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(hears(7)) << window_text(frame());
    PostMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(screen("Main")), 0);
    ASSERT_TRUE(hears(8)) << window_text(frame());
    ASSERT_FALSE(IsZoomed(sized));
    PostMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(sized), 0);
    ASSERT_TRUE(hears(9)) << window_text(frame());
    ASSERT_TRUE(IsZoomed(sized));
    EXPECT_EQ(changes_heard(), 9) << window_text(frame());
}

TEST_F(Shell, OversizedScreenScrolls) {
    start("title = 'Large'\nborder = true\nlabel = [{line = 99, column = 1, text = 'End'}]", "NormalSize=500 400");
    HWND large = screen("Large");
    ASSERT_TRUE(wait_until([&] { return GetWindowLongA(large, GWL_STYLE) & WS_VSCROLL; }));
    const auto shows_the_end = [&] {
        RECT label, window;
        return GetWindowRect(GetTopWindow(large), &label) && GetWindowRect(large, &window) && label.top < window.bottom;
    };
    EXPECT_FALSE(shows_the_end());
    for (int page = 0; page < 4; ++page) SendMessageA(large, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_TRUE(wait_until(shows_the_end));
}

// Scrolled while small and then made large enough for all it holds, a screen shows it from the top, without a bar.
TEST_F(Shell, AScrolledScreenGrownToHoldItsContentsShowsThemFromTheTop) {
    start("title = 'Large'\nborder = true\nlabel = [{line = 24, column = 1, text = 'End'}]", "NormalSize=600 700");
    HWND large = screen("Large");
    ASSERT_TRUE(large);
    const HWND label = GetTopWindow(large);
    const auto label_top = [&] { return top_within(label, large); };
    const auto has_bar = [&] { return (GetWindowLongA(large, GWL_STYLE) & WS_VSCROLL) != 0; };
    ASSERT_TRUE(wait_until([&] { return IsWindowVisible(large) && !has_bar(); }));
    const int unscrolled = label_top();
    resize_by(large, 0, -250);
    ASSERT_TRUE(wait_until(has_bar));
    SendMessageA(large, WM_VSCROLL, SB_PAGEDOWN, 0);
    ASSERT_TRUE(wait_until([&] { return label_top() < unscrolled; }));

    resize_by(large, 0, 250);
    EXPECT_TRUE(wait_until([&] { return !has_bar(); }));
    EXPECT_EQ(label_top(), unscrolled);
}

// Scrolled by its bar past the field that holds the cursor, a screen moves the cursor to a field it shows, and that
// field is entered at once: its entry function runs without waiting for a key.
TEST_F(Shell, AFieldThatTheScrolledScreenMovesTheCursorToIsEnteredAtOnce) {
    start(tall_screen(24,
                      "proc entered(field, text, row, flags)\n"
                      "    @app()->title = \"entered \" ## sm_name(field)\n",
                      {{"below", 8}}, "entry_function = 'entered'\n"),
          "NormalSize=600 700");
    HWND large = screen("Large");
    ASSERT_TRUE(large);
    ASSERT_TRUE(wait_until([&] { return IsWindowVisible(large); }));
    resize_by(large, 0, -250);
    ASSERT_TRUE(wait_until([&] { return GetWindowLongA(large, GWL_STYLE) & WS_VSCROLL; }));
    // A page down: the top field is out of sight, the one below in it.
    SendMessageA(large, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_TRUE(frame_title_becomes("entered below")) << window_text(frame());
}

// Scrolled twice before its program reads the user's input again, as a drag of the bar's thumb scrolls it, the screen
// keeps the cursor in the field that the last scroll moved it to, and stays where it was scrolled; the field that the
// cursor passed on the way is neither entered nor checked. Before, each scroll asked for its own field afterwards: the
// first took the cursor back, with the check of the field it left, the second took it on again with the check of that
// one, and the screen scrolled to each in turn.
TEST_F(Shell, AScreenScrolledTwiceAtOnceKeepsTheCursorWhereTheLastScrollPutIt) {
    start(tall_screen(140,
                      "vars checked\n"
                      "proc entered(field, text, row, flags)\n"
                      "    @app()->title = \"entered \" ## sm_name(field) ## checked\n"
                      "proc check(field, text, row, flags)\n"
                      "    checked = checked ## \" checked \" ## sm_name(field)\n"
                      "    return 0\n",
                      {{"middle", 55}, {"below", 95}}, "validation_func = 'check'\nentry_function = 'entered'\n"),
          "NormalSize=600 700");
    HWND large = screen("Large");
    ASSERT_TRUE(large);
    ASSERT_TRUE(wait_until([&] { return IsWindowVisible(large); }));
    ASSERT_TRUE(wait_until([&] { return GetWindowLongA(large, GWL_STYLE) & WS_VSCROLL; }));
    {
        const HeldThread held(frame());
        ASSERT_TRUE(held);
        PostMessageA(large, WM_VSCROLL, SB_PAGEDOWN, 0);
        PostMessageA(large, WM_VSCROLL, SB_PAGEDOWN, 0);
    }
    ASSERT_TRUE(frame_title_becomes("entered below")) << window_text(frame());
    // Where the field with the keyboard stands in the screen's window.
    const auto keyboard_at = [&] { return top_within(program().focus(), large); };
    RECT shown{};
    GetClientRect(large, &shown);
    const LONG below = keyboard_at();
    EXPECT_GE(below, 0);
    EXPECT_LT(below, shown.bottom);
    // Settled: what the program does next, it has done by the time it answers twice.
    for (int turn = 0; turn < 2; ++turn) {
        DWORD_PTR answer = 0;
        ASSERT_TRUE(SendMessageTimeoutA(large, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer));
    }
    EXPECT_EQ(window_text(frame()), "entered below") << "the cursor went back";
    EXPECT_EQ(keyboard_at(), below) << "the screen scrolled back";
}

TEST_F(Shell, MessageAnswersThePressedButton) {
    start(main_screen());
    ASSERT_TRUE(screen("Main"));
    press_key(VK_F5);
    const std::vector<HWND> buttons = child_windows(screen("Question"), "Button");
    ASSERT_EQ(buttons.size(), 3u);
    click(buttons[1]);
    EXPECT_TRUE(frame_title_becomes("answer 7"));
}

TEST_F(Shell, EscapeAnswersAMessageAsExitDoes) {
    start(main_screen());
    ASSERT_TRUE(screen("Main"));
    for (const auto& [key, title, answer] : {std::tuple{VK_F2, "All", "answer 1"}, {VK_F3, "Help", "answer 7"}}) {
        press_on_keyboard(key, {VK_SHIFT});
        const HWND box = screen(title);
        ASSERT_TRUE(box) << title;
        press_key(VK_ESCAPE);
        EXPECT_TRUE(frame_title_becomes(answer)) << title << ": " << window_text(frame());
        EXPECT_TRUE(wait_until([box] { return !IsWindow(box); })) << title;
    }

    // A set without Cancel, OK or No is not answered by Escape.
    press_on_keyboard(VK_F4, {VK_SHIFT});
    const HWND box = screen("Abort");
    ASSERT_TRUE(box);
    press_key(VK_ESCAPE);
    const std::vector<HWND> buttons = child_windows(box, "Button");
    ASSERT_EQ(buttons.size(), 3u);
    click(buttons[1]);
    EXPECT_TRUE(frame_title_becomes("answer 4")) << window_text(frame());
}

TEST_F(Shell, TheModuleHandleThatKplReceivesWorksWhenPassedBack) {
    start(main_screen());
    ASSERT_TRUE(screen("Main"));
    press_on_keyboard(VK_F5, {VK_SHIFT});
    ASSERT_TRUE(wait_until([&] { return window_text(frame()).starts_with("named "); })) << window_text(frame());
    // The lengths of the program's file name, by the instance and by the module handle of an application's call.
    const std::string named = window_text(frame());
    const std::string first = named.substr(6, named.find(' ', 6) - 6);
    EXPECT_NE(first, "0");
    EXPECT_EQ(named, "named " + first + " " + first);
}

// Whether the process has loaded a module of that file name.
bool has_module(HANDLE process, std::string_view name) {
    constexpr size_t most_modules = 512;
    HMODULE modules[most_modules];
    DWORD bytes = 0;
    if (!EnumProcessModules(process, modules, sizeof modules, &bytes)) return false;
    return std::any_of(modules, modules + std::min<size_t>(bytes / sizeof(HMODULE), most_modules), [&](HMODULE module) {
        char base[MAX_PATH] = "";
        GetModuleBaseNameA(process, module, base, MAX_PATH);
        return _stricmp(base, std::string(name).c_str()) == 0;
    });
}

// The driver manager comes with the first data source: a program that opens none never loads it.
TEST_F(Shell, TheOdbcDriverManagerIsNotLoadedAtStart) {
    start(main_screen());
    ASSERT_TRUE(screen("Main"));
    ASSERT_TRUE(has_module(program().process(), "kovrun.exe"));
    EXPECT_FALSE(has_module(program().process(), "odbc32.dll"));
}

TEST_F(Shell, HelpFileOfTheIniFileServesFromTheStart) {
    start(main_screen(), "FrameTitle=test\n[Corvane Help]\nHelpFile=orders.hlp");
    ASSERT_TRUE(screen("Main"));
    press_key(VK_F4);
    EXPECT_TRUE(frame_title_becomes("help orders.hlp"));
}

TEST_F(Shell, StartedProgramReturnsItsExitCode) {
    start(main_screen());
    ASSERT_TRUE(screen("Main"));
    press_on_keyboard(VK_F6, {VK_SHIFT});
    EXPECT_TRUE(frame_title_becomes("code 7"));
}

TEST_F(Shell, ProgramThatCannotStartAnswersMinusOne) {
    start(main_screen());
    ASSERT_TRUE(screen("Main"));
    press_key(VK_F9);
    EXPECT_TRUE(frame_title_becomes("code -1"));
    EXPECT_TRUE(IsWindowEnabled(frame()));
}

// While it waits, the frame takes no input but its messages are still handled.
TEST_F(Shell, WindowsKeepWorkingWhileAStartedProgramRuns) {
    start(main_screen());
    ASSERT_TRUE(screen("Main"));
    press_key(VK_F7);
    ASSERT_TRUE(wait_until([&] { return !IsWindowEnabled(frame()); }));
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutA(frame(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 500, &answer), 0);
    EXPECT_TRUE(frame_title_becomes("code 9"));
    EXPECT_TRUE(IsWindowEnabled(frame()));
}

// The main screen, renamed by Shift+F9, and its Window menu's drop-downs written by Shift+F7.
std::string renamed_main_screen(bool maximised) {
    return std::string(maximised ? "start_maximized = true\n" : "") + main_screen() +
           "SPF9 = \"^rename_me\"\nSPF7 = \"^list_menus\"\n";
}

// Whether the Window menu's list of screens names the main screen by its new name alone.
::testing::AssertionResult lists_the_renamed_screen(HWND frame) {
    press_on_keyboard(VK_F7, {VK_SHIFT});
    if (!wait_until([&] { return window_text(frame).starts_with("drop-downs "); }))
        return ::testing::AssertionFailure() << "the menus are not written: " << window_text(frame);
    const std::string menus = "\n" + read_file("menus.txt").value_or("");
    if (menus.find("\n&1 Renamed\n") == std::string::npos || menus.find("Main") != std::string::npos)
        return ::testing::AssertionFailure() << menus;
    return ::testing::AssertionSuccess();
}

// A maximised screen renamed by a procedure: the frame's caption comes to name it in one drawing, and the Window
// menu's list of screens names it anew. Before, the window system's own handling of the screen's text set the frame's
// title past the frame's procedure, drawing the caption blank before naming it, and laid the frame out again, drawing
// the maximised screen's buttons on the bar one by one; the list kept the old name.
TEST_F(Shell, AMaximisedScreenRenamedIsNamedWholeInTheCaptionAndInTheWindowList) {
    ASSERT_TRUE(CopyFileA(KOV_MENU_TEXTS_LIBRARY, "menu_texts.dll", TRUE));
    start(renamed_main_screen(true));
    HWND main = screen("Main");
    ASSERT_TRUE(main);
    ASSERT_TRUE(wait_until([&] { return IsZoomed(main) && window_text(frame()) == "test - [Main]"; }))
        << window_text(frame());
    ASSERT_NO_FATAL_FAILURE(
        expect_top_changes_whole(frame(), {"renamed while maximised", [] { press_on_keyboard(VK_F9, {VK_SHIFT}); },
                                           [&] { return window_text(frame()) == "test - [Renamed]"; }}));
    EXPECT_TRUE(lists_the_renamed_screen(frame()));
}

// A screen, started maximised, whose lists fit themselves to its window's height: laid out for the maximised size, it
// is higher than its window restored.
std::string fitted_screen() {
    return framed_head("Listed", 16, 40) + R"toml(
start_maximized = true
bg_color_name = "10/200/30"
label = [{line = 15, column = 2, text = "Below the lists"}]

[[field]]
name = "code"
type = "single_line_text"
length = 8
input_protection = true
max_occurrences = 60
column_title = "Code"

[[box]]
type = "grid"
line = 2
column = 2
lines = 6
max_occurrences = 60
members = ["code"]
column_titles = "PV_PER_COLUMN"
vert_scroll_bar = true
auto_vert_resize = true
vertical_anchor = "0"

[[field]]
name = "note"
type = "single_line_text"
length = 8
input_protection = true
max_occurrences = 60
column_title = "Note"

[[box]]
type = "grid"
line = 9
column = 2
lines = 5
max_occurrences = 60
members = ["note"]
column_titles = "PV_PER_COLUMN"
vert_scroll_bar = true
auto_vert_resize = true
vertical_anchor = "0"
)toml";
}

// A screen whose lists fit themselves to its window, restored from maximised, comes into view fitted to its restored
// size, never with scroll bars of its own, which its contents laid out for the maximised size would need until its
// lists have shrunk: each look taken while its program is held, as a loaded machine would hold it, and each picture
// that the program drew, shows the places of its scroll bars as before the restore or as after it.
TEST_F(Shell, AScreenWhoseListsFitItsWindowComesBackRestoredWithoutScrollBars) {
    const HWND listed = started_maximised(fitted_screen(), "Listed");
    ASSERT_TRUE(listed) << window_text(frame());
    const HWND client = GetParent(listed);
    const auto maximised = [&] { return IsZoomed(listed) && drawn_whole(listed); };
    for (int round = 0; round < 3; ++round) {
        const std::string context = "round " + std::to_string(round) + ": ";
        const std::optional<MaximisedLook> before = still_maximised_look(frame(), client);
        ASSERT_TRUE(before) << context << "the frame does not hold still";
        const auto restored = [&] {
            return !IsZoomed(listed) && drawn_whole(listed) && window_text(frame()) == "test";
        };
        const std::vector<MaximisedLook> looks = maximised_looks_of(
            frame(), client, [&] { PostMessageA(listed, WM_SYSCOMMAND, SC_RESTORE, 0); }, restored);
        ASSERT_TRUE(wait_until(restored)) << context;
        const std::optional<MaximisedLook> after = still_maximised_look(frame(), client);
        ASSERT_TRUE(after) << context << "the frame does not hold still";
        EXPECT_EQ(GetWindowLongPtrA(listed, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0) << context;
        // Where its bars would stand, inside its right and bottom edges, in the client's look.
        const RECT inside = client_in_picture_of(listed, client);
        const RECT bars[] = {
            {inside.right - GetSystemMetrics(SM_CXVSCROLL), inside.top, inside.right, inside.bottom},
            {inside.left, inside.bottom - GetSystemMetrics(SM_CYHSCROLL), inside.right, inside.bottom}};
        for (std::size_t look = 0; look < looks.size(); ++look) {
            for (const RECT& bar : bars) {
                const Picture shown = looks[look].client.part(bar);
                EXPECT_TRUE(shown == before->client.part(bar) || shown == after->client.part(bar))
                    << context << "look " << look << " of " << looks.size() << " shows the screen with a scroll bar";
            }
        }
        PostMessageA(listed, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        ASSERT_TRUE(wait_until(maximised)) << context;
    }
}

// A screen whose lists show scroll bars of their own, maximised or restored, comes into view whole with them: the
// lists' scroll bars are in its picture, never blank for a moment as the window system paints them after it. Each look
// taken while its program is held, as a loaded machine would hold it, and each picture that the program drew, shows
// the client as before or as after.
TEST_F(Shell, AScreenDrawnWholeShowsItsListsScrollBarsInItsPicture) {
    const HWND listed = started_maximised(fitted_screen(), "Listed");
    ASSERT_TRUE(listed) << window_text(frame());
    const HWND client = GetParent(listed);
    const auto maximised = [&] { return IsZoomed(listed) && drawn_whole(listed); };
    const auto restored = [&] { return !IsZoomed(listed) && drawn_whole(listed) && window_text(frame()) == "test"; };
    for (const bool maximising : {false, true, false, true}) {
        const std::string context = maximising ? "maximised: " : "restored: ";
        const std::optional<MaximisedLook> before = still_maximised_look(frame(), client);
        ASSERT_TRUE(before) << context << "the frame does not hold still";
        const std::function<bool()> done = maximising ? std::function<bool()>(maximised) : restored;
        const std::vector<MaximisedLook> looks = maximised_looks_of(
            frame(), client, [&] { PostMessageA(listed, WM_SYSCOMMAND, maximising ? SC_MAXIMIZE : SC_RESTORE, 0); },
            done);
        ASSERT_TRUE(wait_until(done)) << context;
        const std::optional<MaximisedLook> after = still_maximised_look(frame(), client);
        ASSERT_TRUE(after) << context << "the frame does not hold still";
        expect_before_or_after(looks, *before, *after,
                               {.before = "the screen before", .after = "the screen after", .context = context});
        // Drawn again whole by the window system, the frame shows the same.
        RedrawWindow(frame(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        EXPECT_TRUE(still_maximised_look(frame(), client) == after) << context << "drawn again, it shows otherwise";
    }
}

// And its lists are left with nothing to paint: painted again on the display, each would show blank for a moment and
// its scroll bars in steps, a look of a loaded machine catching them so. Maximised or restored, the screen comes into
// view drawn whole, and its lists paint no more until the program rests.
TEST_F(Shell, AScreenDrawnWholeLeavesItsListsNothingToPaint) {
    const HWND listed = started_maximised(fitted_screen(), "Listed");
    ASSERT_TRUE(listed) << window_text(frame());
    const std::vector<HWND> lists = child_windows(listed, KG_CLASS_NAME);
    ASSERT_EQ(lists.size(), 2U);
    DrawnPictures drawn(frame());
    ASSERT_TRUE(drawn);
    drawn.count_paintings_of(lists);
    for (const bool maximising : {false, true, false, true}) {
        const std::string context = maximising ? "maximised: " : "restored: ";
        ASSERT_TRUE(program().comes_to_rest()) << context;
        EXPECT_EQ(drawn.paintings(), 0) << context << "the lists painted before the change";
        PostMessageA(listed, WM_SYSCOMMAND, maximising ? SC_MAXIMIZE : SC_RESTORE, 0);
        ASSERT_TRUE(wait_until([&] {
            return (IsZoomed(listed) != FALSE) == maximising && drawn_whole(listed) &&
                   window_text(frame()) == (maximising ? "test - [Listed]" : "test");
        })) << context;
        ASSERT_TRUE(program().comes_to_rest()) << context;
        EXPECT_EQ(drawn.paintings(), 0) << context << "the lists painted again after the screen was drawn whole";
    }
}

// A screen restored from maximised while another is minimised in the client comes into view in one picture with the
// client around it, the other's icon too, a restore button where its minimise button stood: each look taken while its
// program is held, as a loaded machine would hold it, and each picture that the program drew, shows the client as
// before or as after, and as the window system draws it again. Before, the icon made the client paint around the
// restored screen in steps.
TEST_F(Shell, AScreenRestoredBesideAMinimisedOneComesIntoViewWhole) {
    constexpr COLORREF main_background = RGB(10, 200, 30);
    const HWND sibling =
        open_over_main("sibling", "title = 'Sibling'\nborder = true\nsystem_menu = true\nlines = 3\ncolumns = 12\n",
                       VK_F3, "Sibling", small_frame());
    ASSERT_TRUE(sibling);
    const HWND main = screen("Main");
    const HWND client = GetParent(main);
    PostMessageA(sibling, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(wait_until([&] { return IsIconic(sibling) && IsWindowVisible(sibling); }));
    for (int round = 0; round < 3; ++round) {
        const std::string context = "round " + std::to_string(round) + ": ";
        PostMessageA(main, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        ASSERT_TRUE(wait_until([&] { return IsZoomed(main) && drawn_whole(main); })) << context;
        ASSERT_TRUE(frame_title_becomes("test - [Main]")) << context << window_text(frame());
        const std::optional<MaximisedLook> before = still_maximised_look(frame(), client);
        ASSERT_TRUE(before) << context << "the frame does not hold still";
        const auto restored = [&] {
            return !IsZoomed(main) && drawn_whole(main) && IsIconic(sibling) && window_text(frame()) == "test";
        };
        const std::vector<MaximisedLook> looks = maximised_looks_of(
            frame(), client, [&] { PostMessageA(main, WM_SYSCOMMAND, SC_RESTORE, 0); }, restored);
        ASSERT_TRUE(wait_until(restored)) << context;
        const std::optional<MaximisedLook> after = still_maximised_look(frame(), client);
        ASSERT_TRUE(after) << context << "the frame does not hold still";
        ASSERT_LT(after->client.count(main_background), before->client.count(main_background)) << context;
        expect_before_or_after(looks, *before, *after,
                               {.before = "the screen maximised",
                                .after = "the screen restored with the client and the icon around it",
                                .context = context});
        // Drawn again whole by the window system, the frame shows the same.
        RedrawWindow(frame(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        EXPECT_TRUE(still_maximised_look(frame(), client) == after) << context << "drawn again, it shows otherwise";
    }
}

// The frame maximised or restored by its own system command (as its caption's buttons, its system menu and a double
// click on its caption give it) comes into view in its new size in one picture, the maximised screen in it laid out
// for that size: what the display shows where the frame comes to stand, read at each message that the program handles
// from the command until it holds still, is what it showed there before or what it shows after, and so does the frame
// drawn again whole by the window system. Before, the display showed the frame's old picture moved into its new place,
// and then the frame's parts as they painted one by one, the screen's lists blank and then filled.
TEST_F(Shell, TheFrameMaximisedOrRestoredComesIntoViewInOnePicture) {
    const HWND listed = started_maximised(fitted_screen(), "Listed");
    ASSERT_TRUE(listed) << window_text(frame());
    for (const bool maximising : {true, false, true, false}) {
        const std::string context = maximising ? "maximised: " : "restored: ";
        const std::optional<DisplayChange> change = frame_change(maximising, [&] { return drawn_whole(listed); });
        ASSERT_TRUE(change) << context;
        EXPECT_TRUE(shows_in_one_picture(*change)) << context;
        RedrawWindow(frame(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        const auto drawn_again = look_once_still(frame(), [&] { return Picture::of_screen().part(change->place); });
        EXPECT_TRUE(drawn_again == change->after) << context << "drawn again, the frame shows otherwise";
    }
}

// Another program's window kept in front of every other stays in front of the frame on the display while the frame is
// maximised or restored: each look at the display, at each message that the program handles, shows it whole.
TEST_F(Shell, AWindowKeptOnTopStaysInFrontOfTheFrameAsItChangesItsSize) {
    const HWND listed = started_maximised(fitted_screen(), "Listed");
    ASSERT_TRUE(listed) << window_text(frame());
    RECT frame_place{};
    GetWindowRect(frame(), &frame_place);
    // Of another program than the one under test: the test's own.
    const PlainWindow on_top(RGB(250, 120, 0), {frame_place.left + 60, frame_place.top + 60}, {160, 90},
                             WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
    ASSERT_TRUE(on_top.window);
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == frame(); }));
    RECT place{};
    GetWindowRect(on_top.window, &place);
    for (const bool maximising : {true, false, true, false}) {
        const std::string context = maximising ? "maximised: " : "restored: ";
        const std::optional<DisplayChange> change = display_change_of(
            frame(), [&] { PostMessageA(frame(), WM_SYSCOMMAND, maximising ? SC_MAXIMIZE : SC_RESTORE, 0); },
            [&] { return (IsZoomed(frame()) != FALSE) == maximising && drawn_whole(listed); },
            [&](RECT) { return place; });
        ASSERT_TRUE(change) << context;
        const int whole = (place.right - place.left) * (place.bottom - place.top);
        EXPECT_EQ(change->after.count(on_top.colour()), whole) << context;
        for (std::size_t look = 0; look < change->seen.size(); ++look) {
            EXPECT_EQ(change->seen[look].count(on_top.colour()), whole)
                << context << "look " << look << " of " << change->seen.size() << " shows the frame over it";
        }
    }
}

// The frame restored from an icon comes into view in one picture, as it was left: restored, or maximised with its
// maximised screen laid out for that size. Before, its parts showed one by one over the desktop.
TEST_F(Shell, TheFrameRestoredFromAnIconComesIntoViewInOnePicture) {
    const HWND listed = started_maximised(fitted_screen(), "Listed");
    ASSERT_TRUE(listed) << window_text(frame());
    for (const bool maximised : {false, true, false, true}) {
        const std::string context = maximised ? "maximised: " : "restored: ";
        PostMessageA(frame(), WM_SYSCOMMAND, maximised ? SC_MAXIMIZE : SC_RESTORE, 0);
        ASSERT_TRUE(wait_until([&] { return (IsZoomed(frame()) != FALSE) == maximised && drawn_whole(listed); }))
            << context;
        PostMessageA(frame(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ASSERT_TRUE(wait_until([&] { return IsIconic(frame()) != FALSE; })) << context;
        // Its icon shows whole before the restore: the window system draws its caption and its buttons apart.
        ASSERT_TRUE(program().comes_to_rest()) << context;
        const std::optional<DisplayChange> change =
            frame_change(SC_RESTORE, maximised, [&] { return drawn_whole(listed); });
        ASSERT_TRUE(change) << context;
        EXPECT_TRUE(shows_in_one_picture(*change)) << context;
    }
}

// A screen whose menu bar's button is on a tool bar, which floats in a window of its own in front of the frame once F2
// is pressed; F3 opens a screen in a window of its own beside the frame.
std::string floating_bar_screen() {
    return framed_head("Floating", 5, 30) + R"toml(
menu_script_file = "bar"
menu_name = "main"
kpl = '''
proc float_bar
    @app()->toolbar_current_site = PV_TOOLBAR_FLOAT
    @app()->title = "floating"
'''
[keys]
PF2 = "^float_bar"
PF3 = "&&sibling"
)toml";
}

// Beside windows of the program's own, the frame maximised or restored by its system command comes into view in one
// picture: a tool bar floating in front of it shows in that picture, and a screen's window of its own lies hidden
// behind it or shows beside it. Before, it came into view in steps, as the window system showed it.
TEST_F(Shell, TheFrameBesideWindowsOfItsOwnComesIntoViewInOnePicture) {
    add_file("bar",
             pack::compile_menus({"bar.toml", menu_bar_dropping("&Window", "{label = 'One', display_on = 'both'}")}));
    add_screen("sibling", std::string(sibling_screen) + "\ntop_level = true");
    start(floating_bar_screen(), small_frame());
    ASSERT_TRUE(screen("Floating"));
    press_key(VK_F2);
    ASSERT_TRUE(frame_title_becomes("floating"));
    press_key(VK_F3);
    const HWND own = screen("Sibling");
    ASSERT_TRUE(own && wait_until([&] { return IsWindowVisible(own) != FALSE; }));
    const auto floating_bar = [&]() -> HWND {
        for (const HWND window : child_windows(nullptr)) {
            if (GetWindow(window, GW_OWNER) == frame() && IsWindowVisible(window) &&
                !child_windows(window, "ToolbarWindow32").empty())
                return window;
        }
        return nullptr;
    };
    const HWND floating = floating_bar();
    ASSERT_TRUE(floating) << "the tool bar does not float";
    // The frame is made active first, by a press on its caption, which is no part of the change.
    TITLEBARINFO title{.cbSize = sizeof title};
    ASSERT_TRUE(GetTitleBarInfo(frame(), &title));
    click(GetDesktopWindow(), {title.rcTitleBar.left + 120, (title.rcTitleBar.top + title.rcTitleBar.bottom) / 2});
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == frame(); }));
    // Under Wine the display shows the window that takes the focus in front of all others, the frame's own bar too,
    // which stays in front of the frame among the windows: the display is brought back in line.
    SetWindowPos(floating, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(program().comes_to_rest());
    for (const bool maximising : {true, false, true, false}) {
        const std::string context = maximising ? "maximised: " : "restored: ";
        const std::optional<DisplayChange> change = frame_change(maximising);
        ASSERT_TRUE(change) << context;
        EXPECT_TRUE(IsWindowVisible(own) && IsWindowVisible(floating)) << context;
        EXPECT_TRUE(shows_in_one_picture(*change)) << context;
    }
}

// So does a frame whose maximised screen lays itself out for its window, with what that screen shows for the new size:
// here its resize function adds to the frame's title. Before, the frame showed in its new size with the title as it
// was, and then the title grew.
TEST_F(Shell, TheFrameMaximisedOrRestoredComesIntoViewWithWhatItsScreenShowsForTheNewSize) {
    start("start_maximized = true\n" + sized_screen(), small_frame());
    const HWND sized = screen("Sized");
    ASSERT_TRUE(sized);
    ASSERT_TRUE(wait_until([&] { return IsZoomed(sized) && drawn_whole(sized); }));
    press_key(VK_F2);
    ASSERT_TRUE(wait_until([&] { return window_text(frame()).starts_with("counting"); })) << window_text(frame());
    const auto heard = [&] { return std::ranges::count(window_text(frame()), '+'); };
    for (const bool maximising : {true, false}) {
        const std::string context = maximising ? "maximised: " : "restored: ";
        const auto before = heard();
        const std::optional<DisplayChange> change =
            frame_change(maximising, [&] { return heard() > before && drawn_whole(sized); });
        ASSERT_TRUE(change) << context;
        EXPECT_TRUE(shows_in_one_picture(*change)) << context;
    }
}

// A screen that lays itself out for its window, started maximised, that asks a question as its size changes, from when
// F2 is pressed.
constexpr const char* asking_screen = R"toml(
title = "Asking"
start_maximized = true
resize_function = "ask_size"
kpl = '''
proc ask_size
    if @app()->title == "asking"
        @app()->title = "answer " ## sm_message_box("Sized?", "Question", SM_MB_YESNO, "")
proc start_asking
    @app()->title = "asking"
'''
[keys]
PF2 = "^start_asking"
)toml";

// The frame maximised comes into view in its new size once its maximised screen, which lays itself out for its window,
// has heard of the size; where that screen asks a question meanwhile, the frame shows so as the box waits for the
// answer. Before, the display kept its picture from before the change until a moment after the box was answered.
TEST_F(Shell, TheFrameMaximisedShowsWhileItsScreenAsksAQuestionAsItHearsOfTheSize) {
    const HWND asking = started_maximised(asking_screen, "Asking");
    ASSERT_TRUE(asking) << window_text(frame());
    press_key(VK_F2);
    ASSERT_TRUE(wait_until([&] { return window_text(frame()).starts_with("asking"); })) << window_text(frame());
    ASSERT_TRUE(program().comes_to_rest());
    // The display's corner, where the desktop showed beside the small frame and the frame's border shows maximised.
    const POINT corner{GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2};
    const auto corner_shown = [&] { return Picture::of_screen().at(corner); };
    const std::optional<COLORREF> beside = look_once_still(frame(), corner_shown);
    ASSERT_TRUE(beside);
    PostMessageA(frame(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    const HWND question = program().wait_for_window("#32770");
    ASSERT_TRUE(question);
    ASSERT_TRUE(IsZoomed(frame()));
    ASSERT_TRUE(program().comes_to_rest());
    const std::optional<COLORREF> maximised = look_once_still(frame(), corner_shown);
    ASSERT_TRUE(maximised);
    EXPECT_NE(*maximised, *beside) << "the display shows the desktop where the maximised frame stands";
    click(child_with_text(question, "&Yes"));
    EXPECT_TRUE(wait_until([&] { return window_text(frame()).starts_with("answer"); })) << window_text(frame());
}

// A screen that its application has minimised or hidden takes the window state that the application then gives it as
// one on show does: minimised, it comes back restored, or maximised and named in the frame's caption, in one picture
// with the client around it; hidden, it stays hidden in that state, the frame showing no change, and comes back so.
// Each look taken while its program is held, as a loaded machine would hold it, and each picture that the program
// drew, shows the frame as before or as after.
TEST_F(Shell, AMinimisedOrHiddenScreenTakesTheWindowStateItIsGivenWhole) {
    constexpr COLORREF main_background = RGB(10, 200, 30);
    const HWND sibling =
        open_over_main("sibling",
                       "title = 'Sibling'\nborder = true\nlines = 3\ncolumns = 12\nkpl = '''\n"
                       "proc minimise_first\n    @screen(\"first\")->window_state = PV_MINIMIZED\n"
                       "proc maximise_first\n    @screen(\"first\")->window_state = PV_MAXIMIZED\n"
                       "proc restore_first\n    @screen(\"first\")->window_state = PV_NORMAL\n"
                       "proc hide_first\n    @screen(\"first\")->hidden = 1\n"
                       "proc show_first\n    @screen(\"first\")->hidden = 0\n'''\n"
                       "[keys]\nPF5 = \"^minimise_first\"\nPF6 = \"^maximise_first\"\nPF7 = \"^restore_first\"\n"
                       "PF8 = \"^hide_first\"\nPF9 = \"^show_first\"\n",
                       VK_F3, "Sibling", small_frame() + "\nHideHiddenWindows=Yes");
    ASSERT_TRUE(sibling);
    const HWND main = screen("Main");
    const HWND client = GetParent(main);
    const auto restored = [&] { return !IsZoomed(main) && !IsIconic(main) && drawn_whole(main); };
    const auto maximised = [&] { return IsZoomed(main) && drawn_whole(main); };
    struct Road {
        const char* name;
        bool from_maximised;
        int away_key;  // minimises or hides it; none where it is hidden already
        std::function<bool()> away;
        int state_key;  // gives it its state
        std::function<bool()> done;
        const char* title;
        bool shown_after = false;
    };
    const auto hidden_in = [&](bool zoomed) {
        return [&, zoomed] { return !IsWindowVisible(main) && (IsZoomed(main) != FALSE) == zoomed; };
    };
    const auto minimised = [&] { return IsIconic(main) && drawn_whole(sibling); };
    const Road roads[] = {
        {"minimised, then restored", false, VK_F5, minimised, VK_F7, restored, "test"},
        {"minimised, then maximised", false, VK_F5, minimised, VK_F6, maximised, "test - [Main]"},
        {"hidden, then maximised", false, VK_F8, hidden_in(false), VK_F6, hidden_in(true), "test"},
        {"hidden maximised, then restored", true, 0, hidden_in(true), VK_F7, hidden_in(false), "test", true},
        {"hidden, then maximised and shown", false, VK_F8, hidden_in(false), VK_F6, hidden_in(true), "test", true},
    };
    for (const Road& road : roads) {
        const std::string context = std::string(road.name) + ": ";
        if (road.away_key) {
            if ((IsZoomed(main) != FALSE) != road.from_maximised) press_key(road.from_maximised ? VK_F6 : VK_F7);
            ASSERT_TRUE(wait_until([&] { return road.from_maximised ? maximised() : restored(); })) << context;
            press_key(road.away_key);
        }
        ASSERT_TRUE(wait_until(road.away)) << context;
        const std::optional<MaximisedLook> before = still_maximised_look(frame(), client);
        ASSERT_TRUE(before) << context << "the frame does not hold still";
        const std::vector<MaximisedLook> looks = maximised_looks_of(
            frame(), client, [&] { press_key(road.state_key); }, road.done);
        ASSERT_TRUE(wait_until(road.done)) << context;
        ASSERT_TRUE(frame_title_becomes(road.title)) << context << window_text(frame());
        const std::optional<MaximisedLook> after = still_maximised_look(frame(), client);
        ASSERT_TRUE(after) << context << "the frame does not hold still";
        if (IsWindowVisible(main)) {
            ASSERT_GT(after->client.count(main_background), before->client.count(main_background)) << context;
            expect_before_or_after(looks, *before, *after,
                                   {.before = "the frame before", .after = "the frame after", .context = context});
        } else {
            // Where the client shows no change, the frame's top alone may change (the window system's bar).
            for (std::size_t look = 0; look < looks.size(); ++look) {
                EXPECT_TRUE(looks[look] == *before || looks[look] == *after)
                    << context << "look " << look << " of " << looks.size() << " shows the frame neither as before "
                    << "nor as after";
            }
        }
        // Drawn again whole by the window system, the frame shows the same.
        RedrawWindow(frame(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        EXPECT_TRUE(still_maximised_look(frame(), client) == after) << context << "drawn again, it shows otherwise";
        if (!road.shown_after) continue;
        // Shown again, it comes back in the state it was given.
        const bool zoomed = IsZoomed(main) != FALSE;
        press_key(VK_F9);
        ASSERT_TRUE(wait_until([&] { return IsWindowVisible(main) && (IsZoomed(main) != FALSE) == zoomed; }))
            << context << "it comes back " << (IsZoomed(main) ? "maximised" : "restored");
    }
}

// A split screen renamed while maximised, by a procedure of the screen in its pane, is named in the frame's caption in
// one drawing too.
TEST_F(Shell, AMaximisedSplitScreenRenamedIsNamedWholeInTheCaption) {
    add_screen("inner",
               "title = 'Inner'\nlines = 3\ncolumns = 10\n"
               "kpl = '''\nproc rename_split\n    @screen(\"first\")->title = \"Renamed\"\n'''\n"
               "[keys]\nPF9 = \"^rename_split\"\n");
    start(split_screen("border = true\nstart_maximized = true", "inner"), small_frame());
    HWND split = screen("Split");
    ASSERT_TRUE(split);
    ASSERT_TRUE(wait_until([&] { return IsZoomed(split) && window_text(frame()) == "test - [Split]"; }))
        << window_text(frame());
    ASSERT_TRUE(wait_until([&] { return !child_windows(split, "kovform").empty() && drawn_whole(split); }));
    ASSERT_NO_FATAL_FAILURE(
        expect_top_changes_whole(frame(), {"a split screen renamed while maximised", [] { press_key(VK_F9); },
                                           [&] { return window_text(frame()) == "test - [Renamed]"; }}));
    EXPECT_EQ(window_text(split), "Renamed");
}

// Renamed while not maximised, the screen is listed by its new name too, and the frame's caption keeps its own.
TEST_F(Shell, AScreenRenamedIsListedByItsNewNameInTheWindowMenu) {
    ASSERT_TRUE(CopyFileA(KOV_MENU_TEXTS_LIBRARY, "menu_texts.dll", TRUE));
    start(renamed_main_screen(false));
    HWND main = screen("Main");
    ASSERT_TRUE(main);
    ASSERT_FALSE(IsZoomed(main));
    press_on_keyboard(VK_F9, {VK_SHIFT});
    ASSERT_TRUE(wait_until([&] { return window_text(main) == "Renamed"; })) << window_text(main);
    EXPECT_EQ(window_text(frame()), "test");
    EXPECT_TRUE(lists_the_renamed_screen(frame()));
}

// Maximised by the window system, as its caption's double click and its system menu do it, or by its application, a
// screen comes into view maximised whole, with the frame's edge, caption and menu bar naming it; restored by the window
// system, as the maximised screen's button on the menu bar and its system menu do it, or by its application, it comes
// into view restored in one picture with its own frame, the client around it and the frame's top. Before, the window
// system drew the frame's caption blank before naming it and the screen's buttons on the bar one by one, as it laid out
// the frame for the bar that they come to or leave, and the screen showed laid out for its old size; restored, the
// screen showed over the maximised picture until the client painted around it, its caption blank before it was named.
TEST_F(Shell, AScreenMaximisedAndRestoredChangesTheFrameWhole) {
    constexpr COLORREF main_background = RGB(10, 200, 30);
    start(main_screen() + "PF11 = \"^maximise_me\"\nPF12 = \"^restore_me\"\n", small_frame());
    HWND main = screen("Main");
    ASSERT_TRUE(main);
    const HWND client = GetParent(main);
    const auto commanded = [&](UINT command) { return [=] { PostMessageA(main, WM_SYSCOMMAND, command, 0); }; };
    const std::pair<const char*, std::function<void()>> maximisings[] = {
        {"by its caption's double click",
         [&] {
             double_click(main, {GetSystemMetrics(SM_CXSIZE) * 2, -GetSystemMetrics(SM_CYCAPTION) / 2});
         }},
        {"by its system menu", commanded(SC_MAXIMIZE)},
        {"by its application", [] { press_key(VK_F11); }},
    };
    const TopChange restorings[] = {
        // As the bar's button tells the frame.
        {"restored by its button on the bar", [&] { PostMessageA(frame(), WM_COMMAND, SC_RESTORE, 0); },
         [&] { return !IsZoomed(main) && drawn_whole(main) && window_text(frame()) == "test"; }},
        {"restored by its system menu", commanded(SC_RESTORE),
         [&] { return !IsZoomed(main) && drawn_whole(main) && window_text(frame()) == "test"; }},
        {"restored by its application", [] { press_key(VK_F12); },
         [&] { return !IsZoomed(main) && drawn_whole(main) && window_text(frame()) == "test"; }},
    };
    for (std::size_t road = 0; road < std::size(maximisings); ++road) {
        const std::string context = std::string("maximised ") + maximisings[road].first + ": ";
        ASSERT_TRUE(wait_until([&] { return !IsZoomed(main) && drawn_whole(main); })) << context;
        const std::optional<MaximisedLook> before = still_maximised_look(frame(), client);
        ASSERT_TRUE(before) << context << "the frame does not hold still";
        const auto maximised = [&] { return IsZoomed(main) && drawn_whole(main); };
        const std::vector<MaximisedLook> looks =
            maximised_looks_of(frame(), client, maximisings[road].second, maximised);
        ASSERT_TRUE(wait_until(maximised)) << context;
        ASSERT_TRUE(frame_title_becomes("test - [Main]")) << context << window_text(frame());
        const std::optional<MaximisedLook> after = still_maximised_look(frame(), client);
        ASSERT_TRUE(after) << context << "the frame does not hold still";
        ASSERT_GT(after->client.count(main_background), before->client.count(main_background)) << context;
        expect_before_or_after(looks, *before, *after,
                               {.before = "the screen restored", .after = "the screen maximised", .context = context});

        const TopChange& restoring = restorings[road];
        const std::string restored_context = std::string(restoring.name) + ": ";
        const std::vector<MaximisedLook> restored_looks =
            maximised_looks_of(frame(), client, restoring.change, restoring.done);
        ASSERT_TRUE(wait_until(restoring.done)) << restored_context;
        const std::optional<MaximisedLook> restored = still_maximised_look(frame(), client);
        ASSERT_TRUE(restored) << restored_context << "the frame does not hold still";
        ASSERT_TRUE(restored->client == before->client) << restored_context << "the client shows otherwise than before";
        expect_before_or_after(restored_looks, *after, *restored,
                               {.before = "the screen maximised",
                                .after = "the screen restored with the client around it",
                                .context = restored_context});
        // Drawn again whole by the window system, the frame shows the same.
        RedrawWindow(frame(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        EXPECT_TRUE(still_maximised_look(frame(), client) == restored)
            << restored_context << "drawn again, it shows otherwise";
    }
}

}  // namespace
}  // namespace kov::test
