#include "runtime/qz/library_file.h"

#include <algorithm>

#include "runtime/bytes.h"
#include "runtime/os.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

using Member = LibraryFile::Member;

constexpr int root_tag = 1;
constexpr int member_tag = 2;
constexpr int directory_tag = 3;
constexpr int library_version = 0x800;

// The identification block and the root block, whose body locates the directory block.
constexpr int root_body_offset = 18;
constexpr int head_size = root_body_offset + 8;
constexpr int64_t largest_library = INT32_MAX;

// Blocks that go into a library from a given offset on.
class Appendix {
public:
    explicit Appendix(int64_t offset) : offset_(offset) {}

    Member add_member(const MemberFile& file) {
        qz_write_block(*blocks_, member_tag, 0, file.contents);
        const auto size = static_cast<uint32_t>(file.contents.size());
        return {file.name, file.kind, static_cast<uint32_t>(end() - size), size};
    }

    // Answers the body of the root block that makes this directory the library's.
    std::string add_directory(const std::vector<Member>& members) {
        std::string entries;
        for (const Member& member : members) {
            append_u8(entries, static_cast<uint32_t>(member.kind));
            append_u32(entries, member.offset);
            append_u32(entries, member.size);
            append_terminated(entries, member.name);
        }
        const int64_t start = end();
        qz_write_block(*blocks_, directory_tag, static_cast<uint32_t>(members.size()), entries);
        std::string root;
        append_u32(root, static_cast<uint32_t>(start));
        append_u32(root, static_cast<uint32_t>(end() - start));
        qz_write_end_block(*blocks_);
        return root;
    }

    int64_t end() const { return offset_ + qz_tell(*blocks_); }
    std::string bytes() const { return qz_contents(*blocks_).value_or(""); }

private:
    int64_t offset_;
    Stream blocks_ = qz_mem_create();
};

std::optional<std::string> next_block(KFILE& stream, int tag, BlockHeader& header) {
    if (qz_read_block_header(stream, header) != 0 || header.tag != tag) return std::nullopt;
    return qz_read_block_body(stream, header);
}

std::optional<std::string> root_body(std::string_view head) {
    const Stream stream = qz_mem_open_image(head);
    qz_ident_rec ident;
    if (qz_read_ident(*stream, ident) != 0 || ident.kind != FileKind::library) return std::nullopt;
    BlockHeader header;
    std::optional<std::string> body = next_block(*stream, root_tag, header);
    return header.body_start() == root_body_offset && header.end() == head_size ? body : std::nullopt;
}

// Every member lies between the head and the directory.
std::optional<std::vector<Member>> parse_directory(std::string_view block, int64_t block_offset) {
    BlockHeader header;
    const std::optional<std::string> body = next_block(*qz_mem_open_image(block), directory_tag, header);
    if (!body) return std::nullopt;
    std::vector<Member> members;
    ByteReader entries(*body);
    for (uint32_t i = 0; i < header.count; ++i) {
        Member member;
        member.kind = static_cast<FileKind>(entries.u8());
        member.offset = entries.u32();
        member.size = entries.u32();
        member.name = entries.terminated();
        if (!entries.ok() || member.offset < head_size || int64_t{member.offset} + member.size > block_offset) {
            return std::nullopt;
        }
        members.push_back(std::move(member));
    }
    return members;
}

// A screen that gains or loses its splitters is still the same member.
FileKind sort_of(FileKind kind) {
    return kind == FileKind::splitter_screen || kind == FileKind::report ? FileKind::screen : kind;
}

}  // namespace

std::string library_image(std::span<const MemberFile> files) {
    Appendix appendix(head_size);
    std::vector<Member> members;
    for (const MemberFile& file : files) members.push_back(appendix.add_member(file));

    const Stream head = qz_mem_create();
    qz_write_ident(*head, {.kind = FileKind::library, .version = library_version});
    qz_write_block(*head, root_tag, 0, appendix.add_directory(members));
    return qz_contents(*head).value_or("") + appendix.bytes();
}

std::unique_ptr<LibraryFile> LibraryFile::open(File file) {
    // Other programs may write to the library, so nothing of it is to be kept in a buffer.
    if (!file || std::setvbuf(file.get(), nullptr, _IONBF, 0) != 0) return nullptr;
    std::unique_ptr<LibraryFile> library(new LibraryFile(std::move(file)));
    return library->load_directory() ? std::move(library) : nullptr;
}

const Member* LibraryFile::find(std::string_view name, FileKind kind) const {
    const Member* earliest = nullptr;
    const auto [first, last] = by_upper_name_.equal_range(to_upper(name));
    for (auto entry = first; entry != last; ++entry) {
        const Member& member = members_[entry->second];
        if (!qz_kind_matches(member.kind, kind) || rt_name_compare(member.name, name) != 0) continue;
        if (!earliest || &member < earliest) earliest = &member;
    }
    return earliest;
}

std::optional<std::string> LibraryFile::read(const Member& member) const { return read_at(member.offset, member.size); }

bool LibraryFile::store(const MemberFile& file) {
    if (!os::lock_for_writing(file_.get(), true)) return false;
    const ScopeExit unlock([&] { os::lock_for_writing(file_.get(), false); });
    // Another program may have stored something since the directory was read.
    if (!load_directory()) return false;

    std::vector<Member> members = members_;
    std::erase_if(members, [&](const Member& member) {
        return sort_of(member.kind) == sort_of(file.kind) && rt_name_compare(member.name, file.name) == 0;
    });
    Appendix appendix(directory_end_);
    members.push_back(appendix.add_member(file));
    const std::string root = appendix.add_directory(members);

    return appendix.end() <= largest_library && write_at(directory_end_, appendix.bytes()) &&
           write_at(root_body_offset, root) && load_directory();
}

std::optional<std::string> LibraryFile::read_at(int64_t offset, int64_t size) const {
    if (rt_fseek(file_.get(), offset, SEEK_SET) != 0) return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) return std::nullopt;
    return bytes;
}

bool LibraryFile::write_at(int64_t offset, std::string_view bytes) {
    return rt_fseek(file_.get(), offset, SEEK_SET) == 0 &&
           std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size() && rt_fsync(file_.get()) == 0;
}

bool LibraryFile::load_directory() {
    const std::optional<std::string> root = root_body(read_at(0, head_size).value_or(""));
    if (!root || rt_fseek(file_.get(), 0, SEEK_END) != 0) return false;
    ByteReader place(*root);
    const int64_t offset = place.u32();
    const int64_t size = place.u32();
    if (offset < head_size || offset + size > std::min(rt_ftell(file_.get()), largest_library)) return false;

    std::optional<std::vector<Member>> members = parse_directory(read_at(offset, size).value_or(""), offset);
    if (!members) return false;
    members_ = std::move(*members);
    directory_end_ = offset + size;
    by_upper_name_.clear();
    for (size_t i = 0; i < members_.size(); ++i) by_upper_name_.emplace(to_upper(members_[i].name), i);
    return true;
}

}  // namespace kov
