// A KDB database whose file can take no more when a connection is closed, as on a full disk.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "dm_drivers/driver_test.h"
#include "screen/windows/extension_hooks.h"

namespace kov::test {
namespace {

std::vector<TransactionEnd> ends_heard;

int hear_ends(DatabaseEvent event, int value, int, int, const void*) {
    if (event == DatabaseEvent::transaction_ended) ends_heard.push_back(static_cast<TransactionEnd>(value));
    return 0;
}

// Runs `work` in a child process, which may write no byte to any file once `work` calls `fill_the_disk`; its answer
// is the exit code.
int in_child(const std::function<int(const std::function<void()>& fill_the_disk)>& work) {
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        _exit(work([] {
            const rlimit nothing{0, 0};
            if (setrlimit(RLIMIT_FSIZE, &nothing) != 0) _exit(100);
        }));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class KdbFullDisk : public DriverTest {};

// A close commits what the connection wrote. Where that commit fails, whoever keeps what the transaction wrote hears
// so, since the rows may not be in the file.
TEST_F(KdbFullDisk, ACloseWhoseCommitFailsSaysSo) {
    dbms({"engine kdb", "declare s connection with database='@system'", "sql create database shop",
          "close connection s", "declare c connection with database='shop'", "sql create table t (v int)", "commit"});
    const int outcome = in_child([](const std::function<void()>& fill_the_disk) {
        database_hook = hear_ends;
        if (dm_dbms("sql insert into t values (1)") != 0) return 1;
        fill_the_disk();
        if (dm_dbms("close connection c") == 0) return 2;
        return ends_heard == std::vector{TransactionEnd::commit_refused} ? 0 : 3;
    });
    EXPECT_EQ(outcome, 0);
}

}  // namespace
}  // namespace kov::test
