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

DatabaseLock::Writing::Writing(DatabaseLock& lock) : lock_(lock) {
    locked_ = lock_.held_ && lock_.lock(Place::blocks, Kind::exclusive, true) == Answer::taken;
}

DatabaseLock::Writing::~Writing() {
    if (locked_) lock_.unlock(Place::blocks);
}

// Where the file system has no locks the read goes unguarded, as every reading did before there were two programs.
void DatabaseLock::read_whole(const std::function<void()>& read) {
    const bool locked = lock(Place::blocks, Kind::shared, true) == Answer::taken;
    const ScopeExit let_go([&] {
        if (locked) unlock(Place::blocks);
    });
    read();
}

}  // namespace kov::kdb
