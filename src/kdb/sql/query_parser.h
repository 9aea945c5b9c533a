#pragma once

#include <unordered_set>

#include "kdb/sql/token_reader.h"
#include "kdb/sql/tree.h"

namespace kov::kdb {

// Parses queries, conditions and values into a statement's tree.
class QueryParser {
public:
    QueryParser(TokenReader& tokens, StatementTree& tree) : tokens_(tokens), tree_(tree) {}

    // The block to which the conditions and values parsed from now on belong.
    QueryBlock& open_scope();

    // Adds the branches of a query with any UNIONs to the tree's queries.
    void query_expression();
    QueryBlock& query_specification();
    Node* condition();
    Node* value();
    Node* literal_or_parameter();
    Node* constant(const Value& value);
    kdb_column_ref column_name();

private:
    class Nesting;

    Node* make(NodeKind kind, std::vector<Node*> operands);
    Node* joined_by(std::string_view word, NodeKind kind, Node* (QueryParser::*operand)());
    Node* conjunction();
    Node* negation();
    Node* predicate();
    Node* comparison(Node* left);
    Node* between(Node* left);
    Node* like(Node* left);
    Node* in(Node* left);
    Node* with_subquery(NodeKind kind, std::vector<Node*> operands);
    Node* chain(std::string_view operators, Node* (QueryParser::*operand)());
    Node* product();
    Node* signed_primary();
    Node* primary();
    Node* unsigned_literal();
    Node* column();
    Node* aggregate(Aggregate function);
    // Those before it in the FROM list are in `correlations`.
    void table_reference(std::unordered_set<std::string>& correlations);

    TokenReader& tokens_;
    StatementTree& tree_;
    QueryBlock* block_ = nullptr;
    int depth_ = 0;
};

}  // namespace kov::kdb
