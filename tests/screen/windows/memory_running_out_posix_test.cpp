// Memory running out at each allocation in turn while windows open, close and change places over screens that share
// local data blocks. Whatever allocation fails, the window stack is either moved or left as it was, the user is told,
// and what the left screen held reaches the screen on top once memory is back.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <kov/cursor.h>
#include <kov/dialogue.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/kpl.h>
#include <kov/ldb.h>
#include <kov/menus.h>
#include <kov/messages.h>
#include <kov/mouse.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "fields/entry_exit.h"
#include "fields/local_data_blocks.h"
#include "kovpack/compilers.h"
#include "kpl/functions/registry.h"
#include "kpl/functions/rows.h"
#include "kpl/trace/trace_hook.h"
#include "menus/menu/manager.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/format.h"
#include "runtime/scope_guard.h"
#include "screen/dialogue/screen_manager.h"
#include "screen/windows/extension_hooks.h"
#include "screen/windows/resident_screens.h"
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
    entry_function = "count_screen"
    exit_function = "count_screen"
    kpl = """
    call module_ran()
    proc unused()
        return 0
    """
    field = [{name = "customer", line = 1, column = 1, length = 12, text = "initial", entry_function = "count", exit_function = "count"},
             {name = "city", line = 2, column = 1, length = 12, text = "initial"},
             {name = "lines", line = 3, column = 1, length = 8, elements = 3, text = "initial"}]
)";

// A bar with a submenu: a menu to install and free as the screen that names it opens and closes, small enough that
// memory can run out at each of its allocations in turn with a second failure after each.
constexpr const char* menus = R"(
    [[menu]]
    name = "bar"
    item = [{name = "file", label = "&File", submenu = "file"}, {name = "print", label = "&Print", control = "^print"}]
    [[menu]]
    name = "file"
    item = [{name = "save", label = "&Save", control = "^save"}]
)";

const std::vector<std::string> typed = {"Anna Berg", "Oslo", "3", "1", "4"};
constexpr const char* resident[] = {"b"};
constexpr const char* resident_greeting[] = {"greeting"};

// Leaves "b" resident and open from its kept record, over which a second instance was read and kept as it closed.
void open_b_over_its_kept_second_instance() {
    sm_svscreen(resident, 1);
    ASSERT_EQ(sm_r_window("b", 1, 1), 0);
    ASSERT_EQ(sm_close_window(), 0);
    ASSERT_EQ(sm_r_window("b", 1, 1), 0);
    ASSERT_EQ(sm_r_window("b", 2, 2), 0);
    ASSERT_EQ(sm_close_window(), 0);
}

// How many times something of each screen was entered and not left since, kept without allocating.
class EntryCounts {
public:
    // Counts an entry to the current screen's, or a leaving, by the hook's flags.
    void count(int flags) {
        const ScreenHandle screen = current_screen->handle;
        auto slot = std::ranges::find(slots_, screen, &std::pair<ScreenHandle, int>::first);
        if (slot == slots_.end()) slot = std::ranges::find(slots_, std::pair<ScreenHandle, int>{});
        slot->first = screen;
        slot->second += flags & K_ENTRY ? 1 : -1;
    }
    int open(ScreenHandle screen) const {
        const auto slot = std::ranges::find(slots_, screen, &std::pair<ScreenHandle, int>::first);
        return slot == slots_.end() ? 0 : slot->second;
    }

private:
    std::array<std::pair<ScreenHandle, int>, 16> slots_{};
};

// Of the customer field of each screen.
EntryCounts entries;

int count(int, char*, int, int flags) {
    entries.count(flags);
    return 0;
}

// Of each screen.
EntryCounts screen_entries;

int count_screen(char*, int flags) {
    screen_entries.count(flags);
    return 0;
}

// A screen function that greets the user and gives the screen a menu bar, as applications do.
int greet(char* name, int flags) {
    count_screen(name, flags);
    if (flags == K_ENTRY) {
        sm_d_msg_line("Welcome", 0);
        sm_menu_install(MNS_SCREEN, MNL_APPLIC, nullptr, "bar");
    }
    return 0;
}

// A screen function whose calls fail as applications' calls do, with no memory running out: a window that is not
// there, a menu and a procedure that are not there.
int persevere(char* name, int flags) {
    count_screen(name, flags);
    if (flags == K_ENTRY) {
        EXPECT_EQ(sm_r_window("missing", 1, 1), -2);
        EXPECT_EQ(sm_menu_install(MNS_SCREEN, MNL_APPLIC, nullptr, "missing"), MNERR_MENU);
        EXPECT_NE(sm_kplcall("missing()"), 0);
        sm_d_msg_line("Welcome", 0);
    }
    return 0;
}

// Each open screen has had its entry and exit function run alike, and once more on entry while it counts as entered.
bool screens_balanced() {
    for (const screen_rec* screen : win_open_screens()) {
        if (screen_entries.open(screen->handle) != (screen->has(ScreenFlag::entered) ? 1 : 0)) return false;
    }
    return true;
}

// Each open screen's field has had its entry and exit function run alike, and once more on entry while it counts as
// entered: none is skipped and none runs twice.
bool entries_balanced() {
    for (const screen_rec* screen : win_open_screens()) {
        if (entries.open(screen->handle) != (screen->entered.field_number != 0 ? 1 : 0)) return false;
    }
    return true;
}

// The screens that the database hook was last told closed, kept without allocating.
std::array<ScreenHandle, 16> told_closed{};

// The screens that the database hook was last told covered, kept without allocating.
std::array<ScreenHandle, 16> told_covered{};

// Notes in `list` what `adds` tells of the current screen, and forgets it again on `removes`.
void note_screen_event(std::array<ScreenHandle, 16>& list, int flags, int adds, int removes) {
    const ScreenHandle screen = current_screen->handle;
    const auto told = std::ranges::find(list, screen);
    if ((flags & adds) == adds && told == list.end()) *std::ranges::find(list, ScreenHandle{}) = screen;
    if ((flags & removes) == removes && told != list.end()) *told = ScreenHandle{};
}

// How many screens of each name the database hook was told entered and not left since, kept without allocating. The
// hook knows a screen by its name alone.
std::array<std::pair<std::array<char, 8>, int>, 8> told_entered{};
// Entries told while as many screens of the name as are open had been told entered and not left.
int told_twice = 0;

std::array<char, 8> short_name(const screen_rec& screen) {
    std::array<char, 8> name{};
    screen.name.copy(name.data(), name.size() - 1);
    return name;
}

int open_named(const std::array<char, 8>& name) {
    int open = 0;
    for (const screen_rec* screen = stack_top; screen; screen = screen->below) open += short_name(*screen) == name;
    return open;
}

void hear_entry_and_exit(int flags) {
    if (flags & K_EXPOSE) return;
    const std::array<char, 8> name = short_name(*current_screen);
    auto slot = std::ranges::find(told_entered, name, &std::pair<std::array<char, 8>, int>::first);
    if (slot == told_entered.end())
        slot = std::ranges::find(told_entered, std::array<char, 8>{}, &std::pair<std::array<char, 8>, int>::first);
    slot->first = name;
    if (flags & K_ENTRY && ++slot->second > open_named(name)) ++told_twice;
    if (flags & K_EXIT && slot->second > 0) --slot->second;
}

// How many times a screen's module ran, for the one test that watches it.
int module_runs = 0;

int module_ran() {
    ++module_runs;
    return 0;
}

int watch_database(DatabaseEvent event, int flags, int, int, const void*) {
    if (event != DatabaseEvent::screen_event || !current_screen) return 0;
    hear_entry_and_exit(flags);
    if (flags & K_EXPOSE) {
        note_screen_event(told_covered, flags, K_EXPOSE | K_EXIT, K_EXPOSE | K_ENTRY);
        return 0;
    }
    const ScreenHandle screen = current_screen->handle;
    const auto told = std::ranges::find(told_closed, screen);
    if (flags & K_EXIT && told == told_closed.end()) *std::ranges::find(told_closed, ScreenHandle{}) = screen;
    if (flags & K_ENTRY && told != told_closed.end()) *told = ScreenHandle{};
    return 0;
}

// No open screen has been told closed to the database hook, and the one on top was not left told covered.
bool none_told_closed() {
    const std::vector<screen_rec*> open = win_open_screens();
    return std::ranges::none_of(
               open, [](const screen_rec* screen) { return std::ranges::count(told_closed, screen->handle) != 0; }) &&
           (!current_screen || std::ranges::count(told_covered, current_screen->handle) == 0);
}

// The screen menu in force, if any, is one that a screen on the stack holds: nothing is left of a screen that has gone,
// whether it closed or failed to open.
bool no_menu_outlives_its_screen() {
    const menu_install_rec* const in_force = menu_get_install(MNS_SCREEN);
    const std::vector<screen_rec*> open = win_open_screens();
    return !in_force || std::ranges::any_of(open, [in_force](const screen_rec* screen) {
        return menu_install_of(*screen) == in_force;
    });
}

// Each record is an allocation of its own.
std::list<int> traced;

int record_trace(int event_class, int event, const void*, int) {
    traced.push_back(event_class * 100 + event);
    return 0;
}

// A tracer under which memory runs out as the fields are stored into the local data blocks.
int store_runs_out(int event_class, int event, const void*, int) {
    if (event_class == static_cast<int>(TraceClass::ldb) && event == static_cast<int>(LdbTrace::lstore)) {
        fail_allocation(1);
    }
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

// Made before memory runs out, held exactly: the image is read to its end only.
const std::vector<char>& image_of_a_screen() {
    static const std::vector<char> image = [] {
        const std::string compiled = compile_screen(fields);
        return std::vector<char>(compiled.begin(), compiled.end());
    }();
    return image;
}

struct Road {
    const char* what;
    std::function<void()> set_up;  // and types into the screen that the road leaves
    std::function<int()> take;
    std::string taken;                // the stack once the road is taken
    std::vector<std::string> left;    // the stacks it may leave when it fails
    long twice = 0;                   // also swept with a second failure up to this many allocations after the first
    bool whole = false;               // fails whenever memory runs out on it, never goes on after telling
    std::vector<int> answers = {-1};  // what it may answer when it fails
};

// An open that memory cuts short answers as the reader answers its failures: -3 once a window had been made for the
// screen, else -5.
const std::vector<int> window_not_opened = {-3, -5};

class MemoryRunningOut : public SessionTest {
protected:
    MemoryRunningOut() {
        define_screen("block", fields);
        EXPECT_GE(sm_ldb_load("block"), 0);
        sm_ldb_state_set("block", LDB_ACTIVE, 1);
        for (const char* name : {"a", "b"}) define_screen(name, fields);
        define_memory_image("menus", pack::compile_menus({"menus", menus}));
        EXPECT_GE(sm_mnscript_load(MNL_APPLIC, "menus"), 0);
        define_screen("m", std::string(fields) + "menu_name = 'bar'\n");
        std::string greeting = fields;
        for (const char* function : {"entry_function = \"count_screen\"", "exit_function = \"count_screen\""}) {
            const std::string_view line = function;
            greeting.replace(greeting.find(line), line.size(),
                             std::string(line.substr(0, line.find('"'))) + "\"greet\"");
        }
        define_screen("greeting", greeting);
        install_functions(HookKind::field, {hook_row("count", count)});
        install_functions(HookKind::screen, {hook_row("count_screen", count_screen), hook_row("greet", greet),
                                             hook_row("persevere", persevere)});
        install_kpl_functions({KPL_FUNCTION(module_ran, "()")});
        database_hook = watch_database;
    }
    ~MemoryRunningOut() override {
        database_hook = nullptr;
        trace_hook = nullptr;
        sm_unsvscreen(resident, 1);
        sm_unsvscreen(resident_greeting, 1);
    }

    // The blocks hold the screens' initial values again, and the base form is open alone.
    static void reset() {
        trace_hook = nullptr;
        win_close_all();
        entries = {};
        screen_entries = {};
        told_closed = {};
        told_covered = {};
        told_entered = {};
        told_twice = 0;
        sm_unsvscreen(resident, 1);
        sm_unsvscreen(resident_greeting, 1);
        for (const char* name : {"customer", "city"}) sm_n_ldb_putfield(name, "block", "initial");
        for (int occurrence = 1; occurrence <= 3; ++occurrence)
            sm_i_ldb_putfield("lines", occurrence, "block", "initial");
        ASSERT_EQ(sm_r_form("a"), 0);
    }
};

const std::vector<Road>& roads() {
    static const std::vector<Road> all = {
        {"a window closes", [] { ASSERT_EQ(sm_r_window("b", 1, 1), 0); }, sm_close_window, "a", {"a b"}, 8},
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
         8},
        // Its menu goes with it, and the menu bar is made again. A second failure as late as 12 after the first reaches
        // the menus as they are freed.
        {"a window with a menu closes",
         [] { ASSERT_EQ(sm_r_window("m", 1, 1), 0); },
         sm_close_window,
         "a",
         {"a m"},
         12},
        // The kept record goes back on the stack, a second instance is read and kept as it closes, and the first one
        // closing replaces it.
        {"a kept window closes in place of another",
         open_b_over_its_kept_second_instance,
         sm_close_window,
         "a",
         {"a b"}},
        // The submenu on top is closed first, then the window beneath it.
        {"a window closes under a submenu",
         [] {
             ASSERT_EQ(sm_r_window("b", 1, 1), 0);
             ASSERT_EQ(sm_r_window("b", 2, 2), 0);
             current_screen->flags.set(ScreenFlag::submenu);
             win_submenu_depth = 1;
         },
         sm_close_window,
         "a",
         {"a b b", "a b"},
         8},
        // With a second failure only as the one with a menu opens, which does all that this one does, and more.
        {"a window opens", [] {}, [] { return sm_r_window("b", 1, 1); }, "a b", {"a"}, 0, true, window_not_opened},
        {"a window with a menu opens",
         [] {},
         [] { return sm_r_window("m", 1, 1); },
         "a m",
         {"a"},
         12,
         true,
         window_not_opened},
        // Its entry function's calls tell the user themselves, and the open fails all the same: the screen goes
        // with the menu bar they gave it.
        {"a window that greets the user opens",
         [] {},
         [] { return sm_r_window("greeting", 1, 1); },
         "a greeting",
         {"a"},
         0,
         true,
         window_not_opened},
        {"a kept window that greets the user opens again",
         [] {
             sm_svscreen(resident_greeting, 1);
             ASSERT_EQ(sm_r_window("greeting", 1, 1), 0);
             ASSERT_EQ(sm_close_window(), 0);
         },
         [] { return sm_r_window("greeting", 1, 1); },
         "a greeting",
         {"a"},
         8,
         true,
         window_not_opened},
        // Each screen that closing all of them could not close stays whole; with all closed, the new one may fail.
        {"a form opens in place of all",
         [] { ASSERT_EQ(sm_r_window("b", 1, 1), 0); },
         [] { return sm_r_form("a"); },
         "a",
         {"a b", "a", ""},
         8,
         false,
         {-5}},
        // An image over which memory lets no stream be made answers as a damaged file; once read, as the others.
        {"a window opens from its image",
         [] { image_of_a_screen(); },
         [] { return sm_d_window(image_of_a_screen().data(), 1, 1); },
         "a ",
         {"a"},
         0,
         true,
         {-1, -3, -5}},
        {"a kept window opens again",
         [] {
             sm_svscreen(resident, 1);
             ASSERT_EQ(sm_r_window("b", 1, 1), 0);
             ASSERT_EQ(sm_close_window(), 0);
         },
         [] { return sm_r_window("b", 1, 1); },
         "a b",
         {"a"},
         8,
         true,
         window_not_opened},
        {"a window is selected",
         [] { ASSERT_EQ(sm_r_window("b", 1, 1), 0); },
         [] { return sm_wselect(0) == 0 ? 0 : -1; },
         "b a",
         {"a b"},
         8},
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
        std::vector<int> answered;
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
            const bool taken = result == 0 && after == road.taken && !road.whole;
            const bool left =
                std::ranges::count(road.answers, result) == 1 && std::ranges::count(road.left, after) == 1;
            if (left && std::ranges::count(answered, result) == 0) answered.push_back(result);
            const bool told = messages == std::vector<std::string>{sm_msg_get(SM_MALLOC)};
            const bool nothing_left = no_menu_outlives_its_screen();
            const bool balanced = entries_balanced() && screens_balanced() && none_told_closed();
            // The top is whole: current, with its cursor in a field and its module. It is entered, unless memory ran
            // out before its entry function could run (the screens' functions balance).
            const bool current = current_screen == stack_top &&
                                 (!current_screen || (current_screen->current_element && current_screen->kpl_module));

            // Taken again once memory is back, the road brings up what the user typed.
            const int again = left ? road.take() : 0;
            if (current_screen && current_screen->has(ScreenFlag::entry_pending))
                scr_refill_if_pending(*current_screen);
            const bool sound = (taken || left) && told && nothing_left && current && balanced && again == 0 &&
                               stack() == road.taken && shown() == typed && told_twice == 0;
            EXPECT_TRUE(sound) << result << ", " << after << (told ? "" : ", not told once")
                               << (nothing_left ? "" : ", a menu outlives its screen")
                               << (current ? "" : ", the top not whole")
                               << (balanced ? "" : ", screen or field functions or database hook unbalanced")
                               << (told_twice == 0 ? "" : ", the database hook told an entry twice") << "; again "
                               << again << ", " << stack() << ": " << testing::PrintToString(shown());
            if (!sound) break;
        }
        // Each answer of a failed open comes on its road: before a window was made for the screen, and after.
        if (road.answers.size() > 1) {
            EXPECT_THAT(answered, testing::UnorderedElementsAreArray(road.answers));
        }
    }
}

// A kept screen whose opening memory cut short after its module ran is kept again with the module, which the next

// Failures that application code meets and handles as its screen opens are no lack of memory: the open goes on, read
// or kept, and the user hears only of what was not found.
TEST_F(MemoryRunningOut, AnOpenGoesOnAfterFailuresItsFunctionsHandle) {
    std::string patient = fields;
    patient.replace(patient.find("entry_function = \"count_screen\""),
                    std::string_view("entry_function = \"count_screen\"").size(), "entry_function = \"persevere\"");
    patient.replace(patient.find("call module_ran()"), std::string_view("call module_ran()").size(),
                    "call module_ran()\n    call sm_r_window(\"missing\", 1, 1)");
    define_screen("patient", patient);
    constexpr const char* kept[] = {"patient"};
    const ScopeExit drop([&kept] { sm_unsvscreen(kept, 1); });
    const std::string not_found = format_text("%s (missing)", sm_msg_get(SM_SCREEN_NOT_FOUND));
    for (const bool resident_screen : {false, true}) {
        SCOPED_TRACE(resident_screen ? "kept" : "read");
        reset();
        if (resident_screen) {
            sm_svscreen(kept, 1);
            ASSERT_EQ(sm_r_window("patient", 1, 1), 0);
            ASSERT_EQ(sm_close_window(), 0);
            ASSERT_NE(scr_resident_kept("patient"), nullptr);
        }
        messages.clear();

        EXPECT_EQ(sm_r_window("patient", 1, 1), 0);
        EXPECT_EQ(stack(), "a patient");
        EXPECT_TRUE(current_screen->has(ScreenFlag::entered));
        EXPECT_TRUE(screens_balanced());
        EXPECT_THAT(messages, testing::Contains(not_found).Times(2));
        EXPECT_THAT(messages, testing::Not(testing::Contains(sm_msg_get(SM_MALLOC))));
    }
}

// opening does not run a second time; the database hook hears it leave in between.
TEST_F(MemoryRunningOut, AKeptScreenOpenedAgainAfterItsEntryRanOutRunsItsModuleOnce) {
    int cut_short_after_the_module = 0;
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        reset();
        sm_svscreen(resident, 1);
        ASSERT_EQ(sm_r_window("b", 1, 1), 0);
        ASSERT_EQ(sm_close_window(), 0);
        module_runs = 0;

        fail_allocation(allocation);
        const int result = sm_r_window("b", 1, 1);
        if (!stop_failing_allocations()) break;
        EXPECT_EQ(told_twice, 0);
        if (result == 0 || module_runs != 1 || !scr_resident_kept("b")) continue;

        ++cut_short_after_the_module;
        ASSERT_EQ(sm_r_window("b", 1, 1), 0);
        EXPECT_EQ(module_runs, 1);
        EXPECT_NE(current_screen->kpl_module, nullptr);
        EXPECT_EQ(told_twice, 0);
    }
    EXPECT_GT(cut_short_after_the_module, 0);
}

// A kept screen whose opening memory cuts short is kept again with what the user left in it, also when memory runs
// out again as it leaves the stack: the next opening shows it, not the screen as read from its file.
TEST_F(MemoryRunningOut, AKeptScreenThatCouldNotOpenKeepsWhatTheUserLeftInIt) {
    define_screen("k", R"(field = [{name = "remark", line = 1, column = 1, length = 12, text = "initial"}])");
    constexpr const char* kept[] = {"k"};
    const ScopeExit drop([&kept] { sm_unsvscreen(kept, 1); });
    constexpr long soon = 8;
    for (long first = 1, then = 1;; ++then) {
        SCOPED_TRACE(testing::Message() << first << " and " << then << " after");
        reset();
        sm_unsvscreen(kept, 1);
        sm_svscreen(kept, 1);
        ASSERT_EQ(sm_r_window("k", 1, 1), 0);
        sm_n_putfield("remark", "Anna Berg");
        ASSERT_EQ(sm_close_window(), 0);

        fail_allocation(first, then);
        const int result = sm_r_window("k", 1, 1);
        const int failures = stop_failing_allocations();
        if (failures == 0) break;
        if (result != 0) {
            EXPECT_EQ(stack(), "a");
            ASSERT_EQ(sm_r_window("k", 1, 1), 0);
        }
        EXPECT_STREQ(sm_n_fptr("remark"), "Anna Berg");
        if (then == soon || failures == 1) {
            ++first;
            then = 0;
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

// The screen whose store into the local data blocks runs out, as a window opens over it or as it closes, stays on top,
// entered again, with what the user typed, and the user is told once; taken again, the road brings the values up.
TEST_F(MemoryRunningOut, AScreenWhoseStoreRunsOutStaysEnteredWithWhatWasTyped) {
    const struct {
        const char* what;
        std::function<void()> set_up;
        std::function<int()> take;
        std::string left;
        std::string taken;
        int refused;  // before any window was made
    } cases[] = {
        {"a window opens over it", [] {}, [] { return sm_r_window("b", 1, 1); }, "a", "a b", -5},
        {"it closes", [] { ASSERT_EQ(sm_r_window("b", 1, 1), 0); }, sm_close_window, "a b", "a", -1},
    };
    for (const auto& road : cases) {
        SCOPED_TRACE(road.what);
        reset();
        road.set_up();
        type_into_current();
        messages.clear();

        {
            const ScopedValue tracer(trace_hook, store_runs_out);
            EXPECT_EQ(road.take(), road.refused);
            EXPECT_EQ(stop_failing_allocations(), 1);
        }
        EXPECT_EQ(stack(), road.left);
        EXPECT_THAT(messages, testing::ElementsAre(sm_msg_get(SM_MALLOC)));
        EXPECT_NE(current_screen->entered.field_number, 0) << "entered again";
        EXPECT_TRUE(entries_balanced());
        EXPECT_EQ(shown(), typed);

        EXPECT_EQ(road.take(), 0);
        EXPECT_EQ(stack(), road.taken);
        if (current_screen->has(ScreenFlag::entry_pending)) scr_refill_if_pending(*current_screen);
        EXPECT_EQ(shown(), typed);
    }
}

// A screen that stays on top because memory refused to cover it or to move it is entered again at once as it was: its
// tab card, grid, group, grid row and field, not only some of them with the rest left to the next key.
TEST_F(MemoryRunningOut, AScreenThatStaysOnTopIsEnteredAgainWhole) {
    define_screen("g", R"toml(
        [[box]]
        type = "tab_control"
        line = 1
        column = 0
        lines = 9
        columns = 30
        members = ["card"]
        [[box]]
        type = "grid"
        line = 3
        column = 2
        lines = 4
        columns = 12
        members = ["cell"]
        card = "card"
        [[group]]
        members = ["cell"]
        choice = "any"
        [[field]]
        name = "customer"
        line = 0
        column = 0
        length = 12
        [[field]]
        name = "card"
        type = "tab_card"
        text = "Card"
        [[field]]
        name = "cell"
        type = "list_box"
        length = 5
        text = ["a", "b"]
        )toml");
    const struct {
        const char* what;
        std::function<int()> take;
        int refused;  // before any window was made
    } cases[] = {
        {"a window opens over it", [] { return sm_r_window("b", 1, 1); }, -5},
        {"the window beneath is selected", [] { return sm_wselect(0); }, -1},
    };
    for (const auto& road : cases) {
        SCOPED_TRACE(road.what);
        reset();
        ASSERT_EQ(sm_r_window("g", 1, 1), 0);
        ASSERT_EQ(sm_n_gofield("cell"), 0);
        sm_input(IN_AUTO);
        const EnteredState entered = current_screen->entered;
        ASSERT_NE(entered.tab_card, nullptr);
        ASSERT_NE(entered.grid_row, 0);
        messages.clear();

        {
            const ScopedValue tracer(trace_hook, store_runs_out);
            EXPECT_EQ(road.take(), road.refused);
            EXPECT_EQ(stop_failing_allocations(), 1);
        }
        EXPECT_EQ(stack(), "a g");
        EXPECT_THAT(messages, testing::ElementsAre(sm_msg_get(SM_MALLOC)));
        const EnteredState& again = current_screen->entered;
        EXPECT_EQ(again.tab_card, entered.tab_card);
        EXPECT_EQ(again.grid, entered.grid);
        EXPECT_EQ(again.grid_row, entered.grid_row);
        EXPECT_EQ(again.group, entered.group);
        EXPECT_EQ(again.field_number, entered.field_number);
    }
}

// A selection that memory refuses leaves the one before it as the selection to undo.
TEST_F(MemoryRunningOut, ARefusedSelectionLeavesTheOneBeforeToUndo) {
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        reset();
        ASSERT_EQ(sm_r_window("b", 1, 1), 0);
        ASSERT_EQ(sm_wselect(0), 0);

        fail_allocation(allocation);
        const int result = sm_wselect(0);
        if (!stop_failing_allocations()) break;
        // Memory that ran out once the windows had moved is told with a selection made.
        if (result == 0) continue;
        EXPECT_EQ(stack(), "b a");
        EXPECT_EQ(sm_wdeselect(), 0);
        EXPECT_EQ(stack(), "a b");
    }
}

// A rotation that memory refuses leaves the ring as it was: in a full ring, the oldest selection can still be undone.
TEST_F(MemoryRunningOut, ARefusedRotationLeavesTheOldestSelectionToUndo) {
    define_screen("c", fields);
    int refused = 0;
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        reset();
        ASSERT_EQ(sm_r_window("b", 1, 1), 0);
        sm_setsibling();
        ASSERT_EQ(sm_r_window("c", 2, 2), 0);
        ASSERT_EQ(sm_wselect(1), 1);
        for (int count = 1; count < 21; ++count) ASSERT_EQ(sm_wselect(2), 2);

        fail_allocation(allocation);
        const int result = sm_wrotate(1);
        if (!stop_failing_allocations()) break;
        // Memory that ran out once the windows had moved is told with a rotation made.
        if (stack() != "a c b") continue;
        ++refused;
        EXPECT_EQ(result, -1);
        for (int count = 1; count < 21; ++count) ASSERT_EQ(sm_wdeselect(), -1);
        EXPECT_EQ(sm_wdeselect(), 0);
        EXPECT_EQ(stack(), "a b c");
    }
    EXPECT_GT(refused, 0);
}

// The markers that show a window being moved from the keyboard are windows of their own: whatever allocation fails,
// none of them is left on the stack.
TEST_F(MemoryRunningOut, TheMarkersOfAWindowBeingMovedGoWhateverMemoryDoes) {
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        reset();
        ASSERT_EQ(sm_r_window("b", 1, 1), 0);
        terminal.press(XMIT);
        messages.clear();

        fail_allocation(allocation);
        const int result = sm_winsize();
        const bool failed = stop_failing_allocations();
        while (!terminal.script_finished()) sm_getkey();
        EXPECT_EQ(stack(), "a b");
        if (!failed) {
            EXPECT_EQ(result, 0);
            break;
        }
        // Memory that ran out in what shows the sizing may still let the window move.
        EXPECT_THAT(result, testing::AnyOf(0, -1));
        EXPECT_THAT(messages, testing::AnyOf(testing::IsEmpty(), testing::ElementsAre(sm_msg_get(SM_MALLOC))));
    }
}

// A local data block that memory does not let go as it is unloaded stays loaded, whole, and goes when asked again.
TEST_F(MemoryRunningOut, ALocalDataBlockThatCannotGoStaysLoaded) {
    define_screen("other", R"(field = [{name = "remark", line = 1, column = 1, length = 12}])");
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        ASSERT_GE(sm_ldb_load("other"), 0);
        const ObjectId block = obj_id_of(*ldb_find_block(std::string_view("other")));

        fail_allocation(allocation);
        const int result = sm_ldb_unload("other");
        const bool failed = stop_failing_allocations();
        if (result == 0) {
            EXPECT_EQ(sm_ldb_is_loaded("other"), 0);
            if (!failed) break;
            continue;
        }
        EXPECT_EQ(sm_ldb_is_loaded("other"), 1) << "lost";
        EXPECT_EQ(sm_ldb_unload("other"), 0);
        EXPECT_EQ(obj_from_id(block), nullptr) << "never freed";
    }
}

// The screen manager stops whatever memory does as its screens are closed and the rest is shut down: no screen is left
// on the stack, and it can start again.
TEST_F(MemoryRunningOut, TheScreenManagerStopsWhateverMemoryDoes) {
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        reset();
        ASSERT_EQ(sm_r_window("b", 1, 1), 0);
        messages.clear();

        fail_allocation(allocation);
        sm_jresetcrt();
        const bool failed = stop_failing_allocations();
        EXPECT_FALSE(rt_screen_manager_running());
        EXPECT_EQ(stack(), "");
        EXPECT_LE(messages.size(), 1U);
        sm_mncrinit6();
        ASSERT_EQ(sm_jinitcrt(""), 0);
        if (!failed) break;
    }
}

// Memory that runs out again while the first failure is put right is told with it: never twice.
TEST_F(MemoryRunningOut, ASecondFailureIsToldWithTheFirst) {
    for (const Road& road : roads()) {
        if (road.twice == 0) continue;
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
            if (failures == 1 || then == road.twice) {
                // The road ran to its end before the second, or the second is no longer soon: the next first failure.
                ++first;
                then = 0;
                continue;
            }
            const std::string after = stack();
            const bool taken = result == 0 && after == road.taken;
            const bool left =
                std::ranges::count(road.answers, result) == 1 && std::ranges::count(road.left, after) == 1;
            // Not at all when the second failure was in telling the first: showing a message takes memory too.
            const bool told_once_at_most =
                messages.empty() || messages == std::vector<std::string>{sm_msg_get(SM_MALLOC)};
            const bool sound =
                (taken || left) && told_once_at_most && current_screen == stack_top && no_menu_outlives_its_screen();
            EXPECT_TRUE(sound) << result << ", " << after << ": " << testing::PrintToString(messages)
                               << (no_menu_outlives_its_screen() ? "" : ", a menu outlives its screen");
            if (!sound) break;
        }
    }
}

// Application code that hears of the close may drop the record that the closing screen would replace, or register its
// name again: the close frees or keeps the screen by what the list holds then, never by the record it noted before.
TEST_F(MemoryRunningOut, AKeptRecordThatTheCloseReplacesMayGoAsTheCloseIsHeard) {
    static bool register_again = false;
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "dropped and registered again" : "dropped");
        reset();
        ASSERT_NO_FATAL_FAILURE(open_b_over_its_kept_second_instance());
        const std::optional<std::string> key = scr_resident_key(*current_screen);
        ASSERT_TRUE(key);
        ASSERT_NE(scr_resident_kept(*key), nullptr) << "the second instance is kept";
        messages.clear();

        register_again = again;
        const ScopedValue drops(
            database_hook, +[](DatabaseEvent event, int flags, int, int, const void*) {
                if (event == DatabaseEvent::screen_event && (flags & K_EXIT) && !(flags & K_EXPOSE)) {
                    sm_unsvscreen(resident, 1);
                    if (register_again) sm_svscreen(resident, 1);
                }
                return 0;
            });
        const ScreenHandle closing = current_screen->handle;
        EXPECT_EQ(sm_close_window(), 0);
        EXPECT_EQ(stack(), "a");
        EXPECT_THAT(messages, testing::IsEmpty());
        screen_rec* const kept = scr_resident_kept(*key);
        if (again) {
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(kept->handle, closing) << "the closing screen is kept under the name registered again";
        } else {
            EXPECT_EQ(kept, nullptr);
        }
    }
}

// A name registered while its screen closes is seen by the close, which keeps the screen instead of freeing it.
TEST_F(MemoryRunningOut, ANameRegisteredAsItsScreenClosesKeepsTheScreen) {
    reset();
    ASSERT_EQ(sm_r_window("b", 1, 1), 0);
    static std::optional<std::string> key;
    key.reset();
    const ScopedValue registers(
        database_hook, +[](DatabaseEvent event, int flags, int, int, const void*) {
            if (event == DatabaseEvent::screen_event && (flags & K_EXIT) && !(flags & K_EXPOSE)) {
                sm_svscreen(resident, 1);
                key = scr_resident_key(*current_screen);
            }
            return 0;
        });
    const ScreenHandle closing = current_screen->handle;
    EXPECT_EQ(sm_close_window(), 0);
    EXPECT_EQ(stack(), "a");
    ASSERT_TRUE(key);
    const screen_rec* const kept = scr_resident_kept(*key);
    ASSERT_NE(kept, nullptr) << "freed";
    EXPECT_EQ(kept->handle, closing);
}

// Each name that memory does not let it register is told, once for all, and the others are registered all the same;
// a screen whose name could not be registered for loading is not counted as loaded.
TEST_F(MemoryRunningOut, ANameThatCannotBeRegisteredIsToldAndLeftOut) {
    constexpr const char* names[] = {"a", "b"};
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        sm_unsvscreen(names, 2);
        messages.clear();
        fail_allocation(allocation);
        const int result = sm_svscreen(names, 2);
        const bool failed = stop_failing_allocations();
        const int registered = sm_issv("a") + sm_issv("b");
        if (!failed) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(registered, 2);
            break;
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(registered, 1);
        EXPECT_THAT(messages, testing::ElementsAre(sm_msg_get(SM_MALLOC)));
    }
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        sm_unsvscreen(names, 2);
        messages.clear();
        fail_allocation(allocation);
        const int result = sm_load_screen("b");
        const bool failed = stop_failing_allocations();
        if (!failed) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(sm_issv("b"), 1);
            break;
        }
        EXPECT_THAT(result, testing::AnyOf(-1, -3));
        EXPECT_EQ(sm_issv("b"), 0);
        EXPECT_THAT(messages, testing::ElementsAre(sm_msg_get(SM_MALLOC)));
    }
}

// A kept record that memory does not let go as its name is dropped goes all the same, at the next close at the latest.
TEST_F(MemoryRunningOut, AKeptRecordWhoseNameIsDroppedGoesOnceMemoryLetsIt) {
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        reset();
        sm_svscreen(resident, 1);
        ASSERT_EQ(sm_r_window("b", 1, 1), 0);
        const ObjectId kept = obj_id_of(*current_screen);
        ASSERT_EQ(sm_close_window(), 0);
        ASSERT_NE(obj_from_id(kept), nullptr);

        fail_allocation(allocation);
        sm_unsvscreen(resident, 1);
        const bool failed = stop_failing_allocations();
        EXPECT_EQ(sm_issv("b"), 0);
        if (!failed) {
            EXPECT_EQ(obj_from_id(kept), nullptr);
            break;
        }
        ASSERT_EQ(sm_r_window("b", 1, 1), 0);
        ASSERT_EQ(sm_close_window(), 0);
        EXPECT_EQ(obj_from_id(kept), nullptr) << "never freed";
    }
}

// Loading a screen opens it and closes it again at once, under a window system that does not draw it meanwhile.
// Whatever allocation fails, the call answers 0 only when the screen has been read and closed: one that memory did not
// let close stays open as any other screen, drawn again, and the call fails.
class LoadingRunsOut : public NoticeSessionTest {};

TEST_F(LoadingRunsOut, AScreenThatCannotCloseAgainIsNotCountedAsLoaded) {
    for (const char* name : {"a", "b"}) {
        define_screen(name, R"(field = [{name = "customer", line = 1, column = 1, length = 12}])");
    }
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        win_close_all();
        sm_unsvscreen(resident, 1);
        ASSERT_EQ(sm_r_form("a"), 0);
        messages.clear();
        notices.clear();

        fail_allocation(allocation);
        const int result = sm_load_screen("b");
        const bool failed = stop_failing_allocations();
        const std::string after = stack();
        if (!failed) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(after, "a");
            EXPECT_GT(allocation, 1) << "memory ran out";
            break;
        }
        EXPECT_THAT(messages, testing::ElementsAre(sm_msg_get(SM_MALLOC)));
        EXPECT_THAT(after, testing::AnyOf("a", "a b"));
        if (after == "a b") {
            EXPECT_NE(result, 0) << "counted as loaded while it stays open";
            const SentNotice resumed{PX_EV_FORM_LOADING.code, 0};
            EXPECT_THAT(notices, testing::Contains(resumed)) << "left undrawn";
        }
    }
}

}  // namespace
}  // namespace kov::test
