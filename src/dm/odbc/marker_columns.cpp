#include "dm/odbc/marker_columns.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "runtime/text.h"

namespace kov::odbc {
namespace {

enum class TokenKind { word, quoted_name, text, marker, comparison, other };

struct Token {
    TokenKind kind;
    std::string_view text;  // a quoted name without its quotes
};

bool is_word_character(char character) {
    const auto byte = static_cast<unsigned char>(character);
    return std::isalnum(byte) || byte == '_' || byte == '$' || byte == '#' || byte >= 0x80;
}

bool is_comparison_character(char character) { return character == '=' || character == '<' || character == '>'; }

// Skips a quoted part that `close` ends, a doubled `close` standing for one.
size_t end_of_quoted(std::string_view text, size_t at, char close) {
    for (size_t next = at + 1;; next += 2) {
        next = text.find(close, next);
        if (next == std::string_view::npos) return text.size();
        if (next + 1 >= text.size() || text[next + 1] != close) return next + 1;
    }
}

size_t end_of_comment(std::string_view text, size_t at) {
    if (text.substr(at, 2) == "--") return std::min(text.find('\n', at), text.size());
    const size_t close = text.find("*/", at + 2);
    return close == std::string_view::npos ? text.size() : close + 2;
}

std::vector<Token> tokens_of(std::string_view text) {
    std::vector<Token> tokens;
    for (size_t at = 0; at < text.size();) {
        const char character = text[at];
        size_t end = at + 1;
        if (std::isspace(static_cast<unsigned char>(character))) {
            at = end;
            continue;
        }
        if (text.substr(at, 2) == "--" || text.substr(at, 2) == "/*") {
            at = end_of_comment(text, at);
            continue;
        }
        if (character == '\'') {
            end = end_of_quoted(text, at, '\'');
            tokens.push_back({TokenKind::text, text.substr(at, end - at)});
        } else if (character == '"' || character == '`' || character == '[') {
            end = end_of_quoted(text, at, character == '[' ? ']' : character);
            const size_t inner = std::max(end, at + 2) - at - 2;
            tokens.push_back({TokenKind::quoted_name, text.substr(at + 1, inner)});
        } else if (is_word_character(character)) {
            while (end < text.size() && is_word_character(text[end])) ++end;
            tokens.push_back({TokenKind::word, text.substr(at, end - at)});
        } else if (character == '?') {
            tokens.push_back({TokenKind::marker, text.substr(at, 1)});
        } else if (is_comparison_character(character) || (character == '!' && text.substr(at + 1, 1) == "=")) {
            while (end < text.size() && is_comparison_character(text[end])) ++end;
            tokens.push_back({TokenKind::comparison, text.substr(at, end - at)});
        } else {
            tokens.push_back({TokenKind::other, text.substr(at, 1)});
        }
        at = end;
    }
    return tokens;
}

bool is_name(const Token& token) { return token.kind == TokenKind::word || token.kind == TokenKind::quoted_name; }

bool is_keyword(const Token& token, std::string_view keyword) {
    return token.kind == TokenKind::word && equals_caseless(token.text, keyword);
}

bool is_punctuation(const Token& token, char character) {
    return token.kind == TokenKind::other && token.text.front() == character;
}

struct QualifiedName {
    std::string qualifier;  // the schema, or empty
    std::string last;
    size_t next = 0;
};

// The tokens of a statement, read from the front.
class Reader {
public:
    explicit Reader(std::string_view text) : tokens_(tokens_of(text)) {}

    const std::vector<Token>& tokens() const { return tokens_; }

    // The name, perhaps qualified, that begins at `at`: its last part, the part before that, and the index after it.
    std::optional<QualifiedName> name_at(size_t at) const {
        if (at >= tokens_.size() || !is_name(tokens_[at])) return std::nullopt;
        QualifiedName name;
        while (at + 2 < tokens_.size() && is_punctuation(tokens_[at + 1], '.') && is_name(tokens_[at + 2])) {
            name.qualifier = tokens_[at].text;
            at += 2;
        }
        name.last = tokens_[at].text;
        name.next = at + 1;
        return name;
    }

private:
    std::vector<Token> tokens_;
};

// The index just after the parenthesis that closes the one at `open`.
size_t after_parentheses(const std::vector<Token>& tokens, size_t open) {
    int depth = 0;
    for (size_t at = open; at < tokens.size(); ++at) {
        if (is_punctuation(tokens[at], '(')) ++depth;
        if (is_punctuation(tokens[at], ')') && --depth == 0) return at + 1;
    }
    return tokens.size();
}

// INSERT INTO t [(c, ...)] VALUES (v, ...): each value that is a marker alone goes into its column; without a column
// list, into the table's columns in their order.
void read_insert(const Reader& reader, std::vector<std::optional<MarkerColumn>>& columns) {
    const std::vector<Token>& tokens = reader.tokens();
    if (tokens.size() < 3 || !is_keyword(tokens[0], "insert") || !is_keyword(tokens[1], "into")) return;
    const auto table = reader.name_at(2);
    if (!table) return;
    size_t at = table->next;
    std::vector<std::string> names;
    if (at < tokens.size() && is_punctuation(tokens[at], '(')) {
        const size_t end = after_parentheses(tokens, at);
        for (++at; at + 1 < end; ++at) {
            if (is_name(tokens[at])) names.emplace_back(tokens[at].text);
        }
        at = end;
    }
    if (at + 1 >= tokens.size() || !is_keyword(tokens[at], "values") || !is_punctuation(tokens[at + 1], '(')) return;
    const size_t end = after_parentheses(tokens, at + 1);
    size_t item = 0, item_start = at + 2;
    for (size_t next = at + 2; next < end; ++next) {
        const bool ends_item = next + 1 == end || is_punctuation(tokens[next], ',');
        if (is_punctuation(tokens[next], '(')) next = after_parentheses(tokens, next) - 1;
        if (!ends_item) continue;
        if (next == item_start + 1 && tokens[item_start].kind == TokenKind::marker) {
            if (names.empty()) {
                columns[item_start] = MarkerColumn{table->qualifier, table->last, {}, item + 1};
            } else if (item < names.size()) {
                columns[item_start] = MarkerColumn{table->qualifier, table->last, names[item]};
            }
        }
        ++item;
        item_start = next + 1;
    }
}

// UPDATE t SET c = ?, ... [WHERE ...]: each marker that a column is set to alone goes into that column.
void read_update(const Reader& reader, std::vector<std::optional<MarkerColumn>>& columns) {
    const std::vector<Token>& tokens = reader.tokens();
    if (tokens.empty() || !is_keyword(tokens[0], "update")) return;
    const auto table = reader.name_at(1);
    if (!table) return;
    size_t at = table->next;
    if (at < tokens.size() && tokens[at].kind == TokenKind::word && !is_keyword(tokens[at], "set")) ++at;  // an alias
    if (at >= tokens.size() || !is_keyword(tokens[at], "set")) return;
    for (++at; at < tokens.size() && !is_keyword(tokens[at], "where");) {
        const auto name = reader.name_at(at);
        if (!name) return;
        at = name->next;
        if (at + 1 >= tokens.size() || tokens[at].text != "=") return;
        const size_t value = at + 1;
        at = value;
        while (at < tokens.size() && !is_punctuation(tokens[at], ',') && !is_keyword(tokens[at], "where")) {
            at = is_punctuation(tokens[at], '(') ? after_parentheses(tokens, at) : at + 1;
        }
        if (at == value + 1 && tokens[value].kind == TokenKind::marker)
            columns[value] = MarkerColumn{table->qualifier, table->last, name->last};
        if (at < tokens.size() && is_punctuation(tokens[at], ',')) ++at;
    }
}

struct TableColumns {
    std::vector<std::pair<std::string, SQLSMALLINT>> columns;  // in their order
};

constexpr SQLUSMALLINT schema_name_column = 2, table_name_column = 3, column_name_column = 4, data_type_column = 5;
constexpr size_t longest_catalog_name = 255;

// A catalog name of a row of SQLColumns, empty where the source has none.
std::string catalog_text(const StatementHandle& statement, SQLUSMALLINT column) {
    char text[longest_catalog_name + 1] = "";
    SQLLEN length = 0;
    if (!succeeded(SQLGetData(statement, column, SQL_C_CHAR, text, sizeof text, &length)) || length == SQL_NULL_DATA)
        return "";
    return text;
}

// The columns of the one table that the statement names. Names are patterns to the catalog, in which "_" stands for
// any character, so rows of other tables are left out. A source that answers for tables of that name in more than one
// schema does not tell which of them the statement writes: no column is taken then, so no text column's value is lost.
TableColumns columns_of_table(const ConnectionHandle& connection, const std::string& schema, const std::string& table) {
    TableColumns found;
    StatementHandle statement;
    if (!succeeded(statement.allocate(connection))) return found;
    const SQLSMALLINT schema_length = schema.empty() ? 0 : SQLSMALLINT{SQL_NTS};
    if (!succeeded(SQLColumns(statement, nullptr, 0, schema.empty() ? nullptr : sql_text(schema), schema_length,
                              sql_text(table), SQL_NTS, nullptr, 0)))
        return found;
    std::optional<std::pair<std::string, std::string>> found_table;
    while (succeeded(SQLFetch(statement))) {
        std::pair row_table{catalog_text(statement, schema_name_column), catalog_text(statement, table_name_column)};
        const std::string column_name = catalog_text(statement, column_name_column);
        SQLSMALLINT type = SQL_UNKNOWN_TYPE;
        SQLLEN length = 0;
        SQLGetData(statement, data_type_column, SQL_C_SSHORT, &type, sizeof type, &length);
        if (!equals_caseless(row_table.second, table) || (!schema.empty() && !equals_caseless(row_table.first, schema)))
            continue;
        if (found_table && *found_table != row_table) return {};
        found_table = std::move(row_table);
        found.columns.emplace_back(column_name, modern_type(type));
    }
    return found;
}

SQLSMALLINT type_in(const TableColumns& table, const MarkerColumn& marker) {
    if (marker.position > 0)
        return marker.position <= table.columns.size() ? table.columns[marker.position - 1].second : SQL_UNKNOWN_TYPE;
    // Names that differ only by case (quoted ones can) do not tell which column is meant.
    const auto named = [&](const auto& one) { return equals_caseless(one.first, marker.column); };
    const auto found = std::ranges::find_if(table.columns, named);
    if (found == table.columns.end() ||
        std::ranges::find_if(std::next(found), table.columns.end(), named) != table.columns.end())
        return SQL_UNKNOWN_TYPE;
    return found->second;
}

}  // namespace

StatementColumns columns_of_markers(std::string_view text) {
    const Reader reader(text);
    const std::vector<Token>& tokens = reader.tokens();
    std::vector<std::optional<MarkerColumn>> columns(tokens.size());
    read_insert(reader, columns);
    read_update(reader, columns);

    StatementColumns statement;
    for (size_t at = 0; at < tokens.size(); ++at) {
        if (tokens[at].kind != TokenKind::marker) continue;
        statement.markers.push_back(columns[at].value_or(MarkerColumn{}));
        if (!columns[at]) continue;
        statement.schema = columns[at]->schema;
        statement.table = columns[at]->table;
    }
    return statement;
}

std::vector<SQLSMALLINT> marker_column_types(const ConnectionHandle& connection, const StatementColumns& columns) {
    std::vector<SQLSMALLINT> types(columns.markers.size(), SQL_UNKNOWN_TYPE);
    if (columns.table.empty()) return types;
    const TableColumns table = columns_of_table(connection, columns.schema, columns.table);
    for (size_t marker = 0; marker < types.size(); ++marker) {
        if (columns.markers[marker].is_known()) types[marker] = type_in(table, columns.markers[marker]);
    }
    return types;
}

}  // namespace kov::odbc
