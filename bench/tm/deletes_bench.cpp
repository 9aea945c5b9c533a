// A save that deletes n customers on SQLite through ODBC, each with a sequential table view of orders below that
// shows none of theirs: every deleted row has its table below asked whether rows still name it. Once where the orders'
// table has no foreign key (the rows that the form never fetched are looked for), once where a key deletes them with
// their customer (the catalog describes it, and the table is asked once the DELETE ran), and once where the form shows
// a long list of the orders of the first customer, which stays, while the others are deleted: each question leaves out
// the rows that the form holds; and once where she is deleted with all of hers, which her question leaves out. Beside
// them, the save of a new customer whose n orders a save of their table view wrote before: the table is asked whether
// it holds them under her number, in lists as long as the source binds, also where the table has neither key nor
// index, on SQLite and on KDB; and the same where the table holds each of them twice, so that the list counts each
// twice and each row is asked alone. And the save of n new customers whose numbers the database gives: each row's
// image says so from then on, and a change to one of them is refused.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <kov/dm.h>
#include <kov/fields.h>
#include <kov/tm.h>

#include "bench_session.h"
#include "runtime/format.h"
#include "support/screens.h"
#include "work_time.h"

namespace kov {
namespace {

constexpr int most_rows = 2000;
constexpr int orders_listed = 500;
constexpr const char* connection_string = "Driver=SQLite3;Database=deletes.db";

// The connection of the running case: the cases' statements and commands run on it, as the default connection.
std::string source_connection = "deletes";

void use_source() { dm_dbms(("with connection " + source_connection).c_str()); }

// The orders show their customer's number too (`owner`) where `owner_shown`.
std::string customers_screen(const char* orders_table, int orders_shown = 10, bool owner_shown = true) {
    std::string source;
    for (const char* name : {"cust_id", "name"}) {
        source += format_text(
            "[[field]]\nname = \"%s\"\nline = 0\ncolumn = 0\nlength = 12\nmax_occurrences = %d\n"
            "column_name = \"%s\"\nuse_in_select = true\nuse_in_insert = true\nuse_in_update = true\n",
            name, most_rows, name);
    }
    const std::string_view members = owner_shown ? R"("order_no", "owner")" : R"("order_no")";
    for (const char* name : {"order_no", "owner"}) {
        if (!owner_shown && name == std::string("owner")) continue;
        source += format_text(
            "[[field]]\nname = \"%s\"\nline = 2\ncolumn = 0\nlength = 12\nmax_occurrences = %d\n"
            "column_name = \"%s\"\nuse_in_select = true\nuse_in_insert = true\nuse_in_update = true\n",
            name, orders_shown, name == std::string("owner") ? "cust_id" : name);
    }
    return source + format_text(
                        "[[field]]\nname = \"orders_link\"\ntype = \"link\"\nline = 9\ncolumn = 0\nlength = 1\n"
                        "parent = \"cust\"\nchild = \"orders\"\nlink_type = \"PV_LNK_SEQUENTIAL\"\n"
                        "relations = [\"cust_id cust_id join\"]\n"
                        "[[sync]]\nmembers = [\"cust_id\", \"name\"]\n"
                        "[[sync]]\nmembers = [%s]\n"
                        "[[table_view]]\nname = \"cust\"\nmembers = [\"cust_id\", \"name\"]\ntable = \"customer\"\n"
                        "primary_key = [\"cust_id\"]\nupdatable = true\n"
                        "[[table_view]]\nname = \"orders\"\nmembers = [%s]\ntable = \"%s\"\n"
                        "primary_key = [\"order_no\"]\nupdatable = true\n",
                        std::string(members).c_str(), std::string(members).c_str(), orders_table);
}

bool open_source() {
    static const bool made = [] {
        bench::tm_bench_session();
        dm_dbms(format_text("with engine odbc declare deletes connection with conn_string='%s'", connection_string)
                    .c_str());
        dm_dbms("with connection deletes");
        dm_sql("create table customer (cust_id int primary key, name varchar(20))");
        dm_sql("create table free_orders (order_no int primary key, cust_id int)");
        dm_sql(
            "create table keyed_orders (order_no int primary key, "
            "cust_id int references customer (cust_id) on delete cascade)");
        // Bea's order, the only one: it keeps the orders' tables from being empty.
        dm_sql("insert into free_orders values (1, 0)");
        dm_sql("insert into keyed_orders values (1, 0)");
        // No key of its own: it can hold an order twice. Its index finds an order as the others' keys do.
        dm_sql("create table doubled_orders (order_no int, cust_id int)");
        dm_sql("create index doubled_orders_by_number on doubled_orders (order_no)");
        // Neither a key nor an index: each row is found by reading the table.
        dm_sql("create table bare_orders (order_no int, cust_id int)");
        dm_sql("create table numbered (cust_id integer primary key, name varchar(20))");
        // The first customer's long list of orders; and the orders of a customer deleted with all of them.
        dm_sql("create table listed_orders (order_no int primary key, cust_id int)");
        dm_sql("create table her_orders (order_no int primary key, cust_id int)");
        dm_sql(format_text("insert into listed_orders with recursive n(i) as (select 1 union all select i + 1 from n "
                           "where i < %d) select i, 1 from n",
                           orders_listed)
                   .c_str());
        return dm_dbms("commit") == 0;
    }();
    source_connection = "deletes";
    use_source();
    return made;
}

// The customers and a table of orders with neither key nor index on KDB, which takes a key only of a column that is
// NOT NULL.
bool open_kdb_source() {
    static const bool made = [] {
        if (!bench::kdb_database_made("deletes", "kdb_deletes")) return false;
        for (const char* statement : {"sql create table customer (cust_id int not null primary key, name char(20))",
                                      "sql create table bare_orders (order_no int, cust_id int)",
                                      "sql insert into bare_orders values (1, 0)", "commit"}) {
            if (dm_dbms(statement) != 0) return false;
        }
        return true;
    }();
    source_connection = "kdb_deletes";
    use_source();
    return made;
}

enum class Store : bool { sqlite, kdb };

// The screen, on the store's source, with its transaction begun; false, the case told so, where that fails.
bool opened(benchmark::State& state, const std::string& screen, const char* name, Store store = Store::sqlite) {
    if (!(store == Store::kdb ? open_kdb_source() : open_source())) {
        state.SkipWithError("no database");
        return false;
    }
    test::open_screen(screen, name);
    if (sm_tm_command("start deleting cust") == 0) return true;
    state.SkipWithError("no transaction");
    return false;
}

// The source's tables emptied by `deletes`, committed, and the form in the new mode; false, the case told so, where
// that fails.
bool emptied_for_new_rows(benchmark::State& state, std::initializer_list<const char*> deletes) {
    use_source();
    for (const char* sql : deletes) dm_sql(sql);
    dm_dbms("commit");
    if (sm_tm_command("new") == 0) return true;
    state.SkipWithError("the new mode failed");
    return false;
}

// Over the screen, each time: `kept` customers and n more in the customer table anew, a select that shows them all
// (and `orders_shown` orders, where given), the n deleted from the form, and the save.
void deleting(benchmark::State& state, const std::string& screen, const char* name, int kept,
              std::optional<int> orders_shown = std::nullopt) {
    const int rows = static_cast<int>(state.range());
    const int customers = kept + rows;
    if (!opened(state, screen, name)) return;
    for (auto _ : state) {
        use_source();
        dm_sql("delete from customer");
        dm_sql(format_text("insert into customer with recursive n(i) as (select 1 union all select i + 1 from n "
                           "where i < %d) select i, 'customer ' || i from n",
                           customers)
                   .c_str());
        dm_dbms("commit");
        if (sm_tm_command("select") != 0 || sm_n_num_occurs("cust_id") != customers ||
            (orders_shown && sm_n_num_occurs("order_no") != *orders_shown)) {
            state.SkipWithError("the select failed");
            break;
        }
        sm_i_doccur("cust_id", kept + 1, rows);
        int status = 0;
        bench::time_work(state, [&status] { status = sm_tm_command("save"); });
        if (status != 0 || sm_tm_inquire(TM_SAVE_COUNT) != rows) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    sm_tm_command("finish");
}

// Selects the n customers on the form over the orders' table, deletes them all from it and saves.
void deleting_above(benchmark::State& state, const char* orders_table) {
    deleting(state, customers_screen(orders_table), orders_table, 0);
}

// Selects the first customer and n more over her long list of orders, deletes the n others from the form and saves.
void deleting_beside_a_list(benchmark::State& state) {
    deleting(state, customers_screen("listed_orders", orders_listed), "listed_orders", 1, orders_listed);
}

// Selects the first customer and her n orders, deletes her with all of them from the form and saves: the question for
// the orders below her leaves out the n that the form holds.
void deleting_with_her_list(benchmark::State& state) {
    const int rows = static_cast<int>(state.range());
    if (!opened(state, customers_screen("her_orders", rows), "her_orders")) return;
    for (auto _ : state) {
        use_source();
        dm_sql("delete from customer");
        dm_sql("insert into customer values (1, 'Ann')");
        dm_sql("delete from her_orders");
        dm_sql(format_text("insert into her_orders with recursive n(i) as (select 1 union all select i + 1 from n "
                           "where i < %d) select i, 1 from n",
                           rows)
                   .c_str());
        dm_dbms("commit");
        if (sm_tm_command("select") != 0 || sm_n_num_occurs("order_no") != rows) {
            state.SkipWithError("the select failed");
            break;
        }
        sm_i_doccur("order_no", 1, rows);
        sm_i_doccur("cust_id", 1, 1);
        int status = 0;
        bench::time_work(state, [&status] { status = sm_tm_command("save"); });
        if (status != 0 || sm_tm_inquire(TM_SAVE_COUNT) != rows + 1) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    sm_tm_command("finish");
}

// A new customer typed with n orders, which a save of their table view writes under her number, and `then` run on the
// source after it; false, the case told so, where that fails.
bool typed_above_saved_rows(benchmark::State& state, const char* orders_table, int rows, const char* then = nullptr) {
    const std::string emptied = format_text("delete from %s where cust_id = 7", orders_table);
    if (!emptied_for_new_rows(state, {"delete from customer", emptied.c_str()})) return false;
    sm_i_putfield("cust_id", 1, "7");
    sm_i_putfield("name", 1, "Cy");
    for (int row = 1; row <= rows; ++row) sm_i_putfield("order_no", row, std::to_string(1000 + row).c_str());
    if (sm_tm_command("save orders") != 0 || sm_tm_inquire(TM_SAVE_COUNT) != rows || dm_dbms("commit") != 0 ||
        (then && (dm_sql(then) != 0 || dm_dbms("commit") != 0))) {
        state.SkipWithError("the save of the orders failed");
        return false;
    }
    return true;
}

// Her orders would be rows below a customer whom the cases that delete customers delete.
void forget_held_rows(const char* orders_table) {
    sm_tm_command("finish");
    use_source();
    dm_sql(format_text("delete from %s where cust_id = 7", orders_table).c_str());
    dm_sql("delete from customer");
    dm_dbms("commit");
}

// The customer and her orders, `then` run after those were saved; then the save of the whole form, which inserts her,
// timed.
void saving_above(benchmark::State& state, const char* orders_table, const char* then = nullptr,
                  Store store = Store::sqlite) {
    const int rows = static_cast<int>(state.range());
    if (!opened(state, customers_screen(orders_table, rows, false), "held_orders", store)) return;
    for (auto _ : state) {
        if (!typed_above_saved_rows(state, orders_table, rows, then)) break;
        int status = 0;
        bench::time_work(state, [&status] { status = sm_tm_command("save"); });
        if (status != 0 || sm_tm_inquire(TM_SAVE_COUNT) != 1) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    forget_held_rows(orders_table);
}

void saving_above_held_rows(benchmark::State& state) { saving_above(state, "free_orders"); }
// Her orders in a table with neither key nor index: every question of the rows reads the table.
void saving_above_unindexed_rows(benchmark::State& state) { saving_above(state, "bare_orders"); }
void saving_above_unindexed_rows_on_kdb(benchmark::State& state) {
    saving_above(state, "bare_orders", nullptr, Store::kdb);
}

// Each of her orders the table holds twice; and, after the timed rounds, where it lacks one of them besides, the save
// is refused, the rows asked alone finding the one missing.
void saving_above_rows_held_twice(benchmark::State& state) {
    constexpr const char* doubled = "insert into doubled_orders select * from doubled_orders where cust_id = 7";
    saving_above(state, "doubled_orders", doubled);
    if (state.error_occurred()) return;
    const int rows = static_cast<int>(state.range());
    if (!opened(state, customers_screen("doubled_orders", rows, false), "held_orders")) return;
    if (typed_above_saved_rows(state, "doubled_orders", rows, doubled) &&
        dm_sql(format_text("delete from doubled_orders where order_no = %d", 1000 + rows / 2).c_str()) == 0 &&
        dm_dbms("commit") == 0 && sm_tm_command("save") == 0)
        state.SkipWithError("a customer was saved above an order that the table lacks");
    forget_held_rows("doubled_orders");
}

// n new customers typed by name alone, their numbers left to the database; the save that inserts them, timed, and a
// change to one of them after, which the save refuses: the form does not know the row's number.
void saving_rows_numbered_by_database(benchmark::State& state) {
    const int rows = static_cast<int>(state.range());
    // The number is no column of the INSERT: the database gives it.
    const std::string screen = format_text(
        "[[field]]\nname = \"cust_id\"\nline = 0\ncolumn = 0\nlength = 12\nmax_occurrences = %d\n"
        "column_name = \"cust_id\"\nuse_in_select = true\nuse_in_update = true\n"
        "[[field]]\nname = \"name\"\nline = 0\ncolumn = 14\nlength = 20\nmax_occurrences = %d\n"
        "column_name = \"name\"\nuse_in_select = true\nuse_in_insert = true\nuse_in_update = true\n"
        "[[sync]]\nmembers = [\"cust_id\", \"name\"]\n"
        "[[table_view]]\nname = \"cust\"\nmembers = [\"cust_id\", \"name\"]\ntable = \"numbered\"\n"
        "primary_key = [\"cust_id\"]\nupdatable = true\n",
        rows, rows);
    if (!opened(state, screen, "numbered")) return;
    for (auto _ : state) {
        if (!emptied_for_new_rows(state, {"delete from numbered"})) break;
        for (int row = 1; row <= rows; ++row) sm_i_putfield("name", row, format_text("customer %d", row).c_str());
        int status = 0;
        bench::time_work(state, [&status] { status = sm_tm_command("save"); });
        if (status != 0 || sm_tm_inquire(TM_SAVE_COUNT) != rows || dm_dbms("commit") != 0) {
            state.SkipWithError("the save failed");
            break;
        }
        sm_i_putfield("name", rows, "another name");
        if (sm_tm_command("save") == 0) {
            state.SkipWithError("a row of a number the form does not know was saved");
            break;
        }
        sm_i_putfield("name", rows, format_text("customer %d", rows).c_str());
    }
    sm_tm_command("finish");
}

void deleting_above_free_rows(benchmark::State& state) { deleting_above(state, "free_orders"); }
void deleting_above_a_cascade(benchmark::State& state) { deleting_above(state, "keyed_orders"); }

// Each case at both sizes, in this order.
const bool declared = [] {
    for (const auto& [name, work] : std::initializer_list<std::pair<const char*, bench::Case>>{
             {"save_deleted_free", deleting_above_free_rows},
             {"save_deleted_keyed", deleting_above_a_cascade},
             {"save_new_above_held", saving_above_held_rows},
             {"save_new_above_held_unindexed", saving_above_unindexed_rows},
             {"save_new_above_held_unindexed_on_kdb", saving_above_unindexed_rows_on_kdb},
             {"save_new_above_held_twice", saving_above_rows_held_twice},
             {"save_new_numbered_by_database", saving_rows_numbered_by_database},
             {"save_deleted_beside", deleting_beside_a_list},
             {"save_deleted_with_her_list", deleting_with_her_list},
         })
        bench::timed_at_sizes(name, work, {100, 1000});
    return true;
}();

}  // namespace
}  // namespace kov
