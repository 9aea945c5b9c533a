// The user's side of a Windows test: real keyboard and mouse input, and waiting for what follows from it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kov::test {

// Dispatches the messages that wait for this thread's windows. Every input function ends with it, so a window of the
// test's own has handled the input on return; for another program's, use wait_until.
void pump_messages();

// How long the tests wait for what their input leads to, or for another program, before they fail.
inline constexpr DWORD patience_ms = 30000;

// Pumps messages until the condition holds. False when it still does not after patience_ms.
[[nodiscard]] bool wait_until(const std::function<bool()>& condition);

// Keeps keys such as VK_SHIFT down until the scope ends.
class [[nodiscard]] HeldKeys {
public:
    HeldKeys(std::initializer_list<int> virtual_keys);
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;
    ~HeldKeys();

private:
    size_t count_;
};

// Keys put into the window system's queue at once, behind the keys sent through the display that the program in front
// has not read yet (host_keyboard.h). Under Wine a modifier held so is one that the X server never saw, which Wine can
// let go before the key comes: chords go through press_on_keyboard.
void press_key(int virtual_key, std::initializer_list<int> modifiers = {});
void type_text(std::string_view text);
// A key held down on a keyboard that repeats it, in one batch: its press, `repeats` presses more while it is down
// (which the window system marks as repeats), and its release.
void hold_key(int virtual_key, int repeats);

enum class Button { left, right, middle, x1, x2 };

// Points are in the window's client coordinates. Under Wine the display also reports the pointer's moves of its own,
// at times late; those that would put it anywhere but where the test has put it are dropped before any window sees
// them.
void move_mouse(HWND window, POINT point);
// Rests the pointer on that point of the window, for what the program does while it is over the point: a tip, a
// cursor. Under Wine the window system can lose a move, folding it into a late report of the pointer's earlier place
// that the program was handed and has not yet taken; the program then knows the pointer where it was before. So the
// pointer goes on a point further: that move's earlier place is the point, and the program knows the pointer on the
// point, or beside it, however either move goes.
void rest_mouse_on(HWND window, POINT point);
// To the middle of the display, where a display that has had no input has it.
void move_mouse_to_the_middle();
void button_down(Button button = Button::left);
void button_up(Button button = Button::left);
// Two clicks are never taken for a double click. A click on the window in front waits while the window system puts a
// window that owns it over the point, as Wine can for a moment; a failure names that owner.
void click(HWND window, POINT point, Button button = Button::left);
void click(HWND window);  // in its middle
void double_click(HWND window, POINT point);
// A double click whose second press is held until button_up().
void double_click_held(HWND window, POINT point);
// Two clicks as quick as a double click, at two places.
void quick_clicks(HWND window, POINT first, POINT second);
// A click that keeps the time of the last press, however late it comes: the second of a double click with that one.
void click_again(HWND window, POINT point);
void drag(HWND window, POINT from, POINT to);
// A drag that the program follows by its moves alone, taking nothing from where the button is let go (an edit
// control's selection, a slider's thumb, a window that the window system sizes): once at `to`, the pointer goes on a
// point further down, so that the program knows it at one of the two however a move is lost (rest_mouse_on), and is
// let go there. Both points must do the same.
void drag_to_rest(HWND window, POINT from, POINT to);
// Positive notches turn the wheel away from the user.
void turn_wheel(int notches);

POINT middle_of(const RECT& rect);
// A point on the screen within the window's caption button that answers its hit test with `button` (HTMINBUTTON,
// HTMAXBUTTON, HTCLOSE); nothing where it has none.
std::optional<POINT> caption_button(HWND window, LRESULT button);

// These work on the windows of other programs too.
std::string window_text(HWND window);
std::string window_class(HWND window);
// The visible windows below `parent`, at any depth; for null, the top-level ones. An empty class name matches all.
std::vector<HWND> child_windows(HWND parent, std::string_view class_name = {});
// The first of them with that text; null when there is none.
HWND child_with_text(HWND parent, std::string_view text);
// The top-level windows, shown or not, from the front to the back.
std::vector<HWND> windows_front_to_back();
// Whether both are top-level windows and `front` lies in front of `back`.
bool lies_in_front_of(HWND front, HWND back);
// Success once the window's text reads `text`, such as the title of a frame whose KPL reports to the test through it;
// a failure that quotes what the window reads when it still does not after wait_until's time.
[[nodiscard]] ::testing::AssertionResult text_becomes(HWND window, std::string_view text);

// Whether the window's program answers a message within wait_until's time. It answers once it is back for its
// messages, and what it painted before then is on its way to the display.
[[nodiscard]] bool answers(HWND window);

// The look, such as a picture of the window, once it holds still: looks are taken until two in a row are alike, the
// window's program having answered between them, so that what it had painted by the first has reached the display by
// the second. Nothing when they still differ, or the program stops answering, within wait_until's time.
template <typename Look>
[[nodiscard]] std::optional<std::invoke_result_t<Look&>> look_once_still(HWND window, Look look) {
    std::optional<std::invoke_result_t<Look&>> last;
    bool answered = true;
    const bool still = wait_until([&] {
        if (!(answered = answers(window))) return true;
        auto now = look();
        const bool alike = last && *last == now;
        last = std::move(now);
        return alike;
    });
    if (!still || !answered) last.reset();
    return last;
}

// Waits until the window and every window within it have nothing left to paint, a painting that had begun has ended,
// and what it painted has reached the display: a picture taken then shows what the program means to show, and the
// display shows it still after another answer of the program. A failure that says which did not come within
// wait_until's time.
//
// It holds for what the program has marked for painting by the time it is called, and for nothing that the program
// has still to do: messages posted to it, input that it has not read yet, keys its screen manager has read but not
// acted on, its timers. The messages that this sends overtake all of those, and an update region is empty until the
// work that changes a window has run. So for the state that input leads to, first wait until the program shows that
// state (the focus has moved, a field shows what was typed, a list says how many it found), then call this.
[[nodiscard]] ::testing::AssertionResult painted(HWND window);

// The texts of the page on the clipboard, in the order a program that pastes it would draw them; none when it holds
// no page.
std::vector<std::string> clipboard_page_texts();

}  // namespace kov::test
