#include "kdb/storage/storage_file.h"

#include "kdb/failure.h"

namespace kov::kdb {

StorageFile::StorageFile(File file, std::string path) : file_(std::move(file)), path_(std::move(path)) {
    require(file_ && std::setvbuf(file_.get(), nullptr, _IONBF, 0) == 0, kdb_file_error);
}

int64_t StorageFile::size() {
    require(rt_fseek(file_.get(), 0, SEEK_END) == 0, kdb_file_error);
    return rt_ftell(file_.get());
}

void StorageFile::read(int64_t position, std::span<char> bytes) { require(read_at(position, bytes), kdb_file_error); }

void StorageFile::write(int64_t position, std::string_view bytes) {
    require(!write_fails || !write_fails(path_), kdb_file_error);
    require(write_at(position, bytes), kdb_file_error);
    if (storage_witness && !path_.empty()) storage_witness->written(path_, position, bytes);
}

void StorageFile::sync() {
    require(!sync_fails || path_.empty() || !sync_fails(path_), kdb_file_error);
    require(rt_fsync(file_.get()) == 0, kdb_file_error);
    if (storage_witness && !path_.empty()) storage_witness->synchronised(path_);
}

void StorageFile::truncate(int64_t length) {
    require(rt_ftruncate(file_.get(), length) == 0, kdb_file_error);
    if (storage_witness && !path_.empty()) storage_witness->truncated(path_, length);
}

void StorageFile::sync_name() {
    require(rt_fsync_name(file_.get(), path_) == 0, kdb_file_error);
    if (storage_witness) {
        storage_witness->synchronised(path_);
        storage_witness->names_synchronised(path_);
    }
}

}  // namespace kov::kdb
