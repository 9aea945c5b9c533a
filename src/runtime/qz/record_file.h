// The shape that message, setup and video files share: counted records in blocks of one tag.
#pragma once

#include <functional>

#include "runtime/bytes.h"
#include "runtime/qz/blocks.h"

namespace kov {

inline constexpr int record_block_tag = 1;

// Calls `read_record` for each record; it takes the record's bytes and answers whether they made sense. False when
// the file is of another kind, is damaged or lacks its end block. Blocks of other tags are skipped.
bool read_record_file(KFILE& stream, FileKind kind, const std::function<bool(ByteReader&)>& read_record);

}  // namespace kov
