// Thousands of random keys and clicks on the order desk: it must neither crash nor stop answering. The test is long,
// so it is left out of the usual run; run it with --gtest_also_run_disabled_tests, and set KOV_SOAK_EVENTS and
// KOV_SOAK_SEED to choose how much input and which. A failure names the seed and the input just before it.
#include <cstdlib>
#include <deque>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "order_desk.h"

namespace kov::test {
namespace {

constexpr int default_events = 3000;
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
    'A',       'B',       'C',       'E',       'F',     'H',       'N',           'O',      'S',      'V',
    'W',       'X',       'Z',       '0',       '1',     '7',       '9',           VK_SPACE, VK_TAB,   VK_TAB,
    VK_RETURN, VK_RETURN, VK_ESCAPE, VK_ESCAPE, VK_BACK, VK_DELETE, VK_INSERT,     VK_LEFT,  VK_RIGHT, VK_UP,
    VK_DOWN,   VK_HOME,   VK_END,    VK_PRIOR,  VK_NEXT, VK_F1,     VK_F2,         VK_F3,    VK_F4,    VK_F5,
    VK_F6,     VK_F7,     VK_F8,     VK_F9,     VK_F10,  VK_OEM_7,  VK_OEM_PERIOD, VK_OEM_2, VK_APPS};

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
        remember("(it ended, and starts again)");
        ++restarts;
        start(false);
        if (::testing::Test::HasFatalFailure()) return ::testing::AssertionFailure() << "it did not start again";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(Soak, DISABLED_TakesThousandsOfRandomKeysAndClicks) {
    ASSERT_NO_FATAL_FAILURE(start());
    const int events = setting("KOV_SOAK_EVENTS", default_events);
    for (int event = 0; event < events; ++event) {
        if (below(5) < 3) {
            press_random_key();
        } else {
            click_somewhere();
        }
        // Give it the time to react, so that the input reaches the windows that it opens.
        WaitForInputIdle(program().process(), input_idle_ms);
        if (event % events_between_checks == events_between_checks - 1) {
            ASSERT_TRUE(still_well());
        }
    }
    ASSERT_TRUE(still_well());
    std::cout << events << " keys and clicks; the user closed the desk " << restarts << " times\n";
}

}  // namespace
}  // namespace kov::test
