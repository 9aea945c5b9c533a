#include <windows.h>

#include <io.h>

#include "kdb/storage/database_lock.h"

namespace kov::kdb {
namespace {

// Windows locks bind readers too: they lie beyond the 2 GB that positions in a database file can reach.
constexpr DWORD lock_offset_high = 0x40000000;

HANDLE handle_of(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

OVERLAPPED at(int place) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(place);
    where.OffsetHigh = lock_offset_high;
    return where;
}

}  // namespace

// Locks of the handle: a second opening in the same program is another party.
DatabaseLock::Answer DatabaseLock::lock(Place place, Kind kind, bool wait) {
    if (!file_) return Answer::not_supported;
    const DWORD flags =
        (kind == Kind::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    OVERLAPPED where = at(static_cast<int>(place));
    if (LockFileEx(handle_of(file_.get()), flags, 0, 1, 0, &where)) return Answer::taken;
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION ? Answer::refused : Answer::not_supported;
}

void DatabaseLock::unlock(Place place) {
    OVERLAPPED where = at(static_cast<int>(place));
    UnlockFileEx(handle_of(file_.get()), 0, 1, 0, &where);
}

}  // namespace kov::kdb
