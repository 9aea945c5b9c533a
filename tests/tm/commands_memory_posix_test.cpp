// Memory running out at each allocation in turn as a command refills its screen from the local data blocks.
#include <string>
#include <utility>
#include <vector>

#include <kov/ldb.h>
#include <kov/messages.h>

#include "support/allocation/failing_allocator.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

class CommandMemory : public TmTest {
protected:
    CommandMemory() {
        define_screen("block", R"(field = [{name = "cust_no", length = 6}, {name = "cust_name", length = 20}])");
        EXPECT_GE(sm_ldb_load("block"), 0);
        sm_ldb_state_set("block", LDB_ACTIVE, 1);
        // The customers' hook, which the table view must name, is the test's own.
        std::string source(orders_screen);
        source.replace(source.find("table = \"customers\""), 0, "function = \"hook\"\n");
        open_screen("kpl = '''\nproc hook(event)\nreturn TM_OK\n'''\n" + source);
        EXPECT_EQ(sm_tm_command("start t"), 0);
    }
};

// The command either starts on the values of the blocks or does not start at all: it answers -1 after the one
// message, raises nothing and leaves none in progress; a screen whose refill ran out stays due for it, and the next
// command makes it.
TEST_F(CommandMemory, ACommandWhoseRefillRunsOutDoesNotStart) {
    static bool armed = false;
    static bool failed_before_events = false;
    static std::vector<std::string> seen;
    get_tv("cust")->hook_function = [](int) -> int {
        if (std::exchange(armed, false)) failed_before_events = stop_failing_allocations();
        seen.push_back(std::string(trim(sm_n_fptr("cust_no"))) + " " + std::string(trim(sm_n_fptr("cust_name"))));
        return TM_OK;
    };
    const std::string blocks = "1001 Anna Berg";
    const auto shown = [] { return values_of("cust_no") + " " + values_of("cust_name"); };
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        sm_n_putfield("cust_no", "");
        sm_n_putfield("cust_name", "");
        sm_n_ldb_putfield("cust_no", "block", "1001");
        sm_n_ldb_putfield("cust_name", "block", "Anna Berg");
        current_screen->flags.set(ScreenFlag::entry_pending);
        messages.clear();
        seen.clear();

        armed = true;
        failed_before_events = false;
        fail_allocation(allocation);
        const int result = sm_tm_command("new");
        const bool failed = std::exchange(armed, false) ? stop_failing_allocations() : failed_before_events;
        if (!failed) {
            EXPECT_EQ(result, 0);
            EXPECT_FALSE(current_screen->has(ScreenFlag::entry_pending));
            EXPECT_THAT(seen, testing::Contains(blocks));
            EXPECT_GT(allocation, 1) << "memory ran out";
            break;
        }
        const bool pending = current_screen->has(ScreenFlag::entry_pending);
        const bool refused = result == -1 && seen.empty() &&
                             messages == std::vector<std::string>{sm_msg_get(SM_MALLOC)} &&
                             (pending || shown() == blocks);
        EXPECT_TRUE(refused) << result << ", " << seen.size() << " events, " << testing::PrintToString(messages) << ", "
                             << shown();
        EXPECT_EQ(sm_tm_command("new"), 0);
        EXPECT_THAT(seen, testing::Contains(blocks)) << "in the next command";
        if (!refused) break;
    }
}

}  // namespace
}  // namespace kov::test
