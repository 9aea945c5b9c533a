// Saves on a data source that allows one active statement, where each cursor has a connection of its own: SQLite's and
// PostgreSQL's drivers allow several, and are made to answer that they allow one.
#include <cstring>
#include <functional>
#include <string>

#include <kov/properties.h>

#include "dm/odbc/api.h"
#include "fields/validation.h"
#include "runtime/text.h"
#include "tm/tm_test.h"

namespace kov::test {

// Where not empty, the name that every data source gives its DBMS (refused_transaction_posix_test.cpp sets it).
std::string disguised_dbms_name;

namespace {

bool allows_one_active_statement = false;

}  // namespace
}  // namespace kov::test

// The link passes this call through here.
extern "C" SQLRETURN __real_SQLGetInfo(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*);
extern "C" SQLRETURN __wrap_SQLGetInfo(SQLHDBC handle, SQLUSMALLINT what, SQLPOINTER value, SQLSMALLINT size,
                                       SQLSMALLINT* length) {
    const SQLRETURN code = __real_SQLGetInfo(handle, what, value, size, length);
    if (what == SQL_MAX_CONCURRENT_ACTIVITIES && kov::test::allows_one_active_statement && kov::odbc::succeeded(code))
        *static_cast<SQLUSMALLINT*>(value) = 1;
    const std::string& name = what == SQL_DBMS_NAME ? kov::test::disguised_dbms_name : std::string();
    if (!name.empty() && kov::odbc::succeeded(code) && static_cast<std::size_t>(size) > name.size()) {
        std::memcpy(value, name.c_str(), name.size() + 1);
        if (length) *length = static_cast<SQLSMALLINT>(name.size());
    }
    return code;
}

namespace kov::test {
namespace {

// The declaration of a cursor `name` that inserts twice into the table checked, whose key is checked at the commit:
// once it has run, the next commit on its connection is refused.
std::string declare_refusing(const std::string& name) {
    return "declare " + name + " cursor for insert into checked values (1), (1)";
}

// A form on PostgreSQL, the table checked beside its own tables, with the data source answering that it allows one
// active statement.
class OneActiveStatement : public TmTest {
protected:
    OneActiveStatement(std::initializer_list<std::string> tables, std::string_view form) {
        allows_one_active_statement = true;
        connect_to_empty("Postgres");
        dbms(tables);
        dbms({"sql create table checked (v int, constraint once unique (v) deferrable initially deferred)", "commit"});
        tm_hooks_install(true);
        open_screen("");
        open_window(form);
    }
    ~OneActiveStatement() override { allows_one_active_statement = false; }

    // After a refused commit and its rollback: `command` saves `written` rows, and they are committed.
    void save_again_and_commit(const char* command, int written, CalledFrom = {}) {
        ASSERT_EQ(sm_tm_command(command), 0) << last_message();
        EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), written);
        dbms({"commit"});
    }
    // The form's connection made again, after another: the engine's second, whose default cursor is numbered.
    void reconnect_after_another() {
        dbms({"close connection c", "declare first connection with " + login_of("Postgres"),
              "declare c connection with " + login_of("Postgres"), "connection c"});
    }
};

// The customer form.
class CommandsWithOneActiveStatement : public OneActiveStatement {
protected:
    CommandsWithOneActiveStatement()
        : OneActiveStatement({"sql create table customer (cust_id int not null, name char(20))"}, customer_screen(4)) {}
};

// A commit refused on one cursor's connection (a key checked at the commit) after the save cursor's connection has
// committed: the rows that the save wrote are committed, and count as saved. The next save writes none of them again,
// whether the commit was the application's, after a save of one table view, a close's, or a whole save's own, which
// fails. Where the refusal comes first, nothing is committed, and the next save writes the rows again.
TEST_F(CommandsWithOneActiveStatement, OnPostgresRowsThatTheSaveCursorCommittedBeforeARefusalCountAsSaved) {
    const struct {
        const char* command;
        const char* ending;  // of the transaction, after a save of one table view
        // "early", declared before the save cursor, commits after it; "late", declared after the save, before it
        const char* refusing;
        int occurrence;
        const char* id;
        const char* name;
        const char* rows_then;  // after the refusal
        const char* rows_saved;
    } cases[] = {
        {"save cust", "commit", "early", 1, "1", "Ann", "1 Ann", "1 Ann"},
        {"save", "", "early", 2, "2", "Bea", "1 Ann,2 Bea", "1 Ann,2 Bea"},
        {"save cust", "commit", "late", 3, "3", "Cy", "1 Ann,2 Bea", "1 Ann,2 Bea,3 Cy"},
        {"save cust", "close connection c", "early", 4, "4", "Di", "1 Ann,2 Bea,3 Cy,4 Di", "1 Ann,2 Bea,3 Cy,4 Di"}};
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    dbms({declare_refusing("early")});
    for (const auto& [command, ending, refusing, occurrence, id, name, rows_then, rows_saved] : cases) {
        SCOPED_TRACE(std::string(command) + ", " + ending + ", " + refusing);
        const bool is_early = refusing == std::string_view("early");
        if (is_early) dbms({"execute early"});
        sm_i_putfield("id", occurrence, id);
        sm_i_putfield("name", occurrence, name);
        const bool is_whole = command == std::string_view("save");
        messages.clear();
        EXPECT_EQ(sm_tm_command(command), is_whole ? -1 : 0) << last_message();
        if (!is_early) dbms({declare_refusing("late"), "execute late"});
        if (!is_whole) {
            EXPECT_NE(dm_dbms(ending), 0);
        }
        EXPECT_EQ(std::ranges::count_if(
                      messages, [](const std::string& text) { return text.find("25S01") != std::string::npos; }),
                  is_early ? 1 : 0);
        dbms({ending == std::string_view("commit") || is_whole ? "rollback"
                                                               : "declare c connection with " + login_of("Postgres")});
        EXPECT_EQ(rows(), rows_then);

        ASSERT_NO_FATAL_FAILURE(save_again_and_commit(command, is_early ? 0 : 1));
        EXPECT_EQ(rows(), rows_saved);
    }
}

// Switching autocommit on commits too: where that commit is refused before the save cursor's connection commits, the
// switch fails, nothing is committed, and the next save writes the row again.
TEST_F(CommandsWithOneActiveStatement, OnPostgresARowThatSwitchingAutocommitOnFailedToCommitIsWrittenAgain) {
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    sm_i_putfield("id", 1, "1");
    sm_i_putfield("name", 1, "Ann");
    ASSERT_EQ(sm_tm_command("save cust"), 0) << last_message();
    dbms({declare_refusing("late"), "execute late"});
    EXPECT_NE(dm_dbms("autocommit on"), 0);
    dbms({"close cursor late", "rollback"});
    EXPECT_EQ(rows(), "");
    ASSERT_NO_FATAL_FAILURE(save_again_and_commit("save cust", 1));
    EXPECT_EQ(rows(), "1 Ann");
}

// The customers' hook writes Ann itself, through a cursor of its own, after a cursor that a key checked at the commit
// refuses: the hook's cursor commits first, the refusal comes next, and the save cursor's connection, which holds Bea,
// is not committed. Ann counts as saved, Bea does not: the next save writes only Bea.
int writes_ann_itself(int event) {
    if (event != TM_INSERT || sm_tm_inquire(TM_OCC) != 2) return TM_PROCEED;
    dm_dbms(declare_refusing("refusing").c_str());
    dm_dbms("execute refusing");
    dm_dbms("declare own cursor for insert into customer values (1, 'Ann')");
    dm_dbms("execute own");
    return TM_OK;
}

TEST_F(CommandsWithOneActiveStatement, OnPostgresARowThatAHookWroteThroughItsOwnCursorCountsAsItsCursorCommitted) {
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    tm_table_view_rec& customers = *get_tv("cust");
    customers.hook_name = "writes_ann_itself";
    customers.hook_function = writes_ann_itself;
    sm_i_putfield("id", 1, "2");
    sm_i_putfield("name", 1, "Bea");
    sm_i_putfield("id", 2, "1");
    sm_i_putfield("name", 2, "Ann");
    ASSERT_EQ(sm_tm_command("save cust"), 0) << last_message();
    customers.hook_name.clear();
    customers.hook_function = nullptr;
    EXPECT_NE(dm_dbms("commit"), 0);
    dbms({"close cursor refusing", "close cursor own", "rollback"});
    EXPECT_EQ(rows(), "1 Ann");
    ASSERT_NO_FATAL_FAILURE(save_again_and_commit("save cust", 1));
    EXPECT_EQ(rows(), "1 Ann,2 Bea");
}

// Order lines whose product code is looked up in the products as it is validated.
const std::string lines_form = R"(
[[field]]
name = "code"
line = 0
column = 0
length = 6
max_occurrences = 4
column_name = "code"
use_in_select = true
use_in_insert = true
validation_link = "product_link"

[[field]]
name = "descr"
line = 0
column = 8
length = 20
max_occurrences = 4
column_name = "descr"

[[table_view]]
name = "lines"
members = ["code", "descr"]
table = "order_lines"
primary_key = ["code"]
updatable = true
)" + product_lookup(4, {"code code join", "descr description lookup"});

class LinesWithOneActiveStatement : public OneActiveStatement {
protected:
    LinesWithOneActiveStatement()
        : OneActiveStatement(
              {"sql create table order_lines (code char(6), descr char(20))",
               "sql create table products (code char(6), description char(20))",
               "sql insert into products values ('P1', 'Pen')", "sql insert into products values ('P2', 'Ink')"},
              lines_form) {}

    // The codes of the order lines in the table, joined by commas.
    std::string lines() {
        run("global seen_code[9](6)");
        return rows_of("sql select code from order_lines order by code", {"seen_code"});
    }
};

// A lookup gives up the save cursor, whose connection, holding what the save wrote, another cursor then takes: the next
// save's cursor has a connection of its own. A commit refused on the connection of the first save's rows after the
// second save's committed leaves the first save's rows unsaved, and only those: the next save writes them again.
TEST_F(LinesWithOneActiveStatement, OnPostgresRowsOfAnEarlierSaveCursorCountAsSavedWhereItsConnectionCommitted) {
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    sm_i_putfield("code", 1, "P1");
    ASSERT_EQ(sm_tm_command("save lines"), 0) << last_message();
    const std::string first_cursor = sm_tm_pinquire(TM_SAVE_CURSOR);
    sm_i_putfield("code", 2, "P2");
    EXPECT_EQ(val_validate_field(sm_n_fldno("code"), 2, K_NORMAL), 0) << last_message();
    EXPECT_EQ(std::string(trim(sm_i_fptr("descr", 2))), "Ink");
    dbms({declare_refusing("late"), "execute late"});
    ASSERT_EQ(sm_tm_command("save lines"), 0) << last_message();
    EXPECT_NE(sm_tm_pinquire(TM_SAVE_CURSOR), first_cursor);
    EXPECT_NE(dm_dbms("commit"), 0);
    dbms({"close cursor late", "rollback"});
    EXPECT_EQ(lines(), "P2");
    ASSERT_NO_FATAL_FAILURE(save_again_and_commit("save lines", 1));
    EXPECT_EQ(lines(), "P1,P2");
}

// The orders form with two customers on it, by number.
std::string two_customers_orders_screen() {
    std::string form(orders_screen);
    for (const std::string_view column : {"column_name = \"cust_no\"", "column_name = \"name\""})
        form.insert(form.find(column), "max_occurrences = 2\n");
    const std::string key = "primary_key = [\"cust_no\"]";
    form.insert(form.find(key) + key.size(), "\nsort_widgets = [\"cust_no asc\"]");
    return form;
}

// Customers Ann and Bea, Ann's orders below them, which the database deletes with her, or gives her new number, by the
// orders' foreign key.
class CascadesWithOneActiveStatement : public OneActiveStatement {
protected:
    CascadesWithOneActiveStatement()
        : OneActiveStatement({"sql create table customers (cust_no int primary key, name char(20))",
                              "sql create table orders (order_no int primary key, cust_no int references customers "
                              "(cust_no) on delete cascade on update cascade, product char(8))",
                              "sql create table products (product char(8), price int)",
                              "sql insert into products values ('P1', 3)", "sql insert into products values ('P2', 7)"},
                             two_customers_orders_screen()) {
        insert_the_first_rows();
    }
    ~CascadesWithOneActiveStatement() override { sm_prop_set_int(PR_APPLICATION, PR_PRIMARY_KEY_UPDATE, 0); }

    void insert_the_first_rows() {
        dbms({"sql insert into customers values (1, 'Ann')", "sql insert into customers values (2, 'Bea')",
              "sql insert into orders values (10, 1, 'P1')", "sql insert into orders values (11, 1, 'P2')", "commit"});
    }

    // The customers in the table, by number, and their orders, as "number customer" joined by commas.
    std::string customers() {
        run("global seen_no[9]");
        return rows_of("sql select cust_no from customers order by cust_no", {"seen_no"});
    }
    std::string orders() {
        run("global seen_order[9], seen_cust[9]");
        return rows_of("sql select order_no, cust_no from orders order by order_no", {"seen_order", "seen_cust"});
    }
};

// The customers' hook deletes her itself, through the statements that name no cursor.
int deletes_her_itself(int event) {
    if (event != TM_DELETE_EXEC) return TM_PROCEED;
    dm_dbms("sql delete from customers where cust_no = 1");
    return TM_OK;
}

// Only the connection of the cursor that ran her statement sees what the database did to her orders until the commit:
// the check that the orders went with her asks there, and the save goes through, whether the save cursor ran her
// statement or a hook ran it without naming a cursor; Bea's DELETE after hers declares it again on the save cursor.
// Where the check asked on a connection of its own, it found the orders still naming her and refused the save. The same
// holds on the engine's second connection, whose default cursor has a numbered name of its own.
TEST_F(CascadesWithOneActiveStatement, OnPostgresTheOrdersThatTheDatabaseSawToAreLookedForWhereItsStatementRan) {
    const struct {
        const char* what;
        std::function<void()> changing;
        const char* customers;
        const char* orders;
    } cases[] = {
        {"deleted", [] { ASSERT_EQ(sm_i_doccur("cust_no", 1, 1), 1); }, "2", ""},
        {"deleted with Bea",
         [] {
             ASSERT_EQ(sm_i_doccur("cust_no", 2, 1), 1);
             ASSERT_EQ(sm_i_doccur("cust_no", 1, 1), 1);
         },
         "", ""},
        {"renumbered, keys updated",
         [] {
             ASSERT_EQ(sm_prop_set_int(PR_APPLICATION, PR_PRIMARY_KEY_UPDATE, 1), 0);
             sm_i_putfield("cust_no", 1, "5");
         },
         "2,5", "10 5,11 5"},
        {"deleted by the hook",
         [] {
             ASSERT_EQ(sm_i_doccur("cust_no", 1, 1), 1);
             get_tv("cust")->hook_name = "deletes_her_itself";
             get_tv("cust")->hook_function = deletes_her_itself;
         },
         "2", ""},
    };
    for (const bool later : {false, true}) {
        if (later) reconnect_after_another();
        for (const auto& [what, changing, customers_then, orders_then] : cases) {
            SCOPED_TRACE(std::string(what) + (later ? ", on the engine's second connection" : ""));
            ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
            ASSERT_EQ(values_of("cust_no") + "|" + values_of("order_no"), "1,2|10,11");
            ASSERT_NO_FATAL_FAILURE(changing());
            messages.clear();
            EXPECT_EQ(sm_tm_command("save"), 0) << last_message();
            EXPECT_EQ(customers() + "|" + orders(), std::string(customers_then) + "|" + orders_then);
            ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
            get_tv("cust")->hook_function = nullptr;
            get_tv("cust")->hook_name.clear();
            ASSERT_EQ(sm_prop_set_int(PR_APPLICATION, PR_PRIMARY_KEY_UPDATE, 0), 0);
            dbms({"sql delete from orders", "sql delete from customers"});
            insert_the_first_rows();
        }
    }
}

// The customers' hook renumbers Ann itself, through the statements that name no cursor; then it writes a row through a
// cursor of its own, whose connection's commit refuses it.
int renumbers_her_itself(int event) {
    if (event != TM_UPDATE_EXEC) return TM_PROCEED;
    dm_dbms("sql update customers set cust_no = 5 where cust_no = 1");
    dm_dbms(declare_refusing("refusing").c_str());
    dm_dbms("execute refusing");
    return TM_OK;
}

// Ann renumbered by the form's code through the cursor that runs the statements naming none, with her orders on the
// form showing her number, which the database gives them with her; her row's table view saved alone. The application's
// commit commits that cursor's connection, and is refused on another one's before the save cursor's: the database holds
// her and her orders under her new number, and the form goes on showing and holding it, so that a later save of an
// order writes it. Before, her orders were kept for the save cursor, whose connection did not commit, and the
// rollback gave them her old number back, which a save of an order then wrote, naming a customer no longer there.
TEST_F(CascadesWithOneActiveStatement, OnPostgresOrdersRenumberedByAHooksStatementFollowItsCursorsCommit) {
    std::string form = two_customers_orders_screen();
    const std::string members = R"(members = ["order_no", "product"])";
    form.replace(form.find(members), members.size(), R"(members = ["order_no", "product", "owner"])");
    open_window(
        "[[field]]\nname = \"owner\"\nline = 3\ncolumn = 30\nlength = 6\nmax_occurrences = 5\n"
        "column_name = \"cust_no\"\nuse_in_select = true\nuse_in_update = true\n" +
        form);
    ASSERT_EQ(sm_prop_set_int(PR_APPLICATION, PR_PRIMARY_KEY_UPDATE, 1), 0);
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    ASSERT_EQ(values_of("owner"), "1,1");
    sm_i_putfield("cust_no", 1, "5");
    get_tv("cust")->hook_name = "renumbers_her_itself";
    get_tv("cust")->hook_function = renumbers_her_itself;
    EXPECT_EQ(sm_tm_command("save cust"), 0) << last_message();
    get_tv("cust")->hook_function = nullptr;
    get_tv("cust")->hook_name.clear();
    EXPECT_EQ(values_of("owner"), "5,5");
    EXPECT_NE(dm_dbms("commit"), 0);
    dbms({"close cursor refusing", "rollback"});
    EXPECT_EQ(customers() + "|" + orders(), "2,5|10 5,11 5");
    const char* const kept = sm_bi_getval("@bi(owner)[1]");
    EXPECT_EQ(values_of("cust_no") + " " + values_of("owner") + "|" + (kept ? kept : "null"), "5,2 5,5|5");

    sm_i_putfield("product", 1, "P2");
    ASSERT_NO_FATAL_FAILURE(save_again_and_commit("save orders", 1));
    EXPECT_EQ(customers() + "|" + orders(), "2,5|10 5,11 5");
}

// Customer Ann with her orders, which no foreign key ties to her.
class OrdersWithOneActiveStatement : public OneActiveStatement {
protected:
    OrdersWithOneActiveStatement()
        : OneActiveStatement(
              {"sql create table customers (cust_no int primary key, name char(20))",
               "sql create table orders (order_no int primary key, cust_no int, product char(8))",
               "sql create table products (product char(8), price int)", "sql insert into products values ('P1', 3)",
               "sql insert into products values ('P2', 7)", "sql insert into customers values (1, 'Ann')",
               "sql insert into orders values (10, 1, 'P1')", "sql insert into orders values (11, 1, 'P2')"},
              orders_screen) {}
};

// The customers' hook deletes her orders itself as the save starts, through the statements that name no cursor.
int deletes_her_orders_itself(int event) {
    if (event == TM_PRE_SAVE) dm_dbms("sql delete from orders where cust_no = 1");
    return TM_PROCEED;
}

// The form's code deletes a customer's orders itself before her row is deleted: the question whether it saw to them is
// asked through the cursor that ran its statement, which alone sees that until the commit, and the save goes through.
// Asked on a connection of its own, it found them and refused the save; so it did on the engine's second connection,
// whose default cursor has a numbered name of its own.
TEST_F(OrdersWithOneActiveStatement, OnPostgresOrdersThatTheFormsCodeDeletedAreLookedForWhereItsStatementRan) {
    run("global seen_left[9]");
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "on the engine's second connection" : "on its first");
        if (later) {
            reconnect_after_another();
            dbms({"sql insert into customers values (1, 'Ann')", "sql insert into orders values (10, 1, 'P1')",
                  "sql insert into orders values (11, 1, 'P2')", "commit"});
        }
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        ASSERT_EQ(values_of("order_no"), "10,11");
        get_tv("cust")->hook_name = "deletes_her_orders_itself";
        get_tv("cust")->hook_function = deletes_her_orders_itself;
        ASSERT_EQ(sm_i_doccur("cust_no", 1, 1), 1);
        EXPECT_EQ(sm_tm_command("save"), 0) << last_message();
        dbms({"alias seen_left", "sql select (select count(*) from customers) + (select count(*) from orders)",
              "alias"});
        EXPECT_EQ(values_of("seen_left"), "0");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

}  // namespace
}  // namespace kov::test
