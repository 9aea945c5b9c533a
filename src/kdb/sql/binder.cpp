#include "kdb/sql/binder.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "kdb/failure.h"

namespace kov::kdb {
namespace {

void find_tables(QueryBlock& block, Database& database) {
    for (kdb_table_ref& source : block.tables) {
        source.table = kdb_table_find(database, source.table_name);
        source.is_grouping.resize(source.table->columns.size());
    }
}

void expand_star(StatementTree& tree, QueryBlock& block) {
    std::vector<Node*>& list = block.select_list;
    for (const kdb_table_ref& source : block.tables) {
        for (const StoredColumn& column : source.table->columns) {
            list.push_back(&tree.add_node(NodeKind::column));
            list.back()->column = {column.name, source.correlation};
        }
    }
    block.columns.insert(block.columns.end(), list.begin(), list.end());
}

// A block's tables by their correlation names, and by the names of their columns in FROM order, so that binding a
// column costs the same however many tables the block has.
struct TablesOfBlock {
    explicit TablesOfBlock(QueryBlock& block) {
        for (kdb_table_ref& source : block.tables) {
            by_correlation.emplace(source.correlation, &source);
            for (const StoredColumn& column : source.table->columns) by_column[column.name].push_back(&source);
        }
    }

    std::unordered_map<std::string_view, kdb_table_ref*> by_correlation;
    std::unordered_map<std::string_view, std::vector<kdb_table_ref*>> by_column;
};

using TablesOfBlocks = std::unordered_map<const QueryBlock*, TablesOfBlock>;

bool bind_within(const TablesOfBlock& tables, kdb_column_ref& column) {
    kdb_table_ref* source = nullptr;
    if (!column.qualifier.empty()) {
        const auto found = tables.by_correlation.find(column.qualifier);
        if (found != tables.by_correlation.end() && found->second->table->find_column(column.name) >= 0)
            source = found->second;
    } else if (const auto found = tables.by_column.find(column.name); found != tables.by_column.end()) {
        require(found->second.size() == 1, kdb_ambiguous_column);
        source = found->second.front();
    }
    if (!source) return false;
    column.source = source;
    column.index = source->table->find_column(column.name);
    return true;
}

void bind_column(const TablesOfBlocks& tables, QueryBlock& own, kdb_column_ref& column) {
    for (QueryBlock* block = &own; block; block = block->outer) {
        if (bind_within(tables.at(block), column)) return;
        block->correlated = true;
    }
    fail(kdb_unknown_column);
}

// Groups come table by table, and within a table in the order in which the query first names the columns.
void order_group_keys(QueryBlock& block) {
    if (block.group_by.empty()) return;
    const auto place_of = [&](const kdb_column_ref& column) -> std::optional<size_t> {
        const kdb_table_ref* const source = column.source;
        if (source < block.tables.data() || source >= block.tables.data() + block.tables.size()) return std::nullopt;
        return static_cast<size_t>(source - block.tables.data());
    };
    std::vector<std::vector<bool>> wanted(block.tables.size());
    for (const Node* const key : block.group_by) {
        if (const std::optional<size_t> place = place_of(key->column)) {
            wanted[*place].resize(block.tables[*place].is_grouping.size());
            wanted[*place][key->column.index] = true;
        }
    }
    std::vector<std::vector<Node*>> keys(block.tables.size());
    for (Node* const named : block.columns) {
        const kdb_column_ref& column = named->column;
        const std::optional<size_t> place = place_of(column);
        if (!place || wanted[*place].empty() || !wanted[*place][column.index]) continue;
        std::vector<bool>::reference is_grouping = block.tables[*place].is_grouping[column.index];
        if (is_grouping) continue;
        is_grouping = true;
        keys[*place].push_back(named);
    }
    for (const std::vector<Node*>& of_table : keys)
        block.group_keys.insert(block.group_keys.end(), of_table.begin(), of_table.end());
}

// The result columns that are columns, found by name as ORDER BY names them: the first of the name, and the first of
// the name and the correlation, since the qualifier matters only among several columns of the name.
class ResultColumns {
public:
    explicit ResultColumns(const QueryBlock& block) : count_(block.select_list.size()) {
        for (size_t index = 0; index < count_; ++index) {
            const Node& item = *block.select_list[index];
            if (item.kind != NodeKind::column) continue;
            by_name_.try_emplace(item.column.name, index, 0).first->second.second++;
            by_qualified_name_.try_emplace({item.column.source->correlation, item.column.name}, index);
        }
    }

    size_t find(const OrderItem& item) const {
        if (item.column.name.empty()) {
            require(item.position >= 1 && static_cast<size_t>(item.position) <= count_, kdb_unknown_column);
            return static_cast<size_t>(item.position) - 1;
        }
        const auto named = by_name_.find(item.column.name);
        require(named != by_name_.end(), kdb_unknown_column);
        const auto [first, count] = named->second;
        if (count == 1 || item.column.qualifier.empty()) return first;
        const auto qualified = by_qualified_name_.find({item.column.qualifier, item.column.name});
        require(qualified != by_qualified_name_.end(), kdb_unknown_column);
        return qualified->second;
    }

private:
    size_t count_;
    std::unordered_map<std::string_view, std::pair<size_t, size_t>> by_name_;  // the first, and how many
    std::map<std::pair<std::string_view, std::string_view>, size_t> by_qualified_name_;
};

void bind_order(const StatementTree& tree) {
    QueryBlock& first = *tree.queries.front();
    for (const QueryBlock* const branch : tree.queries)
        require(branch->select_list.size() == first.select_list.size(), kdb_column_count);
    const ResultColumns results(first);
    std::vector<bool> is_ordered(first.select_list.size());
    for (const OrderItem& item : tree.order_by) {
        const size_t column = results.find(item);
        require(!is_ordered[column], kdb_ambiguous_column);
        is_ordered[column] = true;
        first.order.push_back({column, item.descending});
    }
}

void bind_targets(StatementTree& tree) {
    for (const std::string& name : tree.targets) {
        const int index = tree.target->find_column(name);
        require(index >= 0, kdb_unknown_column);
        require(std::ranges::find(tree.target_columns, index) == tree.target_columns.end(), kdb_duplicate_target);
        tree.target_columns.push_back(index);
    }
    if (!tree.targets.empty()) return;
    tree.target_columns.resize(tree.target->columns.size());
    std::iota(tree.target_columns.begin(), tree.target_columns.end(), 0);
}

kdb_column_rec describe(const Node& node);

kdb_column_rec describe_arithmetic(const Node& node) {
    const kdb_column_rec left = describe(*node.operands.front());
    if (node.operands.size() == 1) return {{}, left.type, left.length};
    const kdb_column_rec right = describe(*node.operands.back());
    Type type = kdb_common_type(left.type, right.type);
    if (node.arithmetic == '/' && type == Type::integer) type = Type::double_real;
    return {{}, type, type == Type::none ? 0 : std::max({left.length, right.length, natural_length(type)})};
}

kdb_column_rec describe(const Node& node) {
    if (node.kind == NodeKind::column) return node.column.definition();
    if (node.kind == NodeKind::arithmetic) return describe_arithmetic(node);
    if (node.kind == NodeKind::constant) {
        const Value value = node.value.get();
        return {{},
                value.type,
                value.type == Type::text ? static_cast<int>(value.text.size()) : natural_length(value.type)};
    }
    if (node.aggregate == Aggregate::count) return {{}, Type::integer, natural_length(Type::integer)};
    const kdb_column_rec argument = describe(*node.operands.front());
    return {{}, argument.type, argument.length};
}

}  // namespace

void bind_statement(StatementTree& tree, Database& database) {
    if (tree.kind != StatementKind::select) tree.target = kdb_table_find(database, tree.name);
    TablesOfBlocks tables;
    for (QueryBlock& block : tree.blocks) {
        find_tables(block, database);
        tables.emplace(&block, block);
    }
    for (QueryBlock& block : tree.blocks) {
        if (&block != tree.scope && block.select_list.empty()) expand_star(tree, block);
        for (Node* const named : block.columns) bind_column(tables, block, named->column);
        order_group_keys(block);
    }
    describe_results(tree);
    tree.kind == StatementKind::select ? bind_order(tree) : bind_targets(tree);
}

void describe_results(StatementTree& tree) {
    for (QueryBlock& block : tree.blocks) {
        block.results.clear();
        for (const Node* const item : block.select_list) block.results.push_back(describe(*item));
    }
}

}  // namespace kov::kdb
