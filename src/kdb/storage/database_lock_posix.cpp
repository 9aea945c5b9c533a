#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kdb/storage/database_lock.h"
#include "runtime/format.h"

namespace kov::kdb {
namespace {

// Beyond the 2 GB that positions in a database file can reach.
constexpr off_t first_lock_byte = off_t{1} << 62;

struct flock range_at(int place, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = first_lock_byte + place;
    range.l_len = 1;
    return range;
}

// The holder makes the room that a reader finds.
bool has_room(int memory, bool make) {
    struct stat status {};
    if (fstat(memory, &status) != 0) return false;
    if (status.st_size >= static_cast<off_t>(sizeof(SharedCounts))) return true;
    return make && ftruncate(memory, sizeof(SharedCounts)) == 0;
}

}  // namespace

struct SharedMemory::System {
    std::string name;
    int descriptor = -1;
    bool made = false;
};

// Named after the file's device and number, so that every path to it finds them. A reader that may not write them
// finds none, and reads unguarded.
std::unique_ptr<SharedMemory> SharedMemory::open(std::FILE* database, bool make) {
    struct stat file {};
    if (!database || fstat(fileno(database), &file) != 0) return nullptr;
    auto system = std::make_unique<System>();
    system->name = format_text("/kovkdb-%x-%x", static_cast<int64_t>(file.st_dev), static_cast<int64_t>(file.st_ino));
    system->made = make;
    system->descriptor = shm_open(system->name.c_str(), O_RDWR | O_CLOEXEC | (make ? O_CREAT : 0), 0644);
    if (system->descriptor < 0) return nullptr;
    void* const view = has_room(system->descriptor, make) ? mmap(nullptr, sizeof(SharedCounts), PROT_READ | PROT_WRITE,
                                                                 MAP_SHARED, system->descriptor, 0)
                                                          : MAP_FAILED;
    if (view == MAP_FAILED) {
        if (make) shm_unlink(system->name.c_str());
        close(system->descriptor);
        return nullptr;
    }
    return std::unique_ptr<SharedMemory>(new SharedMemory(std::move(system), static_cast<SharedCounts*>(view)));
}

SharedMemory::SharedMemory(std::unique_ptr<System> system, SharedCounts* counts)
    : system_(std::move(system)), counts_(counts) {}

SharedMemory::~SharedMemory() {
    if (system_->made) shm_unlink(system_->name.c_str());
    munmap(counts_, sizeof(SharedCounts));
    close(system_->descriptor);
}

bool SharedMemory::is_current() const {
    struct stat memory {};
    return fstat(system_->descriptor, &memory) == 0 && memory.st_nlink > 0;
}

// Locks of the open file, not of the process: a second opening in the same program is another party, and closing it
// lets go of its own locks alone.
DatabaseLock::Answer DatabaseLock::lock(Place place, Kind kind, bool wait) {
    if (!file_) return Answer::not_supported;
    struct flock range = range_at(static_cast<int>(place), kind == Kind::exclusive ? F_WRLCK : F_RDLCK);
    int result = 0;
    do {
        result = fcntl(fileno(file_.get()), wait ? F_OFD_SETLKW : F_OFD_SETLK, &range);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return Answer::taken;
    return errno == EAGAIN || errno == EACCES ? Answer::refused : Answer::not_supported;
}

void DatabaseLock::unlock(Place place) {
    struct flock range = range_at(static_cast<int>(place), F_UNLCK);
    fcntl(fileno(file_.get()), F_OFD_SETLK, &range);
}

bool DatabaseLock::is_held_by_another() {
    struct flock range = range_at(static_cast<int>(Place::holder), F_WRLCK);
    return file_ && fcntl(fileno(file_.get()), F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

}  // namespace kov::kdb
