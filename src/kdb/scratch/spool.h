#pragma once

#include <string>
#include <vector>

#include "kdb/scratch/work_file.h"

namespace kov::kdb {

// A temporary table: records of one size that are written once and then read in order, as often as needed. The first
// few chunks stay in memory and the rest goes to the work file.
class Spool {
public:
    static constexpr size_t usual_chunks_in_memory = 8;

    Spool(WorkFile& file, size_t record_size, size_t chunks_in_memory = usual_chunks_in_memory);
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    ~Spool();

    bool empty() const { return chunks_.empty(); }
    size_t size() const { return count_; }
    // Whether every record is in memory, where `record` finds it until the spool changes.
    bool in_memory() const;
    const char* record(size_t index) const {
        const size_t per_chunk = WorkFile::extent_size / record_size_;
        return chunks_[index / per_chunk].bytes.data() + index % per_chunk * record_size_;
    }
    void append(const char* record);
    // Lets the last chunk leave memory too. Nothing can be appended afterwards.
    void seal();

    class Reader {
    public:
        explicit Reader(const Spool& spool) : spool_(&spool) {}

        void rewind();
        // Null at the end. Valid until the next call.
        const char* next() {
            if (rest_.empty() && !enter_next_chunk()) return nullptr;
            const char* const record = rest_.data();
            rest_.remove_prefix(spool_->record_size_);
            return record;
        }

    private:
        bool enter_next_chunk();

        const Spool* spool_;
        size_t next_chunk_ = 0;
        std::string_view rest_;
        std::vector<char> loaded_;
    };

private:
    struct Chunk {
        std::string bytes;     // empty once it is in the file
        int64_t position = 0;  // there
        size_t size = 0;
    };

    WorkFile& file_;
    size_t record_size_;
    size_t chunks_in_memory_;
    std::vector<Chunk> chunks_;
    size_t count_ = 0;
};

}  // namespace kov::kdb
