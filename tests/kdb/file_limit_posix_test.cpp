// A file that cannot grow: the process may write no further than a limit, as on a full disk.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "kdb/fixture.h"

namespace kov::test {
namespace {

class KdbFileLimit : public KdbTest {
protected:
    // Runs `work` in a child process that may write no byte past `limit` in any file; its answer is the exit code.
    static int limited_to(off_t limit, const std::function<int()>& work) {
        const pid_t child = fork();
        if (child == 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit size_limit{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            if (setrlimit(RLIMIT_FSIZE, &size_limit) != 0) _exit(100);
            _exit(work());
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
};

TEST_F(KdbFileLimit, AStatementThatCannotBeWrittenLeavesTheTransactionToRollBack) {
    given_numbers(3);
    db.close();
    const auto limit = static_cast<off_t>(std::filesystem::file_size("d.db") + 8 * 1024);
    const int outcome = limited_to(limit, [] {
        const KdbConnection limited("d.db");
        if (limited.run("update n set b = 'changed' where a = 2") != "") return 1;
        KdbStatement insert(limited.handle, "insert into n values (:a, 'more')");
        for (int a = 4; insert.execute({std::to_string(a).c_str()}) == kdb_ok;) {
            if (++a > 100'000) return 2;  // the limit did not hold
        }
        if (kdb_rollback(limited.handle) != kdb_ok) return 3;
        return limited.run("select count(*), min(b), max(b) from n") == "3,old,old" ? 0 : 4;
    });
    ASSERT_EQ(outcome, 0);
    EXPECT_EQ(KdbConnection("d.db").run("select * from n"), "1,old;2,old;3,old");
}

}  // namespace
}  // namespace kov::test
