// One library file. It only ever grows, and one small write makes a change take effect, so a writer that fails or is
// killed leaves it as it was and other programs can go on reading it. docs/file-formats.md gives the bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/files.h"
#include "runtime/qz/blocks.h"

namespace kov {

// A file to be put in a library.
struct MemberFile {
    std::string name;
    FileKind kind = FileKind::binary;
    std::string contents;
};

// The bytes of a new library.
std::string library_image(std::span<const MemberFile> files);

class LibraryFile {
public:
    struct Member {
        std::string name;
        FileKind kind = FileKind::binary;
        uint32_t offset = 0;
        uint32_t size = 0;
    };

    // Takes an open file and reads its directory. Null when it is not a sound library.
    static std::unique_ptr<LibraryFile> open(File file);

    const std::vector<Member>& members() const { return members_; }
    // A member that can be read as `kind`; null when there is none. Valid until the next store.
    const Member* find(std::string_view name, FileKind kind) const;
    std::optional<std::string> read(const Member& member) const;

    // Adds a member, or replaces the one of that name and sort. The file must be open for update.
    bool store(const MemberFile& file);

private:
    explicit LibraryFile(File file) : file_(std::move(file)) {}

    std::optional<std::string> read_at(int64_t offset, int64_t size) const;
    bool write_at(int64_t offset, std::string_view bytes);
    bool load_directory();

    File file_;
    std::vector<Member> members_;
    std::unordered_multimap<std::string, size_t> by_upper_name_;
    int64_t directory_end_ = 0;
};

}  // namespace kov
