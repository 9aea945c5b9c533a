#include "kdb/engine/execution.h"

#include <algorithm>

#include "kdb/engine/evaluation.h"
#include "kdb/failure.h"
#include "kdb/sql/binder.h"

namespace kov::kdb {

Execution::~Execution() {
    for (Table* const table : read_tables_) --table->open_selects;
}

void Execution::run() {
    require(!tree_.target || !tree_.target->dropped, kdb_unknown_table);
    for (QueryBlock& block : tree_.blocks) {
        for (kdb_table_ref& source : block.tables) {
            require(!source.table->dropped, kdb_unknown_table);
            source.row = nullptr;
            source.shows_group = false;
        }
        for (Node* const aggregate : block.aggregates) aggregate->value = {.type = Type::unknown};
    }
    describe_results(tree_);
    if (tree_.kind == StatementKind::select) {
        require(tree_.queries.size() == 1, kdb_not_supported);  // UNION
        take_copies();
        return result().open();
    }
    database_.run_statement([&] {
        require(!is_catalog_name(tree_.name), kdb_catalog_table);
        take_copies();
        tree_.kind == StatementKind::insert ? insert() : change_rows();
    });
}

void Execution::take_copies() {
    for (QueryBlock& block : tree_.blocks) {
        if (&block == tree_.scope) continue;
        block.query = queries_.emplace_back(std::make_unique<Query>(block, database_.store(), work_file_)).get();
        for (const kdb_table_ref& source : block.tables) ++read_tables_.emplace_back(source.table.get())->open_selects;
    }
}

template <typename ValueAt>
void Execution::fill_targets(std::string& row, ValueAt value_at) const {
    for (size_t i = 0; i < tree_.target_columns.size(); ++i) {
        write_column(row.data(), tree_.target->columns[tree_.target_columns[i]], value_at(i));
    }
}

void Execution::insert() {
    Table& table = *tree_.target;
    const std::vector<int>& targets = tree_.target_columns;
    std::string row(static_cast<size_t>(table.row_length), row_live);
    const auto add = [&](auto value_at) {
        fill_targets(row, value_at);
        for (int index = 0; targets.size() < table.columns.size() && index < std::ssize(table.columns); ++index) {
            if (std::ranges::find(targets, index) == targets.end()) write_column(row.data(), table.columns[index], {});
        }
        database_.append_row(table, row);
        ++kdb_row_count;
        database_.make_room();
    };
    if (tree_.queries.empty()) {
        require(tree_.values.size() == targets.size(), kdb_value_count);
        return add([&](size_t i) { return tree_.values[i]->value.get(); });
    }
    require(tree_.queries.front()->results.size() == targets.size(), kdb_column_count);
    for (result().open(); result().next();) add([&](size_t i) { return result().row()[i]; });
}

// Every SET expression sees the row as it was.
void Execution::change_rows() {
    kdb_table_ref& source = tree_.scope->tables.front();
    std::string changed;
    for (kdb_cursor cursor(database_.store(), *tree_.target); (source.row = cursor.next());) {
        if (kdb_eval_condition(tree_.scope->where) != Truth::yes) continue;
        const std::string_view row(source.row, static_cast<size_t>(tree_.target->row_length));
        if (tree_.kind == StatementKind::update) {
            changed = row;
            fill_targets(changed, [&](size_t i) { return kdb_eval_value(*tree_.values[i]); });
            database_.update_row(cursor.position(), row, changed);
        } else {
            database_.delete_row(cursor.position(), row);
        }
        ++kdb_row_count;
        database_.make_room();
    }
}

}  // namespace kov::kdb
