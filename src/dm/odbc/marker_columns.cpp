#include "dm/odbc/marker_columns.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <span>

#include "dm/odbc/data_source.h"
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
    std::string written;  // the whole name as the statement spells it
    size_t next = 0;
};

// The tokens of a statement, read from the front.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text), tokens_(tokens_of(text)) {}

    const std::vector<Token>& tokens() const { return tokens_; }

    // The name, perhaps qualified, that begins at `at`: its last part, the part before that, and the index after it.
    std::optional<QualifiedName> name_at(size_t at) const {
        if (at >= tokens_.size() || !is_name(tokens_[at])) return std::nullopt;
        QualifiedName name;
        const size_t first = at;
        while (at + 2 < tokens_.size() && is_punctuation(tokens_[at + 1], '.') && is_name(tokens_[at + 2])) {
            name.qualifier = tokens_[at].text;
            at += 2;
        }
        name.last = tokens_[at].text;
        name.next = at + 1;
        const size_t begin = written_begin(tokens_[first]);
        name.written = text_.substr(begin, written_end(tokens_[at]) - begin);
        return name;
    }

private:
    // Where a token starts and ends in the text, a quoted name's quotes included.
    size_t written_begin(const Token& token) const {
        return static_cast<size_t>(token.text.data() - text_.data()) - (token.kind == TokenKind::quoted_name);
    }
    size_t written_end(const Token& token) const {
        const size_t end = static_cast<size_t>(token.text.data() - text_.data()) + token.text.size();
        return std::min(end + (token.kind == TokenKind::quoted_name), text_.size());
    }

    std::string_view text_;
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

// The tokens [first, second) of one item of a list.
using Item = std::pair<size_t, size_t>;

struct ListItems {
    std::vector<Item> items;
    size_t next = 0;  // where the list stopped
};

bool is_one_of(const Token& token, std::span<const std::string_view> words) {
    return std::ranges::any_of(words, [&](std::string_view word) { return is_keyword(token, word); });
}

// The items of a list from `at`, split at the commas outside parentheses, up to `end` or a word that `ends` it.
ListItems items_of_list(const std::vector<Token>& tokens, size_t at, size_t end,
                        std::span<const std::string_view> ends = {}) {
    ListItems list;
    for (size_t item_start = at;; ++at) {
        while (at < end && !is_punctuation(tokens[at], ',') && !is_one_of(tokens[at], ends))
            at = is_punctuation(tokens[at], '(') ? after_parentheses(tokens, at) : at + 1;
        list.items.emplace_back(item_start, std::min(at, end));
        if (at >= end || !is_punctuation(tokens[at], ',')) break;
        item_start = at + 1;
    }
    list.next = std::min(at, end);
    return list;
}

// The values that an INSERT gives its table's columns, by their place in a row of values or a select list.
class InsertedRow {
public:
    InsertedRow(const QualifiedName& table, std::vector<std::string> names,
                std::vector<std::optional<MarkerColumn>>& columns)
        : table_(table), names_(std::move(names)), columns_(columns) {}

    // The value of the row's n-th column (from 0) is its n-th item: a marker alone, or one named by AS, goes into
    // that column, without a list of names into the table's n-th.
    void take(const std::vector<Token>& tokens, const std::vector<Item>& row) const {
        for (size_t item = 0; item < row.size(); ++item) {
            const auto [begin, end] = row[item];
            const bool is_marker = begin < end && tokens[begin].kind == TokenKind::marker;
            const bool is_alone = end == begin + 1 || (end == begin + 3 && is_keyword(tokens[begin + 1], "as") &&
                                                       is_name(tokens[begin + 2]));
            if (!is_marker || !is_alone) continue;
            if (names_.empty()) {
                columns_[begin] = MarkerColumn{table_.qualifier, table_.last, table_.written, {}, item + 1, row.size()};
            } else if (item < names_.size() && !names_[item].empty()) {
                columns_[begin] = MarkerColumn{table_.qualifier, table_.last, table_.written, names_[item]};
            }
        }
    }

private:
    const QualifiedName& table_;
    std::vector<std::string> names_;
    std::vector<std::optional<MarkerColumn>>& columns_;
};

bool is_punctuation_at(const std::vector<Token>& tokens, size_t at, char character) {
    return at < tokens.size() && is_punctuation(tokens[at], character);
}

bool is_keyword_at(const std::vector<Token>& tokens, size_t at, std::string_view keyword) {
    return at < tokens.size() && is_keyword(tokens[at], keyword);
}

// The items of the parenthesis at `open`, and the index after it.
ListItems items_in_parentheses(const std::vector<Token>& tokens, size_t open) {
    const size_t end = after_parentheses(tokens, open);
    ListItems list = items_of_list(tokens, open + 1, end - is_punctuation_at(tokens, end - 1, ')'));
    list.next = end;
    return list;
}

// VALUES (v, ...), (v, ...) ...: the rows from the parenthesis at `at`.
void read_value_rows(const std::vector<Token>& tokens, size_t at, const InsertedRow& row) {
    while (is_punctuation_at(tokens, at, '(')) {
        const ListItems values = items_in_parentheses(tokens, at);
        row.take(tokens, values.items);
        if (!is_punctuation_at(tokens, values.next, ',')) return;
        at = values.next + 1;
    }
}

// The words that end a select list, and those that join another SELECT to it.
constexpr std::string_view list_ends[] = {"from",  "where",     "group", "having",    "order",
                                          "limit", "offset",    "fetch", "window",    "into",
                                          "on",    "returning", "union", "intersect", "except"};
constexpr std::string_view compounds[] = {"union", "intersect", "except"};

// "*", "t.*" or "s.t.*", which stand for as many columns as the query has.
bool is_all_columns(const std::vector<Token>& tokens, const Item& item) {
    const auto [begin, end] = item;
    if (end <= begin || !is_punctuation(tokens[end - 1], '*')) return false;
    return end == begin + 1 || is_punctuation(tokens[end - 2], '.');
}

// SELECT item, ... [FROM ...] [UNION [ALL] SELECT ...]: the items of each select list, from the SELECT at `at`. A
// marker elsewhere (compared, or in a query that it reads from) writes no column, nor does any of a list in which
// "*" leaves the places unknown.
void read_select_lists(const std::vector<Token>& tokens, size_t at, const InsertedRow& row) {
    while (is_keyword_at(tokens, at, "select")) {
        ++at;
        if (is_keyword_at(tokens, at, "all")) ++at;
        // DISTINCT ON (...) names no column of the row.
        if (is_keyword_at(tokens, at, "distinct") && is_keyword_at(tokens, ++at, "on")) return;
        const ListItems list = items_of_list(tokens, at, tokens.size(), list_ends);
        const auto stars = [&](const Item& item) { return is_all_columns(tokens, item); };
        if (std::ranges::none_of(list.items, stars)) row.take(tokens, list.items);
        at = list.next;
        while (at < tokens.size() && !is_one_of(tokens[at], compounds))
            at = is_punctuation(tokens[at], '(') ? after_parentheses(tokens, at) : at + 1;
        if (++at < tokens.size() && (is_keyword(tokens[at], "all") || is_keyword(tokens[at], "distinct"))) ++at;
    }
}

// Where the table's name begins in INSERT INTO, INSERT OR REPLACE INTO (and SQLite's other ways out of a conflict)
// or REPLACE INTO; none for any other statement.
std::optional<size_t> inserted_table_at(const std::vector<Token>& tokens) {
    constexpr std::string_view conflicts[] = {"abort", "fail", "ignore", "replace", "rollback"};
    size_t at = 0;
    if (is_keyword_at(tokens, at, "insert")) {
        ++at;
        if (is_keyword_at(tokens, at, "or") && at + 1 < tokens.size() && is_one_of(tokens[at + 1], conflicts)) at += 2;
    } else if (is_keyword_at(tokens, at, "replace")) {
        ++at;
    } else {
        return std::nullopt;
    }
    return is_keyword_at(tokens, at, "into") ? std::optional(at + 1) : std::nullopt;
}

// INSERT INTO t [(c, ...)] VALUES (v, ...), ... or INSERT INTO t [(c, ...)] SELECT ...: each value that is a marker
// alone goes into its column; without a column list, into the table's columns in their order.
void read_insert(const Reader& reader, std::vector<std::optional<MarkerColumn>>& columns) {
    const std::vector<Token>& tokens = reader.tokens();
    const std::optional<size_t> table_at = inserted_table_at(tokens);
    if (!table_at) return;
    const auto table = reader.name_at(*table_at);
    if (!table) return;
    size_t at = table->next;
    // A column named with more than its name (a field of it, an element) tells no column's type.
    std::vector<std::string> names;
    if (is_punctuation_at(tokens, at, '(')) {
        const ListItems list = items_in_parentheses(tokens, at);
        for (const auto& [begin, end] : list.items)
            names.emplace_back(end == begin + 1 && is_name(tokens[begin]) ? tokens[begin].text : "");
        at = list.next;
    }
    const InsertedRow row(*table, std::move(names), columns);
    if (is_keyword_at(tokens, at, "values")) read_value_rows(tokens, at + 1, row);
    read_select_lists(tokens, at, row);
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
            columns[value] = MarkerColumn{table->qualifier, table->last, table->written, name->last};
        if (at < tokens.size() && is_punctuation(tokens[at], ',')) ++at;
    }
}

constexpr SQLUSMALLINT schema_name_column = 2, table_name_column = 3, column_name_column = 4, data_type_column = 5;

// The columns of the one table that the statement names. Names are patterns to the catalog, in which "_" stands for
// any character, so rows of other tables are left out. A source that answers for tables of that name in more than one
// schema does not tell which of them the statement writes: no column is taken then, so no text column's value is lost.
TableColumns columns_in_catalog(const ConnectionHandle& connection, const std::string& schema,
                                const std::string& table) {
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
        found.emplace_back(column_name, modern_type(type));
    }
    return found;
}

// A source without schemas may still know qualified names (SQLite's attached databases) that its catalog does not
// tell apart: it answers for the table of that last name in its main database. The columns of the table that the
// statement itself names are those of a query over it, which is prepared to be described and never run.
TableColumns columns_in_query(const ConnectionHandle& connection, const std::string& written_table) {
    TableColumns found;
    StatementHandle statement;
    const std::string query = "SELECT * FROM " + written_table + " WHERE 1 = 0";
    SQLSMALLINT count = 0;
    if (!succeeded(statement.allocate(connection)) || !succeeded(SQLPrepare(statement, sql_text(query), SQL_NTS)) ||
        !succeeded(SQLNumResultCols(statement, &count)))
        return found;
    for (SQLSMALLINT column = 1; column <= count; ++column) {
        char name[longest_catalog_name + 1] = "";
        SQLSMALLINT name_length = 0, type = SQL_UNKNOWN_TYPE, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!succeeded(SQLDescribeCol(statement, static_cast<SQLUSMALLINT>(column), sql_text(name), sizeof name,
                                      &name_length, &type, &size, &digits, &nullable)))
            return {};
        found.emplace_back(name, modern_type(type));
    }
    return found;
}

SQLSMALLINT type_in(const TableColumns& table, const MarkerColumn& marker) {
    // A row that gives fewer values than the table shows columns skips some (generated ones take none): its places do
    // not tell which.
    if (marker.position > 0)
        return marker.row_size == table.size() ? table[marker.position - 1].second : SQL_UNKNOWN_TYPE;
    // Names that differ only by case (quoted ones can) do not tell which column is meant.
    const auto named = [&](const auto& one) { return equals_caseless(one.first, marker.column); };
    const auto found = std::ranges::find_if(table, named);
    if (found == table.end() || std::ranges::find_if(std::next(found), table.end(), named) != table.end())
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
        statement.written_table = columns[at]->written_table;
    }
    return statement;
}

bool may_change_tables(std::string_view text) {
    const Reader reader(text);
    const std::vector<Token>& tokens = reader.tokens();
    size_t at = 0;
    while (at < tokens.size() && (is_punctuation(tokens[at], '(') || is_punctuation(tokens[at], '{'))) ++at;
    if (at >= tokens.size()) return true;
    constexpr std::string_view reading_or_writing_rows[] = {"select", "insert", "update", "delete",
                                                            "with",   "merge",  "copy"};
    if (is_one_of(tokens[at], reading_or_writing_rows)) return false;
    // REPLACE INTO writes rows; other sources REPLACE a view or a procedure.
    constexpr std::string_view replacing_rows[] = {"into", "low_priority", "delayed"};
    return !(is_keyword(tokens[at], "replace") && at + 1 < tokens.size() && is_one_of(tokens[at + 1], replacing_rows));
}

// Whether the name before an opening parenthesis calls a function that may be one of the database's own, which may
// write: any but the words of the language that open parentheses (a type's size among them), and the standard
// functions, which only compute. A qualified or quoted name is one of the database's own, whatever it is called.
bool may_call_writing_function(const std::vector<Token>& tokens, size_t open) {
    if (open == 0 || !is_name(tokens[open - 1])) return false;
    const Token& name = tokens[open - 1];
    if (name.kind == TokenKind::quoted_name || (open >= 2 && is_punctuation(tokens[open - 2], '.'))) return true;
    constexpr std::string_view syntax[] = {
        "all",       "and",       "any",          "array",    "as",      "between",   "binary",    "by",      "case",
        "char",      "character", "decimal",      "distinct", "else",    "except",    "exists",    "fetch",   "filter",
        "float",     "from",      "group",        "having",   "in",      "intersect", "is",        "join",    "lateral",
        "like",      "limit",     "materialized", "not",      "numeric", "of",        "offset",    "on",      "only",
        "or",        "over",      "recursive",    "row",      "select",  "some",      "table",     "then",    "time",
        "timestamp", "to",        "top",          "union",    "using",   "values",    "varbinary", "varchar", "varying",
        "when",      "where",     "window",       "with"};
    constexpr std::string_view computing[] = {
        "abs",          "avg",         "cast",  "ceil",      "ceiling",    "char_length", "character_length",
        "coalesce",     "concat",      "count", "cume_dist", "dense_rank", "every",       "exp",
        "extract",      "first_value", "floor", "greatest",  "lag",        "last_value",  "lcase",
        "lead",         "least",       "left",  "length",    "ln",         "lower",       "ltrim",
        "max",          "min",         "mod",   "nth_value", "ntile",      "nullif",      "octet_length",
        "percent_rank", "position",    "power", "rank",      "replace",    "right",       "round",
        "row_number",   "rtrim",       "sqrt",  "substr",    "substring",  "sum",         "trim",
        "ucase",        "upper"};
    return !is_one_of(name, syntax) && !is_one_of(name, computing);
}

// Whether a token may not end where it seems to: a text in which a backslash may escape the quote (PostgreSQL's E'...',
// other sources' plain texts), or a word that may open a dollar-quoted text ($$...$$, $tag$...$tag$), unlike a numbered
// parameter ($1). What follows may then be a call that the text seems to hold, or a call that seems to be in a text.
bool may_end_elsewhere(const Token& token) {
    if (token.kind == TokenKind::text) return token.text.find('\\') != std::string_view::npos;
    return token.kind == TokenKind::word && token.text.starts_with('$') &&
           !std::ranges::all_of(token.text.substr(1),
                                [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool only_reads_rows(std::string_view text, bool functions_may_write) {
    const Reader reader(text);
    const std::vector<Token>& tokens = reader.tokens();
    size_t at = 0;
    while (at < tokens.size() && is_punctuation(tokens[at], '(')) ++at;
    constexpr std::string_view reading[] = {"select", "with", "values", "show", "explain", "pragma"};
    if (at >= tokens.size() || !is_one_of(tokens[at], reading)) return false;
    // A part that writes rows may stand anywhere after the first word: in parentheses or after them (PostgreSQL's
    // WITH), or behind EXPLAIN ANALYZE, which runs it. A reading statement's own use of such a word locks rows (FOR
    // UPDATE, FOR NO KEY UPDATE).
    constexpr std::string_view writing[] = {"insert", "update", "delete", "merge"};
    constexpr std::string_view locking[] = {"for", "key"};
    for (++at; at < tokens.size(); ++at) {
        if (is_one_of(tokens[at], writing) && !is_one_of(tokens[at - 1], locking)) return false;
        if (!functions_may_write) continue;
        if (is_punctuation(tokens[at], '(') && may_call_writing_function(tokens, at)) return false;
        if (may_end_elsewhere(tokens[at])) return false;
    }
    return true;
}

bool ColumnCatalog::has_schemas(const ConnectionHandle& connection) {
    SQLUINTEGER usage = 0;
    // One that cannot tell is asked as one that has them, by name and schema.
    if (!has_schemas_) has_schemas_ = !succeeded(get_info(connection, SQL_SCHEMA_USAGE, usage)) || usage != 0;
    return *has_schemas_;
}

void ColumnCatalog::catch_up(const ConnectionHandle& connection) {
    if (has_schemas(connection) || !caught_up_.insert(connection).second) return;
    // A list of the tables of no name, which the source reads from its catalog.
    StatementHandle statement;
    if (succeeded(statement.allocate(connection)))
        SQLTables(statement, nullptr, 0, nullptr, 0, sql_text(""), SQL_NTS, nullptr, 0);
}

const TableColumns& ColumnCatalog::columns_of(const ConnectionHandle& connection, const StatementColumns& statement) {
    const auto key = std::tuple(static_cast<SQLHANDLE>(connection), statement.schema, statement.written_table);
    if (const auto found = tables_.find(key); found != tables_.end()) return found->second;
    catch_up(connection);
    TableColumns columns = has_schemas(connection) ? columns_in_catalog(connection, statement.schema, statement.table)
                                                   : columns_in_query(connection, statement.written_table);
    ++questions_;
    // A table that is not there yet may come; the statement that writes it fails meanwhile.
    static const TableColumns none;
    return columns.empty() ? none : tables_.emplace(key, std::move(columns)).first->second;
}

std::vector<SQLSMALLINT> ColumnCatalog::marker_column_types(const ConnectionHandle& connection,
                                                            const StatementColumns& statement) {
    std::vector<SQLSMALLINT> types(statement.markers.size(), SQL_UNKNOWN_TYPE);
    if (statement.table.empty()) return types;
    const TableColumns& table = columns_of(connection, statement);
    for (size_t marker = 0; marker < types.size(); ++marker) {
        if (statement.markers[marker].is_known()) types[marker] = type_in(table, statement.markers[marker]);
    }
    return types;
}

void ColumnCatalog::forget() {
    tables_.clear();
    caught_up_.clear();
    ++generation_;
}

}  // namespace kov::odbc
