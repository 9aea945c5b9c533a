// Where each cursor has a connection of its own, what one of them changed stays locked until the transaction ends, also
// after the cursor is closed: another that needs it would wait for ever, the source seeing no deadlock. A wait beside
// such changes is bounded, and a wait that was stopped there says why.
#pragma once

#include "dm/odbc/statement.h"
#include "runtime/non_copyable.h"

namespace kov::odbc {

// While a connection other than the cursor's holds changes of the transaction, a call that runs the cursor's statement,
// fetches its rows or moves to its next result waits at most this long.
inline constexpr int longest_wait_beside_changes = 30;  // seconds

// What a bounded call does.
enum class WaitingCall {
    run,    // runs the statement
    other,  // fetches its rows or moves to its next result
};

// For one such call on a prepared cursor. The bound is set only where the wait would have none: a limit that the
// application set on the handle itself holds instead, shorter or longer, and one set here lasts for the call. Where
// the driver sends a bound only with a run, a query's run within the transaction takes it also before others hold
// changes, as its fetches, which may come beside them, wait under it.
class BoundedWait : NonCopyable {
public:
    BoundedWait(const cursor_rec& cursor, WaitingCall call);
    ~BoundedWait();

    // After the call, which answered `code`: where its wait was stopped by this bound, or beside others' changes by
    // the source's own bound on waits for locks, tells why after the driver's errors.
    void tell_if_stopped(SQLRETURN code) const;

private:
    const cursor_rec& cursor_;
    bool is_beside_changes_ = false;  // and the application set no limit of its own
    bool sets_bound_ = false;
    bool bound_is_ours_ = false;  // set here, or by the run, where the call waits under what the run sent
};

// For the commit of one of a transaction's connections whose cursor's rows are still to come, where another such
// connection ends after it. A source that keeps the rows for later fetches reads their rest as it commits, and may wait
// there for rows that the other has locked until its own commit, which cannot come first. Where the source can bound
// that wait, it waits as long as the cursor's fetches may: the application's own limit on the cursor's handle, else
// the bound beside others' changes. The bound ends with the transaction.
class BoundedCommit {
public:
    BoundedCommit(const odbc_conn_rec& data, const ConnectionHandle& handle, const cursor_rec& cursor);

    // After the commit failed: where its wait for a lock was stopped, tells why after the driver's errors.
    void tell_if_stopped() const;

private:
    const ConnectionHandle& handle_;
    std::string cursor_;  // as the commit's words name it
    int seconds_ = 0;     // where the bound is ours
};

}  // namespace kov::odbc
