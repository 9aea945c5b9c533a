// A customer with her orders and their lines on KDB or on SQLite through ODBC, changed, saved, refused, rolled back
// and closed as the input says, with the cursor moved between rows, each statement committed as it runs or the
// changes in one commit, and with table-view hooks that refuse saves and rows and choose what a close does. After each
// step the database must agree with the transaction manager: a save that succeeded holds what the form showed and is
// committed; a save or close that failed, or wrote nothing, left the database as it was (or as its last commit), but
// for the rows that a save refused midway had committed as it ran, which it counts as saved; a rollback gives back
// the last commit; no command deletes a customer whose orders stay or an order whose lines stay, nor leaves two rows
// of one key. A disagreement aborts, telling the steps that led to it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kov/dm.h>
#include <kov/dm_driver.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/kpl.h>
#include <kov/properties.h>
#include <kov/screens.h>
#include <kov/tm.h>

#include "dm/engine.h"
#include "dm/install.h"
#include "dm/kdb/driver.h"
#include "dm/odbc/driver.h"
#include "objects/screen.h"
#include "runtime/memory.h"
#include "runtime/text.h"
#include "screen/keys/key_reader.h"
#include "screen/windows/extension_hooks.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session.h"
#include "tm/before_images.h"
#include "tm/notifications.h"
#include "tm/orders_form.h"
#include "tm/state.h"
#include "tm/table_view.h"
#include "tm/tree.h"

namespace kov::test {
namespace {

const std::string orders_form = customer_orders_form(
    4, form_field("line_no", 8, 0, 4, 3, form_kept) + form_field("item", 8, 6, 6, 3, form_written), 12,
    form_link("lines_link", 12, 2, "orders", "lines", "PV_LNK_SEQUENTIAL", "order_no order_no join"),
    form_table_view("lines", R"("line_no", "item")", "lines",
                    "primary_key = [\"order_no\", \"line_no\"]\nupdatable = true\nsort_widgets = [\"line_no asc\"]\n"));

// The form as an input chooses it: where `updating_keys`, the keys of the customer, her orders and their lines are
// written by their UPDATEs too, for the inputs that save a changed key as its row's UPDATE; where `lines_by_item`, a
// line is known by its item beside its number, a key of two columns of its own below the order's number.
std::string form_of(bool updating_keys, bool lines_by_item) {
    std::string form = orders_form;
    if (updating_keys) {
        for (const char* key : {"cust_id", "order_no", "line_no"}) {
            const std::string column = "column_name = \"" + std::string(key) + "\"\n";
            form.insert(form.find(column) + column.size(), "use_in_update = true\n");
        }
    }
    if (lines_by_item) {
        const std::string key = R"(primary_key = ["order_no", "line_no"])";
        form.replace(form.find(key), key.size(), R"(primary_key = ["order_no", "line_no", "item"])");
    }
    return form;
}

constexpr const char* first_rows[] = {
    "sql insert into customer values (1, 'Ann')",     "sql insert into customer values (2, 'Bea')",
    "sql insert into orders values (10, 1, 'P1', 2)", "sql insert into orders values (11, 1, 'P2', 1)",
    "sql insert into orders values (12, 2, 'P1', 5)", "sql insert into lines values (10, 100, 'A')",
    "sql insert into lines values (10, 101, 'B')",    "sql insert into lines values (11, 100, 'C')",
    "sql insert into lines values (12, 100, 'D')",
};

// What the input has done so far, told with a finding.
std::string story;

void tell(const std::string& what) { story += what + "\n"; }

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "%stm_save_fuzz: %s\n", story.c_str(), what.c_str());
    std::abort();
}

void dbms(const std::string& statement) {
    if (dm_dbms(statement.c_str()) != 0) finding("\"" + statement + "\" failed");
}

// The rows of one table, each its columns joined by '|', in the order of the set.
using Rows = std::multiset<std::string>;
struct Database {
    Rows customers, orders, lines;
    bool operator==(const Database&) const = default;
};

constexpr int most_rows = 40;
constexpr const char* seen[] = {"seen_1", "seen_2", "seen_3", "seen_4"};

Rows rows_of(const std::string& select, int columns) {
    std::string alias = "alias ";
    for (int column = 0; column < columns; ++column) alias += std::string(column ? ", " : "") + seen[column];
    for (int column = 0; column < columns; ++column) sm_n_clear_array(seen[column]);
    dbms(alias);
    dbms(select);
    dbms("alias");
    Rows rows;
    for (int occurrence = 1; occurrence <= sm_n_num_occurs(seen[0]); ++occurrence) {
        std::string row;
        for (int column = 0; column < columns; ++column) {
            row += (column ? "|" : "") + std::string(trim(sm_i_fptr(seen[column], occurrence)));
        }
        rows.insert(row);
    }
    if (rows.size() >= most_rows) finding("a table has grown past what the check can read");
    return rows;
}

Database read_database() {
    return {rows_of("sql select cust_id, name from customer", 2),
            rows_of("sql select order_no, cust_id, product, quantity from orders", 4),
            rows_of("sql select order_no, line_no, item from lines", 3)};
}

std::string text_of(const Database& database) {
    std::string text;
    for (const Rows* rows : {&database.customers, &database.orders, &database.lines}) {
        text += "[";
        for (const std::string& row : *rows) text += row + "; ";
        text += "] ";
    }
    return text;
}

std::string field_text(const char* name, int occurrence) {
    const char* const text = sm_i_fptr(name, occurrence);
    return text ? std::string(trim(text)) : std::string();
}
// The same for a number column, where KDB writes an empty text as 0 (SQLite as NULL, which reads empty).
const char* empty_number = "0";
std::string number_text(const char* name, int occurrence) {
    const std::string text = field_text(name, occurrence);
    return text.empty() ? empty_number : text;
}

// The columns of a line's key: its order's number and its own number, and its item where the form knows it by that
// too (the built-in database keeps no keys, and may then hold lines of one number beside each other).
int line_key_columns = 2;

// What a save of the whole form must leave in the database for the customer on it: her row, her orders, and the
// lines of the order that they hang under.
struct Expected {
    std::string customer;     // her number
    Rows customer_rows;       // as "number|name"
    Rows orders;              // as "number|customer|product|quantity"
    std::string lines_order;  // the number of the lines' order; none where the form does not tell
    // The number that the database holds that order under, where the form shows it typed over: a save that does not
    // write the order's new number writes its lines under this one.
    std::string lines_order_held;
    // Whether the lines were filled with all of that order's lines, which a clear that gives them another order
    // leaves unsaid: lines of it that the form never showed may then stand in the database.
    bool lines_hold_their_order = true;
    // The lines that such a clear emptied, as "order|line": they were the form's, and go with the next save.
    std::set<std::string> lines_emptied;
    std::string order_row;  // that order's row, as "number|customer|product|quantity"
    Rows lines;             // as "order|line|item"
    // Rows whose key is blank on the form, which the database may hold under the key 0; and rows made blank on the
    // form, which keep their key and have their other columns blanked.
    int blank_orders = 0;
    int blank_lines = 0;
};

Expected expected_from_form() {
    Expected expected;
    // A row whose key is emptied is deleted where the database holds it, and written with the key 0 where it is new:
    // it is checked only for what it must not leave.
    expected.customer = number_text("cust_id", 1);
    if (!field_text("cust_id", 1).empty())
        expected.customer_rows.insert(expected.customer + "|" + field_text("name", 1));
    const auto order_row = [&expected](int occurrence) {
        const std::string number = field_text("order_no", occurrence);
        const std::string product = field_text("product", occurrence);
        const std::string quantity = field_text("quantity", occurrence);
        if (number.empty()) return std::string();
        return number_text("order_no", occurrence) + "|" + expected.customer + "|" + product + "|" +
               number_text("quantity", occurrence);
    };
    for (int occurrence = 1; occurrence <= 4; ++occurrence) {
        const std::string row = order_row(occurrence);
        row.empty() ? ++expected.blank_orders : (expected.orders.insert(row), 0);
    }
    // The lines hang under the order whose row they were fetched or typed below, which moves with that row.
    const tm_table_view_rec* const lines = find_tv("lines");
    const int parent = lines ? lines->parenting_occurrence : 0;
    if (parent <= 0 || parent > 4) return expected;
    expected.order_row = order_row(parent);
    if (expected.order_row.empty()) return expected;
    expected.lines_order = number_text("order_no", parent);
    if (const std::optional<std::string> held = bi_value_lookup("order_no", parent, "orders"))
        expected.lines_order_held = trim(*held);
    for (int occurrence = 1; occurrence <= 3; ++occurrence) {
        const std::string number = field_text("line_no", occurrence);
        const std::string item = field_text("item", occurrence);
        // An empty column of the key is an empty key, as a line known by its item is without it.
        if (number.empty() || (line_key_columns == 3 && item.empty())) {
            ++expected.blank_lines;
            continue;
        }
        expected.lines.insert(expected.lines_order + "|" + number_text("line_no", occurrence) + "|" + item);
    }
    return expected;
}

std::string column(const std::string& row, int index) {
    size_t start = 0;
    for (int skipped = 0; skipped < index; ++skipped) start = row.find('|', start) + 1;
    return row.substr(start, row.find('|', start) - start);
}

Rows rows_where(const Rows& rows, int index, const std::string& value) {
    Rows found;
    for (const std::string& row : rows) {
        if (column(row, index) == value) found.insert(row);
    }
    return found;
}

// A row keyed 0, or whose columns after the first two are blank: what a row whose key or columns the form emptied
// may leave.
bool blanked(const std::string& row) {
    if (column(row, 0) == "0" || column(row, 1) == "0") return true;
    const size_t after_key = row.find('|', row.find('|') + 1);
    for (size_t start = after_key + 1; after_key != std::string::npos && start <= row.size();) {
        const size_t end = std::min(row.find('|', start), row.size());
        const std::string_view value = std::string_view(row).substr(start, end - start);
        if (!value.empty() && value != "0") return false;
        start = end + 1;
    }
    return true;
}

// The rows of `rows` that `others` does not hold.
Rows rows_beside(const Rows& rows, const Rows& others) {
    Rows found;
    std::ranges::set_difference(rows, others, std::inserter(found, found.end()));
    return found;
}

// The rows hold those expected, and beside them at most `blanks` blanked rows.
bool rows_match(const Rows& rows, const Rows& expected, int blanks) {
    if (!std::ranges::includes(rows, expected)) return false;
    const Rows others = rows_beside(rows, expected);
    return static_cast<int>(others.size()) <= blanks && std::ranges::all_of(others, blanked);
}

// Which table views a command saves: each with those below it.
enum class Saved { nothing, lines, orders, everything };

// The order's lines after a save, less those that the form never showed, which must stand as they were unless the
// form's own lines take their keys: where a clear gave the lines another order, they were not filled with its lines.
// A line that the clear emptied was shown, under an order of the same number that the form no longer holds.
Rows lines_shown(const Expected& expected, const Database& before, const Database& after, const std::string& step) {
    Rows lines = rows_where(after.lines, 0, expected.lines_order);
    if (expected.lines_hold_their_order) return lines;
    const auto keyed_on_form = [&](const std::string& row) {
        return std::ranges::any_of(expected.lines,
                                   [&](const std::string& shown) { return column(shown, 1) == column(row, 1); });
    };
    for (const std::string& row : rows_where(before.lines, 0, expected.lines_order)) {
        if (keyed_on_form(row) || expected.lines_emptied.contains(column(row, 0) + "|" + column(row, 1))) continue;
        const auto kept = lines.find(row);
        if (kept == lines.end())
            finding(step + " succeeded, but a line that the form never showed is gone: " + text_of(after));
        lines.erase(kept);
    }
    return lines;
}

// A save has written what the form showed, from the table view it saved down. Where it left the rows above to a
// later save, those below are checked only under a parent that the database holds as the form shows it.
// `fetched`: the form shows the customer that a select fetched, in the update mode.
void check_saved(const Expected& expected, Saved saved, bool fetched, const Database& before, const Database& after,
                 const std::string& step) {
    const bool customer_kept =
        saved == Saved::everything || (fetched && std::ranges::includes(before.customers, expected.customer_rows));
    const bool order_kept = saved >= Saved::orders || (fetched && before.orders.contains(expected.order_row));
    if (saved == Saved::everything && !expected.customer_rows.empty() &&
        rows_where(after.customers, 0, expected.customer) != expected.customer_rows) {
        finding(step + " succeeded, but the customer's row is not as the form showed: " + text_of(after));
    }
    if (saved >= Saved::orders && customer_kept && !expected.customer_rows.empty() &&
        !rows_match(rows_where(after.orders, 1, expected.customer), expected.orders, expected.blank_orders)) {
        finding(step + " succeeded, but the customer's orders are not as the form showed: " + text_of(after));
    }
    if (saved < Saved::lines || expected.lines_order.empty()) return;
    // Where the form shows the lines' order under a number typed over the one that the database holds it by, a save
    // that leaves the orders writes the lines under the held number: they are checked there, below that order's own
    // row, and never below another order that holds the number and the columns typed.
    const bool renumbered = !expected.lines_order_held.empty() && expected.lines_order_held != expected.lines_order;
    if (renumbered && saved < Saved::orders) {
        Expected held = expected;
        held.lines_order = expected.lines_order_held;
        held.lines.clear();
        for (const std::string& line : expected.lines)
            held.lines.insert(held.lines_order + line.substr(line.find('|')));
        if (fetched && !rows_where(before.orders, 0, held.lines_order).empty() &&
            !rows_match(lines_shown(held, before, after, step), held.lines, held.blank_lines)) {
            finding(step + " succeeded, but the order's lines are not as the form showed: " + text_of(after));
        }
        return;
    }
    if (order_kept && !rows_match(lines_shown(expected, before, after, step), expected.lines, expected.blank_lines))
        finding(step + " succeeded, but the order's lines are not as the form showed: " + text_of(after));
}

// The command deleted no customer whose orders stay, nor an order whose lines stay, and left no two rows of one key.
// (Rows typed below a parent that the database never held are the form's business: KDB keeps no foreign keys.) A save
// refused `midway`, its statements each committed as they ran, may have deleted a parent before the child that it
// was refused at, as the links' default order of deletion (parents first) has it.
void check_whole(const Database& before, const Database& after, const std::string& step, bool midway = false) {
    const auto keys = [](const Rows& rows, int columns) {
        std::multiset<std::string> found;
        for (const std::string& row : rows) {
            size_t end = 0;
            for (int column = 0; column < columns && end != std::string::npos; ++column)
                end = row.find('|', column == 0 ? 0 : end + 1);
            found.insert(row.substr(0, end));
        }
        return found;
    };
    const std::multiset<std::string> customers_before = keys(before.customers, 1), customers = keys(after.customers, 1);
    const std::multiset<std::string> orders_before = keys(before.orders, 1), orders = keys(after.orders, 1);
    for (const std::string& row : after.orders) {
        const std::string customer = column(row, 1);
        if (!midway && customers_before.contains(customer) && !customers.contains(customer))
            finding(step + " deleted a customer whose orders stay: " + text_of(after));
    }
    for (const std::string& row : after.lines) {
        const std::string order = column(row, 0);
        if (!midway && orders_before.contains(order) && !orders.contains(order))
            finding(step + " deleted an order whose lines stay: " + text_of(after));
    }
    const std::multiset<std::string> lines = keys(after.lines, line_key_columns);
    for (const auto* set : {&customers, &orders, &lines}) {
        if (std::set<std::string>(set->begin(), set->end()).size() != set->size())
            finding(step + " left two rows of one key: " + text_of(after));
    }
}

// A save refused midway, each statement committed as it ran, wrote before its refusal only rows that the form showed,
// as a whole save would (the lines where the form tells their order). The orders are written under the customer's
// number as it was fetched, so they are checked only where the form still shows her under it (`fetched`); the lines,
// under their order's number as shown or, where the save did not write that, as the database holds it.
void check_written_before_refusal(const Expected& expected, bool fetched, const Database& before, const Database& after,
                                  const std::string& step) {
    const auto shown_only = [&](const Rows& was, const Rows& is, const Rows& shown) {
        for (const std::string& row : rows_beside(is, was)) {
            if (!shown.contains(row) && !blanked(row))
                finding(step + " was refused, but wrote " + row + ", which the form did not show: " + text_of(after));
        }
    };
    shown_only(before.customers, after.customers, expected.customer_rows);
    if (fetched && !expected.customer_rows.empty()) shown_only(before.orders, after.orders, expected.orders);
    if (expected.lines_order.empty()) return;
    Rows lines = expected.lines;
    if (!expected.lines_order_held.empty()) {
        for (const std::string& line : expected.lines)
            lines.insert(expected.lines_order_held + line.substr(line.find('|')));
    }
    shown_only(before.lines, after.lines, lines);
}

// What the table views' hook does, as the input sets it.
struct HookChoices {
    bool refuses_save = false;
    int refused_row = 0;  // the row event of a save that is refused, counting from 1; none where 0
    int rows_heard = 0;
    int close_action = TM_DISCARD_ACTION;
} choices;

int fuzz_hook(int event) {
    if (event == TM_PRE_SAVE) {
        choices.rows_heard = 0;
        if (choices.refuses_save) return TM_FAILURE;
    }
    if (event == TM_INSERT || event == TM_UPDATE || event == TM_DELETE) {
        if (++choices.rows_heard == choices.refused_row) return TM_FAILURE;
    }
    if (event == TM_CLOSE) sm_tm_iset(TM_VALUE, choices.close_action);
    return TM_PROCEED;
}

// The hook on every table view, or on the customer's alone: a row of a table view with a hook may be given its key
// there, so the save leaves the refusals of such rows to their own statements.
void hook_the_table_views(bool customer_alone) {
    for (const char* name : {"cust", "orders", "lines"}) {
        if (tm_table_view_rec* const record = find_tv(name)) {
            const bool hooked = !customer_alone || std::string_view(name) == "cust";
            record->hook_name = hooked ? "fuzz_hook" : "";
            record->hook_function = hooked ? fuzz_hook : nullptr;
        }
    }
}

// How an input runs, as its first byte says: bit 0 selects Bea (else Ann), or bits 0 and 1 both clear start the form
// empty in the new mode; bit 2 knows the lines by their items too; bit 4 keeps the rows in SQLite through ODBC (else
// in KDB), where bit 3 has each statement committed as it runs; bit 5 lets the steps move the cursor too; bit 6 saves
// a changed key as its row's UPDATE, on the form whose UPDATEs write the keys; bit 7 hooks the customer's table view
// alone (the hook still answers the closes), so that the refusals of orders and lines are asked before a save writes.
struct Setting {
    explicit Setting(std::span<const uint8_t> bytes) : first(bytes.empty() ? 0 : bytes[0]) {}
    const char* customer() const { return first % 2 ? "2" : "1"; }
    const char* start() const { return first % 4 != 0 ? "select" : "new"; }
    bool commits_as_it_runs() const { return first & 0x08; }
    bool on_sqlite() const { return first & 0x10; }
    bool moves_the_cursor() const { return first & 0x20; }
    bool updates_keys() const { return first & 0x40; }
    bool lines_by_item() const { return first & 0x04; }
    bool hooks_the_customer_alone() const { return first & 0x80; }
    uint8_t first;
};

// The database manager's commit after each statement, as for a driver that keeps no autocommit of its own: SQLite's
// own autocommit would have the transaction manager hold a save in one transaction all the same.
support_routine store_routine = nullptr;
int committing_each_statement(int operation) {
    return store_routine(operation == DM_OP_COMMIT_STATEMENT ? DM_OP_COMMIT : operation);
}

class EachStatementCommitted {
public:
    EachStatementCommitted() : engine_(*dm_current_engine), flags_(engine_.flags) {
        store_routine = std::exchange(engine_.routine, committing_each_statement);
        engine_.flags &= ~DM_ENGINE_OWN_AUTOCOMMIT;
        engine_.autocommit = true;
    }
    EachStatementCommitted(const EachStatementCommitted&) = delete;
    EachStatementCommitted& operator=(const EachStatementCommitted&) = delete;
    ~EachStatementCommitted() {
        engine_.routine = store_routine;
        engine_.flags = flags_;
        engine_.autocommit = false;
    }

private:
    engine_rec& engine_;
    const int flags_;
};

// The two stores: each a database of its own, with the tables of the form, on a connection named as its engine.
struct Store {
    const char* engine;
    std::vector<std::string> tables;
};
const Store kdb{"kdb",
                {"sql create table customer (cust_id int not null, name char(20))",
                 "sql create table orders (order_no int not null, cust_id int not null, product char(6), quantity int)",
                 "sql create table lines (order_no int not null, line_no int not null, item char(6))"}};
// SQLite keeps its keys itself: the KDB model's own check of them has no peer in the ODBC model.
const Store sqlite{"odbc",
                   {"sql create table customer (cust_id int not null primary key, name char(20))",
                    "sql create table orders (order_no int not null primary key, cust_id int not null, product "
                    "char(6), quantity int)",
                    "sql create table lines (order_no int not null, line_no int not null, item char(6), primary key "
                    "(order_no, line_no))"}};

struct Stage {
    Stage() {
        dm_dbi_init();
        dm_dbi_init_2();
        dm_dbi6_init();
        sm_d_kplpublic("global seen_1[40](20), seen_2[40](20), seen_3[40](20), seen_4[40](20)", 0, "seen");
        dm_init(odbc_engine_name, odb_support, DM_DEFAULT_CASE, "");
        dm_init(kdb_engine_name, kdbdrv_support, DM_DEFAULT_CASE, "");
        // The databases lie in a folder of their own, which is not the current one: libFuzzer names its files
        // relative to where it started.
        const std::string database = directory.path() + "/shop";
        std::filesystem::current_path(started_in);
        for (const std::string& statement :
             {std::string("engine kdb"), std::string("declare s connection with database='@system'"),
              "sql create database '" + database + "'", std::string("close connection s"),
              "declare kdb connection with database='" + database + "'", std::string("engine odbc"),
              // What SQLite writes need not reach the disk before it goes on: the database lasts for the run alone.
              "declare odbc connection with conn_string='DRIVER=SQLite3;Database=" + database +
                  ".sqlite;SyncPragma=off'"}) {
            dbms(statement);
        }
        for (const Store* store : {&kdb, &sqlite}) {
            dbms(std::string("engine ") + store->engine);
            for (const std::string& table : store->tables) dbms(table);
            dbms("commit");
        }
        tm_hooks_install(true);
        open_screen("");
        for (int updating_keys = 0; updating_keys < 2; ++updating_keys) {
            for (int lines_by_item = 0; lines_by_item < 2; ++lines_by_item)
                define_screen(form_names[updating_keys][lines_by_item], form_of(updating_keys, lines_by_item));
        }
    }

    // Puts the first rows back in the input's store, where an earlier input changed them, and opens the form on a
    // transaction of its own there.
    void begin(const Setting& setting) {
        store = setting.on_sqlite() ? &sqlite : &kdb;
        dbms(std::string("engine ") + store->engine);
        dbms(std::string("connection ") + store->engine);
        const size_t at = store == &sqlite;
        if (!first_rows_kept[at]) {
            for (const char* table : {"lines", "orders", "customer"}) dbms(std::string("sql delete from ") + table);
            for (const char* statement : first_rows) dbms(statement);
            dbms("commit");
            first[at] = read_database();
        }
        empty_number = store == &sqlite ? "" : "0";
        // KDB commits only when told to.
        commits_as_it_runs = setting.commits_as_it_runs() && store == &sqlite;
        if (commits_as_it_runs) each_statement_committed.emplace();
        committed = {first[at]};
        now = first[at];
        lines_hold_their_order = true;
        lines_emptied.clear();
        choices = {};
        form = form_names[setting.updates_keys()][setting.lines_by_item()];
        line_key_columns = setting.lines_by_item() ? 3 : 2;
        customer_alone_hooked = setting.hooks_the_customer_alone();
        if (sm_prop_set_int(PR_APPLICATION, PR_PRIMARY_KEY_UPDATE, setting.updates_keys() ? 1 : 0) != 0)
            finding("key updates could not be set");
        if (sm_r_window(form, 0, 0) != 0 || !tm_current()) finding("the form did not open on a transaction");
    }

    void end() {
        choices = {};
        while (current_screen && current_screen->name == form) {
            if (sm_tm_command("force_close") != 0 && tm_current()) end_transaction();
            sm_close_window();
        }
        sm_tm_clear_model_events();
        dbms("rollback");
        each_statement_committed.reset();
        const size_t at = store == &sqlite;
        first_rows_kept[at] = read_database() == first[at];
        key_discard_typeahead();
        session.terminal.forget_history();
        session.messages.clear();
        sm_prop_set_int(PR_APPLICATION, PR_PRIMARY_KEY_UPDATE, 0);
    }

    // A command that may save the form, from the table view `saved` down, and then commit, or, where it writes
    // nothing, must leave the database as it was. What a save leaves is checked against what the form showed before.
    void saving_command(const std::string& command, Saved saved = Saved::nothing, bool commits = false) {
        hook_the_table_views(customer_alone_hooked);
        Expected expected = expected_from_form();
        expected.lines_hold_their_order = lines_hold_their_order;
        expected.lines_emptied = lines_emptied;
        const tm_table_view_rec* const lines_before = find_tv("lines");
        const int lines_parenting = lines_before ? lines_before->parenting_occurrence : 0;
        const Database before = now;
        // A save refused for the mode does not start, and leaves the count of the last save.
        const int mode = sm_tm_inquire(TM_CURRENT_MODE);
        const bool runs = mode == TM_NEW_MODE || mode == TM_UPDATE_MODE;
        session.messages.clear();
        const int result = sm_tm_command(command.c_str());
        const int written = sm_tm_inquire(TM_SAVE_COUNT);
        tell(command + ": " + std::to_string(result) + ", " + std::to_string(written) + " rows saved");
        for (const std::string& message : session.messages) tell("  \"" + message + "\"");
        const Database after = now = read_database();
        if (result == 0 && (command == "select" || command == "new")) {
            selected = number_text("cust_id", 1);
            lines_hold_their_order = true;
            lines_emptied.clear();
        }
        if (const tm_table_view_rec* const lines = find_tv("lines");
            command.starts_with("clear") && (!lines || lines->parenting_occurrence != lines_parenting)) {
            lines_hold_their_order = false;
            note_lines_emptied();
        }
        const std::string step = "\"" + command + "\"";
        // Where each statement commits as it runs, a save refused midway leaves the rows that it wrote before (and,
        // refused, counts no row as saved).
        const bool wrote_before_its_refusal = commits_as_it_runs && saved != Saved::nothing && result != 0;
        // A refusal that says that nothing was saved wrote nothing, also where each statement commits as it runs.
        const bool nothing_saved_said = std::ranges::any_of(session.messages, [](const std::string& message) {
            return message.find("Nothing was saved") != std::string::npos;
        });
        if (wrote_before_its_refusal && nothing_saved_said && after != before) {
            finding(step + " was refused, saying that nothing was saved, but changed the database: " + text_of(before) +
                    "became " + text_of(after));
        }
        if (saved != Saved::nothing && result == 0) {
            check_saved(expected, saved, mode == TM_UPDATE_MODE && expected.customer == selected, before, after, step);
            if (commits) committed = {after};
        } else if (wrote_before_its_refusal) {
            check_written_before_refusal(expected, mode == TM_UPDATE_MODE && expected.customer == selected, before,
                                         after, step);
        } else if (after != before && !may_be_committed(after)) {
            finding(step + " gave " + std::to_string(result) + " but changed the database: " + text_of(before) +
                    "became " + text_of(after));
        }
        // A close that saves counts the rows of its save no further.
        if (runs && !command.ends_with("close")) {
            if (result != 0 && saved != Saved::nothing && written != 0)
                finding(step + " failed but counts " + std::to_string(written) + " rows saved");
            if (result == 0 && saved != Saved::nothing && written == 0 && after != before)
                finding(step + " saved no row but changed the database: " + text_of(after));
        }
        // A command whose refusal went back to the last commit deleted nothing itself.
        if (after == before || !may_be_committed(after) || (saved != Saved::nothing && result == 0))
            check_whole(before, after, step, wrote_before_its_refusal);
        if (commits_as_it_runs) committed = {after};
    }

    // Kinds 20 and 21 move the cursor, where the input lets them.
    void step(uint8_t kind, uint8_t value, bool moves_the_cursor) {
        static constexpr const char* names[] = {"Ann", "Anna", "", "Cy"};
        static constexpr const char* products[] = {"P1", "P2", "", "P3"};
        static constexpr const char* quantities[] = {"1", "2", "30", "", "x"};
        static constexpr const char* order_numbers[] = {"10", "11", "12", "13", "14", ""};
        static constexpr const char* line_numbers[] = {"100", "101", "102", ""};
        static constexpr const char* items[] = {"A", "B", "", "Z"};
        static constexpr const char* customers[] = {"1", "2", "3", ""};
        const auto pick = [value](const auto& texts) { return texts[(value >> 3) % std::size(texts)]; };
        const int order = 1 + value % 4;
        const int line = 1 + value % 3;
        const int kinds = moves_the_cursor ? 22 : 20;
        tell("step " + std::to_string(kind % kinds) + " " + std::to_string(value));
        switch (kind % kinds) {
            case 0: sm_i_putfield("name", 1, pick(names)); break;
            case 1: sm_i_putfield("product", order, pick(products)); break;
            case 2: sm_i_putfield("quantity", order, pick(quantities)); break;
            case 3: sm_i_putfield("order_no", order, pick(order_numbers)); break;
            case 4:
                sm_i_putfield(value & 4 ? "item" : "line_no", line, value & 4 ? pick(items) : pick(line_numbers));
                break;
            case 5: sm_i_doccur("order_no", order, 1); break;
            case 6: sm_i_doccur("line_no", line, 1); break;
            case 7: sm_i_ioccur(value & 4 ? "line_no" : "order_no", value & 4 ? line : order, 1); break;
            case 8: sm_i_putfield("cust_id", 1, pick(customers)); break;
            case 9:
            case 10: saving_command("save", Saved::everything, true); break;
            case 11: {
                static constexpr const char* views[] = {"cust", "orders", "lines"};
                static constexpr Saved saved[] = {Saved::everything, Saved::orders, Saved::lines};
                saving_command(std::string("save ") + views[value % 3], saved[value % 3]);
                break;
            }
            case 12: {
                static constexpr const char* views[] = {"cust tv_only", "orders tv_only", "lines tv_only", "orders"};
                saving_command(std::string("clear ") + views[value % 4]);
                break;
            }
            case 13:
                if (value % 2) {
                    dbms("commit");
                    committed = {now};
                } else {
                    dbms("rollback");
                    now = read_database();
                    if (!may_be_committed(now)) finding("a rollback did not give back the last commit");
                    committed = {now};
                }
                break;
            case 14:
                sm_i_putfield("cust_id", 1, pick(customers));
                close_then("select");
                break;
            case 15: close_then("new"); break;
            case 16: close_then(value % 2 ? "close" : "force_close"); break;
            case 17: choices.refuses_save = value % 4 == 0; break;
            case 18: choices.refused_row = value % 5; break;
            case 19: {
                static constexpr int actions[] = {TM_DISCARD_ACTION, TM_SAVE_ACTION, TM_EXIT_ACTION};
                choices.close_action = actions[value % 3];
                break;
            }
            // The cursor goes into another order's row, or another line, as the screen tells the transaction manager.
            case 20: enter("quantity", order); break;
            case 21: enter(value & 4 ? "item" : "line_no", line); break;
        }
    }

    static void enter(const char* field, int occurrence) {
        call_database_hook(DatabaseEvent::field_event, K_ENTRY, tm_field_number(field), occurrence);
    }

    // The lines that the form held and that now count as deleted from it, by their deleted rows' images.
    void note_lines_emptied() {
        const tm_table_view_rec* const lines = find_tv("lines");
        for (int deleted = 1; lines && deleted <= lines->images.deleted_count; ++deleted) {
            const std::optional<std::string> order = bi_value_lookup("order_no", -deleted, "lines");
            const std::optional<std::string> line = bi_value_lookup("line_no", -deleted, "lines");
            if (!order || !line) continue;
            const std::string key = std::string(trim(*order)) + "|" + std::string(trim(*line));
            if (lines_emptied.insert(key).second) tell("emptied " + key);
        }
    }

    // A command that closes what the form holds first, as the hook chooses, before it does its own work: what a
    // close saves is checked, but not what the command fetches or clears after it.
    void close_then(const char* command) {
        const int mode = sm_tm_inquire(TM_CURRENT_MODE);
        const bool saves = choices.close_action == TM_SAVE_ACTION && (mode == TM_UPDATE_MODE || mode == TM_NEW_MODE) &&
                           std::string_view(command) != "force_close";
        const bool leaves = choices.close_action == TM_EXIT_ACTION && (mode == TM_UPDATE_MODE || mode == TM_NEW_MODE) &&
                            std::string_view(command) != "force_close";
        saving_command(command, saves ? Saved::everything : Saved::nothing, saves);
        // A close that the hook leaves ends nothing: what a save of one table view wrote still waits for a commit.
        if (!saves && !leaves) committed.push_back(now);
    }

    // The form's window: keys written by its UPDATEs or not, lines known by their items or not.
    static constexpr const char* form_names[2][2] = {{"orders", "orders_lines_by_item"},
                                                     {"orders_updating_keys", "orders_updating_keys_lines_by_item"}};
    const char* form = form_names[0][0];

    const std::filesystem::path started_in = std::filesystem::current_path();
    ScratchDirectory directory;
    Session session;
    std::string selected;                 // the number of the customer that the last select fetched
    bool lines_hold_their_order = true;   // see Expected
    std::set<std::string> lines_emptied;  // see Expected
    bool customer_alone_hooked = false;   // see hook_the_table_views

    bool may_be_committed(const Database& database) const {
        return std::ranges::find(committed, database) != committed.end();
    }

    // The last commit; and where a close has run since, what the database held after it: a close that drops the form's
    // changes still commits what a save of one table view wrote before it (its save cursor is open).
    std::vector<Database> committed;
    Database now;  // as the last statement left it
    // The store of the input, and how each store's first rows read.
    const Store* store = &kdb;
    std::array<Database, 2> first;
    std::array<bool, 2> first_rows_kept{};
    bool commits_as_it_runs = false;
    std::optional<EachStatementCommitted> each_statement_committed;
};

void play(std::span<const uint8_t> bytes) {
    static Stage& stage = []() -> Stage& {
        Stage& made = immortal<Stage>();
        made.directory.remove_at_exit();
        return made;
    }();
    story.clear();
    const Setting setting(bytes);
    tell(std::string(setting.on_sqlite()
                         ? setting.commits_as_it_runs() ? "on SQLite, each statement committed as it runs" : "on SQLite"
                         : "on KDB") +
         (setting.updates_keys() ? ", keys updated" : "") + (setting.lines_by_item() ? ", lines known by items" : "") +
         (setting.hooks_the_customer_alone() ? ", the customer's table view alone hooked" : ""));
    stage.begin(setting);
    sm_i_putfield("cust_id", 1, setting.customer());
    stage.saving_command(setting.start());
    for (size_t index = 1; index + 1 < bytes.size(); index += 2)
        stage.step(bytes[index], bytes[index + 1], setting.moves_the_cursor());
    stage.end();
    // Telling every input's story helps to read a seed or a finding's neighbours.
    if (std::getenv("TM_SAVE_FUZZ_TELL")) std::fprintf(stderr, "%s--\n", story.c_str());
}

}  // namespace
}  // namespace kov::test

// Each input reaches tens of thousands of features, whose bookkeeping under libFuzzer's entropic schedule costs more
// than running the input: the plain schedule keeps the runs many times faster.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> arguments(*argv, *argv + *argc);
    static char plain_schedule[] = "-entropic=0";
    arguments.push_back(plain_schedule);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kov::test::play({data, size});
    return 0;
}
