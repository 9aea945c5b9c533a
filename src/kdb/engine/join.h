#pragma once

#include <memory>

#include "kdb/scratch/spool.h"
#include "kdb/sql/tree.h"

namespace kov::kdb {

// When set, every join is a plain nested loop and every subquery runs anew each time, as a measure for tests.
inline bool plain_loops = false;

// The combinations of rows of a block's tables that satisfy its WHERE, in the order of nested loops over copies of
// the tables. The copies hold only the rows that can qualify, and do not change when the tables do.
//
// Where the WHERE says that a column of one level equals values of the levels before it, and evaluating it can
// neither warn nor fail, that level's rows are found through a hash on the column instead of being read one by one.
// The rows it skips are those for which the WHERE could not hold, and those it finds come in the copy's order, so the
// combinations are the loop's.
class Join {
public:
    // No table of the statement may have a row at hand.
    Join(QueryBlock& block, BlockStore& store, WorkFile& work_file);
    Join(const Join&) = delete;
    Join& operator=(const Join&) = delete;
    ~Join();

    void rewind();
    // Puts the next combination at hand.
    bool next();

private:
    class Level;

    void plan_lookups();

    QueryBlock& block_;
    std::deque<Spool> copies_;
    std::vector<std::unique_ptr<Level>> levels_;
    bool already_decided_ = false;  // the WHERE holds, quietly, for every combination of the copies
    int level_ = -1;                // of the loop that goes on next
};

}  // namespace kov::kdb
