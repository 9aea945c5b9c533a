#include <windows.h>

#include <io.h>

#include "kdb/storage/database_lock.h"
#include "runtime/format.h"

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

struct SharedMemory::System {
    HANDLE mapping = nullptr;
};

// Named after the file's volume and number, so that every path to it finds them. They last while any program has
// them open, so a new holder finds those that a reader still looks at.
std::unique_ptr<SharedMemory> SharedMemory::open(std::FILE* database, bool make) {
    BY_HANDLE_FILE_INFORMATION file{};
    if (!database || !GetFileInformationByHandle(handle_of(database), &file)) return nullptr;
    const std::string name =
        format_text("Local\\kovkdb-%x-%x-%x", static_cast<int64_t>(file.dwVolumeSerialNumber),
                    static_cast<int64_t>(file.nFileIndexHigh), static_cast<int64_t>(file.nFileIndexLow));
    auto system = std::make_unique<System>();
    system->mapping =
        make ? CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedCounts), name.c_str())
             : OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    if (!system->mapping) return nullptr;
    void* const view = MapViewOfFile(system->mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedCounts));
    if (!view) {
        CloseHandle(system->mapping);
        return nullptr;
    }
    return std::unique_ptr<SharedMemory>(new SharedMemory(std::move(system), static_cast<SharedCounts*>(view)));
}

SharedMemory::SharedMemory(std::unique_ptr<System> system, SharedCounts* counts)
    : system_(std::move(system)), counts_(counts) {}

SharedMemory::~SharedMemory() {
    UnmapViewOfFile(counts_);
    CloseHandle(system_->mapping);
}

bool SharedMemory::is_current() const { return true; }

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

bool DatabaseLock::is_held_by_another() {
    const Answer answer = lock(Place::holder, Kind::exclusive, false);
    if (answer == Answer::taken) unlock(Place::holder);
    return answer == Answer::refused;
}

}  // namespace kov::kdb
