#include "kdb/sql/query_parser.h"

#include <utility>

#include "runtime/text.h"

namespace kov::kdb {
namespace {

// Parsing and evaluating recurse, and these keep them well within the stack.
constexpr int deepest_nesting = 100;
constexpr int tallest_expression = 500;

constexpr std::pair<std::string_view, Comparison> comparisons[] = {
    {"=", Comparison::equal},   {"<>", Comparison::unequal}, {"<", Comparison::less},
    {">", Comparison::greater}, {"<=", Comparison::at_most}, {">=", Comparison::at_least}};

constexpr std::pair<std::string_view, Aggregate> aggregates[] = {{"count", Aggregate::count},
                                                                 {"sum", Aggregate::sum},
                                                                 {"avg", Aggregate::avg},
                                                                 {"min", Aggregate::min},
                                                                 {"max", Aggregate::max}};

// What can follow a value within a predicate, and never a condition.
constexpr std::string_view value_followers[] = {"=", "<>", "<", ">",       "<=",          ">=", "+",
                                                "-", "*",  "/", "between", "not between", "in", "not in"};

bool follows_a_value(const Token& token) {
    return token.kind == TokenKind::word && std::ranges::find(value_followers, token.text) != std::end(value_followers);
}

}  // namespace

class [[nodiscard]] QueryParser::Nesting {
public:
    explicit Nesting(QueryParser& parser) : depth_(parser.depth_) { require(++depth_ <= deepest_nesting, kdb_syntax); }
    ~Nesting() { --depth_; }

private:
    int& depth_;
};

QueryBlock& QueryParser::open_scope() {
    QueryBlock& block = tree_.blocks.emplace_back();
    block.outer = std::exchange(block_, &block);
    return block;
}

void QueryParser::query_expression() {
    const Nesting nesting(*this);
    for (;; tokens_.accept("all")) {
        if (tokens_.accept("(")) {
            query_expression();
            tokens_.expect(")");
        } else {
            tree_.queries.push_back(&query_specification());
        }
        if (!tokens_.accept("union")) return;
    }
}

QueryBlock& QueryParser::query_specification() {
    tokens_.expect("select");
    QueryBlock& block = open_scope();
    if (!tokens_.accept("all")) block.distinct = tokens_.accept("distinct");
    if (!tokens_.accept("*")) block.select_list = tokens_.take_list([&] { return value(); });
    tokens_.expect("from");
    std::unordered_set<std::string> correlations;
    do {
        table_reference(correlations);
    } while (tokens_.accept(","));
    if (tokens_.accept("where")) block.where = condition();
    if (tokens_.accept("group")) {
        tokens_.expect("by");
        block.group_by = tokens_.take_list([&] { return column(); });
    }
    if (tokens_.accept("having")) block.having = condition();
    block_ = block.outer;
    return block;
}

void QueryParser::table_reference(std::unordered_set<std::string>& correlations) {
    const std::string table = tokens_.take_name();
    const std::string correlation = tokens_.sees(TokenKind::name) ? tokens_.take_name() : table;
    require(correlations.insert(correlation).second, kdb_duplicate_correlation);
    block_->tables.push_back({table, correlation});
}

Node* QueryParser::make(NodeKind kind, std::vector<Node*> operands) {
    Node& node = tree_.add_node(kind);
    for (const Node* const operand : operands) node.height = std::max(node.height, operand->height + 1);
    require(node.height <= tallest_expression, kdb_syntax);
    node.operands = std::move(operands);
    return &node;
}

Node* QueryParser::joined_by(std::string_view word, NodeKind kind, Node* (QueryParser::*operand)()) {
    std::vector<Node*> operands{(this->*operand)()};
    while (tokens_.accept(word)) operands.push_back((this->*operand)());
    return operands.size() == 1 ? operands.front() : make(kind, std::move(operands));
}

Node* QueryParser::condition() { return joined_by("or", NodeKind::any_of, &QueryParser::conjunction); }
Node* QueryParser::conjunction() { return joined_by("and", NodeKind::all_of, &QueryParser::negation); }

Node* QueryParser::negation() {
    const Nesting nesting(*this);
    if (tokens_.accept("not")) return make(NodeKind::negation, {negation()});
    if (!tokens_.sees("(") || follows_a_value(tokens_.after_parenthesis())) return predicate();
    return tokens_.take_in_parentheses([&] { return condition(); });
}

Node* QueryParser::predicate() {
    if (tokens_.accept("exists")) return with_subquery(NodeKind::exists, {});
    const bool begins_with_name = tokens_.sees(TokenKind::name);
    Node* const left = value();
    const auto negated = [&](Node* positive) { return make(NodeKind::negation, {positive}); };
    if (tokens_.accept("between")) return between(left);
    if (tokens_.accept("not between")) return negated(between(left));
    if (tokens_.accept("in")) return in(left);
    if (tokens_.accept("not in")) return negated(in(left));
    if (!begins_with_name || left->kind != NodeKind::column) return comparison(left);

    if (tokens_.accept("like")) return like(left);
    if (tokens_.accept("not like")) return negated(like(left));
    if (!tokens_.accept("is")) return comparison(left);
    const bool is_not = tokens_.accept("not");
    tokens_.expect("null");
    Node* const is_null = make(NodeKind::is_null, {left});
    return is_not ? negated(is_null) : is_null;
}

Node* QueryParser::comparison(Node* left) {
    const auto* const found =
        std::ranges::find_if(comparisons, [&](const auto& row) { return tokens_.accept(row.first); });
    require(found != std::end(comparisons), kdb_syntax);
    Node* node = nullptr;
    if (tokens_.accept("all")) {
        node = with_subquery(NodeKind::for_all_rows, {left});
    } else if (tokens_.accept("any") || tokens_.accept("some")) {
        node = with_subquery(NodeKind::for_any_row, {left});
    } else {
        const bool is_subquery = tokens_.sees("(") && tokens_.sees("select", 1);
        node = make(NodeKind::comparison, {left, is_subquery ? with_subquery(NodeKind::subquery, {}) : value()});
    }
    node->comparison = found->second;
    return node;
}

Node* QueryParser::between(Node* left) {
    Node* const low = value();
    tokens_.expect("and");
    return make(NodeKind::between, {left, low, value()});
}

Node* QueryParser::like(Node* left) {
    Node* const pattern = literal_or_parameter();
    return make(NodeKind::like,
                {left, pattern, tokens_.accept("escape") ? literal_or_parameter() : constant(Value::of_text(""))});
}

Node* QueryParser::in(Node* left) {
    if (tokens_.sees("select", 1)) return with_subquery(NodeKind::for_any_row, {left});
    std::vector<Node*> operands =
        tokens_.take_in_parentheses([&] { return tokens_.take_list([&] { return literal_or_parameter(); }); });
    operands.insert(operands.begin(), left);
    return make(NodeKind::in_list, std::move(operands));
}

Node* QueryParser::with_subquery(NodeKind kind, std::vector<Node*> operands) {
    Node* const node = make(kind, std::move(operands));
    node->block = tokens_.take_in_parentheses([&] { return &query_specification(); });
    node->block->is_subquery = true;
    return node;
}

Node* QueryParser::chain(std::string_view operators, Node* (QueryParser::*operand)()) {
    Node* left = (this->*operand)();
    while (tokens_.sees(operators.substr(0, 1)) || tokens_.sees(operators.substr(1))) {
        const char arithmetic = tokens_.take(TokenKind::word).front();
        left = make(NodeKind::arithmetic, {left, (this->*operand)()});
        left->arithmetic = arithmetic;
    }
    return left;
}

Node* QueryParser::value() {
    const Nesting nesting(*this);
    return chain("+-", &QueryParser::product);
}

Node* QueryParser::product() { return chain("*/", &QueryParser::signed_primary); }

Node* QueryParser::signed_primary() {
    if (!tokens_.sees("+") && !tokens_.sees("-")) return primary();
    const char sign = tokens_.take(TokenKind::word).front();
    Node* const node = make(NodeKind::arithmetic, {primary()});
    node->arithmetic = sign;
    return node;
}

Node* QueryParser::primary() {
    if (tokens_.sees(TokenKind::name)) return column();
    if (tokens_.sees("(")) return tokens_.take_in_parentheses([&] { return value(); });
    for (const auto& [word, function] : aggregates) {
        if (tokens_.accept(word))
            return tokens_.take_in_parentheses([&, function = function] { return aggregate(function); });
    }
    return unsigned_literal();
}

Node* QueryParser::constant(const Value& value) {
    Node* const node = make(NodeKind::constant, {});
    node->value = value;
    return node;
}

Node* QueryParser::unsigned_literal() {
    if (tokens_.sees(TokenKind::string)) return constant(Value::of_text(tokens_.take(TokenKind::string)));
    if (tokens_.sees(TokenKind::integer))
        return constant(Value::of_integer(leading_integer(tokens_.take(TokenKind::integer))));
    if (tokens_.sees(TokenKind::real)) {
        double number = 0;
        scan_number(tokens_.take(TokenKind::real), number);
        return constant(Value::of_real(number));
    }
    tree_.parameters.push_back({tokens_.take(TokenKind::parameter).substr(0, kdb_name_length), constant({})});
    return tree_.parameters.back().node;
}

Node* QueryParser::literal_or_parameter() {
    const bool negative = tokens_.accept("-");
    if (negative || tokens_.accept("+"))
        require(tokens_.sees(TokenKind::integer) || tokens_.sees(TokenKind::real), kdb_syntax);
    Node* const node = unsigned_literal();
    if (const Value number = node->value.get(); negative)
        node->value = {.type = number.type, .integer = -number.integer, .real = -number.real};
    return node;
}

kdb_column_ref QueryParser::column_name() {
    kdb_column_ref column{.name = tokens_.take_name()};
    if (tokens_.accept(".")) column.qualifier = std::exchange(column.name, tokens_.take_name());
    return column;
}

Node* QueryParser::column() {
    Node* const node = make(NodeKind::column, {});
    node->column = column_name();
    block_->columns.push_back(node);
    return node;
}

Node* QueryParser::aggregate(Aggregate function) {
    const bool distinct = tokens_.accept("distinct");
    std::vector<Node*> argument;
    if (distinct) {
        argument = {column()};
    } else if (function != Aggregate::count || !tokens_.accept("*")) {
        tokens_.accept("all");
        argument = {value()};
    }
    Node* const node = make(NodeKind::aggregate, std::move(argument));
    node->aggregate = function;
    node->value = {.type = Type::unknown};
    block_->aggregates.push_back(node);
    if (distinct && function != Aggregate::min && function != Aggregate::max) {
        require(!block_->distinct && !block_->distinct_aggregate, kdb_syntax);  // a block has one DISTINCT at most
        block_->distinct_aggregate = node;
    }
    return node;
}

}  // namespace kov::kdb
