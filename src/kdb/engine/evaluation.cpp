#include "kdb/engine/evaluation.h"

#include <algorithm>

#include "kdb/engine/equality_key.h"
#include "kdb/engine/query.h"
#include "kdb/failure.h"

namespace kov::kdb {
namespace {

Truth truth_of(bool holds) { return holds ? Truth::yes : Truth::no; }
Truth opposite(Truth truth) { return truth == Truth::unknown ? truth : truth_of(truth == Truth::no); }

// Combines truths by OR, where yes decides, or by AND, where no does.
class Verdict {
public:
    explicit Verdict(Truth deciding) : deciding_(deciding), truth_(opposite(deciding)) {}

    // True once no further truth can change it.
    bool add(Truth truth) {
        if (truth != opposite(deciding_)) truth_ = truth;
        return truth_ == deciding_;
    }
    Truth truth() const { return truth_; }

private:
    Truth deciding_;
    Truth truth_;
};

Type comparison_type(Type a, Type b) { return a == b ? a : kdb_common_type(a, b); }

// A side converted to text keeps it in its own buffer: the other side's conversion must not overwrite it.
int compare_as(Type type, const Value& a, const Value& b) {
    if (a.type == type && b.type == type) return kdb_compare(a, b);
    std::string a_text;
    std::string b_text;
    return kdb_compare(kdb_value_convert(a, type, a_text), kdb_value_convert(b, type, b_text));
}

Truth compare(Comparison comparison, const Value& a, const Value& b) {
    if (a.is_null() || b.is_null()) return Truth::unknown;
    const int order = compare_as(comparison_type(a.type, b.type), a, b);
    switch (comparison) {
        case Comparison::equal: return truth_of(order == 0);
        case Comparison::unequal: return truth_of(order != 0);
        case Comparison::less: return truth_of(order < 0);
        case Comparison::greater: return truth_of(order > 0);
        case Comparison::at_most: return truth_of(order <= 0);
        default: return truth_of(order >= 0);
    }
}

Query& open_subquery(const Node& node) {
    require(node.kind == NodeKind::exists || node.block->results.size() == 1, kdb_column_count);
    node.block->query->open();
    return *node.block->query;
}

Truth compare_with_subquery(Comparison comparison, const Value& left, const Node& subquery) {
    Query& query = open_subquery(subquery);
    if (!query.next()) return Truth::unknown;
    OwnedValue only;
    only = query.row().front();
    require(!query.next(), kdb_several_rows);
    return compare(comparison, left, only.get());
}

Truth comparison(const Node& node, Evaluation how) {
    const Value left = kdb_eval_value(*node.operands[0]);
    const Node& right = *node.operands[1];
    if (left.is_null()) return Truth::unknown;
    if (right.kind != NodeKind::subquery) return compare(node.comparison, left, kdb_eval_value(right));
    return how == Evaluation::partial ? Truth::unknown : compare_with_subquery(node.comparison, left, right);
}

Truth quantified(const Node& node) {
    Query& query = open_subquery(node);
    const Value left = kdb_eval_value(*node.operands[0]);
    if (node.kind == NodeKind::for_any_row && node.comparison == Comparison::equal) {
        if (const std::optional<Truth> found = query.find_equal(left)) return *found;
    }
    Verdict verdict(truth_of(node.kind == NodeKind::for_any_row));
    while (query.next() && !verdict.add(compare(node.comparison, left, query.row().front()))) {
    }
    return verdict.truth();
}

// False as soon as one of the three is null.
bool evaluate_three(const Node& node, Value (&values)[3]) {
    for (size_t i = 0; i < std::size(values); ++i) {
        values[i] = kdb_eval_value(*node.operands[i]);
        if (values[i].is_null()) return false;
    }
    return true;
}

Truth between(const Node& node) {
    Value values[3];
    if (!evaluate_three(node, values)) return Truth::unknown;
    const auto& [value, low, high] = values;
    const Type type = comparison_type(comparison_type(value.type, low.type), high.type);
    require(type != Type::none, kdb_type_mismatch);
    const int from_low = compare_as(type, value, low), from_high = compare_as(type, value, high);
    return truth_of(from_low >= 0 && from_high <= 0);
}

Truth like(const Node& node) {
    Value values[3];
    if (!evaluate_three(node, values)) return Truth::unknown;
    std::string buffers[3];
    const auto text = [&](size_t i) { return kdb_value_convert(values[i], Type::text, buffers[i]).text; };
    return truth_of(kdb_like(text(0), text(1), text(2)));
}

Truth in_list(const Node& node) {
    const Value left = kdb_eval_value(*node.operands.front());
    if (const ListKeys* const list = node.list_keys.get(); list && !left.is_null()) {
        std::string key;
        if (append_key(key, left, list->as_numbers)) {
            if (list->keys.contains(key)) return Truth::yes;
            return list->has_null ? Truth::unknown : Truth::no;
        }
    }
    Verdict verdict(Truth::yes);
    for (size_t i = 1; i < node.operands.size(); ++i) {
        if (verdict.add(compare(Comparison::equal, left, node.operands[i]->value.get()))) break;
    }
    return verdict.truth();
}

Truth combined(const Node& node, Evaluation how) {
    Verdict verdict(truth_of(node.kind == NodeKind::any_of));
    for (const Node* const operand : node.operands) {
        if (verdict.add(kdb_eval_condition(operand, how))) break;
    }
    return verdict.truth();
}

Value column_value(const kdb_column_ref& column) {
    const kdb_table_ref& source = *column.source;
    if (!source.row || (source.shows_group && !source.is_grouping[column.index])) return {.type = Type::unknown};
    return read_column(source.row, column.definition());
}

int32_t wrapped(int64_t number) { return static_cast<int32_t>(static_cast<uint32_t>(number)); }

Value with_sign(char sign, const Value& value) {
    if (is_integer(value.type))
        return Value::of_integer(sign == '-' ? wrapped(-int64_t{value.integer}) : value.integer, value.type);
    return is_real(value.type) ? Value::of_real(sign == '-' ? -value.real : value.real, value.type) : Value();
}

Value arithmetic(const Node& node) {
    const Value left = kdb_eval_value(*node.operands.front());
    if (left.is_null() || node.operands.size() == 1) return with_sign(node.arithmetic, left);
    return calculate(node.arithmetic, left, kdb_eval_value(*node.operands.back()));
}

template <typename Number>
Number combine(char operation, Number a, Number b) {
    return operation == '+' ? a + b : operation == '-' ? a - b : operation == '*' ? a * b : a / b;
}

template <typename Ordered>
int order_of(const Ordered& a, const Ordered& b) {
    return a < b ? -1 : a == b ? 0 : 1;
}

}  // namespace

Truth kdb_eval_condition(const Node* condition, Evaluation how) {
    if (!condition) return Truth::yes;
    const Node& node = *condition;
    switch (node.kind) {
        case NodeKind::all_of:
        case NodeKind::any_of: return combined(node, how);
        case NodeKind::negation: return opposite(kdb_eval_condition(node.operands.front(), how));
        case NodeKind::comparison: return comparison(node, how);
        case NodeKind::between: return between(node);
        case NodeKind::like: return like(node);
        case NodeKind::in_list: return in_list(node);
        case NodeKind::is_null: {
            const Type type = kdb_eval_value(*node.operands.front()).type;
            return type == Type::unknown ? Truth::unknown : truth_of(type == Type::null);
        }
        case NodeKind::exists:
            return how == Evaluation::partial ? Truth::unknown : truth_of(open_subquery(node).next());
        default: return how == Evaluation::partial ? Truth::unknown : quantified(node);
    }
}

Value kdb_eval_value(const Node& node) {
    if (node.kind == NodeKind::column) return column_value(node.column);
    if (node.kind == NodeKind::arithmetic) return arithmetic(node);
    const Value value = node.value.get();
    require(value.type != Type::unknown, kdb_misplaced_aggregate);
    return value;
}

int kdb_compare(const Value& a, const Value& b) {
    if (is_integer(a.type)) return order_of(a.integer, b.integer);
    if (is_real(a.type)) return order_of(a.real, b.real);
    return a.type == Type::text ? a.text.compare(b.text) : order_of(a.date, b.date);
}

Value calculate(char operation, const Value& a, const Value& b) {
    if (a.is_null() || b.is_null()) return {};
    Type type = kdb_common_type(a.type, b.type);
    if (type == Type::integer && operation != '/')
        return Value::of_integer(wrapped(combine<int64_t>(operation, a.integer, b.integer)));
    if (type == Type::integer) type = Type::double_real;
    std::string unused;
    const Value left = kdb_value_convert(a, type, unused), right = kdb_value_convert(b, type, unused);
    if (type == Type::datetime || (operation == '/' && right.real == 0)) return {};
    return Value::of_real(combine(operation, left.real, right.real));
}

// On a mismatch only the last "%" is tried further on: what came before it has matched as early as it could.
bool kdb_like(std::string_view text, std::string_view pattern, std::string_view escape) {
    constexpr size_t none = std::string_view::npos;
    size_t at = 0, in_pattern = 0;
    size_t after_percent = none, retry_at = 0;
    while (at < text.size() || in_pattern < pattern.size()) {
        const bool more = in_pattern < pattern.size();
        const bool escaped = more && !escape.empty() && pattern[in_pattern] == escape.front();
        const size_t wanted = in_pattern + escaped;
        if (more && !escaped && pattern[wanted] == '%') {
            after_percent = ++in_pattern;
            retry_at = at;
        } else if (wanted < pattern.size() && at < text.size() &&
                   (pattern[wanted] == text[at] || (!escaped && pattern[wanted] == '_'))) {
            in_pattern = wanted + 1;
            ++at;
        } else if (after_percent != none && retry_at < text.size()) {
            in_pattern = after_percent;
            at = ++retry_at;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace kov::kdb
