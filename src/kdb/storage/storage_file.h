#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/files.h"

namespace kov::kdb {

// Positions in the files have 31 bits.
using Position = int32_t;

// When set, it is asked before every write whether that write is to fail, given the file's name where it has one. For
// tests of what a full disk does.
inline bool (*write_fails)(std::string_view path) = nullptr;
// The same before every synchronisation of a file named below, given its name. For tests of a disk that fails.
inline bool (*sync_fails)(std::string_view path) = nullptr;

// When set, it is told of every write to a file named below, of every change of its length, of every synchronisation
// and of every change of a journal's name, each once it is done. For tests of what a power failure leaves: the disk
// keeps any part of what was written after the last synchronisation, and the names of a folder only once they are
// synchronised.
class StorageWitness {
public:
    virtual void written(std::string_view path, int64_t position, std::string_view bytes) = 0;
    virtual void truncated(std::string_view path, int64_t length) = 0;
    virtual void synchronised(std::string_view path) = 0;
    virtual void renamed(std::string_view from, std::string_view to) = 0;
    virtual void created(std::string_view path) = 0;
    virtual void names_synchronised(std::string_view path) = 0;

protected:
    ~StorageWitness() = default;
};
inline StorageWitness* storage_witness = nullptr;

// A file without a buffer: what is written is with the operating system, and on the disk once `sync` returns. Errors
// are kdb_file_error. `path` names the file to the witness.
class StorageFile {
public:
    explicit StorageFile(File file, std::string path = {});

    int64_t size();
    void read(int64_t position, std::span<char> bytes);
    void write(int64_t position, std::string_view bytes);
    void sync();
    // Ends the file at `length`.
    void truncate(int64_t length);
    // Also the name that the file was made or renamed to.
    void sync_name();

private:
    // At the position given, whatever the file's position was; they may move it. False on failure.
    bool read_at(int64_t position, std::span<char> bytes);
    bool write_at(int64_t position, std::string_view bytes);

    File file_;
    std::string path_;
};

}  // namespace kov::kdb
