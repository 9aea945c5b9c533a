// Commits a stream's file to the disk on a thread of its own, so that a writer that flushes often never waits for the
// disk. Each flush hands the stream's bytes to the system at once, where every reader of the file finds them; the
// commits follow in order. A commit waits a short interval after the flush that asked for it, so that it covers
// every flush of that interval, and every flush made while the one before it ran.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "runtime/os.h"

namespace kov {

// Made, used and destroyed on the stream's thread, and destroyed before the stream closes. The committing thread
// touches the file only through a handle of its own, never the stream.
class GroupCommit {
public:
    // How long a flush waits for its commit, which gathers the flushes that follow it: a writer that flushes every
    // page wakes the committer a few times a second, not once per page. A failed commit reaches it that much later.
    static constexpr std::chrono::milliseconds coalescing_interval{50};

    // Null when the file cannot be reached apart from the stream, or the thread cannot start. A flush's commit
    // waits `interval` for the flushes that follow it.
    static std::unique_ptr<GroupCommit> start(std::FILE* stream,
                                              std::chrono::milliseconds interval = coalescing_interval);
    // Commits what was flushed and not yet committed, waits for it, and ends the thread.
    ~GroupCommit();
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Hands the stream's bytes to the system and asks for their commit, without waiting for it. False when the
    // bytes could not be handed over, or when a commit has failed since the last false answer.
    bool flush();
    // Flushes, then waits until everything flushed so far is on the disk. False as for flush.
    bool finish();

private:
    GroupCommit(std::FILE* stream, os::OwnCommitHandle handle, std::chrono::milliseconds interval);
    void commit_in_turn();
    bool take_failure();

    std::FILE* const stream_;
    const os::OwnCommitHandle handle_;
    const std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::condition_variable asked_;      // the committer waits here for work or the end
    std::condition_variable committed_;  // finish waits here for the commits it needs
    uint64_t flushes_ = 0;               // flushes asked for, counted
    uint64_t committed_flushes_ = 0;     // of these, how many are on the disk or failed
    uint64_t awaited_flushes_ = 0;       // finish waits for these: their commit waits out no interval
    bool failed_ = false;                // a commit failed since the last false answer
    bool ending_ = false;
    std::thread committer_;  // last: it starts once everything above exists
};

}  // namespace kov
