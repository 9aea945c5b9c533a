// A statement as the parser builds it, the binder completes it, and the engine runs it.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "kdb/storage/catalog.h"

namespace kov::kdb {

class Query;
struct kdb_query_block;

// An entry of a FROM list, or the target of an UPDATE or a DELETE.
struct kdb_table_ref {
    std::string table_name;
    std::string correlation;
    std::shared_ptr<Table> table = nullptr;
    std::vector<bool> is_grouping = {};  // by column

    // While the statement runs.
    const char* row = nullptr;  // null: none is at hand, and the columns are unknown
    bool shows_group = false;   // the row stands for a group, so only its grouping columns are known
};

struct kdb_column_ref {
    const StoredColumn& definition() const { return source->table->columns[index]; }

    std::string name;
    std::string qualifier;
    kdb_table_ref* source = nullptr;
    int index = 0;
};

enum class NodeKind {
    // Values.
    constant,  // a literal, or a parameter with its present value
    column,
    arithmetic,  // with one operand, a sign
    aggregate,   // without an operand, COUNT(*)
    subquery,
    // Conditions.
    all_of,
    any_of,
    negation,
    comparison,
    between,
    like,  // text, pattern and escape
    is_null,
    in_list,  // the first operand is looked for among the others
    exists,
    for_any_row,  // compares its operand with the rows of its block
    for_all_rows,
};

enum class Comparison { equal, unequal, less, greater, at_most, at_least };

// The values of an IN list as keys (equality_key.h) that equal exactly where the values compare equal with those of its
// first operand, a column: a value is looked up among them in place of a comparison with each.
struct ListKeys {
    bool as_numbers = false;
    bool has_null = false;  // a value that equals nothing, so that a value not found is unknown
    std::unordered_set<std::string> keys;
};
enum class Aggregate { count, sum, avg, min, max };

struct kdb_value_node {
    NodeKind kind = NodeKind::constant;
    std::vector<kdb_value_node*> operands;
    int height = 1;

    OwnedValue value;  // of a constant; of an aggregate once its group is complete
    kdb_column_ref column;
    char arithmetic = '+';
    Comparison comparison = Comparison::equal;
    Aggregate aggregate = Aggregate::count;
    kdb_query_block* block = nullptr;
    // Of an IN list in a WHERE, while its block runs, where every comparison with its values is of one kind and quiet.
    std::shared_ptr<const ListKeys> list_keys;
};

using Node = kdb_value_node;

struct SortKey {
    size_t column = 0;  // of the result
    bool descending = false;
};

// One SELECT ... FROM ..., or the scope of an UPDATE or a DELETE.
struct kdb_query_block {
    bool is_grouped() const { return !group_by.empty() || !aggregates.empty(); }

    kdb_query_block* outer = nullptr;
    bool is_subquery = false;
    bool distinct = false;
    std::vector<Node*> select_list;  // empty for "*", until it is bound
    std::vector<kdb_table_ref> tables;
    Node* where = nullptr;
    std::vector<Node*> group_by;
    Node* having = nullptr;
    std::vector<Node*> columns;  // every column that the block's own text names, in order
    std::vector<Node*> aggregates;
    Node* distinct_aggregate = nullptr;

    // From the binder.
    bool correlated = false;        // it, or a block within it, names a column of a block around it
    std::vector<Node*> group_keys;  // in the order in which groups come
    std::vector<SortKey> order;
    std::vector<kdb_column_rec> results;

    Query* query = nullptr;  // while the statement runs
};

using QueryBlock = kdb_query_block;

enum class StatementKind {
    create_database,
    drop_database,
    create_table,
    drop_table,
    insert,
    update,
    delete_rows,
    select
};

struct OrderItem {
    int position = 0;  // from 1; when there is no column
    kdb_column_ref column = {};
    bool descending = false;
};

struct Parameter {
    std::string name;
    Node* node = nullptr;
};

// It owns all nodes and blocks, which go with it in one step.
struct StatementTree {
    Node& add_node(NodeKind node_kind) {
        Node& node = nodes.emplace_back();
        node.kind = node_kind;
        return node;
    }

    StatementKind kind = StatementKind::select;
    std::string name;  // of the database, or of the table that is dropped or changed
    TableDefinition definition;
    std::vector<std::string> targets;  // the columns that an INSERT or an UPDATE names
    std::vector<Node*> values;         // for them
    std::vector<QueryBlock*> queries;  // of a SELECT (several with UNION), or of an INSERT
    QueryBlock* scope = nullptr;       // of an UPDATE or a DELETE
    std::vector<OrderItem> order_by;
    std::vector<Parameter> parameters;

    std::deque<Node> nodes;
    std::deque<QueryBlock> blocks;

    // From the binder.
    std::shared_ptr<Table> target;
    std::vector<int> target_columns;
};

}  // namespace kov::kdb
