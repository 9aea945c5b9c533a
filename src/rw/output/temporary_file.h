// A temporary file that belongs to whatever holds it: a graph's chart file in an output item, a spool file in a
// driver's destination, the bitmaps and charts of a page on show. The file is removed when its holder lets it go, on
// every path (an item or a page that is never drawn, a run that fails or is stopped), unless it was moved to another
// holder first.
#pragma once

#include <string>
#include <utility>

namespace kov {

class rw_temp_file {
public:
    rw_temp_file() = default;
    explicit rw_temp_file(std::string path) : path_(std::move(path)) {}
    rw_temp_file(rw_temp_file&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    rw_temp_file& operator=(rw_temp_file&& other) noexcept;
    rw_temp_file(const rw_temp_file&) = delete;
    rw_temp_file& operator=(const rw_temp_file&) = delete;
    ~rw_temp_file() { remove(); }

    const std::string& path() const { return path_; }
    bool empty() const { return path_.empty(); }
    // Removes the file now; the holder then holds none.
    void remove();

private:
    std::string path_;
};

}  // namespace kov
