#include <algorithm>

#include "runtime/append_record.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/os.h"
#include "runtime/qz/memory_stream.h"

namespace kov {
namespace {

class DiskDriver : public StreamDriver {
public:
    enum class Access { read, write };
    // `made_path` is the file to remove when what was written is discarded: one that the stream made, or none.
    DiskDriver(File file, Access access, std::string made_path = {})
        : file_(std::move(file)), made_path_(std::move(made_path)), access_(access) {
        if (rt_fseek(file_.get(), 0, SEEK_END) == 0) size_ = std::max<int64_t>(rt_ftell(file_.get()), 0);
    }

    int64_t read(int64_t position, void* buffer, size_t size) override {
        if (!move_to(position, Direction::reading)) return -1;
        const auto count = static_cast<int64_t>(std::fread(buffer, 1, size, file_.get()));
        position_ += count;
        return std::ferror(file_.get()) ? -1 : count;
    }

    bool write(int64_t position, std::string_view bytes) override {
        if (!move_to(position, Direction::writing)) return false;
        position_ += std::ssize(bytes);
        size_ = std::max(size_, position_);
        return std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size();
    }

    int64_t size() override { return size_; }

    bool truncate(int64_t size) override {
        size_ = size;
        return rt_ftruncate(file_.get(), size) == 0;
    }

    bool flush() override { return access_ == Access::read || std::fflush(file_.get()) == 0; }

    bool close(bool discard) override {
        const bool closed = rt_fclose(std::move(file_)) == 0;
        if (discard && !made_path_.empty()) remove_file(made_path_);
        return closed;
    }

protected:
    File file_;
    std::string made_path_;

private:
    enum class Direction { none, reading, writing };

    // Standard streams need a seek between reading and writing, and lose their buffer at each one.
    bool move_to(int64_t position, Direction direction) {
        if (position == position_ && direction == direction_) return true;
        position_ = position;
        direction_ = direction;
        return rt_fseek(file_.get(), position, SEEK_SET) == 0;
    }

    Access access_;
    int64_t size_ = 0;
    int64_t position_ = 0;
    Direction direction_ = Direction::none;
};

// Writes a new file beside the target, and gives it the target's name only when it is whole.
class ReplacingDriver final : public DiskDriver {
public:
    ReplacingDriver(NewFile file, std::string target)
        : DiskDriver(std::move(file.file), Access::write, std::move(file.path)), target_(std::move(target)) {}
    ~ReplacingDriver() override {
        if (file_) DiskDriver::close(true);
    }

    bool close(bool discard) override {
        if (discard) return DiskDriver::close(true);
        const bool synced = rt_fsync(file_.get()) == 0;
        if (DiskDriver::close(false) && synced) return put_in_place(made_path_, target_);
        remove_file(made_path_);
        return false;
    }

private:
    std::string target_;
};

// What nothing may take the place of, a device or port or a file of more than one name, written itself: what is
// written is held until the close and then sent to it whole, so that a stream discarded or in error sends nothing and
// leaves a file as it was. It is opened at once, so that one that cannot be written fails the open. A file that the
// new contents do not fit in (a full disk) gets its old contents back.
class WrittenAtCloseDriver final : public MemoryDriver {
public:
    enum class Kind { device, file };
    WrittenAtCloseDriver(File written, Kind kind, std::string path)
        : written_(std::move(written)), kind_(kind), path_(std::move(path)) {}

    bool close(bool discard) override {
        if (discard) return rt_fclose(std::move(written_)) == 0;
        std::FILE* const file = written_.get();
        if (kind_ == Kind::device) {
            const bool sent = std::fwrite(contents_.data(), 1, contents_.size(), file) == contents_.size();
            return rt_fclose(std::move(written_)) == 0 && sent;
        }
        const bool written = write_in_place(file, contents_, path_);
        return rt_fclose(std::move(written_)) == 0 && written;
    }

private:
    File written_;
    Kind kind_;
    std::string path_;
};

std::unique_ptr<StreamDriver> open_replacing_driver(const std::string& path) {
    if (base_name(path).empty() || directory_exists(path)) return nullptr;
    if (std::optional<std::string> target = replacement_target(path)) {
        // As in FileReplacement: a file that does not let itself be written is left as it is, and what an append that
        // never ended left is taken back first.
        if (file_exists(*target) && !rt_fopen(*target, OpenMode::update)) return nullptr;
        if (!take_back_unfinished_append(*target)) return nullptr;
        std::optional<NewFile> beside = create_unique_file(directory_part(*target), "tmp");
        return beside ? std::make_unique<ReplacingDriver>(std::move(*beside), std::move(*target)) : nullptr;
    }
    using Kind = WrittenAtCloseDriver::Kind;
    const Kind kind = names_a_device(path) ? Kind::device : Kind::file;
    // A file of several names keeps its identity, by which a record that stayed would take its new contents for what
    // an append added.
    if (kind == Kind::file && !take_back_unfinished_append(absolute_path(path))) return nullptr;
    File written = rt_fopen(path, kind == Kind::file ? OpenMode::update : OpenMode::write);
    return written ? std::make_unique<WrittenAtCloseDriver>(std::move(written), kind, path) : nullptr;
}

std::unique_ptr<StreamDriver> open_driver(const std::string& path, DiskAccess access) {
    if (access == DiskAccess::replace) return open_replacing_driver(path);
    using Access = DiskDriver::Access;
    if (access == DiskAccess::read) {
        File file = rt_fopen(path, OpenMode::read);
        return file ? std::make_unique<DiskDriver>(std::move(file), Access::read) : nullptr;
    }
    // What stood at the path, also where a link leads, stays when what is written is discarded.
    const bool stood = file_exists(path) || names_a_device(path);
    File file = rt_fopen(path, OpenMode::create_update);
    if (!file) return nullptr;
    // The file made where a link leads goes, and the link stays.
    return std::make_unique<DiskDriver>(std::move(file), Access::write, stood ? "" : os::final_path(path));
}

}  // namespace

Stream qz_disk_open(std::string_view path, DiskAccess access) {
    const std::string expanded = expand_path(path);
    std::unique_ptr<StreamDriver> driver = open_driver(expanded, access);
    return driver ? make_stream(std::move(driver), expanded, access != DiskAccess::read) : nullptr;
}

}  // namespace kov
