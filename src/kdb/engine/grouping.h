#pragma once

#include <optional>

#include "kdb/engine/join.h"

namespace kov::kdb {

// The groups of a join, with their aggregates. Without GROUP BY there is exactly one.
class Grouping {
public:
    Grouping(QueryBlock& block, Join& join, WorkFile& work_file);

    void rewind();
    // Puts the next group's grouping columns and aggregates at hand.
    bool next();

private:
    struct Accumulator {
        Node* node;
        OwnedValue value = {};
        int64_t count = 0;
    };

    void sort_rows();
    void start_group();
    void take_row(bool repeats_distinct_value);
    void finish_group(const char* record);
    void put_at_hand(const char* record);

    QueryBlock& block_;
    Join& join_;
    WorkFile& work_file_;
    std::vector<Accumulator> accumulators_;
    bool has_given_a_group_ = false;

    // With GROUP BY or a DISTINCT aggregate, the join's rows are sorted as records of the group's key, the distinct
    // value and a row of each table.
    std::vector<Node*> keys_;
    size_t group_key_size_ = 0;
    size_t key_size_ = 0;
    std::unique_ptr<Spool> sorted_;
    std::optional<Spool::Reader> reader_;
    const char* next_record_ = nullptr;
    std::string record_;  // the last one taken
};

}  // namespace kov::kdb
