#include "kdb/storage/database_lock.h"

#include "runtime/scope_guard.h"

namespace kov::kdb {

DatabaseLock::DatabaseLock(File file) : file_(std::move(file)) {}

DatabaseLock::~DatabaseLock() {
    if (held_) unlock(Place::holder);
}

bool DatabaseLock::hold() {
    if (held_) return true;
    const Answer answer = lock(Place::holder, Kind::exclusive, false);
    held_ = answer == Answer::taken;
    return answer != Answer::refused;
}

// With no read under way the blocks are taken at once. Otherwise the gate is shut first, and the holder waits only for
// the readers that are past it. A reader holds the gate only while it takes its shared byte, which then waits at most
// for a writing that took the blocks at once and waits for nothing, so shutting the gate is never held off for long.
DatabaseLock::Writing::Writing(DatabaseLock& lock) : lock_(lock) {
    if (!lock_.held_) return;
    const Answer at_once = lock_.lock(Place::blocks, Kind::exclusive, false);
    if (at_once != Answer::refused) {
        locked_ = at_once == Answer::taken;
        return;
    }
    gate_shut_ = lock_.lock(Place::gate, Kind::exclusive, true) == Answer::taken;
    locked_ = lock_.lock(Place::blocks, Kind::exclusive, true) == Answer::taken;
}

DatabaseLock::Writing::~Writing() {
    if (locked_) lock_.unlock(Place::blocks);
    if (gate_shut_) lock_.unlock(Place::gate);
}

// Where the file system has no locks the read goes unguarded, as every reading did before there were two programs.
void DatabaseLock::read_whole(const std::function<void()>& read) {
    const bool passed = lock(Place::gate, Kind::shared, true) == Answer::taken;
    const bool locked = lock(Place::blocks, Kind::shared, true) == Answer::taken;
    if (passed) unlock(Place::gate);
    const ScopeExit let_go([&] {
        if (locked) unlock(Place::blocks);
    });
    read();
}

}  // namespace kov::kdb
