// A KDB database whose file can take no more for a while, as on a full disk that is then given room.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include <kov/fields.h>

#include "runtime/scope_guard.h"
#include "support/screens.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

// Runs `work` in a child process, in which `disk_is_full(true)` lets no file grow, and `disk_is_full(false)` gives room
// again; its answer is the exit code.
int in_child(const std::function<int(const std::function<void(bool)>& disk_is_full)>& work) {
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit room{};
        if (getrlimit(RLIMIT_FSIZE, &room) != 0) _exit(100);
        _exit(work([room](bool full) {
            const rlimit limit{full ? 0 : room.rlim_max, room.rlim_max};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(101);
        }));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

int routine_in_front(int operation) { return kdbdrv_support(operation); }

// The built-in database, reached through its driver's routine or through another put in front of it, as an application
// may do; the driver knows its engine by the record that it was started for.
class CommandsOnAFullKdbDisk : public TmTest, public testing::WithParamInterface<support_routine> {
protected:
    CommandsOnAFullKdbDisk() {
        start_on_kdb_customers({"Ann"});
        routine_.emplace(dm_current_engine->routine, GetParam());
    }

private:
    std::optional<ScopedValue<support_routine>> routine_;
};
INSTANTIATE_TEST_SUITE_P(Through, CommandsOnAFullKdbDisk, testing::Values(kdbdrv_support, routine_in_front),
                         [](const auto& row) { return row.param == kdbdrv_support ? "ItsDriver" : "ARoutineInFront"; });

// KDB keeps a transaction whose commit it could not write: application code that tries the commit again once there
// is room commits the rows of a save of one table view, which then count as saved, and are not written again.
TEST_P(CommandsOnAFullKdbDisk, ACommitTriedAgainWithSuccessCountsTheRowsAsSaved) {
    open_window(customer_screen(4));
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    sm_i_putfield("id", 2, "2");
    sm_i_putfield("name", 2, "Eve");
    ASSERT_EQ(sm_tm_command("save cust"), 0) << last_message();
    const int outcome = in_child([this](const std::function<void(bool)>& disk_is_full) {
        disk_is_full(true);
        if (dm_dbms("commit") == 0) return 1;
        disk_is_full(false);
        if (dm_dbms("commit") != 0) return 2;
        if (sm_tm_command("save cust") != 0 || sm_tm_inquire(TM_SAVE_COUNT) != 0) return 3;
        return rows() == "1 Ann,2 Eve" ? 0 : 4;
    });
    EXPECT_EQ(outcome, 0);
}

}  // namespace
}  // namespace kov::test
