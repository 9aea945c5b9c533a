#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "kdb/storage/database_lock.h"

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

}  // namespace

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

}  // namespace kov::kdb
