#include "kdb/storage/storage_file.h"

#include <utility>

#include "kdb/failure.h"

namespace kov::kdb {

StorageFile::StorageFile(File file) : file_(std::move(file)) {
    require(file_ && std::setvbuf(file_.get(), nullptr, _IONBF, 0) == 0, kdb_file_error);
}

int64_t StorageFile::size() {
    next_write_ = -1;
    require(rt_fseek(file_.get(), 0, SEEK_END) == 0, kdb_file_error);
    return rt_ftell(file_.get());
}

void StorageFile::read(int64_t position, std::span<char> bytes) {
    next_write_ = -1;
    require(rt_fseek(file_.get(), position, SEEK_SET) == 0, kdb_file_error);
    require(std::fread(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size(), kdb_file_error);
}

void StorageFile::write(int64_t position, std::string_view bytes) {
    require(!write_fails || !write_fails(), kdb_file_error);
    require(std::exchange(next_write_, -1) == position || rt_fseek(file_.get(), position, SEEK_SET) == 0,
            kdb_file_error);
    require(std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size(), kdb_file_error);
    next_write_ = position + std::ssize(bytes);
}

}  // namespace kov::kdb
