#include "dm/scroll_file.h"

namespace kov {
namespace {

constexpr std::int64_t length_size = sizeof(std::uint32_t);

std::int64_t record_size(std::size_t row_size) { return static_cast<std::int64_t>(row_size) + 2 * length_size; }

}  // namespace

ScrollFile::~ScrollFile() {
    file_.reset();
    remove_file(path_);
}

bool ScrollFile::append(std::string_view row) {
    if (!at_end()) go_to_end();
    const auto length = static_cast<std::uint32_t>(row.size());
    const auto write = [&](const void* bytes, std::size_t size) {
        return size == 0 || std::fwrite(bytes, size, 1, file_.get()) == 1;
    };
    if (!prepare(Access::writing) || !write(&length, sizeof length) || !write(row.data(), row.size()) ||
        !write(&length, sizeof length)) {
        access_ = Access::none;
        return false;
    }
    position_ = end_ += record_size(row.size());
    rows_read_ = ++rows_written_;
    return true;
}

bool ScrollFile::flush() { return access_ == Access::reading || std::fflush(file_.get()) == 0; }

std::optional<std::string> ScrollFile::read() {
    if (at_end() || !prepare(Access::reading)) return std::nullopt;
    access_ = Access::none;
    std::uint32_t length = 0;
    if (!read_length(length) || record_size(length) > end_ - position_) return std::nullopt;

    std::string row(length, '\0');
    if (std::fread(row.data(), 1, row.size(), file_.get()) != row.size()) return std::nullopt;
    if (!read_length(length) || length != row.size()) return std::nullopt;
    access_ = Access::reading;
    position_ += record_size(length);
    ++rows_read_;
    return row;
}

void ScrollFile::go_to_start() {
    access_ = Access::none;
    position_ = 0;
    rows_read_ = 0;
}

void ScrollFile::go_to_end() {
    access_ = Access::none;
    position_ = end_;
    rows_read_ = rows_written_;
}

bool ScrollFile::step_back(int rows) {
    if (rows >= rows_read_) {
        go_to_start();
        return true;
    }
    access_ = Access::none;
    for (; rows > 0; --rows) {
        std::uint32_t length = 0;
        if (rt_fseek(file_.get(), position_ - length_size, SEEK_SET) != 0) return false;
        if (!read_length(length) || record_size(length) > position_) return false;
        position_ -= record_size(length);
        --rows_read_;
    }
    return true;
}

bool ScrollFile::clear() {
    go_to_start();
    end_ = 0;
    rows_written_ = 0;
    return rt_fseek(file_.get(), 0, SEEK_SET) == 0 && rt_ftruncate(file_.get(), 0) == 0;
}

// A stream must seek whenever it changes between reading and writing.
bool ScrollFile::prepare(Access access) {
    if (access_ != access && rt_fseek(file_.get(), position_, SEEK_SET) != 0) return false;
    access_ = access;
    return true;
}

bool ScrollFile::read_length(std::uint32_t& length) { return std::fread(&length, sizeof length, 1, file_.get()) == 1; }

}  // namespace kov
