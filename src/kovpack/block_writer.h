#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/qz/blocks.h"

namespace kov::pack {

// A file of the block format, built in memory.
class BlockWriter {
public:
    explicit BlockWriter(FileKind kind) { qz_write_ident(*stream_, {.kind = kind}); }

    void add(int tag, size_t count, std::string_view body, int subtag = 0) {
        qz_write_block(*stream_, tag, static_cast<uint32_t>(count), body, subtag);
    }

    // One block that holds all the records and counts them.
    void add_records(int tag, const std::vector<std::string>& records, int subtag = 0) {
        std::string body;
        for (const std::string& record : records) body += record;
        add(tag, records.size(), body, subtag);
    }

    std::string finish() {
        qz_write_end_block(*stream_);
        return qz_contents(*stream_).value();
    }

private:
    Stream stream_ = qz_mem_create();
};

}  // namespace kov::pack
