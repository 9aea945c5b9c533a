#include "runtime/group_commit.h"

#include <system_error>
#include <utility>

namespace kov {

std::unique_ptr<GroupCommit> GroupCommit::start(std::FILE* stream, std::chrono::milliseconds interval) {
    os::OwnCommitHandle handle = stream ? os::open_commit_handle(stream) : nullptr;
    if (!handle) return nullptr;
    try {
        return std::unique_ptr<GroupCommit>(new GroupCommit(stream, std::move(handle), interval));
    } catch (const std::system_error&) {
        return nullptr;  // no thread to be had
    }
}

GroupCommit::GroupCommit(std::FILE* stream, os::OwnCommitHandle handle, std::chrono::milliseconds interval)
    : stream_(stream), handle_(std::move(handle)), interval_(interval), committer_([this] { commit_in_turn(); }) {}

GroupCommit::~GroupCommit() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    asked_.notify_one();
    committer_.join();
}

bool GroupCommit::flush() {
    const bool handed_over = std::fflush(stream_) == 0;
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        // Only an idle committer needs waking. One that is gathering or committing finds this flush when it looks
        // again, and a wake-up for every flush would cost a round trip through the system each.
        wake = handed_over && flushes_ == committed_flushes_;
        if (handed_over) ++flushes_;
    }
    if (wake) asked_.notify_one();
    const bool failed = take_failure();
    return handed_over && !failed;
}

bool GroupCommit::finish() {
    const bool flushed = flush();
    std::unique_lock lock(mutex_);
    const uint64_t needed = flushes_;
    awaited_flushes_ = needed;
    asked_.notify_one();
    committed_.wait(lock, [&] { return committed_flushes_ >= needed; });
    lock.unlock();
    const bool failed = take_failure();
    return flushed && !failed;
}

bool GroupCommit::take_failure() {
    const std::lock_guard lock(mutex_);
    return std::exchange(failed_, false);
}

void GroupCommit::commit_in_turn() {
    std::unique_lock lock(mutex_);
    for (;;) {
        asked_.wait(lock, [&] { return committed_flushes_ < flushes_ || ending_; });
        // What was asked for is committed before the thread ends.
        if (committed_flushes_ == flushes_) return;
        // The flushes of the next while share this commit; a finish or the end does not wait for them.
        asked_.wait_for(lock, interval_, [&] { return awaited_flushes_ > committed_flushes_ || ending_; });
        const uint64_t covered = flushes_;
        lock.unlock();
        const bool ok = os::commit(*handle_);
        lock.lock();
        if (!ok) failed_ = true;
        committed_flushes_ = covered;
        committed_.notify_all();
    }
}

}  // namespace kov
