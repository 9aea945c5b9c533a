#pragma once

#include <cstdint>

#include "runtime/qz/blocks.h"

namespace kov::test {

// A file of the given kind with the fuzzer's bytes for its blocks, so that they get past the identification.
inline Stream block_file(FileKind kind, const uint8_t* data, size_t size) {
    Stream stream = qz_mem_create();
    qz_write_ident(*stream, {.kind = kind});
    qz_write(*stream, {reinterpret_cast<const char*>(data), size});
    qz_write_end_block(*stream);
    qz_seek(*stream, 0);
    return stream;
}

}  // namespace kov::test
