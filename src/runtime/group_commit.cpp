#include "runtime/group_commit.h"

#include <algorithm>
#include <condition_variable>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/memory.h"

namespace kov {

// The thread that commits every stream's flushes once they are due. A thread of its own for each stream cost its
// start and end on every run, as long again as the run's wait for the disk.
class GroupCommitter {
public:
    // Under the lock. False when the thread cannot start.
    bool started() {
        if (thread_.joinable()) return true;
        try {
            thread_ = std::thread([this] { serve(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    // A stream that was clean has flushes to commit by `due`: the thread is woken when it would sleep past that.
    void asked_by(GroupCommit::Clock::time_point due) {
        if (due < sleeps_until_) asked_.notify_one();
    }

    std::mutex mutex;
    std::condition_variable committed;  // a writer waits here for a commit of its file on the thread
    std::vector<GroupCommit*> streams;

private:
    GroupCommit* first_due() const {
        GroupCommit* first = nullptr;
        for (GroupCommit* stream : streams) {
            const bool waits = stream->flushes_ > stream->covered_flushes_ && !stream->committing_;
            if (waits && (!first || stream->due_ < first->due_)) first = stream;
        }
        return first;
    }

    // Never ends: the program's end takes the thread with it while it waits.
    [[noreturn]] void serve() {
        std::unique_lock lock(mutex);
        for (;;) {
            GroupCommit* const next = first_due();
            if (!next) {
                sleeps_until_ = GroupCommit::Clock::time_point::max();
                asked_.wait(lock);
            } else if (GroupCommit::Clock::now() < next->due_) {
                // A copy: the stream may go while the thread sleeps.
                sleeps_until_ = next->due_;
                asked_.wait_until(lock, sleeps_until_);
            } else {
                next->commit(lock);
            }
        }
    }

    std::condition_variable asked_;  // the thread waits here for a flush that comes due before it wakes
    GroupCommit::Clock::time_point sleeps_until_ = GroupCommit::Clock::time_point::max();
    std::thread thread_;
};

std::unique_ptr<GroupCommit> GroupCommit::start(std::FILE* stream, std::chrono::milliseconds interval) {
    os::OwnCommitHandle handle = stream ? os::open_commit_handle(stream) : nullptr;
    if (!handle) return nullptr;
    GroupCommitter& committer = immortal<GroupCommitter>();
    // Made before the lock is taken: a start that fails lets it go after the lock, since its end takes the lock.
    std::unique_ptr<GroupCommit> made(new GroupCommit(stream, std::move(handle), interval, committer));
    const std::lock_guard lock(committer.mutex);
    if (!committer.started()) return nullptr;
    committer.streams.push_back(made.get());
    return made;
}

GroupCommit::GroupCommit(std::FILE* stream, os::OwnCommitHandle handle, std::chrono::milliseconds interval,
                         GroupCommitter& committer)
    : stream_(stream), handle_(std::move(handle)), interval_(interval), committer_(committer) {}

GroupCommit::~GroupCommit() {
    std::unique_lock lock(committer_.mutex);
    commit_what_is_left(lock);
    std::erase(committer_.streams, this);
}

bool GroupCommit::flush() {
    const bool handed_over = std::fflush(stream_) == 0;
    const std::lock_guard lock(committer_.mutex);
    if (handed_over && count_flush()) committer_.asked_by(due_);
    return handed_over && !std::exchange(failed_, false);
}

bool GroupCommit::finish() {
    const bool handed_over = std::fflush(stream_) == 0;
    std::unique_lock lock(committer_.mutex);
    if (handed_over) count_flush();
    commit_what_is_left(lock);
    return handed_over && !std::exchange(failed_, false);
}

// Under the lock. True when the file was clean before this flush: its commit then comes due an interval from now.
bool GroupCommit::count_flush() {
    const bool clean = flushes_ == covered_flushes_;
    if (clean) due_ = Clock::now() + interval_;
    ++flushes_;
    return clean;
}

// A commit under way covers only what was flushed before it began: it is waited for, and the rest committed here.
void GroupCommit::commit_what_is_left(std::unique_lock<std::mutex>& lock) {
    committer_.committed.wait(lock, [&] { return !committing_; });
    if (committed_flushes_ < flushes_) commit(lock);
}

void GroupCommit::commit(std::unique_lock<std::mutex>& lock) {
    committing_ = true;
    const uint64_t covered = covered_flushes_ = flushes_;
    lock.unlock();
    const bool ok = os::commit(*handle_);
    lock.lock();
    committing_ = false;
    if (!ok) failed_ = true;
    committed_flushes_ = covered;
    committer_.committed.notify_all();
}

}  // namespace kov
