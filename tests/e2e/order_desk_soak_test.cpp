// Thousands of random keys and clicks on the order desk, its reports and its viewer: it must neither crash nor stop
// answering, and whenever it ends its database holds whole orders only. KOV_SOAK_EVENTS and KOV_SOAK_SEED choose how
// much input and which. A failure names the seed and the input just before it.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "order_desk.h"

namespace kov::test {
namespace {

constexpr int default_events = KOV_SOAK_EVENTS;
constexpr int default_seed = 18;
constexpr int events_between_checks = 10;
constexpr int answer_timeout_ms = 20000;
constexpr size_t events_remembered = 40;
constexpr DWORD input_idle_ms = 1000;

int setting(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

// Keys a user might hit anywhere. Alt+F4 and the menu's Exit may end the program, which then starts again.
const std::vector<int> keys = {
    'A',     'B',       'C',       'E',       'F',       'H',           'I',       'L',       'N',     'O',      'P',
    'S',     'V',       'W',       'X',       'Z',       '0',           '1',       '7',       '9',     VK_SPACE, VK_TAB,
    VK_TAB,  VK_RETURN, VK_RETURN, VK_ESCAPE, VK_ESCAPE, VK_BACK,       VK_DELETE, VK_INSERT, VK_LEFT, VK_RIGHT, VK_UP,
    VK_DOWN, VK_HOME,   VK_END,    VK_PRIOR,  VK_NEXT,   VK_F1,         VK_F2,     VK_F3,     VK_F4,   VK_F5,    VK_F6,
    VK_F7,   VK_F8,     VK_F9,     VK_F10,    VK_OEM_7,  VK_OEM_PERIOD, VK_OEM_2,  VK_APPS};

// A menu of the bar, and a letter that picks one of its items, as a user who knows the menus types them.
const std::vector<int> menus = {'F', 'E', 'V', 'W', 'H'};
const std::vector<int> items = {'C', 'O', 'N', 'I', 'L', 'X', 'S', 'U', 'A', 'P', 'T'};

bool belongs_to(HWND window, const Program& program) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner == GetProcessId(program.process());
}

class Soak : public OrderDesk {
protected:
    std::mt19937 random{static_cast<unsigned>(setting("KOV_SOAK_SEED", default_seed))};
    std::deque<std::string> recent;
    int restarts = 0;
    std::set<std::string> windows_seen;
    int viewer_events = 0;
    int dialog_events = 0;
    int previews = 0;

    // What the input has reached so far: the program's windows by their titles, and the viewer by its status line.
    void look_around() {
        for (const HWND window : child_windows(nullptr)) {
            if (belongs_to(window, program()) && IsWindowVisible(window)) windows_seen.insert(window_text(window));
        }
        if (status_line().starts_with("Page ")) ++viewer_events;
        if (!IsWindowEnabled(frame())) ++dialog_events;
    }

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }

    void remember(const std::string& event) {
        recent.push_back(event);
        if (recent.size() > events_remembered) recent.pop_front();
    }

    std::string history() const {
        std::ostringstream text;
        text << "seed " << setting("KOV_SOAK_SEED", default_seed) << ", last input:";
        for (const std::string& event : recent) text << "\n  " << event;
        return text.str();
    }

    void press_random_key() {
        const int key = keys[below(static_cast<int>(keys.size()))];
        std::vector<int> modifiers;
        const int shape = below(20);
        if (shape == 0) modifiers = {VK_CONTROL};
        if (shape == 1) modifiers = {VK_MENU};
        if (shape == 2 || shape == 3) modifiers = {VK_SHIFT};
        std::ostringstream event;
        event << "key 0x" << std::hex << key;
        for (const int modifier : modifiers) event << " with 0x" << modifier;
        remember(event.str());
        if (modifiers.empty()) {
            press_key(key);
        } else {
            press_key(key, {modifiers.front()});
        }
    }

    void pick_from_menu() {
        const int menu = menus[below(static_cast<int>(menus.size()))];
        const int item = items[below(static_cast<int>(items.size()))];
        std::ostringstream event;
        event << "menu Alt+" << static_cast<char>(menu) << ' ' << static_cast<char>(item);
        remember(event.str());
        press_key(menu, {VK_MENU});
        WaitForInputIdle(program().process(), input_idle_ms);
        press_key(item);
    }

    void settle() const { WaitForInputIdle(program().process(), input_idle_ms); }

    // Clicks the button of the foreground window that shows that text, when there is one.
    void click_button(std::string_view text) {
        const HWND window = GetForegroundWindow();
        if (!belongs_to(window, program())) return;
        if (const HWND button = child_with_text(window, text)) click(button);
    }

    // A few steps with a purpose, so that the noise also reaches orders, their invoices and the reports: out of
    // whatever is open, then an order taken and saved or left, an order opened and its invoice previewed, or a report
    // from the menu.
    void run_an_errand() {
        for (int step = 0; step < 3; ++step) {
            press_key(VK_ESCAPE);
            settle();
        }
        const HWND grid = customer_grid();
        RECT area{};
        if (grid) GetClientRect(grid, &area);
        if (area.right <= 0 || area.bottom <= 0) return;
        click(grid, {area.right / 4, below(area.bottom)});
        settle();
        const int errand = below(3);
        if (errand == 0) {
            const std::vector<std::string> codes = {"DK100", "CH200", "WB100", "LP100", "ZZ999", ""};
            const std::string code = codes[below(static_cast<int>(codes.size()))];
            const std::string quantity = std::to_string(below(12));
            const int ending = below(3);
            remember("errand: new order of " + quantity + " of \"" + code + "\", then " +
                     (ending == 0   ? "Enter"
                      : ending == 1 ? "Save"
                                    : "Escape"));
            press_key(VK_F4);
            settle();
            press_key(VK_TAB);
            press_key(VK_TAB);
            settle();
            type_text(code);
            press_key(VK_TAB);
            settle();
            type_text(quantity);
            press_key(VK_TAB);
            settle();
            if (ending == 0) press_key(VK_RETURN);
            if (ending == 1) click_button("Save");
            if (ending == 2) press_key(VK_ESCAPE);
        } else if (errand == 1) {
            remember("errand: open an order and preview its invoice");
            std::vector<HWND> grids = child_windows(customers(), "KOVGRID");
            if (grids.size() != 2) return;
            std::ranges::sort(grids, {}, [](HWND one) {
                RECT place{};
                GetWindowRect(one, &place);
                return place.top;
            });
            GetClientRect(grids.back(), &area);
            if (area.right <= 0 || area.bottom <= 0) return;
            double_click(grids.back(), {area.right / 4, below(area.bottom)});
            settle();
            click_button("Preview");
            settle();
            if (status_line().starts_with("Page ")) ++previews;
        } else {
            const int item = below(2) == 0 ? 'I' : 'L';
            remember(std::string("errand: File, ") + (item == 'I' ? "Print Invoice" : "Customer List"));
            press_key('F', {VK_MENU});
            settle();
            press_key(item);
        }
        settle();
    }

    void click_somewhere() {
        std::vector<HWND> windows;
        for (const HWND window : child_windows(nullptr)) {
            if (belongs_to(window, program())) windows.push_back(window);
        }
        if (windows.empty()) return;
        const HWND window = windows[below(static_cast<int>(windows.size()))];
        RECT area{};
        GetClientRect(window, &area);
        if (area.right <= 0 || area.bottom <= 0) return;
        const POINT point{below(area.right), below(area.bottom)};
        const int kind = below(10);
        std::ostringstream event;
        event << (kind == 0   ? "right click"
                  : kind == 1 ? "double click"
                              : "click")
              << " at " << point.x << ',' << point.y << " in \"" << window_text(window) << "\" ("
              << window_class(window) << ')';
        remember(event.str());
        if (kind == 0) {
            click(window, point, Button::right);
        } else if (kind == 1) {
            double_click(window, point);
        } else {
            click(window, point);
        }
    }

    // Every order has its lines and adds up to them, and every line belongs to an order.
    ::testing::AssertionResult orders_whole() const {
        const std::string found = ask_database(R"(
proc check()
    vars bare, stray, wrong
    dbms alias bare
    sql select count(*) from orders o where not exists (select * from order_lines l where l.order_no = o.order_no)
    dbms alias stray
    sql select count(*) from order_lines l where not exists (select * from orders o where o.order_no = l.order_no)
    dbms alias wrong
    sql select count(*) from orders o where o.net <> \
        (select sum(l.quantity * l.price) from order_lines l where l.order_no = o.order_no)
    dbms alias
    call report(bare ## " without lines, " ## stray ## " stray lines, " ## wrong ## " not adding up")
)");
        if (found == "0 without lines, 0 stray lines, 0 not adding up\r\n") return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "orders: " << found << history();
    }

    // Closes what the input left open, as a user would at the end of the day: answers a question yes or OK, steps
    // out of menus and other windows with Escape, and quits from the frame. False when it will not end.
    bool close_the_desk() {
        constexpr int attempts = 20;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (program().exit_code()) return *program().exit_code() == 0;
            if (const HWND box = program().window("#32770")) {
                HWND answer = nullptr;
                for (const char* label : {"&Yes", "Yes", "OK", "&No", "Cancel"}) {
                    if (!answer) answer = child_with_text(box, label);
                }
                if (answer) {
                    click(answer);
                } else {
                    PostMessageA(box, WM_CLOSE, 0, 0);
                }
            } else if (GetForegroundWindow() != frame() && belongs_to(GetForegroundWindow(), program())) {
                press_key(VK_ESCAPE);
            } else if (attempt % 2 == 0) {
                press_key(VK_ESCAPE);
                press_key(VK_ESCAPE);
            } else {
                press_key('F', {VK_MENU});
                settle();
                press_key('X');
                (void)wait_until(
                    [&] { return program().exit_code().has_value() || program().window("#32770") != nullptr; });
            }
            WaitForInputIdle(program().process(), input_idle_ms);
        }
        return false;
    }

    // The program still runs and its frame answers; one that ended by the user's wish is started again.
    ::testing::AssertionResult still_well() {
        DWORD_PTR result = 0;
        const bool answers = SendMessageTimeoutA(frame(), WM_NULL, 0, 0, SMTO_NORMAL, answer_timeout_ms, &result);
        const bool on_its_way_out = !IsWindow(frame()) || program().exit_code();
        if (!answers && !on_its_way_out) return ::testing::AssertionFailure() << "it stopped answering; " << history();
        if (!on_its_way_out) return ::testing::AssertionSuccess();

        if (!wait_until([&] { return program().exit_code().has_value(); }))
            return ::testing::AssertionFailure() << "it closed its frame but did not end; " << history();
        if (const DWORD code = *program().exit_code(); code != 0)
            return ::testing::AssertionFailure() << "it ended with " << code << "; " << history();
        if (const auto whole = orders_whole(); !whole) return whole;
        remember("(it ended, and starts again)");
        ++restarts;
        start(false);
        if (::testing::Test::HasFatalFailure()) return ::testing::AssertionFailure() << "it did not start again";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(Soak, TakesThousandsOfRandomKeysAndClicks) {
    ASSERT_NO_FATAL_FAILURE(start());
    const int events = setting("KOV_SOAK_EVENTS", default_events);
    for (int event = 0; event < events; ++event) {
        const int kind = below(40);
        if (kind == 0) {
            run_an_errand();
        } else if (kind < 20) {
            press_random_key();
        } else if (kind < 24) {
            pick_from_menu();
        } else {
            click_somewhere();
        }
        // Give it the time to react, so that the input reaches the windows that it opens.
        WaitForInputIdle(program().process(), input_idle_ms);
        look_around();
        if (event % events_between_checks == events_between_checks - 1) {
            ASSERT_TRUE(still_well());
        }
    }
    ASSERT_TRUE(still_well());
    ASSERT_TRUE(close_the_desk()) << "it would not end; " << history();
    ASSERT_TRUE(orders_whole());
    std::cout << events << " keys and clicks; the user closed the desk " << restarts
              << " times; the viewer was up after " << viewer_events << " of them, a dialog after " << dialog_events
              << "; " << previews << " invoices previewed; windows seen:";
    for (const std::string& title : windows_seen) std::cout << " \"" << title << '"';
    std::cout << '\n';
}

}  // namespace
}  // namespace kov::test
