// Commits a stream's file to the disk behind its writer, so that a writer that flushes often never waits for the
// disk until it finishes. Each flush hands the stream's bytes to the system at once, where every reader of the file
// finds them; the commits follow in order. A commit waits a short interval after the flush that asked for it, so that
// it covers every flush of that interval, and every flush made while the one before it ran.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

#include "runtime/os.h"

namespace kov {

class GroupCommitter;

// Made, used and destroyed on the stream's thread, and destroyed before the stream closes. The commits behind the
// writer run on one thread that serves every such stream of the program: it starts with the first and lasts to the
// program's end, waiting while no flush waits. It touches a file only through a handle of its own, never the stream.
class GroupCommit {
public:
    // How long a flush waits for its commit, which gathers the flushes that follow it: a writer that flushes every
    // page has its file committed a few times a second, not once per page. A failed commit reaches it that much later.
    static constexpr std::chrono::milliseconds coalescing_interval{50};

    // Null when the file cannot be reached apart from the stream, or the committing thread cannot start. A flush's
    // commit waits `interval` for the flushes that follow it.
    static std::unique_ptr<GroupCommit> start(std::FILE* stream,
                                              std::chrono::milliseconds interval = coalescing_interval);
    // Commits what was flushed and not yet committed, and waits for it.
    ~GroupCommit();
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Hands the stream's bytes to the system and asks for their commit, without waiting for it. False when the
    // bytes could not be handed over, or when a commit has failed since the last false answer.
    bool flush();
    // Flushes, then commits everything flushed so far on the caller's own thread, and returns once it is on the disk
    // (with no wait for the interval, nor for a round trip through the committing thread). False as for flush.
    bool finish();

private:
    friend class GroupCommitter;
    using Clock = std::chrono::steady_clock;

    GroupCommit(std::FILE* stream, os::OwnCommitHandle handle, std::chrono::milliseconds interval,
                GroupCommitter& committer);
    bool count_flush();
    // Each is called with the committer's lock, held by `lock`.
    void commit_what_is_left(std::unique_lock<std::mutex>& lock);
    void commit(std::unique_lock<std::mutex>& lock);

    std::FILE* const stream_;
    const os::OwnCommitHandle handle_;
    const std::chrono::milliseconds interval_;
    GroupCommitter& committer_;
    // Guarded by the committer's lock.
    uint64_t flushes_ = 0;            // flushes handed over, counted
    uint64_t covered_flushes_ = 0;    // of these, how many a commit done or under way covers
    uint64_t committed_flushes_ = 0;  // of these, how many are on the disk or failed
    Clock::time_point due_;           // when the flushes not yet covered are to be committed
    bool committing_ = false;         // a commit of the file is under way, here or on the committing thread
    bool failed_ = false;             // a commit failed since the last false answer
};

}  // namespace kov
