#include "kdb/storage/database_lock.h"

#include <atomic>

#include "runtime/os.h"
#include "runtime/scope_guard.h"

namespace kov::kdb {
namespace {

// A reader that met a writing this often asks the holder to wait for it.
constexpr int rounds_before_asking = 4;
constexpr int pause_milliseconds = 1;

std::atomic_ref<uint64_t> writes(SharedCounts& counts) { return std::atomic_ref<uint64_t>(counts.writes); }
std::atomic_ref<uint32_t> waiting_readers(SharedCounts& counts) {
    return std::atomic_ref<uint32_t>(counts.waiting_readers);
}

}  // namespace

DatabaseLock::DatabaseLock(File file) : file_(std::move(file)) {}

DatabaseLock::~DatabaseLock() {
    shared_.reset();
    if (held_) unlock(Place::holder);
}

bool DatabaseLock::hold() {
    if (held_) return true;
    const Answer answer = lock(Place::holder, Kind::exclusive, false);
    held_ = answer == Answer::taken;
    if (held_) shared_ = SharedMemory::open(file_.get(), true);
    // A holder that died while it wrote left the count odd.
    if (shared_ && writes(shared_->counts()).load() % 2 != 0) writes(shared_->counts())++;
    return answer != Answer::refused;
}

DatabaseLock::Writing::Writing(DatabaseLock& lock) : lock_(lock) {
    if (!lock_.shared_) return;
    SharedCounts& counts = lock_.shared_->counts();
    locked_ = waiting_readers(counts).load() != 0 && lock_.lock(Place::blocks, Kind::exclusive, true) == Answer::taken;
    writes(counts)++;
}

DatabaseLock::Writing::~Writing() {
    if (!lock_.shared_) return;
    writes(lock_.shared_->counts())++;
    if (locked_) lock_.unlock(Place::blocks);
}

void DatabaseLock::read_whole(const std::function<void()>& read) {
    for (int round = 0; !read_once(read, round >= rounds_before_asking); ++round) {
    }
}

bool DatabaseLock::read_once(const std::function<void()>& read, bool waited_long) {
    const std::unique_ptr<SharedMemory> shared = file_ ? SharedMemory::open(file_.get(), false) : nullptr;
    // Without them no holder has begun to write since; the next one makes them first.
    if (!shared) {
        const auto unchanged = [&] { return !file_ || !SharedMemory::open(file_.get(), false); };
        try {
            read();
        } catch (...) {
            if (unchanged()) throw;
            return false;
        }
        return unchanged();
    }

    SharedCounts& counts = shared->counts();
    bool locked = false;
    if (waited_long) {
        waiting_readers(counts)++;
        locked = lock(Place::blocks, Kind::shared, true) == Answer::taken;
    }
    const ScopeExit stop_waiting([&] {
        if (locked) unlock(Place::blocks);
        if (waited_long) waiting_readers(counts)--;
    });
    const uint64_t before = writes(counts).load();
    if (before % 2 != 0 && is_held_by_another()) {
        os::sleep(pause_milliseconds);
        return false;
    }
    const auto unchanged = [&] { return writes(counts).load() == before && shared->is_current(); };
    try {
        read();
    } catch (...) {
        if (unchanged()) throw;
        return false;
    }
    return unchanged();
}

}  // namespace kov::kdb
