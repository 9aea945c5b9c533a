#include "dm/outer_joins.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include <kov/fields.h>

#include "dm/driver_calls.h"
#include "dm/engine.h"
#include "dm/text_builder.h"
#include "dm/tokens.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view escape_opening = ":{";
constexpr std::string_view outer_join_word = "outerjoin";
constexpr const char* ansi_setting = "@app()->tm_ansi_outer_joins";

enum class JoinKind { left = 1, right = 2, full = 3 };

struct Condition {
    std::string left_column, right_column;
};

// One escape, read. The public record lends its texts to the driver's join operations.
struct OuterJoin {
    std::string left_table, right_table, left_alias, right_alias;
    JoinKind kind = JoinKind::left;
    bool mirrored = false;  // written the other way round, since the data source only has the other kind
    const outer_join_syntax_rec* syntax = nullptr;
    std::vector<Condition> conditions;
    std::string from_text, where_text;
    outer_join_rec record{};

    // The record as the driver is to see it, with the condition being written.
    outer_join_rec* published(const Condition* condition = nullptr) {
        const auto text = [](const std::string& member) { return member.empty() ? nullptr : member.c_str(); };
        record.left_table = (mirrored ? right_table : left_table).c_str();
        record.right_table = (mirrored ? left_table : right_table).c_str();
        record.left_alias = text(mirrored ? right_alias : left_alias);
        record.right_alias = text(mirrored ? left_alias : right_alias);
        record.left_column = condition ? condition->left_column.c_str() : nullptr;
        record.right_column = condition ? condition->right_column.c_str() : nullptr;
        record.from_text = from_text.c_str();
        record.where_text = where_text.c_str();
        record.kind = static_cast<int>(kind);
        return &record;
    }
};

// The records come from the program's memory of last resort: running out of it ends the program.
struct RecordDeleter {
    void operator()(OuterJoin* join) const {
        std::destroy_at(join);
        mem_free(join);
    }
};
using Record = std::unique_ptr<OuterJoin, RecordDeleter>;

class Records {
public:
    OuterJoin& add() {
        Record& record = list_.emplace_back(new (mem_alloc_or_exit(sizeof(OuterJoin))) OuterJoin());
        if (list_.size() > 1) list_[list_.size() - 2]->record.next = &record->record;
        return *record;
    }

private:
    std::vector<Record> list_;
};

// One ":{ ... }" of the statement: where it begins and ends, and what lies between the braces.
struct Escape {
    std::size_t begin, end;
    std::string_view body;
    bool is_outer_join() const { return starts_with_caseless(body, outer_join_word); }
};

// The next escape outside quoted texts, from `from` on; nothing when there is none.
std::optional<Escape> find_escape(const engine_rec& engine, std::string_view text, std::size_t from, int& error) {
    const bool quote_escapes = engine.quote_character != 0 && !dm_is_quote(engine, engine.quote_character);
    std::string stops = std::string(text_view(engine.quote_characters)) + escape_opening.front();
    if (quote_escapes) stops += engine.quote_character;
    for (std::size_t i = from; i < text.size();) {
        i = text.find_first_of(stops, i);
        if (i == std::string_view::npos) break;
        const char c = text[i];
        if (dm_is_quote(engine, c)) {
            i += dm_quoted_length(engine, text.substr(i));
        } else if (quote_escapes && c == engine.quote_character) {
            i += 2;
        } else if (text.substr(i).starts_with(escape_opening)) {
            std::size_t begin = i;
            for (std::size_t j = i + escape_opening.size(); j < text.size(); ++j) {
                if (text[j] == '}') {
                    const std::size_t inside = begin + escape_opening.size();
                    return Escape{begin, j + 1, text.substr(inside, j - inside)};
                }
                // An opening inside an escape starts it anew.
                if (text.substr(j).starts_with(escape_opening)) begin = j++;
            }
            error = DM_OUTER_JOIN_SYNTAX;
            return std::nullopt;
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

// Reads the words of one escape's body.
class Reader {
public:
    explicit Reader(std::string_view text) : rest_(text) {}

    // Letters, digits and underscores, with at most one '.' inside when `qualified`.
    std::optional<std::string> identifier(bool qualified) {
        rest_ = rt_skip_blanks(rest_);
        std::size_t length = word_length(rest_);
        if (length == 0) return std::nullopt;
        if (qualified && length < rest_.size() && rest_[length] == '.') {
            const std::size_t second = word_length(rest_.substr(length + 1));
            if (second == 0) return std::nullopt;
            length += 1 + second;
        }
        std::string word(rest_.substr(0, length));
        rest_.remove_prefix(length);
        return word;
    }
    std::optional<std::string> word() { return identifier(false); }

    bool keyword(std::string_view wanted) {
        const std::optional<std::string> found = word();
        return found && equals_caseless(*found, wanted);
    }

    bool character(char wanted) {
        rest_ = rt_skip_blanks(rest_);
        if (!rest_.starts_with(wanted)) return false;
        rest_.remove_prefix(1);
        return true;
    }

    bool at_end() const { return rt_skip_blanks(rest_).empty(); }

private:
    static std::size_t word_length(std::string_view text) {
        return static_cast<std::size_t>(std::ranges::find_if_not(text, [](char c) { return is_alnum(c) || c == '_'; }) -
                                        text.begin());
    }

    std::string_view rest_;
};

std::optional<JoinKind> kind_of(std::string_view word) {
    if (starts_with_caseless(word, "LEFT")) return JoinKind::left;
    if (starts_with_caseless(word, "RIGHT")) return JoinKind::right;
    if (starts_with_caseless(word, "FULL")) return JoinKind::full;
    return std::nullopt;
}

// The tables, aliases and kind, up to and including ON.
int read_heading(Reader& reader, OuterJoin& join) {
    const auto left = reader.identifier(true);
    if (!left) return DM_OUTER_JOIN_SYNTAX;
    join.left_table = *left;
    auto word = reader.word();
    if (word && !kind_of(*word)) {
        join.left_alias = *word;
        word = reader.word();
    }
    const auto kind = word ? kind_of(*word) : std::nullopt;
    if (!kind || !reader.keyword("OUTER") || !reader.keyword("JOIN")) return DM_OUTER_JOIN_SYNTAX;
    join.kind = *kind;

    const auto right = reader.identifier(true);
    if (!right) return DM_OUTER_JOIN_SYNTAX;
    join.right_table = *right;
    word = reader.word();
    if (word && !equals_caseless(*word, "ON")) {
        join.right_alias = *word;
        word = reader.word();
    }
    return word && equals_caseless(*word, "ON") ? 0 : DM_OUTER_JOIN_SYNTAX;
}

// The data source's way of writing the kind, or of writing its mirror.
int choose_syntax(const engine_rec& engine, const connection_rec& connection, OuterJoin& join) {
    const auto has = [&](int flag) { return (connection.flags & flag) != 0; };
    const auto use = [&](dm_join_kind kind, bool mirrored) {
        join.syntax = engine.outer_joins[kind];
        join.mirrored = mirrored;
        return 0;
    };
    switch (join.kind) {
        case JoinKind::full: return has(DM_CONNECTION_FULL_JOINS) ? use(DM_JOIN_FULL, false) : DM_TM_OJ_UNSUPPORTED;
        case JoinKind::left:
            if (has(DM_CONNECTION_LEFT_JOINS)) return use(DM_JOIN_LEFT, false);
            return has(DM_CONNECTION_RIGHT_JOINS) ? use(DM_JOIN_RIGHT, true) : DM_TM_OJ_UNSUPPORTED;
        case JoinKind::right:
            if (has(DM_CONNECTION_RIGHT_JOINS)) return use(DM_JOIN_RIGHT, false);
            return has(DM_CONNECTION_LEFT_JOINS) ? use(DM_JOIN_LEFT, true) : DM_TM_OJ_UNSUPPORTED;
    }
    return DM_TM_OJ_UNSUPPORTED;
}

// Appends one piece: the driver's text for it, or the default when the driver answers with an empty one.
template <typename Default>
int piece(dm_operation_code operation, OuterJoin& join, const Condition* condition, TextBuilder& out,
          Default&& default_text) {
    std::string text;
    if (const int error = dm_call_driver_text(operation, join.published(condition), text)) return error;
    if (!text.empty()) {
        out << text;
        return 0;
    }
    return default_text(out);
}

std::string_view member(const char* text) { return text_view(text); }

// Reads the conditions and collects the join condition and the where conditions.
int read_conditions(Reader& reader, OuterJoin& join) {
    const outer_join_syntax_rec none{};
    const outer_join_syntax_rec& syntax = join.syntax ? *join.syntax : none;
    TextBuilder conditions, where;
    for (;;) {
        const auto left = reader.identifier(true);
        if (!left || !reader.character('=')) return DM_OUTER_JOIN_SYNTAX;
        const auto right = reader.identifier(true);
        if (!right) return DM_OUTER_JOIN_SYNTAX;
        const Condition& condition =
            join.mirrored ? join.conditions.emplace_back(*right, *left) : join.conditions.emplace_back(*left, *right);

        const int error = piece(DM_OP_JOIN_CONDITION, join, &condition, conditions, [&](TextBuilder& out) {
            if (!syntax.equality) return int{DM_TM_OJ_UNSUPPORTED};
            out << condition.left_column << syntax.equality << condition.right_column;
            return 0;
        });
        if (error) return error;
        if (const int failed = piece(DM_OP_JOIN_WHERE_CONDITION, join, &condition, where, [&](TextBuilder& out) {
                if (!member(syntax.where_operator).empty())
                    out << condition.left_column << syntax.where_operator << condition.right_column;
                return 0;
            })) {
            return failed;
        }
        if (const int failed = piece(DM_OP_JOIN_WHERE_TEXT, join, &condition, where, [&](TextBuilder& out) {
                out << member(syntax.where_text);
                return 0;
            })) {
            return failed;
        }

        if (reader.at_end()) break;
        if (!reader.keyword("and")) return DM_OUTER_JOIN_SYNTAX;
        if (!conditions.empty()) conditions << " and ";
        if (!where.empty()) where << " and ";
    }
    auto from_text = conditions.take();
    auto where_text = where.take();
    if (!from_text || !where_text) return SM_MALLOC;
    join.from_text = std::move(*from_text);
    join.where_text = std::move(*where_text);
    return 0;
}

// The data source's escape for the join, with the condition list read before: its opening (the left table), its
// body (the join words, the right table and the conditions) and its closing, kept apart so that a join from a table
// of the escape before it can continue that escape.
struct EscapeText {
    std::string opening, body, closing;
};

int write_escape(OuterJoin& join, EscapeText& written) {
    const outer_join_syntax_rec none{};
    const outer_join_syntax_rec& syntax = join.syntax ? *join.syntax : none;
    const auto opening = [&](TextBuilder& text) {
        const outer_join_rec& shown = *join.published();
        text << member(syntax.prefix) << " " << member(shown.left_table) << " " << member(shown.left_alias) << " ";
        return 0;
    };
    const auto words = [&](TextBuilder& text) { return text << member(syntax.join_words), 0; };
    const auto operand = [&](TextBuilder& text) {
        const outer_join_rec& shown = *join.published();
        text << " " << member(shown.right_table) << " " << member(shown.right_alias) << " "
             << member(syntax.before_condition);
        return 0;
    };
    const auto closing = [&](TextBuilder& text) { return text << member(syntax.suffix), 0; };
    TextBuilder head, body, tail;
    if (const int error = piece(DM_OP_JOIN_OPENING, join, nullptr, head, opening)) return error;
    if (const int error = piece(DM_OP_JOIN_WORDS, join, nullptr, body, words)) return error;
    if (const int error = piece(DM_OP_JOIN_OPERAND, join, nullptr, body, operand)) return error;
    body << join.from_text;
    if (const int error = piece(DM_OP_JOIN_CLOSING, join, nullptr, tail, closing)) return error;
    auto head_text = head.take();
    auto body_text = body.take();
    auto tail_text = tail.take();
    if (!head_text || !body_text || !tail_text) return SM_MALLOC;
    written = {std::move(*head_text), std::move(*body_text), std::move(*tail_text)};
    join.from_text = written.opening + written.body + written.closing;
    return 0;
}

// Only blanks and at most one comma: how the generator sets escapes side by side.
bool side_by_side(std::string_view between) {
    return std::ranges::count(between, ',') <= 1 &&
           std::ranges::all_of(between, [](char c) { return c == ',' || is_space(c); });
}

// A table of a join, as the escape names it.
struct Table {
    std::string_view name, alias;
    auto operator<=>(const Table&) const = default;
};

int read_escape(const engine_rec& engine, const connection_rec& connection, const Escape& escape, OuterJoin& join) {
    // The word is followed by one separating character.
    std::string_view body = escape.body.substr(outer_join_word.size());
    if (body.empty()) return DM_OUTER_JOIN_SYNTAX;
    Reader reader(body.substr(1));
    if (const int error = read_heading(reader, join)) return error;
    if (const int error = choose_syntax(engine, connection, join)) return error;
    return read_conditions(reader, join);
}

// Where a word of the outer level begins that ends the WHERE clause, or the text's end.
bool ends_clause(std::string_view rest) {
    return rest.starts_with(')') || starts_with_caseless(rest, "group by") || starts_with_caseless(rest, "order by") ||
           starts_with_caseless(rest, "having");
}

bool is_word_at(std::string_view text, std::size_t at, std::string_view word) {
    const auto separates = [&](std::size_t i) { return i >= text.size() || is_space(text[i]); };
    return (at == 0 || is_space(text[at - 1])) && starts_with_caseless(text.substr(at), word) &&
           separates(at + word.size());
}

// The text after an escape with the escape's where conditions joined to its WHERE clause, or given one.
std::string merge_where(const engine_rec& engine, std::string_view text, std::string_view conditions) {
    std::optional<std::size_t> where;
    std::size_t end = text.size();
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const bool word_start = i == 0 || is_space(text[i - 1]);
        if (word_start && ends_clause(text.substr(i))) {
            end = i;
            break;
        }
        if (!where && is_word_at(text, i, "where")) {
            where = i;
            i += 5;
        } else if (dm_is_quote(engine, c)) {
            i += dm_quoted_length(engine, text.substr(i));
        } else if (c == '(') {
            int depth = 0;
            for (; i < text.size(); ++i) {
                if (dm_is_quote(engine, text[i])) {
                    i += dm_quoted_length(engine, text.substr(i)) - 1;
                } else if (text[i] == '(') {
                    ++depth;
                } else if (text[i] == ')' && --depth == 0) {
                    ++i;
                    break;
                }
            }
        } else {
            ++i;
        }
    }
    std::string merged;
    if (where) {
        const std::size_t after = *where + 5;
        merged.append(text.substr(0, after)).append(" ").append(conditions).append(" and (");
        merged.append(trim(text.substr(after, end - after))).append(") ").append(text.substr(end));
    } else {
        merged.append(trim_trailing(text.substr(0, end))).append(" where ").append(conditions).append(" ");
        merged.append(text.substr(end));
    }
    return merged;
}

// Each escape becomes the data source's. A join from a table of the escape just before it, standing beside it,
// continues that escape, which then holds the whole chain once: "{oj a right outer join b on ... left outer join c
// on ...}". Two escapes would name the middle table twice.
int rewrite_as_escapes(const engine_rec& engine, const connection_rec& connection, std::string& statement) {
    Records records;
    TextBuilder out;
    std::string tail;  // the rest of the statement, once a WHERE clause was merged into it
    std::string_view text = statement;
    std::size_t copied = 0;
    std::set<std::pair<std::string, std::string>> chain;  // the tables of the escape still open
    std::optional<std::string> closing;                   // its closing, written once the chain ends
    for (std::size_t from = 0;;) {
        int error = 0;
        const std::optional<Escape> escape = find_escape(engine, text, from, error);
        if (error) return error;
        if (!escape) break;
        if (!escape->is_outer_join()) {
            from = escape->end;
            continue;
        }
        OuterJoin& join = records.add();
        if (const int failed = read_escape(engine, connection, *escape, join)) return failed;
        EscapeText written;
        if (const int failed = write_escape(join, written)) return failed;
        const std::string_view between = text.substr(copied, escape->begin - copied);
        // A join written the other way round has its right table first, which no chain can continue from.
        const bool continues =
            closing && !join.mirrored && side_by_side(between) && chain.contains({join.left_table, join.left_alias});
        if (continues) {
            out << " ";
        } else {
            if (closing) out << *closing;
            chain.clear();
            out << between << written.opening;
        }
        out << written.body;
        closing = std::move(written.closing);
        chain.insert({join.left_table, join.left_alias});
        chain.insert({join.right_table, join.right_alias});
        copied = from = escape->end;
        if (!join.where_text.empty()) {
            std::string merged = merge_where(engine, text.substr(from), join.where_text);
            tail = std::move(merged);
            text = tail;
            copied = from = 0;
        }
    }
    if (closing) out << *closing;
    out << text.substr(copied);
    auto rewritten = out.take();
    if (!rewritten) return SM_MALLOC;
    statement = std::move(*rewritten);
    return 0;
}

constexpr std::string_view ansi_words(JoinKind kind) {
    switch (kind) {
        case JoinKind::left: return " left join ";
        case JoinKind::right: return " right join ";
        case JoinKind::full: return " full join ";
    }
    return " left join ";
}

// Escapes that stand side by side, apart only by blanks and at most one comma, as the generator writes them, become
// one chain of joins. A left table already in the chain is not written again; another one starts a new item of the
// FROM list.
int rewrite_as_joins(const engine_rec& engine, const connection_rec& connection, std::string& statement) {
    Records records;
    TextBuilder out;
    const std::string_view text = statement;
    std::set<Table> chain;
    std::size_t copied = 0;
    for (std::size_t from = 0;;) {
        int error = 0;
        const std::optional<Escape> escape = find_escape(engine, text, from, error);
        if (error) return error;
        if (!escape) break;
        from = escape->end;
        if (!escape->is_outer_join()) continue;
        OuterJoin& join = records.add();
        if (const int failed = read_escape(engine, connection, *escape, join)) return failed;

        const std::string_view between = text.substr(copied, escape->begin - copied);
        const bool chained = !chain.empty() && side_by_side(between);
        if (!chained) {
            chain.clear();
            out << between;
        }
        if (chain.insert({join.left_table, join.left_alias}).second) {
            if (chain.size() > 1) out << ", ";
            out << join.left_table;
            if (!join.left_alias.empty()) out << " " << join.left_alias;
        }
        out << ansi_words(join.kind) << join.right_table;
        if (!join.right_alias.empty()) out << " " << join.right_alias;
        if (!join.from_text.empty()) out << " on " << join.from_text;
        chain.insert({join.right_table, join.right_alias});
        copied = escape->end;
    }
    out << text.substr(copied);
    auto rewritten = out.take();
    if (!rewritten) return SM_MALLOC;
    statement = std::move(*rewritten);
    return 0;
}

}  // namespace

int dm_outer_join_rewrite(std::string& statement) {
    if (statement.find(escape_opening) == std::string::npos) return 0;
    const bool ansi = sm_n_intval(ansi_setting) != 0;
    return dm_outer_join_rewrite(statement, ansi ? OuterJoinStyle::ansi_joins : OuterJoinStyle::escapes);
}

int dm_outer_join_rewrite(std::string& statement, OuterJoinStyle style) {
    if (statement.find(escape_opening) == std::string::npos) return 0;
    const Engine& engine = *dm_current_engine;
    const connection_rec* const connection = engine.current_connection;
    if (!connection) return DM_TM_OJ_UNSUPPORTED;
    try {
        return style == OuterJoinStyle::ansi_joins ? rewrite_as_joins(engine, *connection, statement)
                                                   : rewrite_as_escapes(engine, *connection, statement);
    } catch (const std::bad_alloc&) {
        return SM_MALLOC;
    }
}

}  // namespace kov
