#include "kdb/sql/binder.h"

#include <algorithm>
#include <numeric>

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

bool bind_within(QueryBlock& block, kdb_column_ref& column) {
    for (kdb_table_ref& source : block.tables) {
        if (!column.qualifier.empty() && column.qualifier != source.correlation) continue;
        const int index = source.table->find_column(column.name);
        if (index < 0) continue;
        require(!column.source, kdb_ambiguous_column);
        column.source = &source;
        column.index = index;
    }
    return column.source != nullptr;
}

void bind_column(QueryBlock& own, kdb_column_ref& column) {
    for (QueryBlock* block = &own; block; block = block->outer) {
        if (bind_within(*block, column)) return;
        block->correlated = true;
    }
    fail(kdb_unknown_column);
}

// Groups come table by table, and within a table in the order in which the query first names the columns.
void order_group_keys(QueryBlock& block) {
    for (kdb_table_ref& source : block.tables) {
        std::vector<bool> wanted(source.is_grouping.size());
        for (const Node* const key : block.group_by) {
            if (key->column.source == &source) wanted[key->column.index] = true;
        }
        for (Node* const named : block.columns) {
            const kdb_column_ref& column = named->column;
            if (column.source != &source || !wanted[column.index] || source.is_grouping[column.index]) continue;
            source.is_grouping[column.index] = true;
            block.group_keys.push_back(named);
        }
    }
}

// The qualifier matters only among several columns of the name.
size_t result_column_for(const QueryBlock& block, const OrderItem& item) {
    if (item.column.name.empty()) {
        require(item.position >= 1 && item.position <= std::ssize(block.select_list), kdb_unknown_column);
        return static_cast<size_t>(item.position) - 1;
    }
    const auto column_at = [&](size_t index) -> const kdb_column_ref& { return block.select_list[index]->column; };
    std::vector<size_t> named;
    for (size_t index = 0; index < block.select_list.size(); ++index) {
        if (column_at(index).name == item.column.name) named.push_back(index);
    }
    if (named.size() > 1 && !item.column.qualifier.empty()) {
        std::erase_if(named,
                      [&](size_t index) { return column_at(index).source->correlation != item.column.qualifier; });
    }
    require(!named.empty(), kdb_unknown_column);
    return named.front();
}

void bind_order(const StatementTree& tree) {
    QueryBlock& first = *tree.queries.front();
    for (const QueryBlock* const branch : tree.queries)
        require(branch->select_list.size() == first.select_list.size(), kdb_column_count);
    for (const OrderItem& item : tree.order_by) {
        const size_t column = result_column_for(first, item);
        require(std::ranges::find(first.order, column, &SortKey::column) == first.order.end(), kdb_ambiguous_column);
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
    for (QueryBlock& block : tree.blocks) find_tables(block, database);
    for (QueryBlock& block : tree.blocks) {
        if (&block != tree.scope && block.select_list.empty()) expand_star(tree, block);
        for (Node* const named : block.columns) bind_column(block, named->column);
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
