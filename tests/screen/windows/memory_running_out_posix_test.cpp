// Memory running out at each allocation in turn while windows open, close and change places over screens that share
// local data blocks. Whatever allocation fails, the window stack is either moved or left as it was, the user is told,
// and what the left screen held reaches the screen on top once memory is back.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include <kov/fields.h>
#include <kov/ldb.h>
#include <kov/menus.h>
#include <kov/messages.h>
#include <kov/screens.h>

#include "fields/entry_exit.h"
#include "fields/local_data_blocks.h"
#include "kpl/functions/registry.h"
#include "kpl/trace/trace_hook.h"
#include "menus/menu/manager.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "runtime/scope_guard.h"
#include "screen/windows/extension_hooks.h"
#include "screen/windows/screen_entry.h"
#include "screen/windows/window_close.h"
#include "screen/windows/window_stack.h"
#include "support/allocation/failing_allocator.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

// The module stands for all that closing a screen lets go of.
constexpr const char* fields = R"(
    kpl = """
    proc unused()
        return 0
    """
    field = [{name = "customer", line = 1, column = 1, length = 12, text = "initial", entry_function = "count", exit_function = "count"},
             {name = "city", line = 2, column = 1, length = 12, text = "initial"},
             {name = "lines", line = 3, column = 1, length = 8, elements = 3, text = "initial"}]
)";

const std::vector<std::string> typed = {"Anna Berg", "Oslo", "3", "1", "4"};
constexpr const char* resident[] = {"b"};

// How many times the customer field of each screen was entered and not left since, kept without allocating.
std::array<std::pair<ScreenHandle, int>, 16> entries{};

int count(int, char*, int, int flags) {
    const ScreenHandle screen = current_screen->handle;
    auto slot = std::ranges::find(entries, screen, &std::pair<ScreenHandle, int>::first);
    if (slot == entries.end()) slot = std::ranges::find(entries, std::pair<ScreenHandle, int>{});
    slot->first = screen;
    slot->second += flags & K_ENTRY ? 1 : -1;
    return 0;
}

// Each open screen's field has had its entry and exit function run alike, and once more on entry while it counts as
// entered: none is skipped and none runs twice.
bool entries_balanced() {
    for (const screen_rec* screen : win_open_screens()) {
        const auto slot = std::ranges::find(entries, screen->handle, &std::pair<ScreenHandle, int>::first);
        const int open_entries = slot == entries.end() ? 0 : slot->second;
        if (open_entries != (screen->entered.field_number != 0 ? 1 : 0)) return false;
    }
    return true;
}

// The screens that the database hook was last told closed, kept without allocating.
std::array<ScreenHandle, 16> told_closed{};

int watch_database(DatabaseEvent event, int flags, int, int, const void*) {
    if (event != DatabaseEvent::screen_event || !current_screen || (flags & K_EXPOSE)) return 0;
    const ScreenHandle screen = current_screen->handle;
    const auto told = std::ranges::find(told_closed, screen);
    if (flags & K_EXIT && told == told_closed.end()) *std::ranges::find(told_closed, ScreenHandle{}) = screen;
    if (flags & K_ENTRY && told != told_closed.end()) *told = ScreenHandle{};
    return 0;
}

// No open screen has been told closed to the database hook.
bool none_told_closed() {
    const std::vector<screen_rec*> open = win_open_screens();
    return std::ranges::none_of(
        open, [](const screen_rec* screen) { return std::ranges::count(told_closed, screen->handle) != 0; });
}

// Each record is an allocation of its own.
std::list<int> traced;

int record_trace(int event_class, int event, const void*, int) {
    traced.push_back(event_class * 100 + event);
    return 0;
}

// The names from the base form up.
std::string stack() {
    std::string names;
    for (const screen_rec* screen : win_open_screens()) names += (names.empty() ? "" : " ") + screen->name;
    return names;
}

std::vector<std::string> shown() {
    std::vector<std::string> values = {sm_n_fptr("customer"), sm_n_fptr("city")};
    for (int occurrence = 1; occurrence <= 3; ++occurrence) values.emplace_back(sm_i_fptr("lines", occurrence));
    return values;
}

// As the user does: in the field that the cursor entered.
void type_into_current() {
    if (current_screen->entered.field_number == 0) val_field_entry();
    sm_n_putfield("customer", typed[0].c_str());
    sm_n_putfield("city", typed[1].c_str());
    for (int occurrence = 1; occurrence <= 3; ++occurrence) {
        sm_i_putfield("lines", occurrence, typed[static_cast<std::size_t>(occurrence) + 1].c_str());
    }
}

struct Road {
    const char* what;
    std::function<void()> set_up;  // and types into the screen that the road leaves
    std::function<int()> take;
    std::string taken;              // the stack once the road is taken
    std::vector<std::string> left;  // the stacks it may leave when it fails
    bool twice = false;             // also swept with a second failure soon after the first
};

class MemoryRunningOut : public SessionTest {
protected:
    MemoryRunningOut() {
        define_screen("block", fields);
        EXPECT_GE(sm_ldb_load("block"), 0);
        sm_ldb_state_set("block", LDB_ACTIVE, 1);
        for (const char* name : {"a", "b"}) define_screen(name, fields);
        EXPECT_GE(sm_mnscript_load(MNL_APPLIC, system_menu_script), 0);
        define_screen("m", std::string(fields) + "menu_name = '" + system_main_menu + "'\n");
        install_functions(HookKind::field, {hook_row("count", count)});
        database_hook = watch_database;
    }
    ~MemoryRunningOut() override {
        database_hook = nullptr;
        trace_hook = nullptr;
        sm_unsvscreen(resident, 1);
    }

    // The blocks hold the screens' initial values again, and the base form is open alone.
    static void reset() {
        trace_hook = nullptr;
        win_close_all();
        entries = {};
        told_closed = {};
        sm_unsvscreen(resident, 1);
        for (const char* name : {"customer", "city"}) sm_n_ldb_putfield(name, "block", "initial");
        for (int occurrence = 1; occurrence <= 3; ++occurrence)
            sm_i_ldb_putfield("lines", occurrence, "block", "initial");
        ASSERT_EQ(sm_r_form("a"), 0);
    }
};

const std::vector<Road>& roads() {
    static const std::vector<Road> all = {
        {"a window closes", [] { ASSERT_EQ(sm_r_window("b", 1, 1), 0); }, sm_close_window, "a", {"a b"}, true},
        // A tracer records every event, to the screen's freeing.
        {"a traced window closes",
         [] {
             trace_hook = record_trace;
             ASSERT_EQ(sm_r_window("b", 1, 1), 0);
         },
         sm_close_window,
         "a",
         {"a b"}},
        // Another area lets go of what it hangs on one of the screen's fields.
        {"a window whose field is watched closes",
         [] {
             ASSERT_EQ(sm_r_window("b", 1, 1), 0);
             obj_add_free_callback(*current_screen->field(2), [](object_rec&) { traced.push_back(0); });
         },
         sm_close_window,
         "a",
         {"a b"},
         true},
        // Its menu goes with it, and the menu bar is made again.
        {"a window with a menu closes",
         [] { ASSERT_EQ(sm_r_window("m", 1, 1), 0); },
         sm_close_window,
         "a",
         {"a m"},
         true},
        // The kept record goes back on the stack, a second instance is read and kept as it closes, and the first one
        // closing replaces it.
        {"a kept window closes in place of another",
         [] {
             sm_svscreen(resident, 1);
             ASSERT_EQ(sm_r_window("b", 1, 1), 0);
             ASSERT_EQ(sm_close_window(), 0);
             ASSERT_EQ(sm_r_window("b", 1, 1), 0);
             ASSERT_EQ(sm_r_window("b", 2, 2), 0);
             ASSERT_EQ(sm_close_window(), 0);
         },
         sm_close_window,
         "a",
         {"a b"}},
        {"a window opens", [] {}, [] { return sm_r_window("b", 1, 1); }, "a b", {"a"}},
        // Each screen that closing all of them could not close stays whole; with all closed, the new one may fail.
        {"a form opens in place of all",
         [] { ASSERT_EQ(sm_r_window("b", 1, 1), 0); },
         [] { return sm_r_form("a"); },
         "a",
         {"a b", "a", ""}},
        {"a kept window opens again",
         [] {
             sm_svscreen(resident, 1);
             ASSERT_EQ(sm_r_window("b", 1, 1), 0);
             ASSERT_EQ(sm_close_window(), 0);
         },
         [] { return sm_r_window("b", 1, 1); },
         "a b",
         {"a"}},
        {"a window is selected",
         [] { ASSERT_EQ(sm_r_window("b", 1, 1), 0); },
         [] { return sm_wselect(0) == 0 ? 0 : -1; },
         "b a",
         {"a b"},
         true},
        {"a selection is undone",
         [] {
             ASSERT_EQ(sm_r_window("b", 1, 1), 0);
             ASSERT_EQ(sm_wselect(0), 0);
         },
         sm_wdeselect,
         "a b",
         {"b a"}},
    };
    return all;
}

TEST_F(MemoryRunningOut, WindowsMoveWholeOrNotAtAllAndTheLeftScreensValuesReachTheTop) {
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.what);
        for (long allocation = 1;; ++allocation) {
            SCOPED_TRACE(allocation);
            reset();
            road.set_up();
            type_into_current();
            messages.clear();

            fail_allocation(allocation);
            const int result = road.take();
            const bool failed = stop_failing_allocations();
            const std::string after = stack();
            if (!failed) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(after, road.taken);
                EXPECT_THAT(messages, testing::IsEmpty());
                EXPECT_GT(allocation, 1) << "memory ran out";
                break;
            }
            const bool taken = result == 0 && after == road.taken;
            const bool left = result == -1 && std::ranges::count(road.left, after) == 1;
            const bool told = messages == std::vector<std::string>{sm_msg_get(SM_MALLOC)};
            const bool balanced = entries_balanced() && none_told_closed();
            // The top is whole and entered: current, with its cursor in a field and its module.
            const bool current = current_screen == stack_top &&
                                 (!current_screen || (current_screen->current_element && current_screen->kpl_module &&
                                                      current_screen->has(ScreenFlag::entered)));

            // Taken again once memory is back, the road brings up what the user typed.
            const int again = left ? road.take() : 0;
            if (current_screen && current_screen->has(ScreenFlag::entry_pending))
                scr_refill_if_pending(*current_screen);
            const bool sound = (taken || left) && told && current && balanced && again == 0 && stack() == road.taken &&
                               shown() == typed;
            EXPECT_TRUE(sound) << result << ", " << after << (told ? "" : ", not told once")
                               << (balanced ? "" : ", field functions or database hook unbalanced") << "; again "
                               << again << ", " << stack() << ": " << testing::PrintToString(shown());
            if (!sound) break;
        }
    }
}

TEST_F(MemoryRunningOut, TheScreenBeneathIsEnteredWhenItsRefillRunsOut) {
    reset();
    ASSERT_EQ(sm_r_window("b", 1, 1), 0);
    type_into_current();
    messages.clear();

    const ScopedValue refill_runs_out(
        trace_hook, +[](int event_class, int event, const void*, int) {
            if (event_class == static_cast<int>(TraceClass::ldb) && event == static_cast<int>(LdbTrace::allget)) {
                fail_allocation(1);
            }
            return 0;
        });
    EXPECT_EQ(sm_close_window(), 0);
    EXPECT_TRUE(stop_failing_allocations());
    EXPECT_EQ(stack(), "a");
    EXPECT_NE(current_screen->entered.field_number, 0);
    EXPECT_TRUE(entries_balanced());
    EXPECT_TRUE(current_screen->has(ScreenFlag::entry_pending)) << "refilled at its next chance";
    EXPECT_THAT(messages, testing::ElementsAre(sm_msg_get(SM_MALLOC)));
}

// Memory that runs out again while the first failure is put right is told with it: never twice.
TEST_F(MemoryRunningOut, ASecondFailureIsToldWithTheFirst) {
    constexpr long soon_after = 8;
    for (const Road& road : roads()) {
        if (!road.twice) continue;
        SCOPED_TRACE(road.what);
        for (long first = 1, then = 1;; ++then) {
            SCOPED_TRACE(testing::Message() << first << " and " << then << " after");
            reset();
            road.set_up();
            type_into_current();
            messages.clear();

            fail_allocation(first, then);
            const int result = road.take();
            const int failures = stop_failing_allocations();
            if (failures == 0) break;
            if (failures == 1 || then == soon_after) {
                // The road ran to its end before the second, or the second is no longer soon: the next first failure.
                ++first;
                then = 0;
                continue;
            }
            const std::string after = stack();
            const bool taken = result == 0 && after == road.taken;
            const bool left = result == -1 && std::ranges::count(road.left, after) == 1;
            // Not at all when the second failure was in telling the first: showing a message takes memory too.
            const bool told_once_at_most =
                messages.empty() || messages == std::vector<std::string>{sm_msg_get(SM_MALLOC)};
            const bool sound = (taken || left) && told_once_at_most && current_screen == stack_top;
            EXPECT_TRUE(sound) << result << ", " << after << ": " << testing::PrintToString(messages);
            if (!sound) break;
        }
    }
}

}  // namespace
}  // namespace kov::test
