#include "kdb/engine/join.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "kdb/engine/equality_key.h"
#include "kdb/engine/evaluation.h"
#include "kdb/scratch/sorter.h"

namespace kov::kdb {
namespace {

Type comparison_type(Type a, Type b) { return a == b ? a : kdb_common_type(a, b); }

// Whether evaluating conditions can neither warn nor fail, whatever rows of the copies are at hand. A text converted
// to a number is quiet when it is known to read as one.
class QuietCheck {
public:
    using TextCheck = std::function<bool(const Node&)>;
    // `reads_as_numbers` tells whether every text that a column or a constant gives reads as a number.
    explicit QuietCheck(TextCheck reads_as_numbers) : reads_as_numbers_(std::move(reads_as_numbers)) {}

    // `type` is then the type of all its values that are not null.
    bool value(const Node& node, Type& type) const {
        switch (node.kind) {
            case NodeKind::constant: type = node.value.get().type; return true;
            case NodeKind::column: type = node.column.definition().type; return true;
            case NodeKind::arithmetic: break;
            default: return false;  // an aggregate that is not at hand fails, and a subquery may
        }
        const Node& left = *node.operands.front();
        Type left_type = Type::null, right_type = Type::null;
        if (!value(left, left_type)) return false;
        if (node.operands.size() == 1) {
            type = is_integer(left_type) || is_real(left_type) ? left_type : Type::null;
            return true;
        }
        const Node& right = *node.operands.back();
        if (!value(right, right_type)) return false;
        type = Type::null;
        if (!is_value_type(left_type) || !is_value_type(right_type)) return true;
        const Type common = kdb_common_type(left_type, right_type);
        if (common == Type::datetime) return left_type == right_type;
        type = common == Type::integer && node.arithmetic == '/' ? Type::double_real : common;
        return is_value_type(common) && converts(left, left_type, common) && converts(right, right_type, common);
    }

    bool condition(const Node* condition) const {
        if (!condition) return true;
        const Node& node = *condition;
        Type types[3] = {Type::null, Type::null, Type::null};
        const auto operands_are_quiet = [&](size_t count) {
            for (size_t i = 0; i < count; ++i) {
                if (!value(*node.operands[i], types[i])) return false;
            }
            return true;
        };
        switch (node.kind) {
            case NodeKind::all_of:
            case NodeKind::any_of:
            case NodeKind::negation:
                return std::ranges::all_of(node.operands,
                                           [&](const Node* operand) { return this->condition(operand); });
            case NodeKind::comparison:
                return node.operands[1]->kind != NodeKind::subquery && operands_are_quiet(2) &&
                       compares(*node.operands[0], types[0], *node.operands[1], types[1]);
            case NodeKind::between: {
                if (!operands_are_quiet(3)) return false;
                if (!std::ranges::all_of(types, is_value_type)) return true;  // it ends at the null
                const Type type = comparison_type(comparison_type(types[0], types[1]), types[2]);
                if (!is_value_type(type)) return false;
                for (size_t i = 0; i < std::size(types); ++i) {
                    if (!converts(*node.operands[i], types[i], type)) return false;
                }
                return true;
            }
            case NodeKind::like: return operands_are_quiet(3);
            case NodeKind::is_null: return operands_are_quiet(1);
            case NodeKind::in_list:
                return operands_are_quiet(1) &&
                       std::all_of(node.operands.begin() + 1, node.operands.end(), [&](const Node* item) {
                           return compares(*node.operands[0], types[0], *item, item->value.get().type);
                       });
            default: return false;  // it runs a subquery
        }
    }

    bool compares(const Node& a, Type a_type, const Node& b, Type b_type) const {
        if (!is_value_type(a_type) || !is_value_type(b_type)) return true;  // unknown before any conversion
        const Type type = comparison_type(a_type, b_type);
        return is_value_type(type) && converts(a, a_type, type) && converts(b, b_type, type);
    }

private:
    bool converts(const Node& node, Type from, Type to) const {
        return converts_quietly(from, to) || (from == Type::text && to == Type::double_real && reads_as_numbers_(node));
    }

    TextCheck reads_as_numbers_;
};

// The keys of an IN list whose first operand is a column and whose every comparison with that column's values would
// compare two numbers, two texts or two dates, and could neither warn nor fail: a text compared with a number reads as
// one. None for any other list, which compares value by value.
std::shared_ptr<const ListKeys> keys_of_list(const Node& list) {
    const Node& left = *list.operands.front();
    if (left.kind != NodeKind::column) return nullptr;
    const Type type = left.column.definition().type;
    auto keys = std::make_shared<ListKeys>();
    keys->as_numbers = is_integer(type) || is_real(type);
    for (size_t i = 1; i < list.operands.size(); ++i) {
        const Value value = list.operands[i]->value.get();
        if (value.is_null()) {
            keys->has_null = true;
            continue;
        }
        const bool numbers = is_integer(value.type) || is_real(value.type);
        const bool alike = keys->as_numbers ? numbers || value.type == Type::text
                                            : value.type == type && (type == Type::text || type == Type::datetime);
        std::string key;
        if (!alike || !append_key(key, value, keys->as_numbers)) return nullptr;
        keys->keys.insert(std::move(key));
    }
    return keys;
}

// Gives each IN list of the condition, outside its subqueries, the keys of its values as they stand for this run.
void key_lists(Node* condition) {
    if (!condition) return;
    if (condition->kind == NodeKind::in_list) {
        const bool constants = std::all_of(condition->operands.begin() + 1, condition->operands.end(),
                                           [](const Node* item) { return item->kind == NodeKind::constant; });
        condition->list_keys = constants ? keys_of_list(*condition) : nullptr;
        return;
    }
    for (Node* const operand : condition->operands) key_lists(operand);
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

    // What one of its columns must equal, and whether the two are compared as numbers.
    struct Key {
        int column;
        const Node* probe;
        bool as_number;
    };
    // From now on, only rows that match every key are visited.
    void look_up(std::vector<Key> keys) { keys_ = std::move(keys); }

    void enter() {
        if (keys_.empty()) return reader_.rewind();
        if (!built_) build();
        matches_.clear();
        next_match_ = 0;
        probe_key_.clear();
        for (const Key& key : keys_) {
            if (!append_key(probe_key_, kdb_eval_value(*key.probe), key.as_number)) return;  // NULL equals nothing
        }
        index_.any_of(probe_key_, [&](size_t number) {
            const char* const row = copy_.record(number);
            if (key_of(row, row_key_) && row_key_ == probe_key_) matches_.push_back(row);
            return false;
        });
    }

    // Null after the last.
    const char* next() {
        if (keys_.empty()) return reader_.next();
        return next_match_ < matches_.size() ? matches_[next_match_++] : nullptr;
    }

private:
    bool key_of(const char* row, std::string& key) const {
        key.clear();
        return std::ranges::all_of(keys_, [&](const Key& column) {
            return append_key(key, read_column(row, table_.columns[column.column]), column.as_number);
        });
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
    std::vector<Key> keys_;
    bool built_ = false;
    KeyIndex index_;
    std::vector<const char*> matches_;  // of the rows above
    size_t next_match_ = 0;
    std::string probe_key_, row_key_;
};

Join::Join(QueryBlock& block, BlockStore& store, WorkFile& work_file) : block_(block) {
    key_lists(block.where);
    for (kdb_table_ref& source : block.tables) {
        Spool& copy = copies_.emplace_back(work_file, static_cast<size_t>(source.table->row_length));
        bool all_qualify = true;
        for (kdb_cursor cursor(store, *source.table); (source.row = cursor.next());) {
            const Truth truth = kdb_eval_condition(block.where, Evaluation::partial);
            if (truth != Truth::no) copy.append(source.row);
            all_qualify = all_qualify && truth != Truth::unknown;
        }
        levels_.push_back(std::make_unique<Level>(copy, *source.table));
        already_decided_ = !plain_loops && (already_decided_ || all_qualify);
    }
    plan_lookups();
}

Join::~Join() = default;

// Equalities between columns of one kind are transitive here, as the WHERE is quiet: where a = c and b = c must hold,
// so must a = b, and the level of b can be found from a's.
void Join::plan_lookups() {
    if (plain_loops || !block_.where) return;
    const auto local = [&](const Node& node) -> std::optional<LocalColumn> {
        if (node.kind != NodeKind::column) return std::nullopt;
        const kdb_table_ref* const source = node.column.source;
        if (source < block_.tables.data() || source >= block_.tables.data() + block_.tables.size()) return std::nullopt;
        return LocalColumn{static_cast<int>(source - block_.tables.data()), node.column.index};
    };
    std::map<LocalColumn, bool> numeric_texts;
    const auto reads_as_numbers = [&](const Node& node) {
        double unused = 0;
        if (node.kind == NodeKind::constant) return scan_number(node.value.get().text, unused);
        const std::optional<LocalColumn> column = local(node);
        if (!column) return false;  // of a query around this one
        const auto [known, is_new] = numeric_texts.emplace(*column, true);
        if (!is_new) return known->second;
        Spool::Reader reader(copies_[column->level]);
        const StoredColumn& definition = block_.tables[column->level].table->columns[column->index];
        while (const char* const row = reader.next()) {
            const Value value = read_column(row, definition);
            if (!value.is_null() && !scan_number(value.text, unused)) return known->second = false;
        }
        return true;
    };
    const QuietCheck quiet(reads_as_numbers);
    // Where evaluating the WHERE may warn or fail, the loop evaluates it for every combination, decided or not.
    if (!quiet.condition(block_.where)) {
        already_decided_ = false;
        return;
    }
    if (already_decided_) return;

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
    const auto type_of = [&](const Node& node) {
        Type type = Type::null;
        quiet.value(node, type);
        return type;
    };

    std::vector<std::vector<Level::Key>> keys(levels_.size());
    const auto add_key = [&](LocalColumn column, const Node& column_node, const Node& probe) {
        std::vector<Level::Key>& level_keys = keys[column.level];
        if (std::ranges::find(level_keys, column.index, &Level::Key::column) != level_keys.end()) return;
        const Type type = comparison_type(type_of(column_node), type_of(probe));
        level_keys.push_back({column.index, &probe, is_integer(type) || is_real(type)});
    };
    std::map<LocalColumn, LocalColumn> parent;  // of the classes of columns that must be equal
    std::map<LocalColumn, const Node*> node_of;
    // A class may hold every column that the WHERE names, so it is walked by loops, whose second leads each column
    // of the way straight to the class's first.
    const auto root = [&](LocalColumn column) {
        LocalColumn first = column;
        for (auto up = parent.find(first); up != parent.end() && up->second != first; up = parent.find(first))
            first = up->second;
        for (auto up = parent.find(column); up != parent.end() && up->second != first; up = parent.find(column))
            column = std::exchange(up->second, first);
        return first;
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
            if (column && names_columns(*other, deepest) && deepest < column->level)
                add_key(*column, *column_node, *other);
        }
        // A text that equals a number need not equal another text that does.
        const std::optional<LocalColumn> a = local(left), b = local(right);
        if (!a || !b || !compares_quietly(type_of(left), type_of(right))) continue;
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
        if (first.level < column.level) add_key(column, *node, *node_of.at(first));
    }

    for (size_t level = 0; level < levels_.size(); ++level) {
        const Spool& copy = copies_[level];
        if (keys[level].empty() || !copy.in_memory() || copy.size() > Sorter::run_size / KeyIndex::entry_size) continue;
        levels_[level]->look_up(std::move(keys[level]));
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
