#include "kdb/scratch/work_file.h"

#include <kov/system.h>

#include "kdb/failure.h"
#include "kdb/storage/catalog.h"
#include "runtime/os.h"

namespace kov::kdb {
namespace {

size_t extents_for(size_t size) { return (size + WorkFile::extent_size - 1) / WorkFile::extent_size; }

}  // namespace

WorkFile::WorkFile() {
    std::optional<NewFile> created = create_unique_file(os::temporary_directory());
    require(created.has_value(), kdb_no_work_database);
    path_ = absolute_path(created->path);
    try {
        file_.emplace(std::move(created->file)).write(0, empty_database());
    } catch (const Failure&) {
        remove();
        fail(kdb_no_work_database);
    }
}

WorkFile::~WorkFile() {
    if (!sm_getenv("KDB_DEBUG")) remove();
}

void WorkFile::remove() {
    file_.reset();
    remove_file(path_);
}

int64_t WorkFile::store(std::string_view bytes) {
    const size_t extents = extents_for(bytes.size());
    const auto unused = free_.find(extents);
    const int64_t position = unused == free_.end() ? end_ : unused->second;
    file_->write(position, bytes);
    if (unused == free_.end()) {
        end_ += static_cast<int64_t>(extents * extent_size);
    } else {
        free_.erase(unused);
    }
    return position;
}

void WorkFile::release(int64_t position, size_t size) { free_.emplace(extents_for(size), position); }

}  // namespace kov::kdb
