#include <unistd.h>

#include "kdb/storage/storage_file.h"

namespace kov::kdb {

bool StorageFile::read_at(int64_t position, std::span<char> bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t got = pread(fileno(file_.get()), bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(position + static_cast<int64_t>(done)));
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

bool StorageFile::write_at(int64_t position, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t put = pwrite(fileno(file_.get()), bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(position + static_cast<int64_t>(done)));
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace kov::kdb
