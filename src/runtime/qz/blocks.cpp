#include "runtime/qz/blocks.h"

#include <cerrno>

#include "runtime/bytes.h"

namespace kov {
namespace {

constexpr int magic_first = 'Q';
constexpr int magic_plain = 'Z';
constexpr int magic_flagged = 'D';
constexpr int longest_ident_block = 256;
constexpr uint32_t highest_short_count = 0xFFFF;

bool reports_are_screens = false;
bool splitters_are_screens = false;

int damaged(KFILE& stream) {
    if (stream.error == 0) stream.error = EINVAL;
    return -1;
}

bool fits_short_header(int64_t body_size, uint32_t count) {
    return body_size + qz_short_header_size <= qz_max_short_block && count <= highest_short_count;
}

std::string header_bytes(const BlockHeader& header) {
    std::string bytes;
    append_u8(bytes, header.tag);
    append_u8(bytes, header.subtag);
    if (header.is_long) {
        append_u16(bytes, 0);
        append_u32(bytes, static_cast<uint32_t>(header.length));
        append_u32(bytes, header.count);
    } else {
        append_u16(bytes, static_cast<uint32_t>(header.length));
        append_u16(bytes, header.count);
    }
    return bytes;
}

}  // namespace

int qz_read_block_header(KFILE& stream, BlockHeader& header) {
    header = {.start = qz_tell(stream)};
    header.tag = qz_read_byte(stream);
    if (header.tag < 0) return -1;
    header.subtag = qz_read_byte(stream);
    header.length = qz_read_u16be(stream);
    // Nothing follows the end block, so its length does not matter.
    header.is_long = header.length == 0 && header.tag != qz_end_tag;
    if (header.is_long) header.length = qz_read_u32be(stream);
    header.count = header.is_long ? qz_read_u32be(stream) : static_cast<uint32_t>(qz_read_u16be(stream));
    if (header.tag == qz_end_tag) header.length = qz_short_header_size;

    if (qz_at_end(stream) || header.body_size() < 0 || header.end() > qz_size(stream)) return damaged(stream);
    if (header.tag == magic_first && (header.subtag == magic_plain || header.subtag == magic_flagged)) {
        header.tag = qz_ident_tag;
    }
    return 0;
}

int qz_read_ident(KFILE& stream, qz_ident_rec& ident) {
    BlockHeader header;
    if (qz_read_block_header(stream, header) != 0) return -1;
    if (header.tag != qz_ident_tag || header.length > longest_ident_block) return -1;
    const std::optional<std::string> body = qz_read_block_body(stream, header);
    if (!body) return -1;

    // Older files have a shorter body; what it lacks reads as zero.
    ByteReader fields(*body);
    ident.version = fields.u16();
    ident.kind = static_cast<FileKind>(fields.u8());
    ident.flag = fields.u8();
    ident.second_version = fields.u16();
    if (header.subtag == magic_flagged) ident.flag = qz_flag_qd;
    return 0;
}

std::optional<std::string> qz_read_block_body(KFILE& stream, const BlockHeader& header) {
    qz_seek(stream, header.body_start());
    return qz_read_alloc(stream, header.body_size());
}

int qz_skip_block(KFILE& stream, const BlockHeader& header) { return qz_seek(stream, header.end()) < 0 ? -1 : 0; }

int qz_write_ident(KFILE& stream, const qz_ident_rec& ident) {
    std::string body;
    append_u16(body, ident.version);
    append_u8(body, static_cast<uint32_t>(ident.kind));
    append_u8(body, ident.flag);
    append_u16(body, ident.second_version);
    return qz_write_block(stream, magic_first, 0, body, ident.flag == qz_flag_qd ? magic_flagged : magic_plain);
}

int qz_begin_block(KFILE& stream, BlockHeader& header) {
    header = {.tag = header.tag, .subtag = header.subtag, .start = qz_tell(stream), .length = qz_short_header_size};
    return qz_write(stream, header_bytes(header));
}

int qz_block_make_room(KFILE& stream, BlockHeader& header, size_t size) {
    const int64_t written = qz_tell(stream) - header.body_start();
    if (written == 0 || fits_short_header(written + static_cast<int64_t>(size), header.count + 1)) return 0;
    return qz_end_block(stream, header) == 0 ? qz_begin_block(stream, header) : -1;
}

int qz_end_block(KFILE& stream, BlockHeader& header) {
    header.length = qz_tell(stream) - header.start;
    if (header.body_size() <= 0) {
        qz_seek(stream, header.start);
        return qz_truncate(stream, header.start);
    }
    std::optional<std::string> moved_body = std::string();
    if (!fits_short_header(header.body_size(), header.count)) {
        moved_body = qz_read_block_body(stream, header);
        if (!moved_body) return damaged(stream);
        header.is_long = true;
        header.length = qz_long_header_size + std::ssize(*moved_body);
    }
    qz_seek(stream, header.start);
    qz_write(stream, header_bytes(header));
    qz_write(stream, *moved_body);
    return qz_skip_block(stream, header);
}

int qz_write_block(KFILE& stream, int tag, uint32_t count, std::string_view body, int subtag) {
    BlockHeader header{
        .tag = tag, .subtag = subtag, .count = count, .is_long = !fits_short_header(std::ssize(body), count)};
    header.length = header.header_size() + std::ssize(body);
    qz_write(stream, header_bytes(header));
    return qz_write(stream, body);
}

int qz_write_end_block(KFILE& stream) { return qz_write_block(stream, qz_end_tag, 0, {}); }

void qz_accept_as_screen(FileKind kind, bool accept) {
    if (kind == FileKind::report) reports_are_screens = accept;
    if (kind == FileKind::splitter_screen) splitters_are_screens = accept;
}

bool qz_kind_matches(FileKind kind, FileKind wanted) {
    if (kind == wanted || wanted == FileKind::any) return true;
    if (wanted != FileKind::screen) return false;
    return (kind == FileKind::report && reports_are_screens) ||
           (kind == FileKind::splitter_screen && splitters_are_screens);
}

FileKind qz_kind_of(KFILE& stream) {
    qz_ident_rec ident;
    const bool identified = qz_seek(stream, 0) == 0 && qz_read_ident(stream, ident) == 0;
    stream.error = 0;
    qz_seek(stream, 0);
    return identified ? ident.kind : FileKind::binary;
}

}  // namespace kov
