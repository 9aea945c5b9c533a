#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/files.h"

namespace kov::kdb {

// Positions in the files have 31 bits.
using Position = int32_t;

// When set, it is asked before every write whether that write is to fail. For tests of what a full disk does.
inline bool (*write_fails)() = nullptr;

// A file without a buffer: what is written is with the operating system. Errors are kdb_file_error.
class StorageFile {
public:
    explicit StorageFile(File file);

    int64_t size();
    void read(int64_t position, std::span<char> bytes);
    void write(int64_t position, std::string_view bytes);

private:
    // At the position given, whatever the file's position was; they may move it. False on failure.
    bool read_at(int64_t position, std::span<char> bytes);
    bool write_at(int64_t position, std::string_view bytes);

    File file_;
};

}  // namespace kov::kdb
