// The models of the built-in engines. Both leave nearly everything to the common model: the ODBC model holds a save in
// one transaction under autocommit (and ends it itself for a save of one table view, or where a hook took the save's
// end) and decides the mode after it, and the KDB model checks for duplicate keys after each insert or key update.
#include "tm/engine_models.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <kov/dialogs.h>
#include <kov/dm.h>
#include <kov/fields.h>
#include <kov/messages.h>
#include <kov/tm.h>
#include <kov/tm_generation.h>

#include "dm/connection.h"
#include "dm/cursor.h"
#include "dm/data/bind_source.h"
#include "dm/engine.h"
#include "dm/kdb/driver.h"
#include "dm/odbc/api.h"
#include "dm/odbc/driver.h"
#include "dm/statement.h"
#include "dm/status/handlers.h"
#include "dm/status/variables.h"
#include "dm/tokens.h"
#include "fields/dates.h"
#include "fields/field_info.h"
#include "fields/numbers.h"
#include "fields/reference.h"
#include "fields/scanning.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/format.h"
#include "runtime/messages.h"
#include "runtime/os.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "tm/before_images.h"
#include "tm/errors.h"
#include "tm/events.h"
#include "tm/properties.h"
#include "tm/save_statements.h"
#include "tm/state.h"
#include "tm/table_view.h"

namespace kov {
namespace {

// KDB's own model events, pushed and handled only by it.
enum KdbEvent { generate_check = 9901, run_check = 9902, close_check = 9903 };
constexpr int cursor_numbers = 32767;

std::string check_cursor;

// A cursor name of the prefix's series that the database manager does not know; empty when all are taken.
std::string free_cursor_name(const char* prefix) {
    for (int i = 0; i < cursor_numbers; ++i) {
        std::string name = format_text("%s_%d", prefix, i);
        if (!dm_is_cursor(name.c_str())) return name;
    }
    return {};
}

int close_check_cursor() {
    const std::string name = std::exchange(check_cursor, {});
    if (name.empty() || !dm_is_cursor(name.c_str())) return 0;
    sm_tm_iset(TM_PROPOSE_STATUS, dm_dbms(("WITH CURSOR " + name + " CLOSE CURSOR").c_str()));
    return TM_CHECK;
}

void push_check() {
    for (const int event : {close_check, run_check, generate_check}) sm_tm_push_model_event(event);
}

// The current row's key is another row's too: the user is told which row, and the save fails.
int refuse_duplicate() {
    const std::string text = format_text("%s %s %s %d", "Duplicate Key Found in Table View", tm_text_item(TM_TV_NAME),
                                         "When Inserting or Updating Occurrence", sm_tm_inquire(TM_OCC));
    sm_fquiet_err(0, text.c_str());
    sm_tm_iset(TM_EMSG_USED, 1);
    return TM_FAILURE;
}

int generate() {
    if (sm_tm_inquire(TM_STATUS) != 0) {
        if (!check_cursor.empty()) close_check_cursor();
        return 0;
    }
    if (check_cursor.empty()) check_cursor = free_cursor_name("dm_kdb1");
    if (const int result = dm_gen_sql_info(CHECK_PKEY, check_cursor.c_str())) {
        sm_tm_msg_count_error("tmkdb1: dup_gen", DM_TM_CANNOT_GEN_SQL, result);
        close_check_cursor();
        return TM_FAILURE;
    }
    return 0;
}

int run() {
    if (check_cursor.empty()) return 0;
    int result = dm_exec_sql(BUILD_SELECT, check_cursor.c_str());
    if (result == 0) result = dm_exec_sql(PERFORM_SELECT, check_cursor.c_str());
    dm_free_sql_info(SELECT);
    if (result != 0) {
        sm_tm_msg_count_error("tmkdb1: dup_build_perform", DM_TM_CANNOT_EXEC_SQL, result);
        return TM_FAILURE;
    }
    std::array<char, 256> rows{};
    if (sm_n_getfield(rows.data(), "@dmrowcount") < 0) {
        sm_tm_msg_error("tmkdb1: dup_build_perform", DM_TM_MODEL_INTERNAL);
        return TM_FAILURE;
    }
    return std::string_view(rows.data()) == "0" ? TM_CHECK : refuse_duplicate();
}

// Whether the common model was told that a save starts, and so ends it with a commit or a rollback: it is told as the
// ODBC model is, since this model lets those events pass.
bool save_is_ended = false;
// Whether this model began the running save's transaction and nothing has ended it yet.
bool holds_transaction = false;

// A save ends in one commit, or in a rollback that undoes all of it: it cannot let autocommit keep each row as it is
// written. Its first write begins a transaction, whatever save cursor it found (one left by a save of one table view
// makes no TM_SAVE_BEGIN). A walk that writes rows outside a save, and a save whose start a hook took, end nothing and
// are left to autocommit.
bool begins_transaction_of_save() {
    return tm_command.saving && save_is_ended && sm_tm_inquire(TM_STATUS) == 0 && dm_odb_autocommits();
}
bool begins_transaction_of_save(int event) {
    const bool writes = event == TM_DELETE_EXEC || event == TM_INSERT_EXEC || event == TM_UPDATE_EXEC;
    return writes && begins_transaction_of_save();
}

// Begins the save's transaction; a refused start is proposed as the save's status. Whether it began.
bool start_transaction_of_save() {
    const int begun = dm_dbms("begin");
    holds_transaction = begun == 0;
    if (begun != 0) sm_tm_iset(TM_PROPOSE_STATUS, begun);
    return holds_transaction;
}

// The commit point of a save that this model holds in a transaction. The common model commits a whole save; a save of
// one table view, whose commit it leaves to the application, is committed here, since under autocommit the
// application has nothing to commit: this is what autocommit would have kept row by row. A commit that fails is
// followed by the save's rollback, as the common model does for a whole save.
int reach_commit_point() {
    holds_transaction = false;
    if (sm_tm_inquire(TM_FULL)) return TM_PROCEED;
    const int committed = dbms_ending_save("commit");
    if (committed == 0) return TM_PROCEED;
    sm_tm_iset(TM_PROPOSE_STATUS, committed);
    sm_tm_push_model_event(TM_SAVE_ROLLBACK);
    return TM_FAILURE;
}

// The running save's connection among the open ones; null once it has closed, or when there was none.
Connection* open_save_connection() {
    if (!tm_command.save_connection) return nullptr;
    for (Engine& engine : dm_engines()) {
        for (Connection* const connection : dm_open_connections(engine)) {
            if (static_cast<const connection_rec*>(connection) == tm_command.save_connection) return connection;
        }
    }
    return nullptr;
}

bool is_open(const Engine& engine, const connection_rec* connection) {
    const std::vector<Connection*> open = dm_open_connections(const_cast<Engine&>(engine));
    return std::find(open.begin(), open.end(), connection) != open.end();
}

bool is_registered(const engine_rec* wanted) {
    for (const Engine& engine : dm_engines()) {
        if (&engine == wanted) return true;
    }
    return false;
}

// Where the last statement that wrote in a way (an EXEC_ kind, a DELETE of either kind as one) is kept, among the
// statements and cursors by kind; none for another.
std::optional<std::size_t> row_change_index(int kind) {
    switch (kind) {
        case EXEC_INSERT: return 0;
        case EXEC_UPDATE: return 1;
        case EXEC_DELETE_NBR:
        case EXEC_DELETE_OCC: return 2;
        default: return std::nullopt;
    }
}

std::uint64_t* row_change_statement_of(int kind) {
    const std::optional<std::size_t> index = row_change_index(kind);
    return index ? &tm_command.row_change_statement_by_kind[*index] : nullptr;
}

// The same, as it stood at the last commit of the save's transaction.
std::uint64_t* row_change_statement_at_commit_of(int kind) {
    const std::optional<std::size_t> index = row_change_index(kind);
    return index ? &tm_command.row_change_statement_by_kind_at_commit[*index] : nullptr;
}

void forget_row_changes() {
    tm_command.row_change_statement = 0;
    tm_command.row_change_rows = 0;
    tm_command.row_change_kind = 0;
    tm_command.row_change_text.clear();
    tm_command.row_change_statement_by_kind = {};
    tm_command.row_change_cursor.clear();
    tm_command.row_change_cursor_by_kind = {};
    tm_command.row_change_statement_by_kind_at_commit = {};
    tm_command.rows_in_doubt.clear();
    tm_command.rows_to_ask.clear();
}

// The cursor of the statement that the database manager runs, by a name that finds it: a default cursor's own is empty
// or numbered, and only the plain name finds it on its connection.
std::string running_cursor() {
    const engine_rec* const engine = dm_current_engine;
    const cursor_rec* const cursor = engine ? engine->current_cursor : nullptr;
    if (!cursor) return {};
    const bool is_default = cursor->connection && cursor->connection->default_cursor == cursor;
    return std::string(is_default ? dm_default_cursor_name : text_view(cursor->name));
}

bool database_holds_row_as_written(tm_table_view_rec& record, int occurrence, int kind);

// A row that was in doubt when the save's transaction ended without a commit stayed written where the database holds
// it as written: its handler wrote it before its own commit. It then counts as committed.
void settle_rows_in_doubt() {
    tm_context_rec* const transaction = tm_current();
    if (!transaction) return;
    for (const tm_saved_row_rec& row : std::exchange(tm_command.rows_to_ask, {})) {
        for (const std::unique_ptr<tm_table_view_rec>& record : transaction->table_views) {
            if (record.get() != row.record) continue;
            // The row's images are read as while it was saved, its table view current.
            const ScopedValue current(transaction->current, record.get());
            if (database_holds_row_as_written(*record, row.occurrence, row.kind))
                tm_command.rows_committed.push_back(row);
        }
    }
}

// Whether the cursor is one of the current connection's whose changes only it sees until the commit: each cursor of
// the connection has a connection of its own.
bool sees_changes_of(std::string_view cursor) {
    const engine_rec* const engine = dm_current_engine;
    const connection_rec* const connection = engine ? engine->current_connection : nullptr;
    if (cursor.empty() || !connection || !dm_odb_cursors_have_connections(connection)) return false;
    const Cursor* const found = dm_cursor_find(cursor);
    return found && found->connection == connection;
}

// The one column of several rows of the same columns, none of them empty, whose values differ (the last, where they
// differ in none); nothing where the rows differ in more.
std::optional<std::size_t> only_column_varying(std::span<const std::vector<BoundColumn>> rows) {
    if (rows.size() < 2 || rows.front().empty()) return std::nullopt;
    const std::vector<BoundColumn>& first = rows.front();
    std::optional<std::size_t> varying;
    for (std::size_t n = 0; n < first.size(); ++n) {
        for (const std::vector<BoundColumn>& row : rows) {
            if (row.size() != first.size() || row[n].empty != BoundColumn::Empty::no ||
                !equals_caseless(row[n].column, first[n].column))
                return std::nullopt;
        }
        const bool differs = std::ranges::any_of(
            rows, [&](const std::vector<BoundColumn>& row) { return row[n].value != first[n].value; });
        if (!differs) continue;
        if (varying) return std::nullopt;
        varying = n;
    }
    return varying.value_or(first.size() - 1);
}

// A question whether the last of several tables holds a row joined, table by table, to a row of the first whose
// columns equal bound values, or how many such joined rows it holds: its SQL and its USING list, as they are put
// together.
class RowQuestion {
public:
    enum class Answer : std::uint8_t { any, count };
    // Tables are named by their place in the question where several are joined, or where `given` (held_once).
    enum class Names : std::uint8_t { where_joined, given };
    explicit RowQuestion(std::span<const JoinedTable> tables, Answer answer = Answer::any,
                         Names names = Names::where_joined)
        : tables_(tables), answer_(answer), named_(names == Names::given || tables.size() > 1) {}

    // The first table's columns equal their values; an empty value is looked for as NULL, or as an empty text.
    void test(std::span<const BoundColumn> where) {
        for (std::size_t n = 0; n < where.size(); ++n) {
            const BoundColumn& test = where[n];
            const std::string column = in(0, test.column);
            if (test.empty == BoundColumn::Empty::null) {
                add(column + " is NULL");
                continue;
            }
            const std::string bound = bind("k_" + std::to_string(n), test.value);
            add(test.empty == BoundColumn::Empty::text_or_null
                    ? "(" + column + " = " + bound + " or " + column + " is NULL)"
                    : column + " = " + bound);
        }
    }
    // Conditions over the first table as a statement of the save writes them, and the USING entries of their bind
    // names; none finds every row.
    void test_as_written(std::string_view conditions, std::span<const std::string> bindings) {
        add(conditions.empty() ? std::string("1 = 1") : "(" + std::string(conditions) + ")");
        for (const std::string& binding : bindings) values_ += (values_.empty() ? "" : ", ") + binding;
    }
    // Each table's columns equal those of the table before it.
    void join() {
        for (std::size_t at = tables_.size(); at-- > 1;) {
            for (const auto& [own, before] : tables_[at].columns) add(in(at, own) + " = " + in(at - 1, before));
        }
    }
    // Rows of a table whose columns equal the values of one of its `unless` are left out.
    void leave_out() {
        for (std::size_t at = 0; at < tables_.size(); ++at) {
            for (std::size_t row = 0; row < tables_[at].unless.size(); ++row) {
                const std::string same =
                    same_as(at, tables_[at].unless[row], std::to_string(at) + "_" + std::to_string(row));
                if (!same.empty()) add("not (" + same + ")");
            }
        }
    }
    // Only the rows of the table at `at` whose columns equal the values of one of `rows`. Rows that differ in one
    // column alone, as the rows below one row mostly do, are asked for by the others' values and a list of that
    // column's: a database looks a value up in a list, and may compare it with each of the alternatives of a condition.
    void only(std::size_t at, std::span<const std::vector<BoundColumn>> rows) {
        if (const std::optional<std::size_t> varying = only_column_varying(rows)) {
            const std::vector<BoundColumn>& first = rows.front();
            std::string listed;
            for (std::size_t n = 0; n < first.size(); ++n) {
                if (n == *varying) continue;
                add(in(at, first[n].column) + " = " +
                    bind("u_" + std::to_string(at) + "_" + std::to_string(n), first[n].value));
            }
            for (std::size_t row = 0; row < rows.size(); ++row) {
                listed += (row == 0 ? "" : ", ") +
                          bind("u_" + std::to_string(row) + "_" + std::to_string(*varying), rows[row][*varying].value);
            }
            add(in(at, first[*varying].column) + " in (" + listed + ")");
            return;
        }
        std::string any;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const std::string same = same_as(at, rows[row], std::to_string(row));
            if (!same.empty()) any += (any.empty() ? "(" : " or (") + same + ")";
        }
        if (!any.empty()) add("(" + any + ")");
    }

    // Only rows of the first table whose values of the columns no other row of it holds, asked of each row by a
    // subquery: a database that looks rows up by their values (KDB) answers it in one reading of the table.
    void held_once(std::span<const BoundColumn> columns) {
        std::string same;
        for (const BoundColumn& column : columns)
            same += std::string(same.empty() ? "" : " and ") + "r_once." + column.column + " = " + in(0, column.column);
        add("1 = (select count(*) from " + tables_[0].table + " r_once where " + same + ")");
    }
    // The same, counted as groups in a table of the question's own: the rows that the conditions find, grouped by the
    // columns' values, and only the groups of one row counted. A database that reads the table again for each row of a
    // subquery (SQLite, where no index serves) sorts them once instead. A row of the same values as one that the
    // conditions find is found by them too, as they compare those columns with bound values: the groups are the
    // table's.
    void held_once_grouped(std::span<const BoundColumn> columns) {
        for (const BoundColumn& column : columns)
            grouped_by_ += (grouped_by_.empty() ? "" : ", ") + in(0, column.column);
    }

    std::string declaration(const std::string& cursor) const {
        std::string rows;
        for (std::size_t at = tables_.size(); at-- > 0;)
            rows += tables_[at].table + (named() ? " r" + std::to_string(at) : "") + (at > 0 ? ", " : " where ");
        rows += conditions_;
        if (!grouped_by_.empty())
            rows = "(select 1 from " + rows + " group by " + grouped_by_ + " having count(*) = 1) r_once";
        return "declare " + cursor + " cursor for select " + (answer_ == Answer::count ? "count(*)" : "1") + " from " +
               rows;
    }
    std::string execution(const std::string& cursor) const {
        return "with cursor " + cursor + " execute" + (values_.empty() ? "" : " using " + values_);
    }

private:
    bool named() const { return named_; }
    // One table is named as it stands; several, or one that a question of its own names again (held_once), are told
    // apart by names of their place in the question.
    std::string in(std::size_t at, const std::string& column) const {
        return named() ? "r" + std::to_string(at) + "." + column : column;
    }
    void add(const std::string& condition) { conditions_ += (conditions_.empty() ? "" : " and ") + condition; }
    // That a row of the table at `at` is the row whose columns `held` gives, its bind names told apart by `place`: an
    // empty value is looked for as NULL, or as an empty text, as the row's DELETE finds it. A row with NULL where the
    // held row has a value is told false, not unknown, so that the negation holds for it: another row.
    std::string same_as(std::size_t at, std::span<const BoundColumn> held, const std::string& place) {
        std::string same;
        for (std::size_t n = 0; n < held.size(); ++n) {
            const BoundColumn& value = held[n];
            const std::string column = in(at, value.column);
            same += n > 0 ? " and " : "";
            if (value.empty == BoundColumn::Empty::null) {
                same += column + " is NULL";
                continue;
            }
            const std::string bound = bind("u_" + place + "_" + std::to_string(n), value.value);
            same += value.empty == BoundColumn::Empty::text_or_null
                        ? "(" + column + " = " + bound + " or " + column + " is NULL)"
                        : column + " = " + bound + " and " + column + " is not NULL";
        }
        return same;
    }
    // The bind name of the value, which the USING list gives it.
    std::string bind(const std::string& name, const std::string& value) {
        values_ += (values_.empty() ? "" : ", ") + name + " = " + value;
        return "::" + name;
    }

    std::span<const JoinedTable> tables_;
    Answer answer_;
    bool named_;
    std::string conditions_;
    std::string values_;
    std::string grouped_by_;  // held_once_grouped
};

// Asks the question through the cursor, a borrowed one (sees_changes_of) left open for its owner: the rows it finds
// land in `target`, and `read` reads the answer. Nothing where it could not be asked. The question is the manager's
// own: the application's handlers do not run for its statements, whose outcome is theirs alone (an exit handler's
// result would stand for a failed one's), and its status variables are left as they were.
template <typename Read>
auto asked_through(const std::string& cursor, bool borrowed, const RowQuestion& question, const std::string& target,
                   const Read& read) -> std::optional<decltype(read())> {
    const ScopeExit put_back([reported = dm_var_values()] { dm_var_put_back(reported); });
    const ScopedValue generated(tm_command.executing_generated, true);
    const OwnQuestions own;
    if (dm_dbms(question.declaration(cursor).c_str()) != 0) return std::nullopt;
    // A borrowed cursor stays open, for its owner to declare again; its rows go nowhere after the question.
    const ScopeExit close(
        [&cursor, borrowed] { dm_dbms(("with cursor " + cursor + (borrowed ? " alias" : " close cursor")).c_str()); });
    // A value may be a quoted text, which nothing expands.
    if (dm_dbms(("with cursor " + cursor + " alias " + target).c_str()) != 0 ||
        dm_dbms_noexp(question.execution(cursor).c_str()) != 0) {
        return std::nullopt;
    }
    return read();
}
std::optional<bool> asked_through(const std::string& cursor, bool borrowed, const RowQuestion& question) {
    return asked_through(cursor, borrowed, question, "@dmtmp", [] { return sm_n_intval("@dmrowcount") != 0; });
}

// The table view of the transaction's record, where both are still there: compared, never followed.
table_view_rec* view_again(const tm_context_rec* transaction, const tm_table_view_rec* record) {
    const tm_context_rec* const now = tm_current();
    if (!now || now != transaction) return nullptr;
    for (const std::unique_ptr<tm_table_view_rec>& held : now->table_views) {
        if (held.get() == record) return held->object;
    }
    return nullptr;
}

// How many rows a counting question finds: the count lands in the count_result of the current table view, which it
// holds for the application's counting selects, and which is given back its text afterwards; no code of the
// application's runs meanwhile (asked_through). The view is found again after the statements all the same. Nothing
// where it could not be asked.
std::optional<int> counted_through(const std::string& cursor, bool borrowed, const RowQuestion& question) {
    const tm_context_rec* const transaction = tm_current();
    const tm_table_view_rec* const record = transaction ? transaction->current : nullptr;
    if (!record || !record->object) return std::nullopt;
    const std::string before(tm_item_text(*record->object, DM_COUNT_RESULT).value_or(""));
    const ScopeExit give_back([&] {
        if (table_view_rec* const view = view_again(transaction, record)) tm_item_set(*view, DM_COUNT_RESULT, before);
    });
    tm_item_set(*record->object, DM_COUNT_RESULT, "");
    return asked_through(cursor, borrowed, question, record->name + "->count_result",
                         [&]() -> std::optional<int> {
                             const table_view_rec* const view = view_again(transaction, record);
                             const std::optional<std::string_view> counted =
                                 view ? tm_item_text(*view, DM_COUNT_RESULT) : std::nullopt;
                             if (!counted || trim(*counted).empty()) return std::nullopt;
                             return leading_integer(*counted);
                         })
        .value_or(std::nullopt);
}

// A question leaves out the rows that the form holds of a table a few at a time: a source bounds the values that one
// statement binds, and how deep its conditions nest (SQLite's 1000), while a form may hold any number of rows.
constexpr std::size_t rows_left_out_at_once = 50;
// Rows that differ in one column alone are asked for by a list of its values, which nests nothing (RowQuestion::only):
// as many at once as one statement of the current connection binds besides its `other_values`, so that a table that no
// index serves is read once for as many rows as a source binds (SQLite's as many as it was built to, up to 32,766;
// dm_odb_most_bound_values). KDB binds any number, and looks a value up in a list of any length in one reading of the
// table: it is asked for them all at once.
std::size_t rows_listed_at_once(std::size_t other_values) {
    if (dm_current_engine && dm_current_engine->routine == kdbdrv_support)
        return std::numeric_limits<std::size_t>::max();
    const std::size_t most = dm_odb_most_bound_values();
    return most > other_values ? most - other_values : 1;
}

// A key's columns with the texts that their values bind, read as the question's execution reads them; a value that
// cannot be read stands as it is written.
std::vector<std::pair<std::string, std::string>> bound_texts(std::span<const BoundColumn> key) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const BoundColumn& column : key) {
        std::string_view written = column.value;
        BindSource source;
        texts.emplace_back(column.column, dm_read_bind_source(written, source) == 0 ? source.text : column.value);
    }
    return texts;
}

// Room for the shortest text of any double.
constexpr std::size_t longest_number_text = 32;

// A text that is one number, with nothing but blanks around it ("1050", "01050", "1050.0", "1.05e3", "10.5"), written
// one way: the shortest text that reads back as the same double ("1050", "10.5"); nothing for any other text.
std::optional<std::string> number_form(std::string_view text) {
    std::string_view number = trim(text);
    if (number.empty()) return std::nullopt;
    const double value = val_scan_double(number);
    std::array<char, longest_number_text> written{};
    const auto [end, error] = std::to_chars(written.data(), written.data() + written.size(), value);
    if (!number.empty() || error != std::errc()) return std::nullopt;
    return std::string(written.data(), end);
}

// A letter of Windows-1252 in its two cases, by its Unicode characters, with what a comparison that ignores case and
// accents may take it for: the letter without its accent, in lower case, a ligature written out. The system's own
// mappings (os::plain_letters) give the letters of other code pages, and where they know more, these stand first.
struct LetterCases {
    char32_t capital;
    char32_t small;
    std::string_view plain;
};

constexpr std::array letters_with_two_cases{
    LetterCases{0x160, 0x161, "s"},   // Š š
    LetterCases{0x152, 0x153, "oe"},  // Œ œ
    LetterCases{0x17D, 0x17E, "z"},   // Ž ž
    LetterCases{0x178, 0xFF, "y"},    // Ÿ ÿ
    LetterCases{0xC0, 0xE0, "a"},     // À à
    LetterCases{0xC1, 0xE1, "a"},     // Á á
    LetterCases{0xC2, 0xE2, "a"},     // Â â
    LetterCases{0xC3, 0xE3, "a"},     // Ã ã
    LetterCases{0xC4, 0xE4, "a"},     // Ä ä
    LetterCases{0xC5, 0xE5, "a"},     // Å å
    LetterCases{0xC6, 0xE6, "ae"},    // Æ æ
    LetterCases{0xC7, 0xE7, "c"},     // Ç ç
    LetterCases{0xC8, 0xE8, "e"},     // È è
    LetterCases{0xC9, 0xE9, "e"},     // É é
    LetterCases{0xCA, 0xEA, "e"},     // Ê ê
    LetterCases{0xCB, 0xEB, "e"},     // Ë ë
    LetterCases{0xCC, 0xEC, "i"},     // Ì ì
    LetterCases{0xCD, 0xED, "i"},     // Í í
    LetterCases{0xCE, 0xEE, "i"},     // Î î
    LetterCases{0xCF, 0xEF, "i"},     // Ï ï
    LetterCases{0xD0, 0xF0, "d"},     // Ð ð
    LetterCases{0xD1, 0xF1, "n"},     // Ñ ñ
    LetterCases{0xD2, 0xF2, "o"},     // Ò ò
    LetterCases{0xD3, 0xF3, "o"},     // Ó ó
    LetterCases{0xD4, 0xF4, "o"},     // Ô ô
    LetterCases{0xD5, 0xF5, "o"},     // Õ õ
    LetterCases{0xD6, 0xF6, "o"},     // Ö ö
    LetterCases{0xD8, 0xF8, "o"},     // Ø ø
    LetterCases{0xD9, 0xF9, "u"},     // Ù ù
    LetterCases{0xDA, 0xFA, "u"},     // Ú ú
    LetterCases{0xDB, 0xFB, "u"},     // Û û
    LetterCases{0xDC, 0xFC, "u"},     // Ü ü
    LetterCases{0xDD, 0xFD, "y"},     // Ý ý
    LetterCases{0xDE, 0xFE, "th"},    // Þ þ
};

// A character of Windows-1252 with one case, or none, that such a comparison takes for plain letters: a space for the
// no-break space, nothing for the soft hyphen, which it passes over.
struct OneCase {
    char32_t code;
    std::string_view plain;
};

constexpr std::array characters_of_one_case{
    OneCase{0x192, "f"},  // ƒ
    OneCase{0xA0, " "},   // no-break space
    OneCase{0xAA, "a"},   // ª
    OneCase{0xAD, ""},    // soft hyphen
    OneCase{0xB2, "2"},   // ²
    OneCase{0xB3, "3"},   // ³
    OneCase{0xB9, "1"},   // ¹
    OneCase{0xBA, "o"},   // º
    OneCase{0xDF, "ss"},  // ß
};

constexpr std::size_t characters_in_code_page = 256;
constexpr char32_t first_beyond_ascii = 0x80;

// What each byte of a code page may be taken for, in that code page's own bytes; nothing where a byte stands for
// itself, as a character of ASCII does but for its case.
using PlainOfCodePage = std::array<std::optional<std::string>, characters_in_code_page>;

std::optional<std::string_view> known_plain(char32_t character) {
    for (const LetterCases& letter : letters_with_two_cases) {
        if (character == letter.capital || character == letter.small) return letter.plain;
    }
    for (const OneCase& one : characters_of_one_case) {
        if (character == one.code) return one.plain;
    }
    return std::nullopt;
}

// The plain letters of each byte of the code page whose characters are given: the table's, else the system's, written
// back in the code page. A character whose letters the code page cannot write stands for itself.
PlainOfCodePage plain_of_code_page(const std::array<char32_t, characters_in_code_page>& characters) {
    const auto byte_of = [&](char32_t letter) -> std::optional<char> {
        if (letter < first_beyond_ascii) return static_cast<char>(to_lower(static_cast<char>(letter)));
        const auto* const found = std::ranges::find(characters, letter);
        if (found == characters.end()) return std::nullopt;
        return static_cast<char>(found - characters.begin());
    };
    PlainOfCodePage plain;
    for (std::size_t byte = 0; byte < characters.size(); ++byte) {
        const char32_t character = characters[byte];
        if (character < first_beyond_ascii) continue;
        if (const std::optional<std::string_view> known = known_plain(character)) {
            plain[byte] = std::string(*known);
            continue;
        }
        const std::u32string letters = os::plain_letters(character);
        if (letters == std::u32string(1, character)) continue;
        std::string written;
        for (const char32_t letter : letters) {
            const std::optional<char> in_code_page = byte_of(letter);
            if (!in_code_page) break;
            written += *in_code_page;
        }
        if (written.size() == letters.size()) plain[byte] = written;
    }
    return plain;
}

// A text as a comparison that ignores case and accents of the code page's letters may take it, without the blanks
// that pad it.
std::string plain_text(std::string_view text, const PlainOfCodePage& plain_of) {
    std::string plain;
    for (const char c : text) {
        if (const std::optional<std::string>& letters = plain_of[static_cast<unsigned char>(c)]) {
            plain += *letters;
        } else {
            plain += static_cast<unsigned char>(c) < first_beyond_ascii ? to_lower(c) : c;
        }
    }
    return std::string(trim_trailing(plain));
}

const PlainOfCodePage& plain_of_ansi_code_page() {
    static const PlainOfCodePage plain =
        plain_of_code_page(os::code_page_characters().value_or(std::array<char32_t, characters_in_code_page>{}));
    return plain;
}

// What the texts of a key's values may be, whatever way a column that holds them compares: a number by its value,
// however it is written ("1050", "01050", "1050.0"); a text without the blanks that pad it, its letters without case
// or accents, as a column whose collation ignores them compares it (E, e and an e with an accent alike). Two values
// that a column holds as one have the same; two that have the same may still be two.
std::vector<std::string> resemblance(const std::vector<std::pair<std::string, std::string>>& texts) {
    std::vector<std::string> resembling;
    for (const auto& [column, text] : texts) {
        if (std::optional<std::string> number = number_form(text)) {
            resembling.push_back("#" + *number);
        } else {
            resembling.push_back("'" + plain_text(text, plain_of_ansi_code_page()));
        }
    }
    return resembling;
}

// The held rows in groups of `most`, the rows whose values resemble each other's in one group, which may hold more
// where they are more: a column may hold two texts as one value (a number written two ways, a text padded or not, in
// another case), which a question of one group counts once, and of two groups twice, for as many rows that the form
// does not hold. `ordered` holds the rows that the groups show.
std::vector<std::span<const std::vector<BoundColumn>>> groups_of_held(const std::vector<std::vector<BoundColumn>>& held,
                                                                      std::vector<std::vector<BoundColumn>>& ordered,
                                                                      std::size_t most = rows_left_out_at_once) {
    std::vector<std::pair<std::vector<std::string>, std::size_t>> alike;
    for (std::size_t n = 0; n < held.size(); ++n) alike.emplace_back(resemblance(bound_texts(held[n])), n);
    std::ranges::stable_sort(alike, {}, &std::pair<std::vector<std::string>, std::size_t>::first);
    ordered.clear();
    for (const auto& row : alike) ordered.push_back(held[row.second]);
    std::vector<std::span<const std::vector<BoundColumn>>> groups;
    std::size_t first = 0;
    for (std::size_t n = 0; n < ordered.size();) {
        std::size_t next = n + 1;
        while (next < ordered.size() && alike[next].first == alike[n].first) ++next;
        if (next - first > most && n > first) {
            groups.push_back(std::span(ordered).subspan(first, n - first));
            first = n;
        }
        n = next;
    }
    if (first < ordered.size()) groups.push_back(std::span(ordered).subspan(first));
    return groups;
}

// Whether the question's tables hold rows beside those that the form holds of the table at `at` (its `unless`), where
// the form holds more than one statement leaves out: the joined rows that the question finds, counted against those of
// them whose row of that table the form holds, counted a list of held rows at a time (a few, where they differ in more
// than one column). Each key counts once, however often the form holds it (rows that the table does not tell apart),
// and however it is written (groups_of_held).
std::optional<bool> holds_rows_beyond_held(const std::string& cursor, bool borrowed,
                                           std::span<const JoinedTable> tables, std::size_t at,
                                           std::span<const BoundColumn> where) {
    std::vector<std::vector<BoundColumn>> held;
    std::set<std::vector<std::pair<std::string, std::string>>> keys;
    for (const std::vector<BoundColumn>& row : tables[at].unless) {
        if (row.empty() || !keys.insert(bound_texts(row)).second) continue;
        held.push_back(row);
    }
    const auto count = [&](const auto& narrowing) {
        RowQuestion question(tables, RowQuestion::Answer::count);
        question.test(where);
        question.join();
        narrowing(question);
        return counted_through(cursor, borrowed, question);
    };
    const std::optional<int> found = count([](RowQuestion&) {});
    if (!found) return std::nullopt;
    // Held rows that differ in one column alone are asked for by lists as long as a statement binds besides the
    // question's other values, so that a table that no index serves is read once for as many; other rows a few at a
    // time.
    const std::size_t at_once =
        only_column_varying(held) ? rows_listed_at_once(where.size() + held.front().size() - 1) : rows_left_out_at_once;
    int of_held = 0;
    std::vector<std::vector<BoundColumn>> ordered;
    for (const std::span<const std::vector<BoundColumn>> rows : groups_of_held(held, ordered, at_once)) {
        if (of_held >= *found) break;
        const std::optional<int> some = count([&](RowQuestion& question) { question.only(at, rows); });
        if (!some) return std::nullopt;
        of_held += *some;
    }
    return of_held < *found;
}

}  // namespace

OnSaveConnection::OnSaveConnection() {
    Connection* const own = open_save_connection();
    if (!own || (dm_current_engine == &own->owner() && own->owner().default_connection == own)) return;
    engine_ = dm_current_engine;
    owner_ = &own->owner();
    default_ = owner_->default_connection;
    dm_current_engine = static_cast<Engine*>(owner_);
    owner_->default_connection = owner_->current_connection = own;
    owner_->current_cursor = own->default_cursor;
}

OnSaveConnection::~OnSaveConnection() {
    if (!owner_ || !is_registered(owner_)) return;
    Engine& owner = static_cast<Engine&>(*owner_);
    if (!default_ || is_open(owner, default_)) owner.default_connection = default_;
    if (is_registered(engine_)) dm_current_engine = static_cast<Engine*>(engine_);
    connection_rec* const now = dm_current_engine->default_connection;
    dm_current_engine->current_connection = now;
    dm_current_engine->current_cursor = now ? now->default_cursor : nullptr;
}

std::optional<std::string> held_key_plain_text(std::string_view text, unsigned code_page) {
    if (code_page == 0) return plain_text(text, plain_of_ansi_code_page());
    const std::optional<std::array<char32_t, characters_in_code_page>> characters = os::code_page_characters(code_page);
    if (!characters) return std::nullopt;
    return plain_text(text, plain_of_code_page(*characters));
}

std::optional<bool> save_connection_holds_row(std::string_view table, std::span<const BoundColumn> where,
                                              std::string_view seeing) {
    const JoinedTable alone{std::string(table), {}};
    return save_connection_holds_row_through(std::span(&alone, 1), where, seeing);
}

namespace {

// Whether a question of the rows together proves that the table holds each of them: it counts as many rows as are
// asked for among those whose values no other row of the table holds. Such rows are each one of the rows asked for,
// and none is another's too. Rows of other columns than the first's, or with an empty value (NULL, which equals
// nothing, or an empty text that may be held as NULL, two values to the table), cannot be counted so.
bool table_holds_each_of(const std::string& cursor, const JoinedTable& alone,
                         std::span<const std::vector<BoundColumn>> rows) {
    const auto same_columns = [&](const std::vector<BoundColumn>& row) {
        return std::ranges::equal(row, rows.front(), [](const BoundColumn& one, const BoundColumn& other) {
            return equals_caseless(one.column, other.column) && one.empty == BoundColumn::Empty::no;
        });
    };
    if (rows.empty() || !std::ranges::all_of(rows, same_columns)) return false;
    RowQuestion question(std::span(&alone, 1), RowQuestion::Answer::count, RowQuestion::Names::given);
    question.only(0, rows);
    // The sources of ODBC take a table of the question's own; KDB takes none.
    if (dm_current_engine && dm_current_engine->routine == odb_support) {
        question.held_once_grouped(rows.front());
    } else {
        question.held_once(rows.front());
    }
    return counted_through(cursor, false, question) == std::ssize(rows);
}

}  // namespace

std::optional<bool> save_connection_holds_rows(std::string_view table, std::span<const std::vector<BoundColumn>> rows) {
    const OnSaveConnection on_own;
    const std::string cursor = free_cursor_name("dm_tm_row");
    if (cursor.empty()) return std::nullopt;
    const JoinedTable alone{std::string(table), {}};
    const std::vector<std::vector<BoundColumn>> asked(rows.begin(), rows.end());
    const std::size_t at_once =
        only_column_varying(asked) ? rows_listed_at_once(asked.front().size() - 1) : rows_left_out_at_once;
    std::vector<std::vector<BoundColumn>> ordered;
    bool told = true;
    for (const std::span<const std::vector<BoundColumn>> group : groups_of_held(asked, ordered, at_once)) {
        if (table_holds_each_of(cursor, alone, group)) continue;
        // Not proved (a row missing, rows that the table holds as one, or one held twice): each row is asked alone.
        for (const std::vector<BoundColumn>& row : group) {
            const std::optional<bool> holds = save_connection_holds_row(table, row);
            if (holds == false) return false;
            told = told && holds;
        }
    }
    return told ? std::optional(true) : std::nullopt;
}

std::optional<bool> save_connection_holds_row_through(std::span<const JoinedTable> tables,
                                                      std::span<const BoundColumn> where, std::string_view seeing) {
    const OnSaveConnection on_own;
    const bool borrowed = sees_changes_of(seeing);
    const std::string cursor = borrowed ? std::string(seeing) : free_cursor_name("dm_tm_row");
    if (cursor.empty() || where.empty() || tables.empty()) return std::nullopt;
    const auto holding = [](const JoinedTable& table) { return !table.unless.empty(); };
    const auto held = std::ranges::find_if(tables, holding);
    if (held != tables.end() && held->unless.size() > rows_left_out_at_once &&
        std::ranges::count_if(tables, holding) == 1)
        return holds_rows_beyond_held(cursor, borrowed, tables, static_cast<std::size_t>(held - tables.begin()), where);
    RowQuestion question(tables);
    question.test(where);
    question.join();
    question.leave_out();
    return asked_through(cursor, borrowed, question);
}

int end_transaction_of_save(bool succeeded) {
    save_is_ended = false;
    const OnSaveConnection on_own;
    if (!std::exchange(holds_transaction, false) || !dm_odb_in_transaction()) return 0;
    const int ended = dbms_ending_save(succeeded ? "commit" : "rollback");
    if (ended != 0) sm_tm_iset(TM_PROPOSE_STATUS, ended);
    return ended;
}

int dbms_ending_save(const char* statement) {
    const OnSaveConnection on_own;
    const bool before = std::exchange(tm_command.save_ends_itself, true);
    const int result = dm_dbms(statement);
    tm_command.save_ends_itself = before;
    return result;
}

const void* save_connection() {
    if (const Connection* const own = open_save_connection()) return static_cast<const connection_rec*>(own);
    return dm_current_engine ? dm_current_engine->current_connection : nullptr;
}

std::uint64_t save_connection_serial() {
    const Connection* const own = open_save_connection();
    const Connection* const connection = own ? own : dm_current_engine ? dm_current_engine->connection() : nullptr;
    return connection ? connection->serial : 0;
}

bool save_writes_wait_for_commit() {
    const OnSaveConnection on_own;
    return writes_wait_for_commit();
}

std::optional<bool> save_statement_waits_for_commit() {
    if (save_writes_wait_for_commit()) return true;
    if (!begins_transaction_of_save()) return false;
    return start_transaction_of_save() ? std::optional(true) : std::nullopt;
}

bool save_commits_as_it_runs() { return !save_writes_wait_for_commit() && !begins_transaction_of_save(); }

namespace {

// Rows that the save wrote and that were committed, and rows in doubt, which a handler wrote in their way both before
// its commit and after it: the end of the save's transaction tells whether its commit kept them.
bool rows_of_save_may_be_committed() {
    return !tm_command.rows_committed.empty() || !tm_command.rows_in_doubt.empty() || !tm_command.rows_to_ask.empty();
}

// A refused save kept the DELETE of rows whose changed keys it writes as a DELETE and an INSERT, and not the INSERT
// (refused, or never reached): the user is told, for each of their table views, that such a row is now on the form
// only and must be saved again. The refusal told before says why; this takes the place of the command's plain failure.
void tell_rows_only_on_form(const std::vector<std::string>& table_views) {
    for (const std::string& name : table_views) {
        const std::string text = format_text(sm_msg_get(DM_TM_ROW_ONLY_ON_FORM), name);
        sm_tm_command_msgset("tmsave: row only on form", DM_TM_ERR_GENERAL, TM_EMSG, text.c_str());
    }
}

}  // namespace

int save_refusal_message(int message) {
    static constexpr std::array<std::pair<int, int>, 12> after_rows_kept{{
        {DM_TM_ROWS_BELOW, DM_TM_ROWS_BELOW_STOPPED},
        {DM_TM_KEY_NOT_UPDATED, DM_TM_KEY_NOT_UPDATED_STOPPED},
        {DM_TM_KEY_ROWS_BELOW, DM_TM_KEY_ROWS_BELOW_STOPPED},
        {DM_TM_LINK_ROWS_BELOW, DM_TM_LINK_ROWS_BELOW_STOPPED},
        {DM_TM_DEFAULT_ROWS_BELOW, DM_TM_DEFAULT_ROWS_BELOW_STOPPED},
        {DM_TM_MOVED_ROWS_BELOW, DM_TM_MOVED_ROWS_BELOW_STOPPED},
        {DM_TM_UNSAVED_ROWS_LEAVE, DM_TM_UNSAVED_ROWS_LEAVE_STOPPED},
        {DM_TM_SAVE_ROLLED_BACK, DM_TM_SAVE_ROLLED_BACK_STOPPED},
        {DM_TM_NO_ROW_ABOVE, DM_TM_NO_ROW_ABOVE_STOPPED},
        {DM_TM_KEY_TAKEN, DM_TM_KEY_TAKEN_STOPPED},
        {DM_TM_KEY_EMPTY, DM_TM_KEY_EMPTY_STOPPED},
        {DM_TM_KEY_UNKNOWN, DM_TM_KEY_UNKNOWN_STOPPED},
    }};
    if (!tm_command.saving || !rows_of_save_may_be_committed()) return message;
    const auto kept = std::ranges::find(after_rows_kept, message, &std::pair<int, int>::first);
    return kept != after_rows_kept.end() ? kept->second : message;
}

void start_save() {
    tm_command.saving = true;
    tm_command.save_is_kept = false;
    tm_command.save_rolled_back = false;
    tm_command.save_is_written = false;
    tm_command.save_is_ending = false;
    tm_command.save_connection = dm_current_engine ? dm_current_engine->default_connection : nullptr;
    tm_command.rows_written.clear();
    tm_command.rows_committed.clear();
    tm_command.commit_statement = 0;
    forget_row_changes();
    tm_command.given_back.clear();
}

void end_save() {
    if (!tm_command.save_is_kept) settle_rows_in_doubt();
    if (!tm_command.save_is_kept && !tm_command.rows_committed.empty())
        tell_rows_only_on_form(bi_count_as_saved(tm_command.rows_committed, save_connection()));
    tm_command.saving = false;
    tm_command.save_is_ending = false;
    tm_command.save_connection = nullptr;
    tm_command.rows_written.clear();
    tm_command.rows_committed.clear();
    tm_command.commit_statement = 0;
    forget_row_changes();
    tm_command.given_back.clear();
}

bool images_given_back_during_save(const tm_table_view_rec* record) {
    const std::vector<const tm_table_view_rec*>& given_back = tm_command.given_back;
    return tm_command.saving && std::find(given_back.begin(), given_back.end(), record) != given_back.end();
}

void hear_images_given_back_during_save(const void* connection) {
    // What the save's own connection gives back is heard as the end of its transaction.
    if (!tm_command.saving || tm_command.save_is_kept || tm_command.save_is_written || tm_command.save_rolled_back)
        return;
    if (tm_command.save_ends_itself || connection == tm_command.save_connection) return;
    if (!tm_command.save_is_ending) refuse_save_given_back();
}

bool refuse_save_given_back() {
    const tm_context_rec* const transaction = tm_current();
    if (!transaction) return false;
    const auto& records = transaction->table_views;
    const auto given_back = [](const auto& record) { return images_given_back_during_save(record.get()); };
    if (std::none_of(records.begin(), records.end(), given_back)) return false;
    tm_command.save_rolled_back = true;
    sm_tm_command_errset("tmsave: rolled back", save_refusal_message(DM_TM_SAVE_ROLLED_BACK));
    return true;
}

std::string_view save_cursor_key(std::string_view cursor) {
    return dm_odb_cursors_have_connections(static_cast<const connection_rec*>(save_connection())) ? cursor : "";
}

void keep_images_of_waiting_rows(tm_table_view_rec& record) {
    const std::vector<tm_saved_row_rec>& waiting = tm_command.rows_written;
    const auto own = [&](const tm_saved_row_rec& row) { return row.record == &record; };
    if (std::any_of(waiting.begin(), waiting.end(), own))
        bi_keep_uncommitted(record, save_connection(), save_cursor_key(tm_current()->save_cursor), waiting);
}

void count_on_images_given_back(tm_table_view_rec& record) {
    const auto own = [&](const tm_saved_row_rec& row) { return row.record == &record; };
    std::vector<tm_saved_row_rec>& waiting = tm_command.rows_written;
    std::vector<tm_saved_row_rec>& committed = tm_command.rows_committed;
    keep_images_of_waiting_rows(record);
    std::vector<tm_saved_row_rec> rows;
    std::copy_if(committed.begin(), committed.end(), std::back_inserter(rows), own);
    std::copy_if(waiting.begin(), waiting.end(), std::back_inserter(rows), own);
    tell_rows_only_on_form(bi_count_as_saved(rows, save_connection()));
    std::erase_if(committed, own);
    std::erase_if(waiting, own);
}

namespace {

// `committed`: a commit of the save's transaction followed the row's statement.
// `cursor` wrote the row, where application code wrote it itself through another than the save cursor.
void note_row(int kind, bool committed, std::string cursor = {}) {
    const tm_context_rec* const transaction = tm_current();
    if (!tm_command.saving || !transaction || !transaction->current) return;
    if (cursor == transaction->save_cursor || save_cursor_key(cursor).empty()) cursor.clear();
    // Where each statement commits as it runs, the row is committed already.
    std::vector<tm_saved_row_rec>& rows =
        writes_wait_for_commit() && !committed ? tm_command.rows_written : tm_command.rows_committed;
    rows.push_back({transaction->current, sm_tm_inquire(TM_OCC), kind, std::move(cursor)});
}

int delete_statement() { return sm_tm_inquire(TM_OCC) < 0 ? EXEC_DELETE_NBR : EXEC_DELETE_OCC; }

// What a check of a handler's statement asks of its row count: exactly one row, else some.
bool rows_pass(int check, int rows) { return check == TM_CHECK_ONE_ROW ? rows == 1 : rows >= 1; }

std::string_view next_word(std::string_view& text) {
    text = rt_skip_blanks(text);
    std::size_t end = 0;
    while (end < text.size() && !is_space(text[end]) && text[end] != '(') ++end;
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// A table's name without its schema and quotes; a dot inside the quotes belongs to the name.
std::string_view unqualified(std::string_view name) {
    if (const std::size_t dot = dm_last_qualifying_dot(name); dot != std::string_view::npos)
        name.remove_prefix(dot + 1);
    const char quote = name.empty() ? '\0' : dm_closing_quote(name.front());
    return quote != '\0' && name.size() >= 2 && name.back() == quote ? name.substr(1, name.size() - 2) : name;
}

// How a statement writes: EXEC_INSERT, EXEC_UPDATE or, for a DELETE, EXEC_DELETE_NBR; 0 for any other statement.
int write_kind(std::string_view statement) {
    const std::string_view word = next_word(statement);
    if (equals_caseless(word, "insert")) return EXEC_INSERT;
    if (equals_caseless(word, "update")) return EXEC_UPDATE;
    return equals_caseless(word, "delete") ? EXEC_DELETE_NBR : 0;
}

// The table that an INSERT, UPDATE or DELETE writes, unqualified; empty for any other statement.
std::string_view table_written(std::string_view statement) {
    std::string_view word = next_word(statement);
    const bool insert = equals_caseless(word, "insert");
    const bool update = equals_caseless(word, "update");
    if (!insert && !update && !equals_caseless(word, "delete")) return {};
    word = next_word(statement);
    if (equals_caseless(word, "or")) {  // what to do on a conflict
        next_word(statement);
        word = next_word(statement);
    }
    if (!update) {
        if (!equals_caseless(word, insert ? "into" : "from")) return {};
        word = next_word(statement);
    }
    return unqualified(word);
}

// The words, numbers and quoted texts of a statement, each as it stands (a quoted text without its quotes).
std::vector<std::string_view> literal_words(std::string_view statement) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < statement.size()) {
        const char c = statement[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = statement.find(c, i + 1);
            const std::size_t last = end == std::string_view::npos ? statement.size() : end;
            words.push_back(trim(statement.substr(i + 1, last - i - 1)));
            i = last + 1;
            continue;
        }
        std::size_t end = i;
        while (end < statement.size() && (is_alnum(statement[end]) || statement[end] == '_' || statement[end] == '.'))
            ++end;
        if (end > i) words.push_back(statement.substr(i, end - i));
        i = std::max(end, i + 1);
    }
    return words;
}

// A key value of a row, trimmed: of its image for a row to delete, on the form for a row to insert.
std::string row_key_text(const tm_table_view_rec& record, int occurrence, const std::string& widget, int kind) {
    std::optional<std::string> value;
    if (kind == EXEC_INSERT) {
        if (const char* const text = sm_i_fptr(widget.c_str(), occurrence)) value = text;
    } else {
        value = bi_value_lookup(widget, occurrence, record.name);
        // A row that holds no image of its own (fetched, unchanged) is as the form shows it, as its binding reads it.
        if (!value && occurrence >= 1) {
            if (const char* const text = sm_i_fptr(widget.c_str(), occurrence)) value = text;
        }
    }
    return value ? std::string(trim(*value)) : std::string();
}

// Whether a statement names every key value of the current row as a literal: those of its image for a row to
// delete, those on the form for a row to insert. A key that comes from elsewhere (joined, or an expression), or that
// is empty, gives no such evidence.
bool names_row_key(std::string_view statement, int kind) {
    const tm_context_rec* const transaction = tm_current();
    const tm_table_view_rec* const record = transaction ? transaction->current : nullptr;
    if (!record) return false;
    const std::vector<std::string_view> words = literal_words(statement);
    bool named = false;
    for (const tv_column_rec& entry : record->key_list) {
        if (entry.flags.has(ColumnFlag::expression) || entry.flags.has(ColumnFlag::joined)) continue;
        const std::string widget = entry.widget.empty() ? entry.value : entry.widget;
        const std::string value = row_key_text(*record, sm_tm_inquire(TM_OCC), widget, kind);
        if (value.empty() || std::find(words.begin(), words.end(), value) == words.end()) return false;
        named = true;
    }
    return named;
}

// The values that a row's own statement of `kind` writes its key with: the old ones of its image for a DELETE, those
// on the form for an INSERT. A joined key column is bound as the DELETE binds it, from the image; an INSERT's own
// values hold it as the INSERT binds it (`row_as_inserted`). Nothing for a key that is an expression, or where a value
// is empty, unless `empty_as_found`: an empty value then stands as the row's DELETE looks for it (NULL, or an empty
// text or NULL for a text written as such).
std::optional<std::vector<BoundColumn>> row_key_values(const tm_table_view_rec& record, int occurrence, int kind,
                                                       bool empty_as_found = false) {
    if (record.key_list.empty()) return std::nullopt;
    const std::string at = "[" + std::to_string(occurrence) + "]";
    std::vector<BoundColumn> values;
    for (const tv_column_rec& entry : record.key_list) {
        if (entry.flags.has(ColumnFlag::expression)) return std::nullopt;
        if (entry.flags.has(ColumnFlag::joined) && kind == EXEC_INSERT) continue;
        const std::string widget = entry.widget.empty() ? entry.value : entry.widget;
        BoundColumn value{entry.column, (kind == EXEC_INSERT ? widget : "@bi(" + widget + ")") + at};
        if (row_key_text(record, occurrence, widget, kind).empty()) {
            if (!empty_as_found) return std::nullopt;
            using Empty = BoundColumn::Empty;
            value.empty = gen_default_row_access().writes_empty_text(widget) ? Empty::text_or_null : Empty::null;
        }
        values.push_back(std::move(value));
    }
    return values;
}

// What the row's own INSERT writes, each value as the INSERT binds it, and its key where the INSERT does not write it.
std::vector<BoundColumn> row_as_inserted(tm_table_view_rec& record, int occurrence, std::vector<BoundColumn> key) {
    std::vector<BoundColumn> row;
    for (const InsertedValue& value : gen_inserted_values(record, occurrence, gen_default_row_access())) {
        using Empty = BoundColumn::Empty;
        const Empty empty = value.may_be_empty_text ? Empty::text_or_null : value.empty ? Empty::null : Empty::no;
        row.push_back({value.column, value.reference, empty});
    }
    for (BoundColumn& column : key) {
        const auto same = [&](const BoundColumn& one) { return equals_caseless(one.column, column.column); };
        if (std::none_of(row.begin(), row.end(), same)) row.push_back(std::move(column));
    }
    return row;
}

// The kind (a DM_TYPE_ code) and the length of each of the row's columns, as the save's connection describes them, in
// the row's order; nothing where it cannot be told.
std::optional<std::vector<std::pair<int, int>>> described_columns(std::string_view table,
                                                                  std::span<const BoundColumn> row) {
    const OnSaveConnection on_own;
    const std::string cursor = free_cursor_name("dm_tm_row");
    if (cursor.empty() || row.empty()) return std::nullopt;
    std::string select = "declare " + cursor + " cursor for select ";
    std::string targets;
    for (std::size_t n = 0; n < row.size(); ++n) {
        select += (n > 0 ? ", " : "") + row[n].column;
        targets += n > 0 ? ", @dmtmp" : "@dmtmp";
    }
    select += " from " + std::string(table) + " where 1 = 0";
    const ScopeExit put_back([reported = dm_var_values()] { dm_var_put_back(reported); });
    const ScopedValue generated(tm_command.executing_generated, true);
    const OwnQuestions own;
    if (dm_dbms(select.c_str()) != 0) return std::nullopt;
    const ScopeExit close([&cursor] { dm_dbms(("with cursor " + cursor + " close cursor").c_str()); });
    if (dm_dbms(("with cursor " + cursor + " alias " + targets).c_str()) != 0 ||
        dm_dbms(("with cursor " + cursor + " execute").c_str()) != 0) {
        return std::nullopt;
    }
    const Cursor* const described = dm_cursor_find(cursor);
    if (!described || described->select_columns.size() != row.size()) return std::nullopt;
    std::vector<std::pair<int, int>> columns;
    for (const std::unique_ptr<Column>& column : described->select_columns)
        columns.emplace_back(column->described_type & DM_TYPE_MASK, column->described_length);
    return columns;
}

// A text as a quoted value of a USING list, which reads it back as it stands.
std::string quoted_value(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (ref_is_escapable(c)) quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

// The value that a column of the built-in database keeps of a text that the row's statement binds, where it keeps
// another: a FLOAT column a 32-bit float, written back as the number that the database reads as that float; a CHAR(n)
// column the first n characters. Nothing where it keeps the text as it stands, or the text is no plain number.
std::optional<std::string> kdb_keeps(std::pair<int, int> column, std::string_view text) {
    const auto [kind, length] = column;
    if (kind == DM_TYPE_CHAR) {
        if (length <= 0 || text.size() <= static_cast<std::size_t>(length)) return std::nullopt;
        return quoted_value(text.substr(0, static_cast<std::size_t>(length)));
    }
    if (kind != DM_TYPE_FLOAT) return std::nullopt;
    std::string_view number = trim(text);
    if (number.empty()) return std::nullopt;
    const double value = val_scan_double(number);
    if (!number.empty()) return std::nullopt;
    std::array<char, longest_number_text> written{};
    const auto [end, error] =
        std::to_chars(written.data(), written.data() + written.size(), static_cast<double>(static_cast<float>(value)));
    if (error != std::errc()) return std::nullopt;
    return std::string(written.data(), end);
}

// The text of a bound value: a field's, or a before image's ("@bi(name)[n]"); nothing where it names none.
std::optional<std::string> bound_text(const BoundColumn& value) {
    if (value.empty != BoundColumn::Empty::no) return std::nullopt;
    if (value.value.starts_with("@bi(")) {
        const char* const text = sm_bi_getval(value.value.c_str());
        return text ? std::optional<std::string>(text) : std::nullopt;
    }
    std::string_view reference = value.value;
    std::optional<std::string> text = ref_scan_argument(reference, 0, 0);
    return rt_skip_blanks(reference).empty() ? text : std::nullopt;
}

// Where the save's connection is the built-in database's, the row's values as its columns keep them (kdb_keeps): a
// row that the INSERT wrote holds those, not the form's texts, and a row that a DELETE missed is found by them.
void as_kdb_keeps(std::string_view table, std::vector<BoundColumn>& row) {
    {
        const OnSaveConnection on_own;
        if (!dm_kdb_is_current()) return;
    }
    const std::optional<std::vector<std::pair<int, int>>> columns = described_columns(table, row);
    if (!columns) return;
    for (std::size_t n = 0; n < row.size(); ++n) {
        const std::optional<std::string> text = bound_text(row[n]);
        if (!text) continue;
        if (std::optional<std::string> kept = kdb_keeps((*columns)[n], *text)) row[n].value = std::move(*kept);
    }
}

// Whether a row's own INSERT or DELETE is done, by the database's word: the row is gone, or there as the INSERT
// writes it, every value as the table keeps what the form holds (a row of its key alone may be another program's).
bool database_holds_row_as_written(tm_table_view_rec& record, int occurrence, int kind) {
    std::optional<std::vector<BoundColumn>> key = row_key_values(record, occurrence, kind);
    if (!key) return false;
    std::vector<BoundColumn> row = kind == EXEC_INSERT ? row_as_inserted(record, occurrence, std::move(*key)) : *key;
    as_kdb_keeps(record.table, row);
    const std::optional<bool> holds = save_connection_holds_row(record.table, row);
    return holds && *holds == (kind == EXEC_INSERT);
}

// The key that the row's statement of `kind` gives it: its INSERT, or its UPDATE of a changed key, which keeps the
// columns joined from the row above as they were. Nothing where it cannot be told: a key that is an expression, or
// empty.
std::optional<std::vector<BoundColumn>> new_key_of(tm_table_view_rec& record, int occurrence, int kind) {
    std::optional<std::vector<BoundColumn>> key = row_key_values(record, occurrence, EXEC_INSERT);
    if (!key) return std::nullopt;
    std::vector<BoundColumn> joined;
    if (kind == EXEC_INSERT) {
        joined = row_as_inserted(record, occurrence, {});
    } else if (std::optional<std::vector<BoundColumn>> old = row_old_key(record, occurrence)) {
        joined = std::move(*old);
    } else {
        return std::nullopt;
    }
    for (const tv_column_rec& entry : record.key_list) {
        if (!entry.flags.has(ColumnFlag::joined)) continue;
        const auto column = std::ranges::find_if(
            joined, [&](const BoundColumn& one) { return equals_caseless(one.column, entry.column); });
        if (column == joined.end()) return std::nullopt;
        key->push_back(*column);
    }
    return key;
}

// How a column of a key compares its values.
enum class KeyColumnKind : std::uint8_t { text, number, date };

KeyColumnKind key_column_kind(int described) {
    if ((described >= DM_TYPE_INT && described <= DM_TYPE_PACKED) || described == DM_TYPE_MONEY)
        return KeyColumnKind::number;
    return described == DM_TYPE_DATE ? KeyColumnKind::date : KeyColumnKind::text;
}

KeyColumnKind key_column_kind(odbc::TypeFamily family) {
    using odbc::TypeFamily;
    if (family == TypeFamily::integer || family == TypeFamily::exact || family == TypeFamily::approximate)
        return KeyColumnKind::number;
    return family == TypeFamily::date_time ? KeyColumnKind::date : KeyColumnKind::text;
}

// How the columns of a key of the table compare, as the save's connection describes them: the built-in database by
// a question's columns, a data source by its catalog (its questions give whole numbers as texts). Each text where that
// cannot be told. Asked once for each connection, table and key in the running command: two connections may reach
// two tables of one name.
std::map<std::pair<std::uint64_t, std::string>, std::vector<KeyColumnKind>> key_kinds_of_the_command;

const std::vector<KeyColumnKind>& key_column_kinds(std::string_view table, std::span<const BoundColumn> key) {
    auto& described = key_kinds_of_the_command;
    tm_drop_at_command_end([] { key_kinds_of_the_command.clear(); });
    std::string name = to_lower(table);
    for (const BoundColumn& column : key) name += " " + to_lower(column.column);
    const auto [entry, added] = described.try_emplace({save_connection_serial(), std::move(name)});
    std::vector<KeyColumnKind>& kinds = entry->second;
    if (!added) return kinds;
    kinds.assign(key.size(), KeyColumnKind::text);
    bool on_kdb = false;
    {
        const OnSaveConnection on_own;
        on_kdb = dm_kdb_is_current();
        for (std::size_t n = 0; !on_kdb && n < key.size(); ++n) {
            if (const std::optional<short> type = dm_odb_column_type(table, key[n].column))
                kinds[n] = key_column_kind(odbc::family_of(*type));
        }
    }
    if (!on_kdb) return kinds;
    if (const std::optional<std::vector<std::pair<int, int>>> columns = described_columns(table, key)) {
        for (std::size_t n = 0; n < columns->size() && n < key.size(); ++n)
            kinds[n] = key_column_kind((*columns)[n].first);
    }
    return kinds;
}

// A date and time of a key column that the record's member of that column gives in its own format, written one way;
// nothing where the member is no date or the text holds none.
std::optional<std::string> moment_form(const tm_table_view_rec& record, std::string_view column,
                                       std::string_view text) {
    const tv_column_rec* const entry = tv_column_find(ColumnMatch::column, column, record.key_list);
    if (!entry || !entry->flags.has(ColumnFlag::widget) || entry->flags.has(ColumnFlag::joined) || !current_screen)
        return std::nullopt;
    const std::optional<reference_rec> member = ref_resolve_on_screen(*current_screen, entry->widget);
    if (!member || !member->field || fld_ftype_ref(*member).code != DT_DATETIME) return std::nullopt;
    const std::optional<std::array<int, 4>> moment = tm_moment_of(fld_date_format(*member), text);
    if (!moment) return std::nullopt;
    return format_text("%d %d:%d:%d", (*moment)[0], (*moment)[1], (*moment)[2], (*moment)[3]);
}

// A key's columns in lower case, each with its text as its column compares it: a number by its value, however it is
// written; a date by its day and time, read in its member's format; a text without the blanks that pad it.
KeyTexts key_texts(const tm_table_view_rec& record, std::span<const BoundColumn> key) {
    KeyTexts texts = bound_texts(key);
    const std::vector<KeyColumnKind>& kinds = key_column_kinds(record.table, key);
    for (std::size_t n = 0; n < texts.size(); ++n) {
        auto& [column, text] = texts[n];
        const std::string_view written = trim(text);
        std::optional<std::string> form;
        if (kinds[n] == KeyColumnKind::number) form = number_form(written);
        if (kinds[n] == KeyColumnKind::date) form = moment_form(record, column, written);
        text = form ? "#" + *form : "'" + std::string(written);
        column = to_lower(column);
    }
    std::ranges::sort(texts);
    return texts;
}

}  // namespace

std::optional<bool> table_holds_new_key(tm_table_view_rec& record, int occurrence, int kind) {
    std::optional<std::vector<BoundColumn>> key = new_key_of(record, occurrence, kind);
    if (!key) return std::nullopt;
    as_kdb_keeps(record.table, *key);
    return save_connection_holds_row(record.table, *key);
}

std::optional<std::array<int, 4>> tm_moment_of(std::string_view format, std::string_view text) {
    const std::optional<DateTime> date = val_date_parse(format, text);
    const int day = date ? val_date_to_day_number(*date) : -1;
    if (day < 0) return std::nullopt;
    return std::array{day, date->hour.value_or(0), date->minute.value_or(0), date->second.value_or(0)};
}

std::optional<KeyTexts> old_key_texts(tm_table_view_rec& record, int occurrence) {
    const std::optional<std::vector<BoundColumn>> old = row_old_key(record, occurrence);
    if (!old) return std::nullopt;
    return key_texts(record, *old);
}

std::optional<KeyTexts> new_key_texts(tm_table_view_rec& record, int occurrence) {
    const std::optional<std::vector<BoundColumn>> key = new_key_of(record, occurrence, EXEC_INSERT);
    if (!key) return std::nullopt;
    return key_texts(record, *key);
}

namespace {

// Where each statement commits as it runs, a duplicate that the check after the row's statement finds stays in the
// table, kept with the statement that made it, and a later statement by that key would write both rows: the key is
// looked for before the statement instead. The check after it still runs, for what the question cannot ask.
bool refuses_duplicate_ahead(int kind) {
    if (sm_tm_inquire(TM_STATUS) != 0 || save_writes_wait_for_commit()) return false;
    tm_table_view_rec* const record = tv_current_record();
    if (!record) return false;
    const std::optional<bool> held = table_holds_new_key(*record, sm_tm_inquire(TM_OCC), kind);
    if (!held || !*held) return false;
    refuse_duplicate();
    return true;
}

// The tables whose rows application code deleted or updated while a command ran: rows it inserted take nothing away.
void note_rows_changed_by_application(std::string_view statement) {
    if (!tm_command.in_progress || tm_command.executing_generated) return;
    std::string_view verb = statement;
    if (equals_caseless(next_word(verb), "insert")) return;
    const std::string_view table = table_written(statement);
    if (table.empty()) return;
    std::string cursor = running_cursor();
    for (auto& changed : tm_command.tables_changed_by_application) {
        if (!equals_caseless(changed.table, table)) continue;
        changed.cursor = std::move(cursor);
        return;
    }
    tm_command.tables_changed_by_application.push_back({std::string(table), std::move(cursor)});
}

}  // namespace

std::string bound_literal(std::string_view text) { return quoted_value(text); }

std::optional<std::vector<BoundColumn>> row_key_on_form(const tm_table_view_rec& record, int occurrence) {
    return row_key_values(record, occurrence, EXEC_INSERT);
}

std::optional<std::vector<BoundColumn>> row_old_key(const tm_table_view_rec& record, int occurrence) {
    return row_key_values(record, occurrence, EXEC_DELETE_OCC);
}

std::optional<std::vector<BoundColumn>> row_old_key_as_found(const tm_table_view_rec& record, int occurrence) {
    return row_key_values(record, occurrence, EXEC_DELETE_OCC, true);
}

std::optional<bool> save_connection_holds_old_row(const tm_table_view_rec& record, int occurrence,
                                                  std::string_view seeing) {
    const std::optional<std::vector<BoundColumn>> key = row_old_key(record, occurrence);
    if (!key) return std::nullopt;
    return save_connection_holds_row(record.table, *key, seeing);
}

bool finds_rows_beside_the_row(int kind) {
    if (kind != EXEC_UPDATE && kind != EXEC_DELETE_OCC && kind != EXEC_DELETE_NBR) return false;
    if (save_writes_wait_for_commit()) return false;
    tm_table_view_rec* const record = tv_current_record();
    if (!record) return false;
    // The statement's own WHERE, so that the question finds what it would write: a key that is empty, or holds a
    // literal, and the columns tested beside it, as the statement tests them.
    const SaveKind statement = kind == EXEC_UPDATE ? SaveKind::update_row : SaveKind::delete_row;
    const std::optional<RowWhere> where =
        gen_row_where(*record, statement, sm_tm_inquire(TM_OCC), gen_default_row_access());
    if (!where) return false;
    const OnSaveConnection on_own;
    const std::string cursor = free_cursor_name("dm_tm_row");
    if (cursor.empty()) return false;
    const JoinedTable alone{record->table, {}};
    RowQuestion question(std::span(&alone, 1), RowQuestion::Answer::count);
    question.test_as_written(where->conditions, where->bindings);
    const std::optional<int> rows = counted_through(cursor, false, question);
    return rows && *rows > 1;
}

bool update_writes_no_column() {
    const tm_table_view_rec* const record = tv_current_record();
    return record && std::ranges::all_of(record->update_list, [](const tv_column_rec& entry) {
               return entry.flags.has(ColumnFlag::left_out);
           });
}

namespace {

// Whether the UPDATE of a changed row would write nothing: its table view writes no column on update, and neither a
// function of its own nor its hook, which may write the row itself as it hears of the row's UPDATE, takes the row over.
// A changed key is not such a row: its UPDATE is refused where it would not write the key.
bool update_writes_nothing(int comparison) {
    const tm_table_view_rec* const record = tv_current_record();
    if (comparison != BI_UPDATED || !record || !record->object || !record->hook_name.empty()) return false;
    if (tm_prop_int(*record->object, DM_UPDATE_HANDLING) == PV_HANDLING_FUNC) return false;
    return update_writes_no_column();
}

}  // namespace

int save_statement_of(int request) {
    const int comparison = sm_bi_compare();
    switch (request) {
        case TM_DELETE: return bi_saved_by_delete(comparison) ? delete_statement() : 0;
        case TM_UPDATE: return bi_saved_by_update(comparison) && !update_writes_nothing(comparison) ? EXEC_UPDATE : 0;
        case TM_INSERT: return bi_saved_by_insert(comparison) ? EXEC_INSERT : 0;
        default: return 0;
    }
}

void note_row_written(int kind) {
    if (rows_pass(TM_CHECK_ONE_ROW, sm_n_intval("@dmrowcount"))) note_row(kind, false);
}

void note_row_taken(int event, std::optional<int> answer, std::uint64_t since) {
    if (!tm_command.saving) return;
    int kind = 0;
    switch (event) {
        case TM_DELETE_EXEC: kind = delete_statement(); break;
        case TM_UPDATE_EXEC: kind = EXEC_UPDATE; break;
        case TM_INSERT_EXEC: kind = EXEC_INSERT; break;
        case TM_DELETE:
        case TM_UPDATE:
        case TM_INSERT: kind = save_statement_of(event); break;
        default: return;
    }
    if (kind == 0) return;
    // The handler's statement for the row is the last of its statements that changed rows of the row's table as the row
    // asks (an INSERT for a row to insert), else the last that changed rows of that table at all. A commit after it
    // committed the row; one before it left the row waiting, for the rollback of a refused save to undo. Where no such
    // statement is known, a commit that was the handler's last statement committed what it wrote.
    const std::uint64_t* const of_kind = row_change_statement_of(kind);
    const std::uint64_t own_statement = of_kind ? *of_kind : 0;
    const bool is_own_kind = own_statement > since;
    const std::uint64_t row_statement = is_own_kind ? own_statement : tm_command.row_change_statement;
    const std::uint64_t commit = tm_command.commit_statement;
    const bool wrote = row_statement > since;
    const std::string row_cursor = !wrote        ? std::string()
                                   : is_own_kind ? tm_command.row_change_cursor_by_kind[*row_change_index(kind)]
                                                 : tm_command.row_change_cursor;
    const bool committed = wrote ? commit >= row_statement : commit != 0 && commit == dm_statements_begun();
    // Where the handler also wrote in the row's way before its commit, the row may be that statement's, committed:
    // the end of the transaction tells, a rollback undoing only the later one. (An UPDATE is written again anyway.)
    const std::uint64_t* const at_commit = row_change_statement_at_commit_of(kind);
    const bool in_doubt = wrote && !committed && kind != EXEC_UPDATE && at_commit && *at_commit > since;
    const auto note_taken_row = [&] {
        note_row(kind, committed, row_cursor);
        if (in_doubt && writes_wait_for_commit())
            tm_command.rows_in_doubt.push_back({tm_current()->current, sm_tm_inquire(TM_OCC), kind});
    };
    const OnSaveConnection on_own;
    const bool refused = sm_tm_inquire(TM_STATUS) != 0;
    if (!refused && answer == TM_OK) {
        note_taken_row();
        return;
    }
    const bool checked = answer == TM_CHECK || answer == TM_CHECK_ONE_ROW || answer == TM_CHECK_SOME_ROWS;
    // The check that follows refuses the save unless the handler's last statement succeeded with the rows it asks
    // for. The row count alone does not tell: in the compatibility mode a failed statement leaves the one before it.
    if (!refused && checked && tm_last_statement_succeeded() && rows_pass(*answer, sm_n_intval("@dmrowcount"))) {
        note_taken_row();
        return;
    }
    // The handler failed, or its check will, or the save was refused meanwhile. A row that the handler's own statement
    // inserted or deleted and that the database has committed stays written all the same: a statement of the row's
    // kind that names the row's key. Another statement wrote some other row, or the row otherwise, and an UPDATE may
    // have been another row's: the corrected save writes the row again, which an UPDATE may do and an INSERT or a
    // DELETE of a row already written refuses aloud. Taking another row's statement for the row's would lose the
    // row's INSERT or DELETE without a word.
    const bool kept = committed || !writes_wait_for_commit();
    const int own_kind = kind == EXEC_INSERT ? EXEC_INSERT : kind == EXEC_UPDATE ? 0 : EXEC_DELETE_NBR;
    // A row that is gone is deleted, whoever deleted it; a row of its key that is there may be another's, so the INSERT
    // must name its key values and the table hold the row as the form's INSERT would write it. Either way the table
    // has the last word: a text may name them and write another row.
    const bool own = wrote && own_kind != 0 && tm_command.row_change_kind == own_kind &&
                     (kind != EXEC_INSERT || names_row_key(tm_command.row_change_text, kind));
    if (!own || !kept || !rows_pass(checked ? *answer : TM_CHECK, tm_command.row_change_rows)) return;
    if (database_holds_row_as_written(*tm_current()->current, sm_tm_inquire(TM_OCC), kind)) note_row(kind, true);
}

void hear_rows_changed_during_save(int rows, const ChangedRows& changed) {
    note_rows_changed_by_application(changed.statement);
    const tm_context_rec* const transaction = tm_current();
    if (!tm_command.saving || !transaction || !transaction->current) return;
    if (tm_command.save_connection && changed.connection != tm_command.save_connection) return;
    const std::string_view table = table_written(changed.statement);
    if (table.empty() || !equals_caseless(table, unqualified(transaction->current->table))) return;
    tm_command.row_change_statement = dm_statements_begun();
    tm_command.row_change_rows = rows;
    tm_command.row_change_kind = write_kind(changed.statement);
    tm_command.row_change_text = std::string(changed.statement);
    tm_command.row_change_cursor = running_cursor();
    if (const std::optional<std::size_t> index = row_change_index(tm_command.row_change_kind)) {
        tm_command.row_change_statement_by_kind[*index] = tm_command.row_change_statement;
        tm_command.row_change_cursor_by_kind[*index] = tm_command.row_change_cursor;
    }
}

bool commits_saves_of(std::string_view cursor, TransactionEnd how, const void* connection) {
    if (how == TransactionEnd::committed || how == TransactionEnd::autocommit_on) return true;
    return how == TransactionEnd::commit_refused &&
           dm_odb_committed_before_refusal(static_cast<const connection_rec*>(connection), cursor);
}

void hear_transaction_end_during_save(TransactionEnd how, const void* connection) {
    if (!tm_command.saving || tm_command.save_is_kept || !tm_current()) return;
    if (tm_command.save_connection && connection != tm_command.save_connection) return;
    // Each row as its cursor's connection ended.
    const std::string& save_cursor = tm_current()->save_cursor;
    std::vector<tm_saved_row_rec>& written = tm_command.rows_written;
    const auto first_left = std::stable_partition(written.begin(), written.end(), [&](const tm_saved_row_rec& row) {
        return commits_saves_of(row.cursor.empty() ? save_cursor : row.cursor, how, connection);
    });
    tm_command.rows_committed.insert(tm_command.rows_committed.end(), written.begin(), first_left);
    written.erase(written.begin(), first_left);
    if (commits_saves_of(save_cursor, how, connection)) {
        tm_command.rows_in_doubt.clear();
        // A commit that failed after the save cursor's rows were committed still fails the save.
        if (how != TransactionEnd::commit_refused) {
            tm_command.commit_statement = dm_statements_begun();
            tm_command.row_change_statement_by_kind_at_commit = tm_command.row_change_statement_by_kind;
            return;
        }
    }
    // Also after the save's own rollback: a commit that application code sends later commits none of those rows. What
    // stays of the rows in doubt is asked once the save is over.
    tm_command.rows_written.clear();
    std::vector<tm_saved_row_rec>& in_doubt = tm_command.rows_in_doubt;
    tm_command.rows_to_ask.insert(tm_command.rows_to_ask.end(), in_doubt.begin(), in_doubt.end());
    in_doubt.clear();
    if (tm_command.save_ends_itself) return;
    tm_command.save_rolled_back = true;
    if (how == TransactionEnd::commit_refused) {
        sm_tm_command_errset("tmsave: commit refused", DM_TM_SAVE_COMMIT_REFUSED);
    } else {
        sm_tm_command_errset("tmsave: rolled back", save_refusal_message(DM_TM_SAVE_ROLLED_BACK));
    }
}

bool application_changed_rows_of(std::string_view table) { return cursor_changing_rows_of(table).has_value(); }

std::optional<std::string> cursor_changing_rows_of(std::string_view table) {
    const std::string_view name = unqualified(table);
    for (const auto& changed : tm_command.tables_changed_by_application) {
        if (equals_caseless(changed.table, name)) return changed.cursor;
    }
    return std::nullopt;
}

void hear_statement_run(const void* connection) {
    if (!tm_command.in_progress || tm_command.executing_generated) return;
    std::vector<const void*>& connections = tm_command.connections_written_by_application;
    if (std::find(connections.begin(), connections.end(), connection) == connections.end())
        connections.push_back(connection);
}

bool application_wrote_on_save_connection() {
    if (!tm_command.saving) return false;
    const std::vector<const void*>& connections = tm_command.connections_written_by_application;
    return std::find(connections.begin(), connections.end(), save_connection()) != connections.end();
}

bool writes_wait_for_commit() {
    const engine_rec* const engine = dm_current_engine;
    if (!engine || !engine->current_connection) return false;
    return !engine->autocommit && !dm_odb_commits_each_statement();
}

}  // namespace kov

using namespace kov;

int dm_odb1(int event) try {
    if (event == TM_PRE_SAVE || event == TM_PRE_CLOSE) save_is_ended = true;
    if (event == TM_POST_SAVE || event == TM_POST_CLOSE) save_is_ended = false;
    if (begins_transaction_of_save(event)) return start_transaction_of_save() ? TM_PROCEED : TM_CHECK;
    if (event == TM_SAVE_COMMIT && holds_transaction) return reach_commit_point();
    if (event == TM_SAVE_ROLLBACK) holds_transaction = false;
    if (event != TM_SAVE_SET_MODE) return TM_PROCEED;
    // A commit that closed the cursors ends the transaction's work. A save that was rolled back keeps its mode, so
    // that the changes it kept can be corrected and saved again.
    if (sm_tm_inquire(TM_FULL) && sm_tm_inquire(TM_STATUS) == 0 && dm_odb_preserves_cursor() == 0)
        sm_tm_iset(TM_VALUE, 0);
    return 0;
}
KOV_BOUNDARY(-1)

int dm_kdb1(int event) try {
    switch (event) {
        case TM_INSERT_EXEC:
            if (refuses_duplicate_ahead(EXEC_INSERT)) return TM_FAILURE;
            push_check();
            return TM_PROCEED;
        case TM_UPDATE_EXEC:
            if (sm_tm_update_pkey() == 1 && sm_bi_compare() == BI_KEY_CHANGED) {
                if (refuses_duplicate_ahead(EXEC_UPDATE)) return TM_FAILURE;
                push_check();
            }
            return TM_PROCEED;
        case generate_check: return generate();
        case run_check: return run();
        case close_check: return check_cursor.empty() ? 0 : close_check_cursor();
        case TM_FINISH: return close_check_cursor();
        default: return TM_PROCEED;
    }
}
KOV_BOUNDARY(-1)
