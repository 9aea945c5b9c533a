#include "kdb/scratch/work_file.h"

#include <kov/system.h>

#include "kdb/failure.h"
#include "kdb/storage/catalog.h"

namespace kov::kdb {
namespace {

size_t extents_for(size_t size) { return (size + WorkFile::extent_size - 1) / WorkFile::extent_size; }

}  // namespace

// The file is deleted while it is open: natively it lives on without a name, and on Windows it goes when its handle
// closes, which the system does for a program that is killed.
WorkFile::WorkFile() {
    std::optional<NewFile> created = open_temporary_file({}, WhileOpen::deletable);
    require(created.has_value(), kdb_no_work_database);
    const bool kept = sm_getenv("KDB_DEBUG") != nullptr;
    if (!kept) remove_file(created->path);
    try {
        file_.emplace(std::move(created->file)).write(0, empty_database());
    } catch (const Failure&) {
        file_.reset();
        if (kept) remove_file(created->path);
        fail(kdb_no_work_database);
    }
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
