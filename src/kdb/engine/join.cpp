#include "kdb/engine/join.h"

#include <algorithm>
#include <functional>
#include <map>

#include "kdb/engine/equality_key.h"
#include "kdb/engine/evaluation.h"
#include "kdb/scratch/sorter.h"

namespace kov::kdb {
namespace {

Type comparison_type(Type a, Type b) { return a == b ? a : kdb_common_type(a, b); }

// Whether evaluating the expression can neither warn nor fail, whatever the rows; `type` is then the type of all its
// values that are not null.
bool is_quiet_value(const Node& node, Type& type) {
    switch (node.kind) {
        case NodeKind::constant: type = node.value.get().type; return true;
        case NodeKind::column: type = node.column.definition().type; return true;
        case NodeKind::arithmetic: break;
        default: return false;  // an aggregate that is not at hand fails, and a subquery may
    }
    Type left = Type::null, right = Type::null;
    if (!is_quiet_value(*node.operands.front(), left)) return false;
    if (node.operands.size() == 1) {
        type = is_integer(left) || is_real(left) ? left : Type::null;
        return true;
    }
    if (!is_quiet_value(*node.operands.back(), right)) return false;
    type = Type::null;
    if (!is_value_type(left) || !is_value_type(right)) return true;
    const Type common = kdb_common_type(left, right);
    if (common == Type::datetime) return left == right;
    type = common == Type::integer && node.arithmetic == '/' ? Type::double_real : common;
    return is_value_type(common) && converts_quietly(left, common) && converts_quietly(right, common);
}

bool is_quiet(const Node* condition) {
    if (!condition) return true;
    const Node& node = *condition;
    Type types[3] = {Type::null, Type::null, Type::null};
    const auto operands_are_quiet = [&](size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (!is_quiet_value(*node.operands[i], types[i])) return false;
        }
        return true;
    };
    switch (node.kind) {
        case NodeKind::all_of:
        case NodeKind::any_of:
        case NodeKind::negation: return std::ranges::all_of(node.operands, is_quiet);
        case NodeKind::comparison:
            return node.operands[1]->kind != NodeKind::subquery && operands_are_quiet(2) &&
                   compares_quietly(types[0], types[1]);
        case NodeKind::between: {
            if (!operands_are_quiet(3)) return false;
            if (!std::ranges::all_of(types, is_value_type)) return true;  // it ends at the null
            const Type type = comparison_type(comparison_type(types[0], types[1]), types[2]);
            return is_value_type(type) && std::ranges::all_of(types, [&](Type t) { return converts_quietly(t, type); });
        }
        case NodeKind::like: return operands_are_quiet(3);
        case NodeKind::is_null: return operands_are_quiet(1);
        case NodeKind::in_list:
            return operands_are_quiet(1) &&
                   std::all_of(node.operands.begin() + 1, node.operands.end(),
                               [&](Node* item) { return compares_quietly(types[0], item->value.get().type); });
        default: return false;  // it runs a subquery
    }
}

void gather_conjuncts(const Node* condition, std::vector<const Node*>& conjuncts) {
    if (condition->kind != NodeKind::all_of) return conjuncts.push_back(condition);
    for (const Node* const operand : condition->operands) gather_conjuncts(operand, conjuncts);
}

// A column of one of the block's own tables.
struct LocalColumn {
    auto operator<=>(const LocalColumn&) const = default;

    int level;
    int index;
};

}  // namespace

// The rows of one table of the join, for the rows of the levels above it.
class Join::Level {
public:
    Level(const Spool& copy, const Table& table) : copy_(copy), table_(table), reader_(copy) {}

    // From now on, only rows whose column `columns[i]` equals the value of `probes[i]`, for every i, are visited.
    void look_up(std::vector<int> columns, std::vector<const Node*> probes) {
        columns_ = std::move(columns);
        probes_ = std::move(probes);
    }

    void enter() {
        if (columns_.empty()) return reader_.rewind();
        if (!built_) build();
        matches_.clear();
        next_match_ = 0;
        probe_key_.clear();
        for (const Node* const probe : probes_) {
            if (!append_key(probe_key_, kdb_eval_value(*probe))) return;  // NULL equals nothing
        }
        index_.any_of(probe_key_, [&](size_t number) {
            const char* const row = copy_.record(number);
            if (key_of(row, row_key_) && row_key_ == probe_key_) matches_.push_back(row);
            return false;
        });
    }

    // Null after the last.
    const char* next() {
        if (columns_.empty()) return reader_.next();
        return next_match_ < matches_.size() ? matches_[next_match_++] : nullptr;
    }

private:
    bool key_of(const char* row, std::string& key) const {
        key.clear();
        return std::ranges::all_of(
            columns_, [&](int column) { return append_key(key, read_column(row, table_.columns[column])); });
    }

    void build() {
        built_ = true;
        for (size_t number = 0; number < copy_.size(); ++number) {
            if (key_of(copy_.record(number), row_key_)) index_.add(row_key_, number);
        }
        index_.seal();
    }

    const Spool& copy_;
    const Table& table_;
    Spool::Reader reader_;
    std::vector<int> columns_;
    std::vector<const Node*> probes_;
    bool built_ = false;
    KeyIndex index_;
    std::vector<const char*> matches_;  // of the rows above
    size_t next_match_ = 0;
    std::string probe_key_, row_key_;
};

Join::Join(QueryBlock& block, BlockStore& store, WorkFile& work_file) : block_(block) {
    for (kdb_table_ref& source : block.tables) {
        Spool& copy = copies_.emplace_back(work_file, static_cast<size_t>(source.table->row_length));
        bool all_qualify = true;
        for (kdb_cursor cursor(store, *source.table); (source.row = cursor.next());) {
            const Truth truth = kdb_eval_condition(block.where, Evaluation::partial);
            if (truth != Truth::no) copy.append(source.row);
            all_qualify = all_qualify && truth != Truth::unknown;
        }
        levels_.push_back(std::make_unique<Level>(copy, *source.table));
        already_decided_ = already_decided_ || all_qualify;
    }
    plan_lookups();
}

Join::~Join() = default;

// Equalities between columns are transitive here, as the WHERE is quiet: where a = c and b = c must hold, so must
// a = b, and the level of b can be found from a's.
void Join::plan_lookups() {
    if (plain_loops || already_decided_ || !block_.where || !is_quiet(block_.where)) return;
    const auto local = [&](const Node& node) -> std::optional<LocalColumn> {
        if (node.kind != NodeKind::column) return std::nullopt;
        const kdb_table_ref* const source = node.column.source;
        if (source < block_.tables.data() || source >= block_.tables.data() + block_.tables.size()) return std::nullopt;
        return LocalColumn{static_cast<int>(source - block_.tables.data()), node.column.index};
    };
    // The deepest level of the block's own that the expression names, -1 for none; false when it names no column.
    const std::function<bool(const Node&, int&)> names_columns = [&](const Node& node, int& deepest) {
        if (node.kind == NodeKind::column) {
            if (const std::optional<LocalColumn> column = local(node)) deepest = std::max(deepest, column->level);
            return true;
        }
        bool any = false;
        for (const Node* const operand : node.operands) any = names_columns(*operand, deepest) || any;
        return any;
    };

    std::vector<std::vector<int>> columns(levels_.size());
    std::vector<std::vector<const Node*>> probes(levels_.size());
    const auto add_key = [&](LocalColumn column, const Node* probe) {
        if (std::ranges::find(columns[column.level], column.index) != columns[column.level].end()) return;
        columns[column.level].push_back(column.index);
        probes[column.level].push_back(probe);
    };
    std::map<LocalColumn, LocalColumn> parent;  // of the classes of columns that must be equal
    std::map<LocalColumn, const Node*> node_of;
    const std::function<LocalColumn(LocalColumn)> root = [&](LocalColumn column) {
        const auto found = parent.find(column);
        return found == parent.end() || found->second == column ? column : found->second = root(found->second);
    };

    std::vector<const Node*> conjuncts;
    gather_conjuncts(block_.where, conjuncts);
    for (const Node* const conjunct : conjuncts) {
        if (conjunct->kind != NodeKind::comparison || conjunct->comparison != Comparison::equal) continue;
        const Node& left = *conjunct->operands[0];
        const Node& right = *conjunct->operands[1];
        for (const auto& [column_node, other] : {std::pair{&left, &right}, std::pair{&right, &left}}) {
            const std::optional<LocalColumn> column = local(*column_node);
            int deepest = -1;
            if (column && names_columns(*other, deepest) && deepest < column->level) add_key(*column, other);
        }
        const std::optional<LocalColumn> a = local(left), b = local(right);
        if (!a || !b) continue;
        node_of.emplace(*a, &left);
        node_of.emplace(*b, &right);
        const LocalColumn root_a = root(*a), root_b = root(*b);
        parent[root_a] = parent[root_b] = std::min(root_a, root_b);
        parent.emplace(*a, *a);
        parent.emplace(*b, *b);
    }
    // A class's first member is at its shallowest level.
    for (const auto& [column, node] : node_of) {
        const LocalColumn first = root(column);
        if (first.level < column.level) add_key(column, node_of.at(first));
    }

    for (size_t level = 0; level < levels_.size(); ++level) {
        const Spool& copy = copies_[level];
        if (columns[level].empty() || !copy.in_memory() || copy.size() > Sorter::run_size / KeyIndex::entry_size)
            continue;
        levels_[level]->look_up(std::move(columns[level]), std::move(probes[level]));
    }
}

void Join::rewind() {
    for (kdb_table_ref& source : block_.tables) {
        source.row = nullptr;
        source.shows_group = false;
    }
    level_ = std::ranges::any_of(copies_, &Spool::empty) ? -1 : 0;
    if (level_ == 0) levels_.front()->enter();
}

bool Join::next() {
    const int innermost = static_cast<int>(levels_.size()) - 1;
    while (level_ >= 0) {
        if (!(block_.tables[level_].row = levels_[level_]->next())) {
            --level_;
        } else if (level_ == innermost) {
            if (already_decided_ || kdb_eval_condition(block_.where) == Truth::yes) return true;
        } else if (already_decided_ || kdb_eval_condition(block_.where, Evaluation::partial) != Truth::no) {
            levels_[++level_]->enter();
        }
    }
    return false;
}

}  // namespace kov::kdb
