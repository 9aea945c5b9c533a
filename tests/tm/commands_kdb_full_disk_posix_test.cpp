// A KDB database whose file can take no more for a while, as on a full disk that is then given room.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <kov/fields.h>

#include "dm/kdb/driver.h"
#include "support/screens.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

constexpr std::string_view customer_screen = R"(
[[field]]
name = "id"
length = 6
max_occurrences = 4
column_name = "cust_id"
use_in_select = true
use_in_insert = true

[[field]]
name = "name"
column = 10
length = 20
max_occurrences = 4
column_name = "name"
use_in_select = true
use_in_insert = true

[[table_view]]
name = "cust"
members = ["id", "name"]
table = "customer"
primary_key = ["cust_id"]
updatable = true
)";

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

class CommandsOnAFullKdbDisk : public TmTest {
protected:
    CommandsOnAFullKdbDisk() {
        dm_init(kdb_engine_name, kdbdrv_support, DM_DEFAULT_CASE, "");
        dbms({"engine kdb", "declare s connection with database='@system'", "sql create database shop",
              "close connection s", "declare c connection with database='shop'",
              "sql create table customer (cust_id int not null, name char(20))",
              "sql insert into customer values (1, 'Ann')", "commit"});
        tm_hooks_install(true);
        open_screen("");
    }
};

// KDB keeps a transaction whose commit it could not write: application code that tries the commit again once there
// is room commits the rows of a save of one table view, which then count as saved, and are not written again.
TEST_F(CommandsOnAFullKdbDisk, ACommitTriedAgainWithSuccessCountsTheRowsAsSaved) {
    open_window(customer_screen);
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
