#pragma once

#include <map>
#include <optional>
#include <string>

#include "kdb/storage/storage_file.h"

namespace kov::kdb {

// The work database: an empty database in a temporary file, behind which queries keep what they cannot hold in memory.
// Unless the environment has KDB_DEBUG, its name is deleted at once, so that the file goes with the object and with the
// program, however the program ends: nothing is left for anyone to clean up. With KDB_DEBUG the file stays.
class WorkFile {
public:
    // Fails with kdb_no_work_database.
    WorkFile();
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    // Space is handed out in multiples of this.
    static constexpr size_t extent_size = 64 * 1024;

    // Answers where the bytes now lie, until they are released.
    int64_t store(std::string_view bytes);
    void load(int64_t position, std::span<char> bytes) { file_->read(position, bytes); }
    void release(int64_t position, size_t size);

private:
    std::optional<StorageFile> file_;
    int64_t end_ = extent_size;
    std::multimap<size_t, int64_t> free_;  // by their number of extents
};

}  // namespace kov::kdb
