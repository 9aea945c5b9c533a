#include "kdb/storage/database_lock.h"

#include "runtime/scope_guard.h"

namespace kov::kdb {

DatabaseLock::DatabaseLock(File file) : file_(std::move(file)) {}

DatabaseLock::~DatabaseLock() {
    if (sign_up_) unlock(Place::sign);
    if (held_) unlock(Place::holder);
}

// Readers take the sign only for a moment, and only while it is down, so it is put up at once here, or else by the
// holder's first writing.
bool DatabaseLock::hold() {
    if (held_) return true;
    const Answer answer = lock(Place::holder, Kind::exclusive, false);
    held_ = answer == Answer::taken;
    if (held_) sign_up_ = lock(Place::sign, Kind::exclusive, false) == Answer::taken;
    return answer != Answer::refused;
}

// With no read under way the blocks are taken at once. Otherwise the gate is shut and the sign taken down, so that
// every reader who comes now waits at the gate; the holder then waits only for the reads under way. The gate is held
// only by readers who found the sign down, each for a moment and once, so shutting it never waits on readers who keep
// coming. While the gate is shut, those readers wait there holding nothing, so the sign goes up again after at most a
// moment of each.
DatabaseLock::Writing::Writing(DatabaseLock& lock) : lock_(lock) {
    if (!lock_.held_) return;
    const Answer at_once = lock_.lock(Place::blocks, Kind::exclusive, false);
    if (at_once != Answer::refused) {
        locked_ = at_once == Answer::taken;
        // Readers who find the sign down now wait for the blocks holding nothing, so it goes up after a moment of each.
        if (locked_ && !lock_.sign_up_)
            lock_.sign_up_ = lock_.lock(Place::sign, Kind::exclusive, true) == Answer::taken;
        return;
    }
    gate_shut_ = lock_.lock(Place::gate, Kind::exclusive, true) == Answer::taken;
    if (lock_.sign_up_) lock_.unlock(Place::sign);
    lock_.sign_up_ = false;
    locked_ = lock_.lock(Place::blocks, Kind::exclusive, true) == Answer::taken;
    if (gate_shut_) lock_.sign_up_ = lock_.lock(Place::sign, Kind::exclusive, true) == Answer::taken;
}

DatabaseLock::Writing::~Writing() {
    if (locked_) lock_.unlock(Place::blocks);
    if (gate_shut_) lock_.unlock(Place::gate);
}

// A shared lock on the sign is refused while the holder keeps it up; one that is given shows it down (or no holder),
// and is let go at once. Where the file system has no locks the read goes unguarded, as every reading did before
// there were two programs.
void DatabaseLock::read_whole(const std::function<void()>& read) {
    const Answer sign = lock(Place::sign, Kind::shared, false);
    if (sign == Answer::taken) {
        unlock(Place::sign);
        if (lock(Place::gate, Kind::shared, true) == Answer::taken) unlock(Place::gate);
    }
    const bool locked = lock(Place::blocks, Kind::shared, true) == Answer::taken;
    const ScopeExit let_go([&] {
        if (locked) unlock(Place::blocks);
    });
    read();
}

}  // namespace kov::kdb
