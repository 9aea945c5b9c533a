#include "kdb/sql/parser.h"

#include "kdb/sql/query_parser.h"
#include "runtime/text.h"

namespace kov::kdb {
namespace {

constexpr std::pair<std::string_view, Type> column_types[] = {
    {"char", Type::text},   {"character", Type::text},  {"float", Type::real},   {"double", Type::double_real},
    {"int", Type::integer}, {"integer", Type::integer}, {"long", Type::integer}, {"datetime", Type::datetime}};

class StatementParser {
public:
    StatementParser(std::string_view sql, StatementTree& tree) : tokens_(sql), tree_(tree), queries_(tokens_, tree) {}

    void parse() {
        if (tokens_.accept("create")) {
            tokens_.accept("database") ? database(StatementKind::create_database) : create_table();
        } else if (tokens_.accept("drop")) {
            tokens_.accept("database") ? database(StatementKind::drop_database)
                                       : target(StatementKind::drop_table, "table");
        } else if (tokens_.accept("insert")) {
            insert();
        } else if (tokens_.accept("update")) {
            update();
        } else if (tokens_.accept("delete")) {
            target(StatementKind::delete_rows, "from");
            tree_.scope = &queries_.open_scope();
            searched();
        } else {
            select();
        }
        require(tokens_.sees(TokenKind::end), kdb_syntax);
    }

private:
    void database(StatementKind kind) {
        tree_.kind = kind;
        tree_.name = tokens_.take(tokens_.sees(TokenKind::string) ? TokenKind::string : TokenKind::name);
    }

    void target(StatementKind kind, std::string_view word_before = {}) {
        if (!word_before.empty()) tokens_.expect(word_before);
        tree_.kind = kind;
        tree_.name = tokens_.take_name();
    }

    void create_table() {
        target(StatementKind::create_table, "table");
        tree_.definition.name = tree_.name;
        queries_.open_scope();
        tokens_.expect("(");
        do {
            tokens_.sees(TokenKind::name) ? column_definition() : table_constraint();
        } while (tokens_.accept(","));
        tokens_.expect(")");

        require(tokens_.sees(TokenKind::end), kdb_syntax);
        // Whatever a CHECK's condition holds, a subquery, an aggregate or a parameter among them (nothing else of a
        // table's definition can hold one), the table is refused for the CHECK.
        require(!has_check_, kdb_not_supported);
        check_keys(tree_.definition);
    }

    void column_definition() {
        kdb_column_rec& column = tree_.definition.columns.emplace_back();
        column.name = tokens_.take_name();
        const auto* const type =
            std::ranges::find_if(column_types, [&](const auto& row) { return tokens_.accept(row.first); });
        require(type != std::end(column_types), kdb_syntax);
        column.type = type->second;
        column.length =
            column.type != Type::text
                ? natural_length(column.type)
                : leading_integer(tokens_.take_in_parentheses([&] { return tokens_.take(TokenKind::integer); }));
        while (tokens_.sees("not") || tokens_.sees("references")) column_constraint(column);
    }

    void column_constraint(kdb_column_rec& column) {
        if (tokens_.sees("references")) return foreign_key({column.name});
        tokens_.expect("not");
        tokens_.expect("null");
        require(!column.not_null, kdb_syntax);
        column.not_null = true;
        if (const std::optional<KeyType> type = key_type()) tree_.definition.keys.push_back({*type, {column.name}});
    }

    std::optional<KeyType> key_type() {
        if (tokens_.accept("unique")) return KeyType::unique;
        if (!tokens_.accept("primary")) return std::nullopt;
        tokens_.expect("key");
        return KeyType::primary;
    }

    void table_constraint() {
        if (const std::optional<KeyType> type = key_type()) {
            tree_.definition.keys.push_back({*type, tokens_.take_name_list()});
        } else if (tokens_.accept("check")) {
            tokens_.take_in_parentheses([&] { return queries_.condition(); });
            has_check_ = true;
        } else {
            tokens_.expect("foreign");
            tokens_.expect("key");
            foreign_key(tokens_.take_name_list());
        }
    }

    void foreign_key(std::vector<std::string> columns) {
        tokens_.expect("references");
        tree_.definition.keys.push_back(
            {KeyType::foreign, std::move(columns), tokens_.take_name(), tokens_.take_name_list()});
    }

    void insert() {
        target(StatementKind::insert, "into");
        if (tokens_.sees("(")) tree_.targets = tokens_.take_name_list();
        if (!tokens_.accept("values")) return tree_.queries.push_back(&queries_.query_specification());
        const auto value = [&] {
            return tokens_.accept("null") ? queries_.constant({}) : queries_.literal_or_parameter();
        };
        tree_.values = tokens_.take_in_parentheses([&] { return tokens_.take_list(value); });
        require(tree_.targets.empty() || tree_.targets.size() == tree_.values.size(), kdb_value_count);
    }

    void update() {
        target(StatementKind::update);
        tree_.scope = &queries_.open_scope();
        tokens_.expect("set");
        tree_.values = tokens_.take_list([&] {
            tree_.targets.push_back(tokens_.take_name());
            tokens_.expect("=");
            return tokens_.accept("null") ? queries_.constant({}) : queries_.value();
        });
        searched();
    }

    void searched() {
        if (tokens_.accept("where")) tree_.scope->where = queries_.condition();
        for (const QueryBlock& block : tree_.blocks) {
            require(std::ranges::find(block.tables, tree_.name, &kdb_table_ref::table_name) == block.tables.end(),
                    kdb_target_in_subquery);
        }
        tree_.scope->tables.push_back({tree_.name, tree_.name});
    }

    void select() {
        queries_.query_expression();
        if (!tokens_.accept("order")) return;
        tokens_.expect("by");
        tree_.order_by = tokens_.take_list([&] {
            OrderItem item;
            if (tokens_.sees(TokenKind::integer)) {
                item.position = leading_integer(tokens_.take(TokenKind::integer));
            } else {
                item.column = queries_.column_name();
            }
            item.descending = !tokens_.accept("asc") && tokens_.accept("desc");
            return item;
        });
    }

    TokenReader tokens_;
    StatementTree& tree_;
    QueryParser queries_;
    bool has_check_ = false;
};

}  // namespace

std::unique_ptr<StatementTree> parse_statement(std::string_view sql) {
    auto tree = std::make_unique<StatementTree>();
    StatementParser(sql, *tree).parse();
    return tree;
}

}  // namespace kov::kdb
