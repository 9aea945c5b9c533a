// The wait for another program to come to rest, which the tests make before they look at what it shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "shell/flushing_window.h"
#include "shell/waiting_window.h"
#include "support/table_of_cases.h"
#include "support/windows/desktop.h"
#include "support/windows/program.h"

namespace kov::test {
namespace {

// A loop that takes messages for as long as any come, with a slow update after each round, takes the wait's own as
// well, and the wait must not take it for the program's rest before the save that follows the loop.
TEST(ProgramRest, ComesOnlyAfterALoopThatTakesMessagesForAsLongAsAnyCome) {
    const Program program('"' + std::string(KOV_FLUSHING_WINDOW) + '"');
    const HWND window = program.wait_for_window(FLUSHING_WINDOW_CLASS);
    ASSERT_TRUE(window) << "the program is " << program.state();
    ASSERT_TRUE(program.comes_to_rest());
    PostMessageA(window, FLUSHING_WINDOW_SAVE, 0, 0);
    ASSERT_TRUE(program.comes_to_rest());
    // The title as the window system keeps it: asked, the program would answer only once it is back for messages.
    char title[32] = "";
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, FLUSHING_WINDOW_SAVED);
}

// The middle of the first run of points on the screen, along a line from `from` by `step`, that the window takes for
// that part of its frame; none when the line meets none within the window.
std::optional<POINT> middle_of_part(HWND window, POINT from, POINT step, LRESULT part) {
    std::optional<POINT> first;
    POINT last{};
    for (POINT at = from; first || SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)) != HTNOWHERE;
         at = {at.x + step.x, at.y + step.y}) {
        if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)) == part) {
            if (!first) first = at;
            last = at;
        } else if (first) {
            break;
        }
    }
    if (!first) return std::nullopt;
    return POINT{(first->x + last.x) / 2, (first->y + last.y) / 2};
}

POINT client_point(HWND window, POINT on_screen) {
    ScreenToClient(window, &on_screen);
    return on_screen;
}

// The window system's loops that follow a held button hold the mouse for the window while they run.
bool holds_the_mouse(HWND window) {
    GUITHREADINFO info{.cbSize = sizeof info};
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndCapture == window;
}

// The thumb of the window's scroll bar, which stands at its top, a half of it long.
std::optional<POINT> scroll_thumb(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    POINT from{client.right, GetSystemMetrics(SM_CYVSCROLL) + GetSystemMetrics(SM_CYVTHUMB) / 2};
    ClientToScreen(window, &from);
    const std::optional<POINT> bar = middle_of_part(window, from, {1, 0}, HTVSCROLL);
    return bar ? std::optional(client_point(window, *bar)) : std::nullopt;
}

std::optional<POINT> close_button(HWND window) {
    RECT frame;
    GetWindowRect(window, &frame);
    const LONG caption = frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    const std::optional<POINT> button = middle_of_part(window, {frame.right - 1, caption}, {-1, 0}, HTCLOSE);
    return button ? std::optional(client_point(window, *button)) : std::nullopt;
}

std::optional<POINT> middle_of_client(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return middle_of(client);
}

struct Loop {
    const char* what;
    std::function<void(HWND window)> enter;  // the input that brings the program into the loop
    std::function<bool(const Program& program, HWND window)> in_it;
    std::function<void(const Program& program, HWND window)> leave;  // none: the program ends in the loop
    const char* title_after;  // what the window's title reads once the program has left it
};

// Each of the loops of the window system's in which a program waits for input, with a button held or a box up, is
// rest: the program waits there until more input comes, some of them for the mouse's alone.
TEST(ProgramRest, ComesInEachLoopOfTheWindowSystemWhereTheProgramWaitsForInput) {
    const auto press_at = [](std::optional<POINT> (*find)(HWND)) {
        return [find](HWND window) {
            const std::optional<POINT> point = find(window);
            ASSERT_TRUE(point) << "the window has no such part";
            move_mouse(window, *point);
            button_down();
        };
    };
    const auto held = [](const Program&, HWND window) { return holds_the_mouse(window); };
    const auto box_up = [](const Program& program, HWND) { return program.window("#32770") != nullptr; };
    const auto post = [](UINT message) { return [message](HWND window) { PostMessageA(window, message, 0, 0); }; };
    const auto let_go = [](const Program&, HWND) { button_up(); };
    // The close button as it shows before the press, which it shows again once its loop has seen the pointer leave.
    std::optional<HeldButtonLook> close_look;
    const auto press_close = [&](HWND window) {
        const std::optional<POINT> point = close_button(window);
        ASSERT_TRUE(point) << "the window has no close button";
        POINT on_screen = *point;
        ClientToScreen(window, &on_screen);
        close_look.emplace(on_screen);
        move_mouse(window, *point);
        button_down();
    };
    const Loop loops[] = {
        {"a drag of the scroll bar's thumb", press_at(scroll_thumb), held, let_go, "waiting"},
        {"a press on the frame's close button", press_close, held,
         [&](const Program& program, HWND window) {
             close_look->leave(program, window);  // so that the button does nothing
             button_up();
         },
         "waiting"},
        {"the wait for a press to become a drag", press_at(middle_of_client), held, let_go, WAITING_WINDOW_CLICKED},
        {"a message box", post(WAITING_WINDOW_BOX), box_up, nullptr, nullptr},
        {"a dialog that asks for a file", post(WAITING_WINDOW_OPEN), box_up, nullptr, nullptr},
    };
    for_each_case(
        loops, [](const Loop& loop) { return loop.what; },
        [](const Loop& loop) {
            const Program program('"' + std::string(KOV_WAITING_WINDOW) + '"');
            const HWND window = program.wait_for_window(WAITING_WINDOW_CLASS);
            ASSERT_TRUE(window) << "the program is " << program.state();
            ASSERT_TRUE(program.comes_to_rest());
            ASSERT_NO_FATAL_FAILURE(loop.enter(window));
            const ::testing::AssertionResult rest = program.comes_to_rest();
            EXPECT_TRUE(rest);
            EXPECT_TRUE(!rest || loop.in_it(program, window)) << "the program is not in the loop";
            if (!loop.leave) return;
            loop.leave(program, window);  // a button is never left held for the next case
            if (!rest) return;
            ASSERT_TRUE(program.comes_to_rest());
            EXPECT_EQ(window_text(window), loop.title_after);
        });
}

}  // namespace
}  // namespace kov::test
