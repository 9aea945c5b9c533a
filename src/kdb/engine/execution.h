#pragma once

#include "kdb/engine/query.h"

namespace kov::kdb {

// One run of an INSERT, UPDATE, DELETE or SELECT, whose parameters have their values. For as long as it lasts, the
// tables that it reads cannot be dropped.
class Execution {
public:
    Execution(StatementTree& tree, Database& database, WorkFile& work_file)
        : tree_(tree), database_(database), work_file_(work_file) {}
    Execution(const Execution&) = delete;
    Execution& operator=(const Execution&) = delete;
    ~Execution();

    // Changes the rows, counting them in kdb_row_count, or opens the SELECT.
    void run();
    Query& result() { return *tree_.queries.front()->query; }

private:
    void take_copies();
    void insert();
    void change_rows();
    template <typename ValueAt>
    void fill_targets(std::string& row, ValueAt value_at) const;

    StatementTree& tree_;
    Database& database_;
    WorkFile& work_file_;
    std::vector<std::unique_ptr<Query>> queries_;
    std::vector<Table*> read_tables_;
};

}  // namespace kov::kdb
