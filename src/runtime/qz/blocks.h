// The block format of every binary file: an identification block, blocks, and the end block.
// docs/file-formats.md gives the bytes. Unless said otherwise, each function answers 0 or -1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/qz/stream.h"

namespace kov {

enum class FileKind : int {
    any = -1,
    screen = 0,
    library = 4,
    setup = 5,
    video = 6,
    keys = 7,
    messages = 8,
    kpl = 11,
    menu = 12,
    report = 13,
    report_device = 14,
    color_map = 15,
    splitter_screen = 19,
    binary = 254,  // a library member that is any other file
};

inline constexpr int qz_end_tag = 255;
inline constexpr int qz_ident_tag = 256;
inline constexpr int qz_short_header_size = 6;
inline constexpr int qz_long_header_size = 12;
inline constexpr int qz_max_short_block = 65535;
inline constexpr int qz_current_version = 1880;
inline constexpr int qz_current_second_version = 256;
inline constexpr int qz_flag_qd = 2;

struct qz_ident_rec {
    FileKind kind = FileKind::screen;
    int version = qz_current_version;
    int second_version = qz_current_second_version;
    int flag = 0;  // qz_flag_qd when the magic is "QD"
};

struct BlockHeader {
    int tag = 0;
    int subtag = 0;
    uint32_t count = 0;
    bool is_long = false;
    int64_t start = 0;   // of the header
    int64_t length = 0;  // header included

    int header_size() const { return is_long ? qz_long_header_size : qz_short_header_size; }
    int64_t body_start() const { return start + header_size(); }
    int64_t body_size() const { return length - header_size(); }
    int64_t end() const { return start + length; }
};

// Leaves the stream after the identification block.
int qz_read_ident(KFILE& stream, qz_ident_rec& ident);
// Leaves the stream at the block's body. Fails at the end of the stream; a header that is cut short, or whose block
// is shorter than the header or longer than the stream, also puts the stream in error.
int qz_read_block_header(KFILE& stream, BlockHeader& header);
// The whole body, leaving the stream after the block.
std::optional<std::string> qz_read_block_body(KFILE& stream, const BlockHeader& header);
int qz_skip_block(KFILE& stream, const BlockHeader& header);

int qz_write_ident(KFILE& stream, const qz_ident_rec& ident);
// Starts a block with the header's tag and subtag at the current position, and resets its count.
int qz_begin_block(KFILE& stream, BlockHeader& header);
inline void qz_block_count_item(BlockHeader& header) { ++header.count; }
// When `size` more bytes would overflow a short block that has a body, ends it and begins another with the same tag.
int qz_block_make_room(KFILE& stream, BlockHeader& header, size_t size);
// Writes the final header. An empty block is dropped; one that is too long for a short header gets a long one.
int qz_end_block(KFILE& stream, BlockHeader& header);
// A whole block at once, even an empty one.
int qz_write_block(KFILE& stream, int tag, uint32_t count, std::string_view body, int subtag = 0);
int qz_write_end_block(KFILE& stream);

// Lets reports or splitter screens be opened as screens; called by whoever installs the hook that reads them.
void qz_accept_as_screen(FileKind kind, bool accept);
bool qz_kind_matches(FileKind kind, FileKind wanted);
// The kind that a stream identifies itself as, else FileKind::binary. Leaves it at its start, without error.
FileKind qz_kind_of(KFILE& stream);

}  // namespace kov
