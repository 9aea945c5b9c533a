// Keeps the rows that a cursor has fetched, so that they can be shown again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/files.h"

namespace kov {

// Each row is stored with its length before and after it, so the file can be walked both ways. The operations answer
// false, or nothing, on an I/O error. The file is deleted with the object.
class ScrollFile {
public:
    ScrollFile(std::string path, File file) : path_(std::move(path)), file_(std::move(file)) {}
    ScrollFile(const ScrollFile&) = delete;
    ScrollFile& operator=(const ScrollFile&) = delete;
    ~ScrollFile();

    int rows_written() const { return rows_written_; }
    // The rows before the position.
    int rows_read() const { return rows_read_; }
    bool at_end() const { return rows_read_ == rows_written_; }

    // Adds a row after the last, and stands after it.
    bool append(std::string_view row);
    // Brings out an error that buffering has kept back; for the end of a run of appends.
    bool flush();
    // The row at the position, which moves on. Nothing at the end.
    std::optional<std::string> read();

    void go_to_start();
    void go_to_end();
    // Stops at the start.
    bool step_back(int rows);
    bool clear();

private:
    enum class Access { none, reading, writing };

    bool prepare(Access access);
    bool read_length(std::uint32_t& length);

    std::string path_;
    File file_;
    Access access_ = Access::none;  // other than none: the stream stands at the position
    std::int64_t position_ = 0;
    std::int64_t end_ = 0;
    int rows_read_ = 0;
    int rows_written_ = 0;
};

}  // namespace kov
