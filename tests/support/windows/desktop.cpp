#include "support/windows/desktop.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/windows/host_keyboard.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

constexpr DWORD poll_ms = 10;
constexpr int desktop_turns = 4;

bool is_extended(int key) { return (key >= VK_PRIOR && key <= VK_DOWN) || key == VK_INSERT || key == VK_DELETE; }

std::vector<int> held_keys;
POINT pointer;  // on the screen

// Lets the desktop finish what earlier input began, so that none of it can overtake the next. Reading a pixel makes the
// display catch up, and each answered message lets the desktop's own thread take a turn.
void settle() {
    const HDC screen = GetDC(nullptr);
    GetPixel(screen, 0, 0);
    ReleaseDC(nullptr, screen);
    for (int turn = 0; turn < desktop_turns; ++turn)
        SendMessageTimeoutA(GetDesktopWindow(), WM_NULL, 0, 0, SMTO_NORMAL, patience_ms, nullptr);
    pump_messages();
}

INPUT key_input(int key, DWORD flags) {
    INPUT input{.type = INPUT_KEYBOARD};
    input.ki = {.wVk = static_cast<WORD>(key),
                .wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)),
                .dwFlags = flags | (is_extended(key) ? KEYEVENTF_EXTENDEDKEY : 0)};
    return input;
}

void queue_key(int key, DWORD flags) {
    INPUT input = key_input(key, flags);
    SendInput(1, &input, sizeof input);
}

// Held keys repeat, as on a keyboard: the desktop may forget them when the pointer or the focus moves.
void queue_held_keys() {
    for (const int key : held_keys) queue_key(key, 0);
}

// Windows tells a double click by the events' times, not by when they arrive. A press that stands alone is given a
// time far from the one before. The release after it and the second press of a double click keep its time, however
// long a loaded machine takes between sending them.
enum class EventTime { now, apart, with_press };

DWORD event_time(EventTime kind) {
    static DWORD ahead = 0;
    static DWORD press = 0;
    switch (kind) {
        case EventTime::with_press: return press;
        case EventTime::apart:
            ahead += GetDoubleClickTime() + 1;
            press = GetTickCount() + ahead;
            return press;
        case EventTime::now: break;
    }
    return GetTickCount() + ahead;
}

// The middle of a pixel, in 65536ths of the screen.
LONG absolute(LONG position, int metric) { return (position * 0x10000 + 0x8000) / GetSystemMetrics(metric); }

// Every event names its place, so that a late report of an earlier one cannot misplace it.
void queue_mouse(DWORD flags, EventTime time = EventTime::now, int data = 0) {
    await_keys_read();
    queue_held_keys();
    INPUT input{.type = INPUT_MOUSE};
    input.mi = {.dx = absolute(pointer.x, SM_CXSCREEN),
                .dy = absolute(pointer.y, SM_CYSCREEN),
                .mouseData = static_cast<DWORD>(data),
                .dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE,
                .time = event_time(time)};
    SendInput(1, &input, sizeof input);
}

// Whether `cover` is, or lies in, a window that owns the top-level window around `window`, directly or through others.
bool owns(HWND cover, HWND window) {
    const HWND covering = GetAncestor(cover, GA_ROOT);
    for (HWND owner = GetWindow(GetAncestor(window, GA_ROOT), GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER)) {
        if (owner == covering) return true;
    }
    return false;
}

// Waits while the window system puts a window that owns the window in front over the pointer, where it would give the
// press to that owner: owned windows lie above their owners, but Wine's order of windows can lag behind, as when a
// frame's late report of the pointer has put it over the dialog that it owns, which still shows in front. The press
// then went to the frame, which the dialog disables, and was lost. The pointer moved over the dialog brings its window
// back in front there. A failure names the owner that stays over it. (A window behind, such as a tool window that its
// program keeps below its frame, is left as it lies.)
void await_no_owner_over(HWND window) {
    if (GetAncestor(window, GA_ROOT) != GetForegroundWindow()) return;
    HWND under = nullptr;
    const auto owner_over = [&] {
        under = WindowFromPoint(pointer);
        return under && owns(under, window);
    };
    if (!owner_over() || wait_until([&] { return !owner_over(); })) return;
    ADD_FAILURE() << "the click at " << pointer.x << "," << pointer.y << " on a " << window_class(window)
                  << " goes to the window that owns it, a " << window_class(under) << " \"" << window_text(under)
                  << "\", which lies over it";
}

bool under_wine() {
    static const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

// Under Wine the display reports each move of the pointer that SetCursorPos makes, as moves of its own to the place
// the pointer left and then to the place it reached, which the desktop's thread sends when it gets round to them. One
// that comes once the test has moved the pointer on, or pressed a button, puts the pointer back where it was, and the
// window holding the mouse follows it there. Nobody but the test moves the pointer, so a move that was not sent as
// input, to a place other than where the test has put the pointer, is such a report: it is dropped before it reaches
// any window. (A program that places the pointer itself has placed it already; its report is dropped alike.)
LRESULT CALLBACK drop_late_reports(int code, WPARAM message, LPARAM event) {
    const auto& mouse = *reinterpret_cast<const MSLLHOOKSTRUCT*>(event);
    const bool late = code == HC_ACTION && message == WM_MOUSEMOVE && (mouse.flags & LLMHF_INJECTED) == 0 &&
                      (mouse.pt.x != pointer.x || mouse.pt.y != pointer.y);
    return late ? 1 : CallNextHookEx(nullptr, code, message, event);
}

void watch_pointer_reports() {
    [[maybe_unused]] static const HHOOK watch =
        under_wine() ? SetWindowsHookExA(WH_MOUSE_LL, drop_late_reports, GetModuleHandleA(nullptr), 0) : nullptr;
}

void move_pointer(POINT on_screen) {
    pointer = on_screen;
    watch_pointer_reports();
    settle();
    SetCursorPos(on_screen.x, on_screen.y);
    settle();
    queue_mouse(0);
    pump_messages();
}

// The input flags of a button's press and release, and the button the event names besides.
struct ButtonEvents {
    DWORD press;
    DWORD release;
    int data = 0;
};

ButtonEvents events_of(Button button) {
    switch (button) {
        case Button::right: return {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP};
        case Button::middle: return {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP};
        case Button::x1: return {MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1};
        case Button::x2: return {MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON2};
        case Button::left: break;
    }
    return {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
}

void queue_press(Button button, EventTime time = EventTime::apart) {
    const ButtonEvents events = events_of(button);
    queue_mouse(events.press, time, events.data);
}

void queue_release(Button button, EventTime time = EventTime::now) {
    const ButtonEvents events = events_of(button);
    queue_mouse(events.release, time, events.data);
}

// A double click up to its second press, which is left down.
void queue_double_press(HWND window, POINT point) {
    move_mouse(window, point);
    await_no_owner_over(window);
    queue_press(Button::left);
    queue_release(Button::left, EventTime::with_press);
    queue_press(Button::left, EventTime::with_press);
}

}  // namespace

void pump_messages() {
    // A fast timer would keep the queue filled for ever.
    constexpr int most_timer_messages = 2;
    MSG message;
    for (int timers = 0; timers < most_timer_messages && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) {
        timers += message.message == WM_TIMER;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

bool wait_until(const std::function<bool()>& condition) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < patience_ms;) {
        pump_messages();
        if (condition()) return true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, poll_ms, QS_ALLINPUT);
    }
    return false;
}

HeldKeys::HeldKeys(std::initializer_list<int> virtual_keys) : count_(virtual_keys.size()) {
    await_keys_read();
    settle();
    held_keys.insert(held_keys.end(), virtual_keys);
    queue_held_keys();
    pump_messages();
}

HeldKeys::~HeldKeys() {
    for (; count_ > 0; --count_) {
        const int key = held_keys.back();
        held_keys.pop_back();
        queue_key(key, KEYEVENTF_KEYUP);
        pump_messages();
        GetAsyncKeyState(key);  // forgets that it has been pressed
    }
}

void press_key(int virtual_key, std::initializer_list<int> modifiers) {
    const HeldKeys held(modifiers);
    const HeldKeys pressed{virtual_key};
}

// A character typed with Shift goes with its Shift in one batch. Wine now and then brings the keys it thinks down into
// line with the X server's, which never saw a Shift sent so, and a Shift left down alone while the desktop takes its
// turns would be let go before the key came.
void type_text(std::string_view text) {
    await_keys_read();
    for (const char character : text) {
        const SHORT key = VkKeyScanA(character);
        if ((HIBYTE(key) & 1) == 0) {
            press_key(LOBYTE(key));
            continue;
        }
        settle();
        INPUT inputs[4]{};
        const int keys[] = {VK_SHIFT, LOBYTE(key), LOBYTE(key), VK_SHIFT};
        for (int event = 0; event < 4; ++event) {
            inputs[event].type = INPUT_KEYBOARD;
            inputs[event].ki = {.wVk = static_cast<WORD>(keys[event]),
                                .wScan = static_cast<WORD>(MapVirtualKeyA(keys[event], MAPVK_VK_TO_VSC)),
                                .dwFlags = static_cast<DWORD>(event < 2 ? 0 : KEYEVENTF_KEYUP)};
        }
        SendInput(4, inputs, sizeof(INPUT));
        pump_messages();
        for (const int pressed : {VK_SHIFT, static_cast<int>(LOBYTE(key))})
            GetAsyncKeyState(pressed);  // forgets that it has been pressed
    }
}

void hold_key(int virtual_key, int repeats) {
    await_keys_read();
    settle();
    std::vector<INPUT> inputs(static_cast<size_t>(repeats) + 1, key_input(virtual_key, 0));
    inputs.push_back(key_input(virtual_key, KEYEVENTF_KEYUP));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    pump_messages();
    GetAsyncKeyState(virtual_key);  // forgets that it has been pressed
}

void move_mouse(HWND window, POINT point) {
    ClientToScreen(window, &point);
    move_pointer(point);
}

void rest_mouse_on(HWND window, POINT point) {
    // How far the second move goes on from the point: a few pixels, which keep the pointer over what shows there.
    constexpr POINT further{2, 1};
    move_mouse(window, point);
    move_mouse(window, {point.x + further.x, point.y + further.y});
}

void move_mouse_to_the_middle() {
    move_pointer({GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2});
}

namespace {

// Every test begins with the pointer in the middle of the display, as on a display that no test has used: the display
// is kept from one test to the next, and a pointer that an earlier test left over a tool bar would have the program
// under test show that button's tip, and its hover, where the test looks.
class PointerInTheMiddle : public ::testing::Environment {
    void SetUp() override { move_mouse_to_the_middle(); }
};
// The test framework owns the environments that it is given.
[[maybe_unused]] const ::testing::Environment* const pointer_in_the_middle =
    ::testing::AddGlobalTestEnvironment(new PointerInTheMiddle);

// With KOV_TEST_PICTURES set, a test's first failure keeps what the desktop shows then, named after the test, so that a
// failure in a long round can be looked at after it.
class DesktopAtFailure : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { kept_ = false; }
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed() || std::exchange(kept_, true)) return;
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (!test) return;
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        std::ranges::replace(name, '/', '_');  // a test of a table names its case after a slash
        keep_picture(name + "-failed-" + std::to_string(GetTickCount()));
    }
    bool kept_ = false;
};
// As the environments, the listeners that the test framework is given are its own.
[[maybe_unused]] const bool desktop_at_failure =
    (::testing::UnitTest::GetInstance()->listeners().Append(new DesktopAtFailure), true);

}  // namespace

void button_down(Button button) {
    queue_press(button);
    settle();
}

void button_up(Button button) {
    queue_release(button);
    pump_messages();
}

// The release is queued before the press is handled, since a scroll bar does not return until it sees it.
void click(HWND window, POINT point, Button button) {
    move_mouse(window, point);
    await_no_owner_over(window);
    queue_press(button);
    button_up(button);
}

void click(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    click(window, middle_of(client));
}

void double_click(HWND window, POINT point) {
    queue_double_press(window, point);
    button_up();
}

void double_click_held(HWND window, POINT point) {
    queue_double_press(window, point);
    pump_messages();
}

void quick_clicks(HWND window, POINT first, POINT second) {
    move_mouse(window, first);
    await_no_owner_over(window);
    queue_press(Button::left);
    queue_release(Button::left, EventTime::with_press);
    ClientToScreen(window, &second);
    pointer = second;
    queue_press(Button::left, EventTime::with_press);
    queue_release(Button::left, EventTime::with_press);
    pump_messages();
}

void click_again(HWND window, POINT point) {
    ClientToScreen(window, &point);
    pointer = point;
    queue_press(Button::left, EventTime::with_press);
    queue_release(Button::left, EventTime::with_press);
    pump_messages();
}

namespace {

void press_and_move(HWND window, POINT from, POINT to) {
    move_mouse(window, from);
    button_down();
    move_mouse(window, middle_of({from.x, from.y, to.x, to.y}));
    move_mouse(window, to);
}

}  // namespace

void drag(HWND window, POINT from, POINT to) {
    press_and_move(window, from, to);
    button_up();
}

void drag_to_rest(HWND window, POINT from, POINT to) {
    press_and_move(window, from, to);
    move_mouse(window, {to.x, to.y + 1});
    button_up();
}

void turn_wheel(int notches) {
    queue_mouse(MOUSEEVENTF_WHEEL, EventTime::now, notches * WHEEL_DELTA);
    pump_messages();
}

POINT middle_of(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

std::optional<POINT> caption_button(HWND window, LRESULT button) {
    RECT place{};
    GetWindowRect(window, &place);
    for (LONG y = place.top; y < place.bottom; ++y) {
        for (LONG x = place.right - 1; x >= place.left; --x) {
            if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == button) return POINT{x - 3, y + 3};
        }
    }
    return std::nullopt;
}

// The program may change the text between the two questions: a text that fills all the room it was given may have been
// cut, and is asked for again with twice the room, a few times at most. A window that fills any room it is given
// reads as much as the last room held.
std::string window_text(HWND window) {
    constexpr int most_asks = 16;
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, patience_ms, &length)) return {};
    std::string text(length + 2, '\0');
    for (int ask = 1;; ++ask, text.assign(2 * text.size(), '\0')) {
        DWORD_PTR copied = 0;
        if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                                 patience_ms, &copied))
            return {};
        if (copied + 1 < text.size() || ask == most_asks) return text.c_str();
    }
}

std::string window_class(HWND window) {
    char name[MAX_PATH] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::vector<HWND> child_windows(HWND parent, std::string_view class_name) {
    std::vector<HWND> windows;
    const WNDENUMPROC collect = [](HWND window, LPARAM all) CALLBACK {
        reinterpret_cast<std::vector<HWND>*>(all)->push_back(window);
        return TRUE;
    };
    if (parent) {
        EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&windows));
    } else {
        EnumWindows(collect, reinterpret_cast<LPARAM>(&windows));
    }
    // A window that comes into view while the list is looked at would have it hold its controls without it: a label
    // that reads as the title of its screen was taken for the screen. So the list is looked at from the parents down,
    // which come before their children, and a window whose parent was found hidden counts as hidden.
    std::set<HWND> hidden;
    std::vector<HWND> shown;
    const std::string wanted(class_name);
    for (const HWND window : windows) {
        if (!IsWindowVisible(window) || hidden.contains(GetAncestor(window, GA_PARENT))) {
            hidden.insert(window);
        } else if (wanted.empty() || lstrcmpiA(window_class(window).c_str(), wanted.c_str()) == 0) {
            shown.push_back(window);
        }
    }
    return shown;
}

HWND child_with_text(HWND parent, std::string_view text) {
    const std::vector<HWND> windows = child_windows(parent);
    const auto found = std::ranges::find(windows, text, window_text);
    return found == windows.end() ? nullptr : *found;
}

// The windows are walked from the one in front. A window that its program destroys or moves in the order meanwhile, as
// one does a window that it has just hidden, ends the walk there or has it miss windows: they are walked again until
// two walks in a row find the same.
std::vector<HWND> windows_front_to_back() {
    constexpr int most_walks = 1000;
    const auto walk = [] {
        std::vector<HWND> windows;
        for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT))
            windows.push_back(window);
        return windows;
    };
    std::vector<HWND> windows = walk();
    for (int walks = 1; walks < most_walks; ++walks) {
        std::vector<HWND> again = walk();
        if (again == windows) break;
        windows = std::move(again);
    }
    return windows;
}

bool lies_in_front_of(HWND front, HWND back) {
    const std::vector<HWND> windows = windows_front_to_back();
    const auto in_front = std::ranges::find(windows, front);
    return in_front != windows.end() && std::find(std::next(in_front), windows.end(), back) != windows.end();
}

bool answers(HWND window) {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, patience_ms, &answer) != 0;
}

::testing::AssertionResult painted(HWND window) {
    const auto nothing_invalid = [&] {
        if (GetUpdateRect(window, nullptr, FALSE)) return false;
        return std::ranges::none_of(child_windows(window),
                                    [](HWND child) { return GetUpdateRect(child, nullptr, FALSE) != FALSE; });
    };
    if (!wait_until(nothing_invalid)) return ::testing::AssertionFailure() << "the window still has something to paint";
    // An update region is emptied as its painting begins, and the window's thread reads no message before it ends;
    // what it painted goes to the display as it comes back for messages again, and the display may show it a moment
    // later.
    if (!answers(window)) return ::testing::AssertionFailure() << "the window's program does not answer";
    if (!look_once_still(window, [&] { return Picture::of_screen(window); }))
        return ::testing::AssertionFailure() << "the window's picture does not hold still";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult text_becomes(HWND window, std::string_view text) {
    if (wait_until([&] { return window_text(window) == text; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window reads \"" << window_text(window) << "\", not \"" << text << '"';
}

namespace {

int CALLBACK collect_page_text(HDC, HANDLETABLE*, METARECORD* record, int, LPARAM found) {
    auto& texts = *reinterpret_cast<std::vector<std::string>*>(found);
    const auto* words = reinterpret_cast<const WORD*>(record->rdParm);
    if (record->rdFunction == META_TEXTOUT) {
        texts.emplace_back(reinterpret_cast<const char*>(words + 1), words[0]);
    } else if (record->rdFunction == META_EXTTEXTOUT) {
        const int skip = 4 + ((words[3] & (ETO_OPAQUE | ETO_CLIPPED)) ? 4 : 0);
        texts.emplace_back(reinterpret_cast<const char*>(words + skip), words[2]);
    }
    return 1;
}

}  // namespace

std::vector<std::string> clipboard_page_texts() {
    std::vector<std::string> texts;
    // Opening the clipboard before the page is there could keep its writer from putting it there.
    if (!IsClipboardFormatAvailable(CF_METAFILEPICT) || !OpenClipboard(nullptr)) return texts;
    if (HANDLE block = GetClipboardData(CF_METAFILEPICT)) {
        if (auto* picture = static_cast<METAFILEPICT*>(GlobalLock(block))) {
            HDC screen = GetDC(nullptr);
            EnumMetaFile(screen, picture->hMF, collect_page_text, reinterpret_cast<LPARAM>(&texts));
            ReleaseDC(nullptr, screen);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return texts;
}

}  // namespace kov::test
