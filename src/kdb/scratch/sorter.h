#pragma once

#include <memory>

#include "kdb/scratch/spool.h"

namespace kov::kdb {

// A merge sort in bounded memory. Records are ordered by their first `key_size` bytes; equal ones keep their order.
class Sorter {
public:
    // The records gathered in memory before they go to the work file. Other structures that a query keeps in memory
    // for speed stay within this too.
    static constexpr size_t run_size = 512 * 1024;

    Sorter(WorkFile& file, size_t record_size, size_t key_size)
        : file_(file), record_size_(record_size), key_size_(key_size) {}

    void add(const char* record);
    std::unique_ptr<Spool> finish();

private:
    using Runs = std::vector<std::unique_ptr<Spool>>;

    std::unique_ptr<Spool> sort_gathered(size_t chunks_in_memory);
    std::unique_ptr<Spool> merge(std::span<const std::unique_ptr<Spool>> runs) const;

    WorkFile& file_;
    size_t record_size_;
    size_t key_size_;
    std::string gathered_;
    Runs runs_;
};

}  // namespace kov::kdb
