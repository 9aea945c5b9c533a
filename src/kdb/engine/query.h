#pragma once

#include <span>
#include <unordered_set>

#include "kdb/engine/equality_key.h"
#include "kdb/engine/evaluation.h"
#include "kdb/engine/grouping.h"

namespace kov::kdb {

// The rows of one query block during one execution of its statement.
class Query {
public:
    // Takes the copies of the block's tables.
    Query(QueryBlock& block, BlockStore& store, WorkFile& work_file);
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Starts at the first row. A subquery is opened anew for each row of the blocks around it.
    void open();
    bool next();
    // Of the types of the block's result columns. Valid until the next call.
    std::span<const Value> row() const { return row_; }

    // What comparing the value for equality with every row of the only column answers, as `= ANY` does; none when
    // only comparing row by row can tell, as it may warn, or when the rows are not all known yet.
    std::optional<Truth> find_equal(const Value& value);

private:
    // Where a result column lies in a kept row.
    struct Field {
        size_t column;
        size_t offset;
        size_t size;
        bool descending;
    };

    void lay_out_fields();
    bool produce();
    void keep_all_rows();
    bool next_kept();
    std::optional<Truth> find_equal_kept(const Value& value);
    bool next_remembered();
    bool has_room() const;
    // Produces the next row into memory; false when there is none.
    bool remember_next();

    QueryBlock& block_;
    WorkFile& work_file_;
    Join join_;
    std::optional<Grouping> grouping_;
    std::vector<Value> row_;
    std::vector<std::string> buffers_;  // for the row's texts

    // Rows are kept to be sorted, or so that a subquery need not work them out again.
    bool keeps_rows_;
    std::vector<Field> fields_;  // the sort keys first
    std::unique_ptr<Spool> kept_;
    std::optional<Spool::Reader> reader_;
    std::string record_;
    std::string previous_;                                        // as it is kept
    std::optional<std::unordered_set<std::string>> kept_values_;  // of the only column, when not correlated
    size_t kept_rows_ = 0;
    bool kept_has_null_ = false;
    bool too_many_to_look_up_ = false;

    // A subquery that names nothing around it gives the same rows each time: they are remembered as they are first
    // produced, while they fit in memory.
    bool remembers_rows_;
    std::string remembered_;
    size_t remembered_rows_ = 0;
    size_t next_remembered_ = 0;
    bool has_begun_ = false;
    bool knows_all_rows_ = false;
    std::optional<KeyIndex> values_;  // of the only column
    bool has_null_ = false;
    std::string key_, probe_, found_;
};

}  // namespace kov::kdb
