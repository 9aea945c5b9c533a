#pragma once

#include "kdb/scratch/spool.h"
#include "kdb/sql/tree.h"

namespace kov::kdb {

// The combinations of rows of a block's tables that satisfy its WHERE, found by nested loops over copies of the
// tables. The copies hold only the rows that can qualify, and do not change when the tables do.
class Join {
public:
    // No table of the statement may have a row at hand.
    Join(QueryBlock& block, BlockStore& store, WorkFile& work_file);

    void rewind();
    // Puts the next combination at hand.
    bool next();

private:
    QueryBlock& block_;
    std::deque<Spool> copies_;
    std::vector<Spool::Reader> readers_;
    bool already_decided_ = false;  // the WHERE holds for every combination of the copies
    int level_ = -1;                // of the loop that goes on next
};

}  // namespace kov::kdb
