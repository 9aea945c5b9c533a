// Commands as an application gives them, over KDB and over SQLite and PostgreSQL through ODBC: a customer selected by
// example with its orders (a sequential child) and their products' prices (a server-joined lookup), then changed,
// saved in one commit, refused whole and saved once corrected.
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <kov/dm_data.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/messages.h>
#include <kov/properties.h>
#include <kov/screens.h>
#include <kov/scroll.h>
#include <kov/tm_generation.h>

#include "dm/engine.h"
#include "dm/kdb/driver.h"
#include "dm/odbc/api.h"
#include "dm/odbc/driver.h"
#include "dm/statement.h"
#include "kpl/functions/registry.h"
#include "objects/options.h"
#include "runtime/scope_guard.h"
#include "screen/windows/extension_hooks.h"
#include "support/called_from.h"
#include "support/table_of_cases.h"
#include "tm/engine_models.h"
#include "tm/orders_form.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

const std::string orders_form =
    customer_orders_form(6, form_field("price", 2, 22, 6, 6, form_shown), 9,
                         form_link("product_link", 9, 2, "orders", "products", "PV_LNK_SERVER", "product code join"),
                         form_table_view("products", R"("price")", "products", ""));

// The orders form on which the customer's number is also written by her UPDATE.
std::string orders_form_updating_her_number() {
    std::string form(orders_form);
    const std::string where = "use_in_where = true\n";
    form.insert(form.find(where) + where.size(), "use_in_update = true\n");
    return form;
}

// The orders form on which the link deletes a customer's orders before her row, as where the database keeps their key.
std::string orders_form_deleting_orders_first() {
    std::string form(orders_form);
    const std::string relations = R"(relations = ["cust_id cust_id join"])";
    form.replace(form.find(relations), relations.size(), relations + "\ndelete_order = false");
    return form;
}

// The same, whose orders also show the customer's number that each names, in `owner`, which their UPDATE writes.
std::string orders_form_showing_their_owner() {
    std::string form = orders_form_updating_her_number();
    const std::string members = R"(members = ["order_no", "product", "quantity"])";
    form.replace(form.find(members), members.size(), R"(members = ["order_no", "product", "quantity", "owner"])");
    return "[[field]]\nname = \"owner\"\nline = 2\ncolumn = 30\nlength = 6\nmax_occurrences = 6\n"
           "column_name = \"cust_id\"\nuse_in_select = true\nuse_in_update = true\n" +
           form;
}

// The form's own hook: it may refuse every save, and choose what a close does with the changes (else the user is
// asked).
struct FormChoices {
    bool refuses_save = false;
    bool takes_save_start = false;  // the common model is not told that a save starts, and commits nothing
    int takes = 0;                  // an event that the form handles itself, doing nothing
    int close_action = TM_NO_ACTION;
} form_choices;

int form_hook(int event) {
    if (event == form_choices.takes) return TM_OK;
    if (event == TM_PRE_SAVE && form_choices.refuses_save) return TM_FAILURE;
    if (event == TM_PRE_SAVE && form_choices.takes_save_start) return TM_OK;
    if (event == TM_CLOSE && form_choices.close_action != TM_NO_ACTION) sm_tm_iset(TM_VALUE, form_choices.close_action);
    return TM_PROCEED;
}

// What application code does in the middle of a save, at the first of several events that a hook hears: the
// statements it sends there, and the row events it hears after them, as "event occurrence".
struct MidSaveCode {
    std::vector<int> events;
    std::vector<std::string> statements;
    int taken = 0;         // an event that the hook handles itself, doing nothing
    int close_action = 0;  // what the hook chooses at TM_CLOSE, where it chooses
    bool sent = false;
    std::vector<std::string> heard_after;
} mid_save_code;

int mid_save_hook(int event) {
    if (event == TM_CLOSE && mid_save_code.close_action != 0) {
        sm_tm_iset(TM_VALUE, mid_save_code.close_action);
        return TM_OK;
    }
    const bool row_event = event == TM_DELETE || event == TM_UPDATE || event == TM_INSERT ||
                           (event >= TM_DELETE_DECLARE && event <= TM_UPDATE_EXEC);
    if (mid_save_code.sent && row_event) {
        mid_save_code.heard_after.push_back(std::string(sm_tm_event_name(event)) + " " +
                                            std::to_string(sm_tm_inquire(TM_OCC)));
    }
    if (!mid_save_code.sent &&
        std::find(mid_save_code.events.begin(), mid_save_code.events.end(), event) != mid_save_code.events.end()) {
        mid_save_code.sent = true;
        for (const std::string& statement : mid_save_code.statements) dm_dbms(statement.c_str());
    }
    return event == mid_save_code.taken ? TM_OK : TM_PROCEED;
}

// Has the table views named call `function`, known by `name`, at their events.
void hook(const std::vector<const char*>& table_views, const char* name, TmEventFunction function) {
    for (const char* table_view : table_views) {
        get_tv(table_view)->hook_name = name;
        get_tv(table_view)->hook_function = function;
    }
}

void hear_mid_save(const std::vector<const char*>& table_views, MidSaveCode code) {
    mid_save_code = std::move(code);
    hook(table_views, "mid_save_hook", mid_save_hook);
}

// How a table view's hook writes a row's UPDATE itself (own_update_hook): by `statement`, as one row, taking the
// UPDATE's declaration too or leaving it to the common model.
struct OwnUpdate {
    std::string statement;
    bool takes_declaration = false;
} own_update;

int own_update_hook(int event) {
    if (event == TM_UPDATE_DECLARE && own_update.takes_declaration) return TM_OK;
    if (event != TM_UPDATE_EXEC) return TM_PROCEED;
    dm_dbms(own_update.statement.c_str());
    return TM_CHECK_ONE_ROW;
}

// Runs `save` twice, the table view's hook writing the row's UPDATE itself by `statement`: once leaving the UPDATE's
// declaration to the common model, once taking it too. Before each, `show` puts the rows on the form, and the hook is
// given to the table view once they are there.
void for_each_own_update(const char* table_view, std::string statement, const std::function<void()>& show,
                         const std::function<void()>& save) {
    own_update.statement = std::move(statement);
    for (const bool takes : {false, true}) {
        SCOPED_TRACE(takes ? "declaration taken" : "declaration left");
        own_update.takes_declaration = takes;
        show();
        if (testing::Test::HasFatalFailure()) return;
        hook({table_view}, "own_update_hook", own_update_hook);
        save();
        if (testing::Test::HasFatalFailure()) return;
    }
}

struct OwnRow;

std::string order_lines_form(const std::string& key);

// A new order on the form, the third, under the other customer's number: its INSERT is refused.
void put_new_order_of_taken_number() {
    sm_i_putfield("order_no", 3, "12");
    sm_i_putfield("product", 3, "P2");
    sm_i_putfield("quantity", 3, "1");
}
// A new order on the form, the third, under the free number 13: of that product and quantity.
void put_new_order_13(const char* product = "P2", const char* quantity = "3") {
    sm_i_putfield("order_no", 3, "13");
    sm_i_putfield("product", 3, product);
    sm_i_putfield("quantity", 3, quantity);
}

// A row of Ann's emptied on the form, and what is typed at its place once a save has deleted it: her order 10's
// number blanked and typed back, or the lines of order 10 cleared and a line typed in place of the first. What is
// typed is saved as `written_again` rows where the database holds the emptied row again (a rollback gave it back),
// after which the lines (below the orders where `below_lines`) read `lines_then`.
struct EmptiedRow {
    const char* what;
    bool below_lines;
    std::function<void()> emptying;
    std::function<void()> typing;
    int written_again;
    const char* lines_then;
};
const EmptiedRow emptied_rows[] = {
    {"order 10's number typed back", false, [] { sm_i_putfield("order_no", 1, ""); },
     [] { sm_i_putfield("order_no", 1, "10"); }, 0, ""},
    {"a line typed in place of a cleared one", true,
     [] { ASSERT_EQ(sm_tm_command("clear lines tv_only"), 0) << sm_tm_inquire(TM_STATUS); },
     [] {
         sm_i_putfield("line_no", 1, "102");
         sm_i_putfield("item", 1, "X");
     },
     2, "10 102 X"},
};

// How the save that deleted an emptied row ends: the command, and what the application sends after it, where it sends
// something; whether a rollback gave the row back then.
struct SaveOfAnEmptiedRow {
    const char* what;
    const char* command;
    const char* then;
    bool given_back;
};
const SaveOfAnEmptiedRow saves_of_an_emptied_row[] = {
    {"a whole save", "save", nullptr, false},
    {"a save of the orders, committed", "save orders", "commit", false},
    {"a save of the orders, saved on before its commit", "save orders", nullptr, false},
    {"a save of the orders, rolled back", "save orders", "rollback", true},
};

class CommandsOnDatabases : public TmTest, public testing::WithParamInterface<std::string> {
protected:
    CommandsOnDatabases() {
        connect_to_empty(GetParam());
        const std::string key = GetParam() == "Kdb" ? "" : " primary key";
        dbms({"sql create table customer (cust_id int not null" + key + ", name char(20))",
              "sql create table orders (order_no int not null" + key + ", cust_id int, product char(6), quantity int)",
              "sql create table products (code char(6), price int)"});
        insert_the_first_rows();
        dbms({"sql insert into products values ('P1', 3)", "sql insert into products values ('P2', 7)", "commit"});
        tm_hooks_install(true);
        open_screen("");
        open_window(orders_form);
    }
    ~CommandsOnDatabases() override { sm_prop_set_int(PR_APPLICATION, PR_PRIMARY_KEY_UPDATE, 0); }

    // Whether changed keys are saved as updates, until the case ends.
    static void update_keys(bool on = true) {
        ASSERT_EQ(sm_prop_set_int(PR_APPLICATION, PR_PRIMARY_KEY_UPDATE, on ? 1 : 0), 0);
    }

    // Ann, with her orders 10 and 11, and Bea, with her order 12; a further column that a case gives the customers
    // stays empty.
    void insert_the_first_rows() {
        dbms({"sql insert into customer (cust_id, name) values (1, 'Ann')",
              "sql insert into customer (cust_id, name) values (2, 'Bea')",
              "sql insert into orders values (10, 1, 'P1', 2)", "sql insert into orders values (11, 1, 'P2', 1)",
              "sql insert into orders values (12, 2, 'P1', 5)"});
    }
    // The orders' customer made a foreign key that deletes a customer's orders with her and gives them her new number,
    // where the store has foreign keys (KDB has none). SQLite describes such a key, but the test source does not
    // enforce it.
    void give_the_orders_a_cascading_key() {
        if (GetParam() == "Kdb") return;
        dbms({"sql drop table orders", "commit",
              "sql create table orders (order_no int not null primary key, cust_id int references customer (cust_id) "
              "on delete cascade on update cascade, product char(6), quantity int)",
              "sql insert into orders values (10, 1, 'P1', 2)", "sql insert into orders values (11, 1, 'P2', 1)",
              "sql insert into orders values (12, 2, 'P1', 5)", "commit"});
    }
    // Ann's row deleted or renumbered while her orders stay on a form whose key updates are on or off, the orders'
    // foreign key deleting them with her and giving them her new number where the store has one: saved where the
    // database sees to them (PostgreSQL's), else refused, writing nothing. Each case ends with the first rows put back.
    // The form may name the tables in mixed case, as their SQL may, which the database reads as the same names.
    void save_beside_a_cascading_key(bool autocommit, bool tables_in_mixed_case = false, CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(give_the_orders_a_cascading_key());
        std::string form = orders_form_updating_her_number();
        for (const auto& [name, written] : {std::pair{"\"customer\"", "\"Customer\""}, {"\"orders\"", "\"Orders\""}}) {
            if (!tables_in_mixed_case) break;
            const std::string table = std::string("table = ") + name;
            form.replace(form.find(table), table.size(), std::string("table = ") + written);
        }
        open_window(form, "cascading");
        const bool sees_to = GetParam().starts_with("Postgres");
        const struct {
            const char* what;
            std::function<void()> changing;
            bool key_update;
            bool database_sees_to;
            int refusal;
            const char* shown;
            const char* customers;
            const char* orders;
        } cases[] = {
            {"cleared alone", [this] { ASSERT_EQ(sm_tm_command("clear cust tv_only"), 0) << last_message(); }, false,
             sees_to, DM_TM_ROWS_BELOW, "|10,11", "2 Bea", "12 2 P1 5"},
            {"her row deleted", [] { ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1); }, false, sees_to, DM_TM_ROWS_BELOW,
             "|10,11", "2 Bea", "12 2 P1 5"},
            {"renumbered, keys updated", [] { sm_i_putfield("cust_id", 1, "5"); }, true, sees_to, DM_TM_KEY_ROWS_BELOW,
             "5|10,11", "2,5 Bea,Ann", "10 5 P1 2,11 5 P2 1,12 2 P1 5"},
            {"renumbered by a DELETE and an INSERT", [] { sm_i_putfield("cust_id", 1, "5"); }, false, false,
             DM_TM_KEY_ROWS_BELOW, "5|10,11", "", ""},
        };
        for (const auto& [what, changing, key_update, database_sees_to, refusal, shown, customers_then, orders_then] :
             cases) {
            SCOPED_TRACE(what);
            ASSERT_NO_FATAL_FAILURE(update_keys(key_update));
            ASSERT_NO_FATAL_FAILURE(select_ann());
            ASSERT_NO_FATAL_FAILURE(changing());
            if (database_sees_to) {
                ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
                if (!autocommit) dbms({"commit"});
                EXPECT_EQ(customers(), customers_then);
                EXPECT_EQ(orders(), orders_then);
            } else {
                ASSERT_NO_FATAL_FAILURE(
                    refused_for_the_orders_below(refusal, autocommit ? nullptr : "rollback", shown));
            }
            ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        }
    }

    // The first order given to the other customer while Ann is deleted, with her other order, on the form that shows
    // each order's owner: saved, or, where `refused`, refused before anything is written for the moved order.
    void move_an_order_away_from_her(bool refused, CalledFrom = {}) {
        open_window(orders_form_showing_their_owner(), "moving");
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("owner", 1, "2");
        ASSERT_EQ(sm_i_doccur("order_no", 2, 1), 1);
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        if (refused) {
            ASSERT_NO_FATAL_FAILURE(refused_for_the_orders_below(DM_TM_MOVED_ROWS_BELOW, "rollback", "|10"));
            EXPECT_EQ(values_of("owner"), "2");
        } else {
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 3));
            EXPECT_EQ(customers() + "|" + orders(), "2 Bea|10 2 P1 2,12 2 P1 5");
        }
    }

    // Closes the form, whatever it holds, and gives the tables back the customers and orders that they first held,
    // for the next case.
    void put_the_first_rows_back(CalledFrom = {}) {
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        dbms({"sql delete from orders", "sql delete from customer"});
        insert_the_first_rows();
        dbms({"commit"});
    }

    // The orders in the table, as "number customer product quantity" joined by commas.
    std::string orders() {
        run("global seen_no[9], seen_cust[9], seen_product[9](6), seen_quantity[9]");
        return rows_of("sql select order_no, cust_id, product, quantity from orders order by order_no",
                       {"seen_no", "seen_cust", "seen_product", "seen_quantity"});
    }
    // The form whose orders' quantity, a C type `typed` where one is named, is not written by their updates but found
    // in the WHERE of the updates and, with `in_delete_where`, of the deletes.
    void open_with_quantity_in_where(std::string_view typed, bool in_delete_where) {
        std::string form(orders_form);
        const std::string written =
            "column_name = \"quantity\"\nuse_in_select = true\nuse_in_insert = true\nuse_in_update = true";
        form.replace(form.find(written), written.size(),
                     (typed.empty() ? "" : "c_type = \"" + std::string(typed) + "\"\n") +
                         "column_name = \"quantity\"\nuse_in_select = true\nuse_in_insert = true\n"
                         "in_update_where = true" +
                         (in_delete_where ? "\nin_delete_where = true" : ""));
        open_window(form, "checked");
    }
    // The orders whose quantity is NULL (not a text), by number.
    std::string orders_without_quantity() {
        run("global none_no[9]");
        dbms({"alias none_no", "sql select order_no from orders where quantity is NULL order by order_no", "alias"});
        return values_of("none_no");
    }
    std::string customers() {
        run("global seen_id[9], seen_name[9](20)");
        dbms({"alias seen_id, seen_name", "sql select cust_id, name from customer order by cust_id", "alias"});
        return values_of("seen_id") + " " + values_of("seen_name");
    }
    // The form whose customers have a third member, the field `member` that `source` describes.
    void open_customer_form_with(const std::string& member, const std::string& source, const char* name) {
        std::string form(orders_form);
        const std::string members = "members = [\"cust_id\", \"name\"]";
        form.replace(form.find(members), members.size(), "members = [\"cust_id\", \"name\", \"" + member + "\"]");
        open_window("[[field]]\nname = \"" + member + "\"\n" + source + form, name);
    }
    // Ann alone in a customer table with a version column, first holding `first_version`, on a form that counts it.
    void open_versioned_customer(const std::string& first_version) {
        dbms({"sql drop table customer", "commit",
              "sql create table customer (cust_id int not null, name char(20), ver int)",
              "sql insert into customer values (1, 'Ann', " + first_version + ")", "commit"});
        open_customer_form_with("ver",
                                "line = 1\ncolumn = 0\nlength = 6\ncolumn_name = \"ver\"\nuse_in_select = true\n"
                                "use_in_update = true\nversion_column = true\nc_type = \"FT_INT\"\n",
                                "versioned");
    }
    // The version that the form counts on, and the one the table holds.
    std::string versions() {
        run("global kept_ver(6)");
        dbms({"alias kept_ver", "sql select ver from customer where cust_id = 1", "alias"});
        return values_of("ver") + " " + values_of("kept_ver");
    }
    // Ann's orders 10, 11, 13 and 14 in a table orders_v with a version column, the second and the fourth holding 5
    // and 7, on a form that counts it.
    void open_versioned_orders() {
        dbms({"sql create table orders_v (order_no int not null, cust_id int, product char(6), quantity int, ver int)",
              "sql insert into orders_v values (10, 1, 'P1', 2, NULL)",
              "sql insert into orders_v values (11, 1, 'P2', 1, 5)",
              "sql insert into orders_v values (13, 1, 'P1', 3, NULL)",
              "sql insert into orders_v values (14, 1, 'P2', 4, 7)", "commit"});
        std::string form(orders_form);
        const std::string members = "members = [\"order_no\", \"product\", \"quantity\"]";
        form.replace(form.find(members), members.size(),
                     "members = [\"order_no\", \"product\", \"quantity\", \"ver\"]");
        form.replace(form.find("table = \"orders\"\n"), 17, "table = \"orders_v\"\n");
        open_window(
            "[[field]]\nname = \"ver\"\nline = 2\ncolumn = 30\nlength = 6\nmax_occurrences = 6\ncolumn_name = \"ver\"\n"
            "use_in_select = true\nuse_in_update = true\nversion_column = true\nc_type = \"FT_INT\"\n" +
                form,
            "versioned");
    }
    int cursors() const {
        int count = 0;
        for (const cursor_rec* cursor = dm_current_engine->current_connection->cursors; cursor; cursor = cursor->next)
            ++count;
        return count;
    }

    // The form's hook, which does as `form_choices` say, on the table views named.
    static void hook_the_form(std::initializer_list<const char*> table_views = {"cust", "orders", "products"}) {
        hook(table_views, "form_hook", form_hook);
    }
    // Under autocommit, Ann selected on a form whose hook on every table view does as `choices` say.
    void select_ann_under_autocommit_on_a_form_that(FormChoices choices, CalledFrom = {}) {
        ASSERT_EQ(code_of("autocommit on"), 0);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        form_choices = choices;
        hook_the_form();
    }
    // A second connection, "d", beside the form's: on KDB to a database of its own.
    void declare_second_connection() {
        if (GetParam() == "Kdb") {
            dbms({"declare s connection with database='@system'", "sql create database notes", "close connection s",
                  "declare d connection with database='notes'"});
        } else {
            dbms({"declare d connection with " + login_of(GetParam())});
        }
    }

    // A second connection "d" on which the form's orders can be saved: to the form's database, or on KDB, which opens a
    // database that another connection writes for reading only, to a database of its own with the same orders.
    void declare_second_connection_with_the_orders(CalledFrom = {}) {
        if (GetParam() == "Kdb") {
            dbms({"declare s connection with database='@system'", "sql create database notes", "close connection s",
                  "declare d connection with database='notes'", "connection d",
                  "sql create table orders (order_no int not null, cust_id int, product char(6), quantity int)",
                  "sql insert into orders values (10, 1, 'P1', 2)", "sql insert into orders values (11, 1, 'P2', 1)",
                  "commit"});
        } else {
            dbms({"declare d connection with " + login_of(GetParam())});
        }
        dbms({"connection c"});
    }
    // Ann selected, and her first order given 4 and saved alone on d, the form's connection meanwhile: the form's
    // connection is then c again, and what the save wrote waits for d's commit.
    void save_anns_first_order_on_the_second_connection(CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(select_ann());
        dbms({"connection d"});
        sm_i_putfield("quantity", 1, "4");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 1));
        dbms({"connection c"});
    }

    // Orders 16 to 20 added to Ann's, on the current connection: the form shows six of her seven. The orders in the
    // table then.
    std::string give_ann_five_more_orders() {
        std::string all_orders = "10 1 P1 2,11 1 P2 1,12 2 P1 5";
        for (const char* number : {"16", "17", "18", "19", "20"}) {
            dbms({std::string("sql insert into orders values (") + number + ", 1, 'P1', 1)"});
            all_orders += std::string(",") + number + " 1 P1 1";
        }
        dbms({"commit"});
        return all_orders;
    }

    // Selects the first customer's row and orders, whatever they hold by now; the command's result.
    static int select_by_anns_number() {
        sm_i_putfield("cust_id", 1, "1");
        return sm_tm_command("select");
    }
    // Selects the first customer, with its orders and their prices.
    void select_ann() {
        ASSERT_EQ(select_by_anns_number(), 0) << last_message();
        EXPECT_EQ(values_of("name"), "Ann");
        EXPECT_EQ(values_of("order_no"), "10,11");
        EXPECT_EQ(values_of("product") + " " + values_of("price"), "P1,P2 3,7");
    }

    // The new mode, and a new customer, Cy, number 3, typed with a first order of the number `order_no`.
    void type_cy_in_the_new_mode(const char* order_no, CalledFrom = {}) {
        ASSERT_EQ(sm_tm_command("new"), 0) << last_message();
        sm_i_putfield("cust_id", 1, "3");
        sm_i_putfield("name", 1, "Cy");
        sm_i_putfield("order_no", 1, order_no);
        sm_i_putfield("product", 1, "P1");
        sm_i_putfield("quantity", 1, "1");
    }

    // Changes whose save the database refuses: Ann renamed and given, as her third, the other customer's order number.
    static void rename_ann_and_give_her_the_other_customers_order() {
        sm_i_putfield("name", 1, "Anna");
        put_new_order_of_taken_number();
    }

    // A save command that writes `count` rows without a word.
    void save_quietly(const char* command, int count, CalledFrom = {}) {
        messages.clear();
        ASSERT_EQ(sm_tm_command(command), 0) << last_message();
        EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), count);
        EXPECT_THAT(messages, testing::IsEmpty());
    }
    // The same save, which the application then commits.
    void save_and_commit(const char* command, int count, CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(save_quietly(command, count));
        dbms({"commit"});
    }
    // The first order's quantity changed, then saved as save_and_commit does: the table then holds the orders `rows`.
    void quantity_saved(const char* quantity, const char* command, int count, const std::string& rows,
                        CalledFrom = {}) {
        sm_i_putfield("quantity", 1, quantity);
        ASSERT_NO_FATAL_FAILURE(save_and_commit(command, count));
        EXPECT_EQ(orders(), rows);
    }

    // A save that application code hears in the middle of, as `code` says, on the table views named (none when it
    // says nothing): it writes `written` rows without a word or, with -1, is refused, saying `refusal` where one is
    // named. After what the application sends then, the table holds the orders `rows`.
    struct HeardSave {
        const char* command = "save";
        MidSaveCode code;
        std::vector<const char*> table_views = {"cust", "orders", "products"};
        int written = 0;
        const char* refusal = nullptr;
        const char* then = nullptr;
        std::string rows;
    };
    void save_heard(const HeardSave& save, CalledFrom = {}) {
        if (save.code.events.empty()) {
            mid_save_code = {};
        } else {
            hear_mid_save(save.table_views, save.code);
        }
        messages.clear();
        if (save.written < 0) {
            EXPECT_EQ(sm_tm_command(save.command), -1);
            EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
            if (save.refusal) {
                EXPECT_THAT(messages, testing::Contains(testing::HasSubstr(save.refusal)));
            }
        } else {
            ASSERT_NO_FATAL_FAILURE(save_quietly(save.command, save.written));
        }
        if (save.then) dbms({save.then});
        EXPECT_EQ(orders(), save.rows);
    }
    // Ann's first order saved alone on d, her second given 6 and saved as `first` says: the next save writes
    // `written_next` rows, after which the table holds both changes. The table is then as it was.
    void save_beside_the_second_connection(const HeardSave& first, int written_next, CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(save_anns_first_order_on_the_second_connection());
        sm_i_putfield("quantity", 2, "6");
        ASSERT_NO_FATAL_FAILURE(save_heard(first));
        ASSERT_NO_FATAL_FAILURE(
            save_heard({.written = written_next, .then = "commit", .rows = "10 1 P1 4,11 1 P2 6,12 2 P1 5"}));
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }

    // Ann's orders changed with the orders' hook writing `own` itself, and a save refused for a new order of the other
    // customer's number; the new order is then given 14, for the corrected save.
    void refused_with_own_row_then_given_14(const OwnRow& own, CalledFrom = {});

    // The end of a case: `command` writes `written` rows without a word and is committed, after which the table holds
    // the orders `rows`; then the first rows are put back.
    void save_and_put_the_first_rows_back(const char* command, int written, std::string rows, CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(
            save_heard({.command = command, .written = written, .then = "commit", .rows = std::move(rows)}));
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }

    // `command` refused, the message `refusal` about the table views `above` and `below` its only word; then `then`
    // (where one is named) ends the transaction. A failure tells what came instead.
    testing::AssertionResult refused_saying(const char* command, int refusal, const char* above, const char* below,
                                            const char* then = "rollback") {
        messages.clear();
        const int result = sm_tm_command(command);
        const std::vector<std::string> said = messages;
        const int ended = then ? dm_dbms(then) : 0;
        const std::string expected = format_text(sm_msg_get(refusal), above, below);
        if (result == -1 && said == std::vector{expected} && ended == 0) return testing::AssertionSuccess();
        testing::AssertionResult failure = testing::AssertionFailure();
        failure << '"' << command << "\" gave " << result << " saying " << testing::PrintToString(said)
                << ", not -1 saying \"" << expected << '"';
        if (ended != 0) failure << "; then \"" << then << "\" gave " << ended << ": " << last_message();
        return failure;
    }

    // A save of Ann's row refused for the orders below her, `refusal` its only message, writing nothing: after `then`
    // (where one is named) the tables hold the first rows, and the form shows `shown`, her number and her orders' as
    // "cust_id|order_no".
    void refused_for_the_orders_below(int refusal, const char* then, std::string_view shown, CalledFrom = {}) {
        EXPECT_TRUE(refused_saying("save", refusal, "cust", "orders", then));
        EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
        EXPECT_EQ(customers(), "1,2 Ann,Bea");
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
        EXPECT_EQ(values_of("cust_id") + "|" + values_of("order_no"), shown);
    }

    // The end of a case heard in the middle of its save: the save as `save` says, after which the table holds the
    // customers `customers_then`; then the code is forgotten and the first rows put back.
    void save_heard_and_put_the_first_rows_back(const HeardSave& save, std::string_view customers_then,
                                                CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(save_heard(save));
        EXPECT_EQ(customers(), customers_then);
        mid_save_code = {};
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }

    // The products' codes, as "P1,P2".
    std::string products() {
        run("global seen_code[9](6)");
        dbms({"alias seen_code", "sql select code from products order by code", "alias"});
        return values_of("seen_code");
    }
    // A save or a close that saves, refused at its first row after a hook on every table view sent `note` (by default
    // a new product, P9): as the save started, while the customer's row was deleted with her orders left on the form;
    // or at that row, an order, where the orders' hook then fails. The one refusal is told, and after the following
    // commit `left` (by default the products) answers `left_then`.
    void save_refused_at_its_first_row_after_a_hook_wrote(
        std::string_view left_then, const char* note = "sql insert into products values ('P9', 9)",
        const std::function<std::string()>& left = {}, CalledFrom = {}) {
        const char* const note_a_product = note;
        const std::string rows_below = format_text(sm_msg_get(DM_TM_ROWS_BELOW), "cust", "orders");
        const struct {
            const char* what;
            MidSaveCode code;
            std::function<void()> changing;
            std::string refusal;  // where one is named
        } cases[] = {
            {"her row deleted while her orders stay",
             {{TM_PRE_SAVE}, {note_a_product}},
             [] { ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1); },
             rows_below},
            {"the row's hook failing",
             {{TM_UPDATE}, {note_a_product}},
             [] {
                 sm_i_putfield("quantity", 1, "4");
                 get_tv("orders")->hook_function = [](int event) -> int {
                     mid_save_hook(event);
                     return event == TM_UPDATE ? TM_FAILURE : TM_PROCEED;
                 };
             },
             {}},
        };
        for (const auto& [what, heard, changing, refusal] : cases) {
            for (const char* const command : {"save", "close"}) {
                SCOPED_TRACE(std::string(command) + ", " + what);
                MidSaveCode code = heard;
                if (command == std::string_view("close")) {
                    // A close that chooses to save starts as a close.
                    if (code.events.front() == TM_PRE_SAVE) code.events.front() = TM_PRE_CLOSE;
                    code.close_action = TM_SAVE_ACTION;
                }
                ASSERT_NO_FATAL_FAILURE(select_ann());
                hear_mid_save({"cust", "orders", "products"}, code);
                ASSERT_NO_FATAL_FAILURE(changing());
                messages.clear();
                EXPECT_EQ(sm_tm_command(command), -1);
                EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
                EXPECT_TRUE(mid_save_code.sent);
                EXPECT_EQ(messages.size(), 1u) << last_message();
                if (!refusal.empty()) {
                    EXPECT_THAT(messages, testing::ElementsAre(refusal));
                }
                dbms({"commit"});
                EXPECT_EQ(left ? left() : products(), left_then);
                EXPECT_EQ(customers(), "1,2 Ann,Bea");
                EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
                mid_save_code = {};
                dbms({"sql delete from products where code = 'P9'", "commit"});
                ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
            }
        }
    }

    // Ann's orders changed on the form: her first given 4, her second deleted, and a new one, 13 of three P2, added.
    static void change_anns_orders() {
        sm_i_putfield("quantity", 1, "4");   // updated
        sm_i_doccur("order_no", 2, 1);       // deleted, with its product and quantity
        sm_i_putfield("order_no", 2, "13");  // inserted
        sm_i_putfield("product", 2, "P2");
        sm_i_putfield("quantity", 2, "3");
    }
    // What a hook sends to write one of those rows itself: the new order, the first given 4, the second deleted. And a
    // statement that the database refuses.
    static constexpr const char* insert_13 = "sql insert into orders values (13, 1, 'P2', 3)";
    static constexpr const char* update_10 = "sql update orders set quantity = 4 where order_no = 10";
    static constexpr const char* delete_11 = "sql delete from orders where order_no = 11";
    static constexpr const char* failing_statement = "sql update no_such_table set quantity = 4";
    // A hook on `table_view` that, at `event`, sends `statement`, then the failing one, and asks to check one row.
    struct FailingAfter {
        int event;
        const char* statement;
    };
    static inline FailingAfter failing_after{};
    static void hook_failing_after(const char* table_view, int event, const char* statement) {
        failing_after = {event, statement};
        hook({table_view}, "failing_hook", [](int heard) -> int {
            if (heard != failing_after.event) return TM_PROCEED;
            dm_dbms(failing_after.statement);
            dm_dbms(failing_statement);
            return TM_CHECK_ONE_ROW;
        });
    }
    static void unhook(const char* table_view) {
        get_tv(table_view)->hook_function = nullptr;
        get_tv(table_view)->hook_name.clear();
    }
    // With the orders' hook gone, the corrected save is done without a word, and the table holds order 13 once.
    void corrected_save_holds_order_13_once(CalledFrom = {}) {
        unhook("orders");
        messages.clear();
        EXPECT_EQ(sm_tm_command("save"), 0) << last_message();
        EXPECT_THAT(messages, testing::IsEmpty());
        run("global seen_thirteen[9]");
        EXPECT_EQ(rows_of("sql select order_no from orders where order_no = 13", {"seen_thirteen"}), "13");
    }

    // Orders over their lines, each line keyed by its order's number (joined from the order) and its own number.
    void open_lines_keyed_by_order() {
        const std::string key = GetParam() == "Kdb" ? "" : ", primary key (order_no, line_no)";
        dbms({"sql create table lines (line_no int not null, order_no int not null, item char(6)" + key + ")",
              "commit"});
        open_window(order_lines_form("\"order_no\", \"line_no\"") + std::string(orders_form), "lined_by_order");
    }
    // Lines 100 and 101 below order 10, 101 below order 11; Ann selected, her first order's lines on the form.
    void put_lines_below_two_orders(CalledFrom = {}) {
        dbms({"sql delete from lines", "sql insert into lines values (100, 10, 'A')",
              "sql insert into lines values (101, 10, 'B')", "sql insert into lines values (101, 11, 'C')", "commit"});
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(values_of("line_no") + " " + values_of("item"), "100,101 A,B");
    }
    // Order 10's quantity changed and a line typed below it with no number, on the form of order_10_on_the_form (the
    // lines numbered by a nullable column): the save is refused for the line, writing nothing, and after `then` (where
    // one is named) the tables hold what they held.
    void line_with_no_number_refused(const char* then, CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(order_10_on_the_form("\"order_no\", \"line_no\"", "unnumbered_line"));
        sm_i_putfield("quantity", 1, "4");
        sm_i_putfield("item", 3, "X");
        EXPECT_TRUE(refused_saying("save", DM_TM_KEY_EMPTY, "lines", "line_no", then));
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
        EXPECT_EQ(lines_by_order(), "10 100 A,10 101 B");
    }
    // The pairs as "a b note", by their numbers or in the `order` named.
    std::string pairs(std::string_view order = "a, b") {
        run("global seen_a[9], seen_b[9], seen_pair_note[9](6)");
        return rows_of("sql select a, b, note from pairs order by " + std::string(order),
                       {"seen_a", "seen_b", "seen_pair_note"});
    }
    // Pairs (1, 1) and (1, 2) on a form that knows them by both numbers, its keys updated: the first pair's note
    // changed, the second given the first number 3 and its second number emptied. The save is refused for the second
    // pair's empty number, writing nothing, and after `then` (where one is named) the table holds what it held.
    // Pairs over the table pairs (a int not null, b int, note), which holds `rows` ("(1, 1, 'x')" each), on a form in
    // a window named `name` that knows them by both numbers, sorted by the second, and writes their notes on update,
    // their numbers too where `numbers_written`.
    void open_pairs(std::initializer_list<const char*> rows, const char* name, bool numbers_written) {
        dbms({"sql create table pairs (a int not null, b int, note char(6))"});
        for (const char* row : rows) dbms({std::string("sql insert into pairs values ") + row});
        dbms({"commit"});
        const std::string_view number = numbers_written ? form_written : form_kept;
        open_pairs_form(name, number, number);
    }
    // The form of open_pairs, whose numbers' members have the uses `first` and `second`.
    void open_pairs_form(const char* name, std::string_view first, std::string_view second) {
        const auto field = [](const char* name, int at, std::string_view uses) {
            return format_text(
                "[[field]]\nname = \"%s\"\nline = 0\ncolumn = %d\nlength = 6\nmax_occurrences = 4\n"
                "column_name = \"%s\"\n%s",
                name, at, name, std::string(uses).c_str());
        };
        open_window(field("a", 0, first) + field("b", 8, second) + field("note", 16, form_written) +
                        "[[table_view]]\nname = \"pairs\"\nmembers = [\"a\", \"b\", \"note\"]\ntable = \"pairs\"\n"
                        "primary_key = [\"a\", \"b\"]\nupdatable = true\nsort_widgets = [\"b asc\"]\n",
                    name);
    }
    void pair_renumbered_with_an_empty_number_refused(const char* then, CalledFrom = {}) {
        open_pairs({"(1, 1, 'x')", "(1, 2, 'y')"}, "pairs", true);
        ASSERT_NO_FATAL_FAILURE(update_keys());
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        ASSERT_EQ(pairs(), "1 1 x,1 2 y");
        sm_i_putfield("note", 1, "z");
        sm_i_putfield("a", 2, "3");
        sm_i_putfield("b", 2, "");
        EXPECT_TRUE(refused_saying("save", DM_TM_KEY_EMPTY, "pairs", "b", then));
        EXPECT_EQ(pairs(), "1 1 x,1 2 y");
    }
    // Lines 100 and 101 below order 10, and the line `more` ("(110, 11, 'C')") where there is one; the lines keyed by
    // `key` below the orders in a new window named `name`, and Ann selected, her order 10's lines on the form.
    void order_10_on_the_form(const char* key, const std::string& name, const char* more = nullptr, CalledFrom = {}) {
        dbms({"sql delete from lines", "sql insert into lines values (100, 10, 'A')",
              "sql insert into lines values (101, 10, 'B')"});
        if (more) dbms({std::string("sql insert into lines values ") + more});
        dbms({"commit"});
        open_window(order_lines_form(key) + std::string(orders_form), name.c_str());
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(values_of("line_no"), "100,101");
    }
    // Saves `written` rows, after which the orders read `orders_kept` and the lines `lines_kept` (as lines_by_order
    // gives them), and puts the first rows back.
    void saved_as(int written, const std::string& orders_kept, const char* lines_kept, CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", written));
        EXPECT_EQ(orders(), orders_kept);
        EXPECT_EQ(lines_by_order(), lines_kept);
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
    // Ann selected, with order 10's lines below where the row asks for them, in a window named `name`; the row
    // then emptied.
    void show_ann_and_empty(const EmptiedRow& row, const std::string& name, CalledFrom = {}) {
        dbms({"sql create table lines (line_no int not null, order_no int not null, item char(6))", "commit"});
        if (row.below_lines) {
            ASSERT_NO_FATAL_FAILURE(order_10_on_the_form("\"order_no\", \"line_no\"", name));
        } else {
            open_window(orders_form, name);
            ASSERT_NO_FATAL_FAILURE(select_ann());
        }
        ASSERT_NO_FATAL_FAILURE(row.emptying());
    }
    std::string lines_by_order() {
        run("global seen_order[9], seen_line[9], seen_item[9](6)");
        return rows_of("sql select order_no, line_no, item from lines order by order_no, line_no",
                       {"seen_order", "seen_line", "seen_item"});
    }
    // The lines keyed by `key` below the orders (order_lines_form), in a window of its own named `name`, in the mode
    // of `mode` with the customers asked for by a number that finds nobody.
    void open_lines_finding_nobody(const char* key, const std::string& name, const char* mode, CalledFrom = {}) {
        open_window(order_lines_form(key) + std::string(orders_form), name.c_str());
        sm_i_putfield("cust_id", 1, "9");
        ASSERT_EQ(sm_tm_command(mode), 0) << last_message();
    }
    // A line typed at `occurrence` of the lines.
    static void type_line(int occurrence, const char* number, const char* item) {
        sm_i_putfield("line_no", occurrence, number);
        sm_i_putfield("item", occurrence, item);
    }
    // Saves `written` rows with order 13 of 3 of P2 among them and `lines` below it, then puts the tables back.
    void save_order_13_with_its_lines(int written, const char* lines, CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", written));
        EXPECT_THAT(orders(), testing::HasSubstr("13 3 P2 3"));
        EXPECT_EQ(lines_by_order(), lines);
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        dbms({"sql delete from lines", "commit"});
    }

    // Ann's first order given 4 and saved alone, which leaves the commit to the application: its rollback takes the
    // change back.
    void save_anns_first_order_alone_and_roll_back(CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("quantity", 1, "4");
        ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
        dbms({"rollback"});
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
    }
    // Ann's orders changed, saved alone and rolled back: the next save writes all three rows again, and once they are
    // committed, a rollback leaves nothing to write.
    void save_orders_roll_back_and_save_again(CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(select_ann());
        change_anns_orders();
        ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
        EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 3);
        dbms({"rollback"});
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");

        ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", 3));
        EXPECT_EQ(orders(), "10 1 P1 4,12 2 P1 5,13 1 P2 3");

        dbms({"rollback"});
        ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
        EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
    }

    // Saves the orders alone again after a rollback, which writes three rows without a word, and commits: the table
    // then holds `expected`.
    void save_three_orders_again_and_commit(const std::string& expected) {
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", 3));
        EXPECT_EQ(orders(), expected);
    }
    // Ann's first order given 4 and saved alone; then, unsaved, a new first row (order 15, one P2) and order 11
    // deleted.
    void save_anns_first_order_and_move_her_rows() {
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("quantity", 1, "4");
        ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
        sm_i_ioccur("order_no", 1, 1);
        sm_i_putfield("order_no", 1, "15");
        sm_i_putfield("product", 1, "P2");
        sm_i_putfield("quantity", 1, "1");
        sm_i_doccur("order_no", 3, 1);
    }

    // After a save refused for the number of the other customer's order, given as Ann's third: a free number is
    // enough, and the save writes the renamed Ann and the new order, without a word.
    void correct_the_third_order_and_save() {
        sm_i_putfield("order_no", 3, "14");
        messages.clear();
        ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
        EXPECT_EQ(customers(), "1,2 Anna,Bea");
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5,14 1 P2 1");
        EXPECT_THAT(messages, testing::IsEmpty());
    }
};

INSTANTIATE_TEST_SUITE_P(On, CommandsOnDatabases, testing::Values("Kdb", "Sqlite", "Postgres", "PostgresDeclareFetch"),
                         [](const auto& row) { return row.param; });

// The stores that commit each statement unless told otherwise (KDB commits only when told to).
class CommandsUnderAutocommit : public CommandsOnDatabases {};
INSTANTIATE_TEST_SUITE_P(On, CommandsUnderAutocommit, testing::Values("Sqlite", "Postgres", "PostgresDeclareFetch"),
                         [](const auto& row) { return row.param; });

// The store whose columns may compare under a collation that ignores case and accents.
class CommandsOnALooseCollation : public CommandsOnDatabases {};
INSTANTIATE_TEST_SUITE_P(On, CommandsOnALooseCollation, testing::Values("Postgres"),
                         [](const auto& row) { return row.param; });

// The stores whose database keeps code of its own: functions and procedures.
class CommandsWithStoredCode : public CommandsOnDatabases {};
INSTANTIATE_TEST_SUITE_P(On, CommandsWithStoredCode, testing::Values("Postgres", "PostgresDeclareFetch"),
                         [](const auto& row) { return row.param; });

// The store that can check a key only at the commit.
class CommandsCheckingAtTheCommit : public CommandsOnDatabases {};
INSTANTIATE_TEST_SUITE_P(On, CommandsCheckingAtTheCommit, testing::Values("Postgres"),
                         [](const auto& row) { return row.param; });

// A store whose server can end a connection.
class CommandsOnAServer : public CommandsOnDatabases {};
INSTANTIATE_TEST_SUITE_P(On, CommandsOnAServer, testing::Values("Postgres"), [](const auto& row) { return row.param; });

// The stores where one connection may write while another holds uncommitted rows (SQLite makes the writer wait).
class CommandsBesideAnotherWriter : public CommandsOnDatabases {};
INSTANTIATE_TEST_SUITE_P(On, CommandsBesideAnotherWriter, testing::Values("Kdb", "Postgres", "PostgresDeclareFetch"),
                         [](const auto& row) { return row.param; });

// The store where two connections may write the same rows without waiting for each other: on KDB the second has a
// database of its own.
class CommandsBesideAWriterOfTheSameRows : public CommandsOnDatabases {};
INSTANTIATE_TEST_SUITE_P(On, CommandsBesideAWriterOfTheSameRows, testing::Values("Kdb"),
                         [](const auto& row) { return row.param; });

// The store that writes an empty number as 0, rather than refusing it as NULL in a column that takes none.
class CommandsWritingEmptyNumbersAsZero : public CommandsOnDatabases {};
INSTANTIATE_TEST_SUITE_P(On, CommandsWritingEmptyNumbersAsZero, testing::Values("Kdb"),
                         [](const auto& row) { return row.param; });

// The store on which a second connection reaches a database of its own, whose tables may share the form's names.
class CommandsOnTwoDatabases : public CommandsOnDatabases {};
INSTANTIATE_TEST_SUITE_P(On, CommandsOnTwoDatabases, testing::Values("Kdb"), [](const auto& row) { return row.param; });

// The stores whose commits leave the new mode standing (a declared cursor's commit ends it).
class CommandsKeepingTheNewMode : public CommandsOnDatabases {};
INSTANTIATE_TEST_SUITE_P(On, CommandsKeepingTheNewMode, testing::Values("Kdb", "Sqlite", "Postgres"),
                         [](const auto& row) { return row.param; });

// The stores whose commit can be refused and then tried again: SQLite's while another connection reads, which leaves
// the transaction standing, and PostgreSQL's for a key that it checks at the commit, which undoes the transaction.
class CommandsRetryingARefusedCommit : public CommandsOnDatabases {
protected:
    CommandsRetryingARefusedCommit() {
        if (GetParam() == "Sqlite") {
            // The form's connection waits for the reader only briefly.
            const std::string login = login_of("Sqlite") + ", conn_string='Timeout=100'";
            dbms({"close connection c", "declare c connection with " + login, "declare reader connection with " + login,
                  "connection c"});
        } else {
            dbms({"sql alter table orders drop constraint orders_pkey",
                  "sql alter table orders add primary key (order_no) deferrable initially deferred", "commit"});
        }
    }
};
INSTANTIATE_TEST_SUITE_P(On, CommandsRetryingARefusedCommit, testing::Values("Sqlite", "Postgres"),
                         [](const auto& row) { return row.param; });

// The store's driver made to leave autocommit to the database manager, which then commits after each statement, as it
// does for a driver library that keeps no autocommit of its own; that commit is refused while `refuse_commits` is set.
bool refuse_commits = false;
support_routine store_routine = nullptr;
// While it holds a count, the questions (SELECTs) that the store is given to prepare.
std::optional<int> questions_asked;
int committing_each_statement(int operation) {
    if (questions_asked && operation == DM_OP_PREPARE) {
        const auto* const statement = static_cast<const char*>(dm_current_engine->parameters.object);
        if (statement && starts_with_caseless(statement, "select")) ++*questions_asked;
    }
    if (operation != DM_OP_COMMIT_STATEMENT) return store_routine(operation);
    return refuse_commits ? DM_DRIVER_FAILED : store_routine(DM_OP_COMMIT);
}

class CommandsUnderTheDatabaseManagersAutocommit : public CommandsOnDatabases {
protected:
    CommandsUnderTheDatabaseManagersAutocommit() : engine_(*dm_current_engine), flags_(engine_.flags) {
        store_routine = std::exchange(engine_.routine, committing_each_statement);
        engine_.flags &= ~DM_ENGINE_OWN_AUTOCOMMIT;
        engine_.autocommit = true;
    }
    ~CommandsUnderTheDatabaseManagersAutocommit() override {
        engine_.routine = store_routine;
        engine_.flags = flags_;
        engine_.autocommit = false;
        refuse_commits = false;
    }

    // The save is refused before it runs, its key finding two tags, and both tags stay as they were.
    void expect_refused_with_both_tags_kept() {
        messages.clear();
        EXPECT_EQ(sm_tm_command("save"), -1);
        EXPECT_THAT(messages, testing::Contains(sm_msg_get(DM_TM_ONE_ROW)));
        run("global kept_qty[9]");
        EXPECT_EQ(rows_of("sql select qty from tags order by qty", {"kept_qty"}), "1,2");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }

private:
    engine_rec& engine_;
    const int flags_;
};
INSTANTIATE_TEST_SUITE_P(On, CommandsUnderTheDatabaseManagersAutocommit, testing::Values("Kdb", "Sqlite", "Postgres"),
                         [](const auto& row) { return row.param; });

TEST_P(CommandsOnDatabases, OneSaveWritesTheMasterAndItsDetailsInOneCommit) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("name", 1, "Anna");  // the master changed
    change_anns_orders();              // and its details
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 4);
    EXPECT_EQ(customers(), "1,2 Anna,Bea");
    EXPECT_EQ(orders(), "10 1 P1 4,12 2 P1 5,13 1 P2 3");
    EXPECT_THAT(messages, testing::IsEmpty());

    // A data source whose commits close cursors ends the save in the initial mode; the others keep the mode.
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), GetParam() == "PostgresDeclareFetch" ? TM_INITIAL_MODE : TM_UPDATE_MODE);

    // Nothing is left to write, and finishing leaves no cursor open.
    if (GetParam() != "PostgresDeclareFetch") {
        EXPECT_EQ(sm_tm_command("save"), 0) << last_message();
        EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
    }
    EXPECT_EQ(sm_tm_command("finish"), 0) << last_message();
    EXPECT_EQ(cursors(), 0);
}

TEST_P(CommandsOnDatabases, ARefusedRowUndoesTheWholeSaveWhichSucceedsOnceCorrected) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    rename_ann_and_give_her_the_other_customers_order();
    messages.clear();
    EXPECT_EQ(sm_tm_command("save"), -1);
    // KDB keeps no keys apart, so its model finds the duplicate and says so; a server refuses the row, the database
    // manager reports it and the command ends with its own message.
    if (GetParam() == "Kdb") {
        EXPECT_THAT(messages, testing::ElementsAre(
                                  "Duplicate Key Found in Table View orders When Inserting or Updating Occurrence 3"));
    } else {
        EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr("Error executing statement"),
                                                   "The transaction command has failed."));
    }
    EXPECT_EQ(customers(), "1,2 Ann,Bea");
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");

    // The changes are still pending: correcting the row is enough.
    correct_the_third_order_and_save();
}

// A quantity typed with letters is never kept as some other number. Where the database keeps numbers only (KDB,
// PostgreSQL) the whole save is refused, saying why, and the typed text stays on the form to be corrected; SQLite keeps
// the text as typed. Blanks around a number are no part of it.
TEST_P(CommandsOnDatabases, AQuantityThatIsNoNumberIsRefusedOrKeptAsTypedNeverAsAnotherNumber) {
    const bool keeps_texts = GetParam() == "Sqlite";
    const char* const why = GetParam() == "Kdb" ? "should be a number is not one" : "22P02";
    for (const std::string typed : {"two", "4x"}) {
        SCOPED_TRACE(typed);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("quantity", 1, typed.c_str());
        sm_i_putfield("name", 1, "Anna");
        if (keeps_texts) {
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 2));
            EXPECT_EQ(orders(), "10 1 P1 " + typed + ",11 1 P2 1,12 2 P1 5");
        } else {
            messages.clear();
            EXPECT_EQ(sm_tm_command("save"), -1);
            EXPECT_THAT(messages, testing::ElementsAre(testing::AllOf(testing::HasSubstr("Error executing statement"),
                                                                      testing::HasSubstr(why)),
                                                       "The transaction command has failed."));
            EXPECT_EQ(values_of("quantity"), typed + ",1");
            EXPECT_EQ(customers(), "1,2 Ann,Bea");
            EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");

            ASSERT_NO_FATAL_FAILURE(quantity_saved(" 3 ", "save", 2, "10 1 P1 3,11 1 P2 1,12 2 P1 5"));
        }
        EXPECT_EQ(customers(), "1,2 Anna,Bea");
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// Under autocommit a save is still one transaction: a refused row leaves every row as it was, the corrected save
// writes all of them, and autocommit goes on afterwards.
TEST_P(CommandsOnDatabases, UnderAutocommitARefusedRowStillUndoesTheWholeSave) {
    const bool autocommits = GetParam() != "Kdb";  // KDB commits only when told to
    EXPECT_EQ(code_of("autocommit on"), autocommits ? 0 : DM_NOTSUPPORTED);
    ASSERT_NO_FATAL_FAILURE(select_ann());
    rename_ann_and_give_her_the_other_customers_order();
    EXPECT_EQ(sm_tm_command("save"), -1);
    EXPECT_EQ(customers(), "1,2 Ann,Bea");
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");

    ASSERT_NO_FATAL_FAILURE(correct_the_third_order_and_save());
    dbms({"sql delete from orders where order_no = 14", "rollback"});
    EXPECT_EQ(orders(), autocommits ? "10 1 P1 2,11 1 P2 1,12 2 P1 5" : "10 1 P1 2,11 1 P2 1,12 2 P1 5,14 1 P2 1");
}

// The same after a save of one table view, which leaves its save cursor for the next save.
TEST_P(CommandsOnDatabases, UnderAutocommitASaveAfterASaveOfOneTableViewIsStillOneTransaction) {
    const bool autocommits = GetParam() != "Kdb";
    EXPECT_EQ(code_of("autocommit on"), autocommits ? 0 : DM_NOTSUPPORTED);
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("quantity", 1, "4");
    ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
    if (!autocommits) dbms({"commit"});
    EXPECT_EQ(orders(), "10 1 P1 4,11 1 P2 1,12 2 P1 5");

    rename_ann_and_give_her_the_other_customers_order();
    EXPECT_EQ(sm_tm_command("save"), -1);
    EXPECT_EQ(customers(), "1,2 Ann,Bea");
    EXPECT_EQ(orders(), "10 1 P1 4,11 1 P2 1,12 2 P1 5");
}

// What a save of one table view wrote counts as fetched: a row it inserted is updated by the next save, and a later
// full save writes only what changed since. Under autocommit it is committed at its end.
TEST_P(CommandsOnDatabases, WhatASaveOfOneTableViewWroteIsNotWrittenAgain) {
    const bool autocommits = GetParam() != "Kdb";
    EXPECT_EQ(code_of("autocommit on"), autocommits ? 0 : DM_NOTSUPPORTED);
    ASSERT_NO_FATAL_FAILURE(select_ann());
    change_anns_orders();
    ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 3);
    if (autocommits) dbms({"rollback"});  // undoes nothing
    EXPECT_EQ(orders(), "10 1 P1 4,12 2 P1 5,13 1 P2 3");

    sm_i_putfield("quantity", 2, "9");
    ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 1);

    messages.clear();
    sm_i_putfield("name", 1, "Anna");
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 1);
    EXPECT_EQ(customers(), "1,2 Anna,Bea");
    EXPECT_EQ(orders(), "10 1 P1 4,12 2 P1 5,13 1 P2 9");
    EXPECT_THAT(messages, testing::IsEmpty());
}

// A clear in the update mode counts as the user's change of every row it empties: the next save deletes each of them,
// also the orders scrolled off the one row that shows them, whichever way the arrays are cleared, and nothing else.
TEST_P(CommandsOnDatabases, ASaveAfterAClearDeletesEveryRowTheClearEmptied) {
    const struct {
        const char* command;
        int fast_clear;
        int written;
        const char* customers;
    } cases[] = {
        {"clear", 9999, 3, "2 Bea"},
        {"clear", 1, 3, "2 Bea"},
        {"clear orders", 9999, 2, "1,2 Ann,Bea"},
        {"clear cust", 9999, 3, "2 Bea"},
    };
    for_each_case(
        cases,
        [](const auto& clear) {
            return std::string(clear.command) + ", fast clear " + std::to_string(clear.fast_clear);
        },
        [this](const auto& clear) {
            const int fast_clear = dm_set_tm_clear_fast(clear.fast_clear);
            const ScopeExit restore([fast_clear] { dm_set_tm_clear_fast(fast_clear); });
            ASSERT_NO_FATAL_FAILURE(select_ann());
            ASSERT_EQ(sm_tm_command(clear.command), 0) << last_message();
            EXPECT_EQ(values_of("order_no") + "|" + values_of("product"), "|");
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", clear.written));
            EXPECT_EQ(customers(), clear.customers);
            EXPECT_EQ(orders(), "12 2 P1 5");

            ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        });
}

// A row whose emptied key a save deleted holds no row of the database any more: what is typed at its place, the key
// typed back or a new line, is inserted by the next save. So after a whole save, and after a save of the orders alone
// that the application commits, or before that commit, by a save in the same transaction. After a save of the orders
// alone that the application rolls back, the database holds the row again, and what is typed compares with the row as
// it was. Before, the place still counted as holding a fetched row, and what was typed there was saved as a key changed
// from the empty one: its DELETE found no row, and the save was refused with "No row was found.". (A whole save on a
// source whose commits close cursors ends in the initial mode, which saves nothing more.)
TEST_P(CommandsKeepingTheNewMode, WhatIsTypedAtThePlaceOfARowDeletedForItsEmptiedKeyIsSavedAsANewRow) {
    int forms = 0;
    for_each_case(
        emptied_rows, [](const EmptiedRow& row) { return row.what; },
        [&](const EmptiedRow& row) {
            for (const SaveOfAnEmptiedRow& save : saves_of_an_emptied_row) {
                SCOPED_TRACE(save.what);
                ASSERT_NO_FATAL_FAILURE(show_ann_and_empty(row, "emptied" + std::to_string(++forms)));
                ASSERT_EQ(sm_tm_command(save.command), 0) << last_message();
                if (save.then) dbms({save.then});
                row.typing();
                ASSERT_NO_FATAL_FAILURE(
                    saved_as(save.given_back ? row.written_again : 1, "10 1 P1 2,11 1 P2 1,12 2 P1 5", row.lines_then));
                dbms({"sql drop table lines", "commit"});
            }
        });
}

// A row whose emptied key a save deleted, then deleted from the form: the database holds no row of it, and the next
// save sends nothing for it. Before, the form's deleted row was deleted again by its empty key, and the save was
// refused with "No row was found.". (Where a rollback gave the row back, the next test has it deleted again.)
TEST_P(CommandsKeepingTheNewMode, ARowDeletedForItsEmptiedKeyThenFromTheFormIsNotDeletedAgain) {
    for (const SaveOfAnEmptiedRow& save : saves_of_an_emptied_row) {
        if (save.given_back) continue;
        SCOPED_TRACE(save.what);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("order_no", 1, "");
        ASSERT_NO_FATAL_FAILURE(save_quietly(save.command, 1));
        if (save.then) dbms({save.then});
        ASSERT_EQ(sm_i_doccur("order_no", 1, 1), 1);
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 0));
        EXPECT_EQ(orders(), "11 1 P2 1,12 2 P1 5");
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// A row whose emptied key a save of one table view deleted, then deleted from the form, before the application ends
// the transaction: after a rollback the database holds the row again, and the next save deletes it. Before, once such
// a row no longer counted as fetched, a rollback gave the form no deleted row of it, and it stayed in the table.
TEST_P(CommandsOnDatabases, ARowDeletedForItsEmptiedKeyThenFromTheFormIsDeletedAgainAfterARollback) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("order_no", 1, "");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 1));
    ASSERT_EQ(sm_i_doccur("order_no", 1, 1), 1);
    dbms({"rollback"});
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
    EXPECT_EQ(orders(), "11 1 P2 1,12 2 P1 5");
}

// A key the database makes, neither inserted nor updated, placed before the columns that are: clearing it first does
// not lose the rows' keys, and the save deletes each order the clear emptied.
TEST_P(CommandsOnDatabases, AClearDeletesTheRowsByAKeyThatIsNeitherInsertedNorUpdated) {
    std::string form(orders_form);
    const std::string inserted = "column_name = \"order_no\"\nuse_in_select = true\nuse_in_insert = true\n";
    form.replace(form.find(inserted), inserted.size(), "column_name = \"order_no\"\nuse_in_select = true\n");
    open_window(form, "checked");
    for (const int fast_clear : {9999, 1}) {
        SCOPED_TRACE("fast clear " + std::to_string(fast_clear));
        const int previous = dm_set_tm_clear_fast(fast_clear);
        const ScopeExit restore([previous] { dm_set_tm_clear_fast(previous); });
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(sm_tm_command("clear orders"), 0) << last_message();
        EXPECT_EQ(values_of("order_no") + "|" + values_of("product"), "|");
        ASSERT_NO_FATAL_FAILURE(save_and_put_the_first_rows_back("save", 2, "12 2 P1 5"));
    }
}

// A note that wraps over the lines of its field is one value of the customer's row: clearing it with the rest deletes
// the customer once, by her key, whichever way the arrays are cleared.
TEST_P(CommandsOnDatabases, AClearDeletesARowWhoseWordWrappedNoteFillsSeveralLines) {
    dbms({"sql drop table customer", "commit",
          "sql create table customer (cust_id int not null, name char(20), note char(30))"});
    open_customer_form_with("note",
                            "line = 1\ncolumn = 0\nlength = 10\nmax_occurrences = 3\nword_wrap = true\n"
                            "column_name = \"note\"\nuse_in_select = true\nuse_in_update = true\n",
                            "noted");
    for (const int fast_clear : {9999, 1}) {
        SCOPED_TRACE("fast clear " + std::to_string(fast_clear));
        const int previous = dm_set_tm_clear_fast(fast_clear);
        const ScopeExit restore([previous] { dm_set_tm_clear_fast(previous); });
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        dbms({"sql update customer set note = 'calls before noon on weekdays' where cust_id = 1", "commit"});
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(sm_n_num_occurs("note"), 3);
        ASSERT_EQ(sm_tm_command("clear"), 0) << last_message();
        ASSERT_NO_FATAL_FAILURE(save_heard({.written = 3, .then = "commit", .rows = "12 2 P1 5"}));
        EXPECT_EQ(customers(), "2 Bea");
    }
}

// A customer cleared alone, or her row deleted, while her orders stay on the form, is not deleted: they would name a
// customer no longer there. The save is refused before any statement, also where the database keeps the orders' key
// to the customer, and writes nothing; the form keeps the change, and once the orders are cleared too, the save
// deletes all three rows. Where the database keeps the key, the form's link deletes the orders first, as it must there.
TEST_P(CommandsOnDatabases, ACustomerIsNotDeletedWhileHerOrdersStayOnTheForm) {
    if (GetParam().starts_with("Postgres")) {
        dbms({"sql alter table orders add foreign key (cust_id) references customer (cust_id)", "commit"});
        open_window(orders_form_deleting_orders_first(), "keyed");
    }
    const struct {
        const char* what;
        std::function<void()> removing;
    } cases[] = {
        {"cleared alone", [this] { ASSERT_EQ(sm_tm_command("clear cust tv_only"), 0) << last_message(); }},
        {"her row deleted", [] { ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1); }},
    };
    for (const auto& [what, removing] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_NO_FATAL_FAILURE(removing());
        ASSERT_NO_FATAL_FAILURE(refused_for_the_orders_below(DM_TM_ROWS_BELOW, "commit", "|10,11"));

        ASSERT_EQ(sm_tm_command("clear orders"), 0) << last_message();
        ASSERT_NO_FATAL_FAILURE(save_heard({.written = 3, .then = "commit", .rows = "12 2 P1 5"}));
        EXPECT_EQ(customers(), "2 Bea");
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// A customer whose orders the form shows, and deletes or gives her new number, but who has an order that it never
// fetched (it holds six), is neither deleted nor renumbered: with no key of the orders' to see to that one, it would go
// on naming a customer no longer there. The save is refused before it writes, and the form keeps the change. Before,
// her save went through and left the order behind.
TEST_P(CommandsOnDatabases, AnOrderThatTheFormNeverFetchedKeepsItsCustomerFromBeingDeletedOrRenumbered) {
    const std::string all_orders = give_ann_five_more_orders();
    const struct {
        const char* what;
        std::function<void()> changing;
        int refusal;
        const char* shown;
    } cases[] = {
        {"cleared", [this] { ASSERT_EQ(sm_tm_command("clear cust"), 0) << last_message(); }, DM_TM_ROWS_BELOW, "|"},
        {"her orders and her row deleted",
         [] {
             for (int row = 0; row < 6; ++row) ASSERT_EQ(sm_i_doccur("order_no", 1, 1), 1);
             ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
         },
         DM_TM_ROWS_BELOW, "|"},
        {"renumbered, her orders given her new number",
         [] {
             sm_i_putfield("cust_id", 1, "5");
             for (int row = 1; row <= 6; ++row) sm_i_putfield("owner", row, "5");
         },
         DM_TM_KEY_ROWS_BELOW, "5|10,11,16,17,18,19"},
    };
    open_window(orders_form_showing_their_owner(), "never_fetched");
    ASSERT_NO_FATAL_FAILURE(update_keys(true));
    for (const auto& [what, changing, refusal, shown] : cases) {
        SCOPED_TRACE(what);
        ASSERT_EQ(select_by_anns_number(), 0) << last_message();
        ASSERT_EQ(values_of("order_no"), "10,11,16,17,18,19");
        ASSERT_NO_FATAL_FAILURE(changing());
        EXPECT_TRUE(refused_saying("save", refusal, "cust", "orders"));
        EXPECT_EQ(customers() + "|" + orders(), "1,2 Ann,Bea|" + all_orders);
        EXPECT_EQ(values_of("cust_id") + "|" + values_of("order_no"), shown);
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// The orders form with room for both customers, in the order of their numbers, and for `listed` orders.
std::string form_listing_orders(int listed) {
    std::string form(orders_form);
    for (const std::string_view field : {"name = \"cust_id\"\n", "name = \"name\"\n"})
        form.insert(form.find(field) + field.size(), "max_occurrences = 2\n");
    const std::string six = "max_occurrences = 6";
    const std::string longer = "max_occurrences = " + std::to_string(listed);
    for (std::size_t at = form.find(six); at != std::string::npos; at = form.find(six, at + longer.size()))
        form.replace(at, six.size(), longer);
    const std::string_view key = "primary_key = [\"cust_id\"]\n";
    form.insert(form.find(key) + key.size(), "sort_widgets = [\"cust_id asc\"]\n");
    return form;
}

// Both customers on a form that lists a thousand and ten orders, all Ann's: Bea deleted beside them, and Ann deleted
// with every order of the list, each saved where the table holds no other order of hers, and refused where it holds one
// that the form never fetched. The question for such orders leaves out those that the form holds, which makes its size
// no longer grow with the list. Before, it bound a value for each, and SQLite, which nests its conditions no deeper
// than a thousand, refused it: both saves were refused as though orders stayed.
TEST_P(CommandsOnDatabases, CustomersBesideALongListOfOrdersAreDeletedUnlessAnOrderOffTheListNamesThem) {
    constexpr int listed = 1010;
    open_window(form_listing_orders(listed), "long_list");
    dbms({"sql delete from orders"});
    for (int order = 1; order <= listed; ++order)
        dbms({"sql insert into orders values (" + std::to_string(1000 + order) + ", 1, 'P1', 1)"});
    dbms({"commit"});
    const struct {
        const char* what;
        int customer;  // deleted, with her orders where she is Ann
        bool off_the_list;
        const char* left;
    } cases[] = {
        {"Bea beside the list", 2, false, "1 Ann"},
        {"Bea with an order of her own", 2, true, "1,2 Ann,Bea"},
        {"Ann with her list", 1, false, "2 Bea"},
        {"Ann with an order off her list", 1, true, "1,2 Ann,Bea"},
    };
    for (const auto& [what, customer, off_the_list, left] : cases) {
        SCOPED_TRACE(what);
        const std::string extra = customer == 1 ? "5000" : "13";
        if (off_the_list)
            dbms(
                {"sql insert into orders values (" + extra + ", " + std::to_string(customer) + ", 'P1', 1)", "commit"});
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        sm_i_putfield("cust_id", 1, "");
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        ASSERT_EQ(values_of("cust_id"), "1,2");
        ASSERT_EQ(sm_n_num_occurs("order_no"), listed);
        if (customer == 1) {
            ASSERT_EQ(sm_i_doccur("order_no", 1, listed), listed);
        }
        ASSERT_EQ(sm_i_doccur("cust_id", customer, 1), 1);
        if (off_the_list) {
            EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "cust", "orders"));
            EXPECT_EQ(customers(), left);
            dbms({"sql delete from orders where order_no = " + extra, "commit"});
            ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", customer == 1 ? listed + 1 : 1));
        EXPECT_EQ(customers(), left);
        run("global orders_left[1]");
        dbms({"alias orders_left", "sql select count(*) from orders", "alias"});
        EXPECT_EQ(values_of("orders_left"), customer == 1 ? "0" : std::to_string(listed));
        dbms({customer == 1 ? "sql insert into customer values (1, 'Ann')"
                            : "sql insert into customer values (2, 'Bea')",
              "commit"});
        if (customer == 1) {
            for (int order = 1; order <= listed; ++order)
                dbms({"sql insert into orders values (" + std::to_string(1000 + order) + ", 1, 'P1', 1)"});
            dbms({"commit"});
        }
    }
}

// Ann deleted with her list of sixty orders, in a table that no key keeps from holding a number twice: her list holds
// the number 1050 twice, across two of the groups of held rows that the question counts at a time, and she has order
// 5000 off the list. The save is refused for that order before it writes. Before, each group holding 1050 counted both
// of her orders 1050, which made up for order 5000: the question found no order off the list, and only the first
// DELETE of order 1050, which took both, stopped the save (where a hook lets that pass, order 5000 stayed naming her).
TEST_P(CommandsOnDatabases, ANumberThatTheListHoldsTwiceHidesNoOrderOffTheList) {
    constexpr int listed = 60;
    dbms({"sql drop table orders", "commit",
          "sql create table orders (order_no int not null, cust_id int, product char(6), quantity int)"});
    for (int order = 1; order < listed; ++order)
        dbms({"sql insert into orders values (" + std::to_string(1000 + order) + ", 1, 'P1', 1)"});
    dbms({"sql insert into orders values (1050, 1, 'P2', 1)", "sql insert into orders values (5000, 1, 'P1', 1)",
          "commit"});
    open_window(form_listing_orders(listed), "long_list");
    sm_i_putfield("cust_id", 1, "");
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    ASSERT_EQ(values_of("cust_id"), "1,2");
    ASSERT_EQ(sm_n_num_occurs("order_no"), listed);
    ASSERT_EQ(std::string(trim(sm_i_fptr("order_no", 50))) + " " + std::string(trim(sm_i_fptr("order_no", 51))),
              "1050 1050");

    ASSERT_EQ(sm_i_doccur("order_no", 1, listed), listed);
    ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
    EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "cust", "orders"));
    EXPECT_EQ(customers(), "1,2 Ann,Bea");
    run("global orders_left[1]");
    dbms({"alias orders_left", "sql select count(*) from orders", "alias"});
    EXPECT_EQ(values_of("orders_left"), "61");
}

// The question whether her orders hold rows beside those that the form holds, where it holds more than one statement
// leaves out, each held number once, though it is written two ways: the held number 1050 also written 01050, or the
// held product P1 also padded, which name the same rows where the column compares them so, and her order 5000 held
// by none. Before, the held keys were told apart by their texts, the rows named twice counted twice, and made up for
// order 5000: no row was found beyond those held.
TEST_P(CommandsOnDatabases, AValueHeldInTwoWritingsCountsOnceBesideTheRowsHeld) {
    dbms({"sql delete from orders"});
    for (int order = 1001; order <= 1060; ++order)
        dbms({"sql insert into orders values (" + std::to_string(order) + ", 1, 'P" + std::to_string(order) + "', 1)"});
    dbms({"sql insert into orders values (5000, 1, 'P5000', 1)", "commit"});
    const struct {
        const char* column;
        const char* held_again;  // the held value of order 1050, written otherwise
    } cases[] = {{"order_no", "01050"}, {"product", "P1050 "}};
    for (const auto& [column, held_again] : cases) {
        SCOPED_TRACE(column);
        JoinedTable held{"orders", {}, {}};
        const bool by_number = std::string_view(column) == "order_no";
        for (int order = 1001; order <= 1060; ++order) {
            const std::string value = (by_number ? "" : "P") + std::to_string(order);
            held.unless.push_back({{column, bound_literal(value)}});
        }
        held.unless.push_back({{column, bound_literal(held_again)}});
        const BoundColumn hers{"cust_id", bound_literal("1")};
        EXPECT_EQ(save_connection_holds_row_through(std::span(&held, 1), std::span(&hers, 1)), true);
    }
}

// The same where the two writings differ in case and accent, which the orders' product column, under a collation that
// ignores both, takes as one: the held product R1050 with an e acute after its R also written RE1050. Before, the two
// fell into two of the question's groups of held rows, the order named by both was counted twice, and it made up for
// order 5000.
TEST_P(CommandsOnALooseCollation, AValueHeldInTwoWritingsThatTheCollationTakesAsOneCountsOnce) {
    dbms({"autocommit on", "sql drop database if exists loose",
          "sql create database loose encoding 'WIN1252' lc_collate 'C' lc_ctype 'C' template template0",
          "autocommit off", "declare loose connection with " + login_of("Postgres") + ", conn_string='Database=loose'",
          "connection loose", "sql set client_encoding to 'WIN1252'",
          "sql create collation loose (provider = icu, locale = 'und-u-ks-level1', deterministic = false)",
          "sql create table orders (order_no int, cust_id int, product varchar(8) collate loose, quantity int)"});
    const auto product = [](int order) { return std::string("R\xE9") + std::to_string(order); };
    for (int order = 1001; order <= 1060; ++order) {
        dbms({"sql insert into orders values (" + std::to_string(order) + ", 1, '" + product(order) + "', 1)"});
    }
    dbms({"sql insert into orders values (5000, 1, '" + product(5000) + "', 1)", "commit"});
    JoinedTable held{"orders", {}, {}};
    for (int order = 1001; order <= 1060; ++order) held.unless.push_back({{"product", bound_literal(product(order))}});
    held.unless.push_back({{"product", bound_literal("RE1050")}});
    const BoundColumn hers{"cust_id", bound_literal("1")};
    EXPECT_EQ(save_connection_holds_row_through(std::span(&held, 1), std::span(&hers, 1)), true);
    dbms({"close connection loose", "connection c"});
}

// A held key's writings in other cases and accents give one plain text, read in the key's code page: Windows-1252's
// letters by their table; under Windows another code page's by the system's own mappings. Before, every code page's
// bytes were read as Windows-1252's: Windows-1250's small a with an ogonek as 1252's superscript one, its capital as
// the yen sign, so that a column which takes both for an a counted the key twice.
TEST(HeldKeys, AKeysWritingsInOtherCasesAndAccentsOfItsCodePageGiveOnePlainText) {
    const struct {
        unsigned code_page;
        std::vector<std::string> alike;
        std::string other;
    } cases[] = {
        {1252, {"resume", "R\xC9SUM\xC9", "r\xE9sum\xE9  ", "RESUME"}, "resumo"},
        {1252, {"gross", "GRO\xDF", "Gro\xDF"}, "gros"},
        {1252, {"oeuvre", "\x8CUVRE", "\x9Cuvre"}, "ouvre"},
#ifdef _WIN32
        {1250, {"aco", "\xA5\xC8\xD5", "\xB9\xE8\xF5", "A\xE8o"}, "1co"},
        {1251, {"\xC6\xD3\xCA", "\xE6\xF3\xEA", "\xC6\xF3\xEA"}, "ae\xF3\xEA"},
        {1253, {"\xE1", "\xC1", "\xDC", "\xA2"}, "a"},
#endif
    };
    for (const auto& [code_page, alike, other] : cases) {
        SCOPED_TRACE(std::to_string(code_page) + " " + alike.front());
        const std::optional<std::string> plain = held_key_plain_text(alike.front(), code_page);
        ASSERT_TRUE(plain.has_value());
        for (const std::string& writing : alike) EXPECT_EQ(held_key_plain_text(writing, code_page), plain) << writing;
        EXPECT_NE(held_key_plain_text(other, code_page), plain);
    }
    // The ANSI code page's own reading is Windows-1252's where that is the system's.
    EXPECT_EQ(held_key_plain_text("R\xC9SUM\xC9"), "resume");
}

// What an exit handler of the application's, called for each statement, sees in the count_result of both table views,
// once it has given the customers' its own value at its first call.
struct CountResultsSeen {
    std::vector<std::string> seen;
    bool given = false;
};
CountResultsSeen count_results_seen;

int see_count_results(const char*) {
    for (const char* const name : {"cust", "orders"}) {
        tm_table_view_rec* const record = get_tv(name);
        if (!record || !record->object) continue;
        count_results_seen.seen.emplace_back(tm_item_text(*record->object, DM_COUNT_RESULT).value_or("?"));
    }
    if (!std::exchange(count_results_seen.given, true))
        tm_item_set(*get_tv("cust")->object, DM_COUNT_RESULT, "its own");
    return 0;
}

// Ann deleted with her list of sixty orders, which the save's question for orders off the list counts in the current
// table view's count_result, the application's handler set for every statement: the handler never sees a count there,
// and the value that it sets there at the save's first statement stays. Before, it ran for the question's statements
// too, saw the count, and what it set there meanwhile was overwritten.
TEST_P(CommandsOnDatabases, AnExitHandlerNeitherSeesNorLosesTheCountResultThroughTheSavesQuestion) {
    constexpr int listed = 60;
    dbms({"sql delete from orders"});
    for (int order = 1; order <= listed; ++order)
        dbms({"sql insert into orders values (" + std::to_string(1000 + order) + ", 1, 'P1', 1)"});
    dbms({"commit"});
    open_window(form_listing_orders(listed), "long_list");
    sm_i_putfield("cust_id", 1, "");
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    ASSERT_EQ(sm_n_num_occurs("order_no"), listed);
    ASSERT_EQ(sm_i_doccur("order_no", 1, listed), listed);
    ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
    for (const char* const name : {"cust", "orders"}) tm_item_set(*get_tv(name)->object, DM_COUNT_RESULT, "mine");
    count_results_seen = {};
    install_functions(HookKind::control, {hook_row("see_count_results", see_count_results)});
    dbms({"onexit call see_count_results"});
    const ScopeExit no_handler([this] { dbms({"onexit"}); });
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", listed + 1));
    EXPECT_EQ(customers(), "2 Bea");
    ASSERT_FALSE(count_results_seen.seen.empty());
    EXPECT_THAT(count_results_seen.seen, testing::Each(testing::AnyOf("mine", "its own")));
    EXPECT_EQ(tm_item_text(*get_tv("cust")->object, DM_COUNT_RESULT), "its own");
    EXPECT_EQ(tm_item_text(*get_tv("orders")->object, DM_COUNT_RESULT), "mine");
}

// A customer's card, whose key is her number alone, which its table view takes from her row: the card deleted from the
// form with her and her orders is the only row that can name her, and the save deletes all four rows. Before, the
// card, which no key of its own told apart, counted as a row that the form never fetched and refused the save.
TEST_P(CommandsOnDatabases, ACardKeyedByHerNumberAloneIsDeletedWithHer) {
    dbms({"sql create table cards (cust_id int not null, points int)", "sql insert into cards values (1, 40)",
          "commit"});
    std::string form(orders_form);
    const std::string orders_view = "[[table_view]]\nname = \"orders\"";
    form.insert(form.find(orders_view),
                "[[table_view]]\nname = \"cards\"\nmembers = [\"points\"]\ntable = \"cards\"\n"
                "primary_key = [\"cust_id\"]\nupdatable = true\n\n");
    open_window(
        "[[field]]\nname = \"points\"\nline = 1\ncolumn = 0\nlength = 6\nmax_occurrences = 3\n"
        "column_name = \"points\"\nuse_in_select = true\nuse_in_insert = true\nuse_in_update = true\n\n"
        "[[field]]\nname = \"cards_link\"\ntype = \"link\"\nline = 9\ncolumn = 4\nlength = 1\n"
        "parent = \"cust\"\nchild = \"cards\"\nlink_type = \"PV_LNK_SEQUENTIAL\"\n"
        "relations = [\"cust_id cust_id join\"]\n\n" +
            form,
        "carded");
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_EQ(values_of("points"), "40");
    ASSERT_EQ(sm_i_doccur("points", 1, 1), 1);
    ASSERT_EQ(sm_tm_command("clear orders"), 0) << last_message();
    ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 4));
    run("global seen_card[9]");
    EXPECT_EQ(customers() + "|" + orders() + "|" + rows_of("sql select cust_id from cards", {"seen_card"}),
              "2 Bea|12 2 P1 5|");
}

// An order typed below a customer whose number was typed over, and not saved, goes to her under the number that the
// database holds her by, also where a clear of her orders had their lists built again. Before, the lists took the
// typed number, and a save of the orders alone wrote the new order for the other customer.
TEST_P(CommandsOnDatabases, AnOrderTypedBelowACustomerGivenAnotherNumberNotSavedIsHers) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("cust_id", 1, "2");
    ASSERT_EQ(sm_tm_command("clear orders"), 0) << last_message();
    ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 2));
    sm_i_putfield("order_no", 1, "13");
    sm_i_putfield("product", 1, "P1");
    sm_i_putfield("quantity", 1, "1");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", 1));
    EXPECT_EQ(orders(), "12 2 P1 5,13 1 P1 1");
}

// A new customer whose orders a save of the orders alone wrote under her number is not saved under another one
// typed over it: the orders would name a number that no customer has, while the form shows them hers. The save is
// refused before it writes anything, and saves her once her number is put back. Before, she was saved under the new
// number, her orders left under the old one, the save reporting success.
TEST_P(CommandsOnDatabases, ANewCustomerIsNotSavedUnderANumberOtherThanHerSavedOrdersName) {
    ASSERT_NO_FATAL_FAILURE(type_cy_in_the_new_mode("13"));
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", 1));
    sm_i_putfield("cust_id", 1, "4");
    EXPECT_TRUE(refused_saying("save", DM_TM_KEY_ROWS_BELOW, "cust", "orders", nullptr));
    EXPECT_EQ(customers(), "1,2 Ann,Bea");
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 3 P1 1");
    sm_i_putfield("cust_id", 1, "3");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
    EXPECT_EQ(customers() + "|" + orders(), "1,2,3 Ann,Bea,Cy|10 1 P1 2,11 1 P2 1,12 2 P1 5,13 3 P1 1");
}

// The same new customer is saved under the number typed over hers where the save also deletes her saved order (it is
// deleted from the form, or her orders are cleared), and an order only changed keeps the save refused: its UPDATE
// would leave it naming the old number.
TEST_P(CommandsOnDatabases, ANewCustomerIsSavedUnderANewNumberWhereTheSaveDeletesHerSavedOrder) {
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"deleted", [] { ASSERT_EQ(sm_i_doccur("order_no", 1, 1), 1); }},
        {"cleared", [this] { ASSERT_EQ(sm_tm_command("clear orders"), 0) << last_message(); }},
    };
    for (const auto& [road, then] : roads) {
        SCOPED_TRACE(road);
        ASSERT_NO_FATAL_FAILURE(type_cy_in_the_new_mode("13"));
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", 1));
        sm_i_putfield("cust_id", 1, "4");
        sm_i_putfield("quantity", 1, "2");
        EXPECT_TRUE(refused_saying("save", DM_TM_KEY_ROWS_BELOW, "cust", "orders", nullptr));
        ASSERT_NO_FATAL_FAILURE(then());
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 2));
        EXPECT_EQ(customers() + "|" + orders(), "1,2,4 Ann,Bea,Cy|10 1 P1 2,11 1 P2 1,12 2 P1 5");
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// A customer given another number while her orders stay on the form under her old one is not renumbered: they would
// go on naming a number that no customer has. Whether the number is saved as a DELETE and an INSERT or, where keys
// are updated, as her UPDATE, the save is refused before it writes her, and the form keeps the change. The same holds
// where her number is no key, customers being known by name, and her UPDATE writes it. It is saved once her orders go
// with her, once the form's own code gives them her new number in the save, or where the form shows each order's
// customer and the user gives them the new one.
TEST_P(CommandsOnDatabases, ACustomerIsNotRenumberedWhileHerOrdersStayOnTheFormUnderHerOldNumber) {
    const auto form_with = [](bool owners, bool known_by_name) {
        std::string form = owners ? orders_form_showing_their_owner() : orders_form_updating_her_number();
        if (known_by_name) {
            const std::string by_number = R"(primary_key = ["cust_id"])";
            form.replace(form.find(by_number), by_number.size(), R"(primary_key = ["name"])");
        }
        return form;
    };
    const struct {
        const char* what;
        bool key_update;
        bool owners;
        std::function<void()> correcting;
        MidSaveCode code;
        int written;
        const char* orders;
        bool known_by_name = false;
    } cases[] = {
        {"her orders cleared",
         false,
         false,
         [this] { ASSERT_EQ(sm_tm_command("clear orders"), 0) << last_message(); },
         {},
         3,
         "12 2 P1 5"},
        {"the form's code renumbering her orders, keys updated",
         true,
         false,
         [] {},
         {.events = {TM_PRE_SAVE}, .statements = {"sql update orders set cust_id = 5 where cust_id = 1"}},
         1,
         "10 5 P1 2,11 5 P2 1,12 2 P1 5"},
        {"the form's code renumbering her orders at her DELETE, keys updated",
         true,
         false,
         [] {},
         {.events = {TM_DELETE}, .statements = {"sql update orders set cust_id = 5 where cust_id = 1"}},
         1,
         "10 5 P1 2,11 5 P2 1,12 2 P1 5"},
        {"the form's code renumbering her orders",
         false,
         false,
         [] {},
         {.events = {TM_DELETE}, .statements = {"sql update orders set cust_id = 5 where cust_id = 1"}},
         1,
         "10 5 P1 2,11 5 P2 1,12 2 P1 5"},
        {"her orders given her new number",
         false,
         true,
         [] {
             sm_i_putfield("owner", 1, "5");
             sm_i_putfield("owner", 2, "5");
         },
         {},
         3,
         "10 5 P1 2,11 5 P2 1,12 2 P1 5"},
        {"known by name, her orders cleared",
         false,
         false,
         [this] { ASSERT_EQ(sm_tm_command("clear orders"), 0) << last_message(); },
         {},
         3,
         "12 2 P1 5",
         true},
        {"known by name, the form's code renumbering her orders",
         true,
         false,
         [] {},
         {.events = {TM_PRE_SAVE}, .statements = {"sql update orders set cust_id = 5 where cust_id = 1"}},
         1,
         "10 5 P1 2,11 5 P2 1,12 2 P1 5",
         true},
        {"known by name, her orders given her new number",
         false,
         true,
         [] {
             sm_i_putfield("owner", 1, "5");
             sm_i_putfield("owner", 2, "5");
         },
         {},
         3,
         "10 5 P1 2,11 5 P2 1,12 2 P1 5",
         true},
    };
    int forms = 0;
    for (const auto& renumbering : cases) {
        SCOPED_TRACE(renumbering.what);
        open_window(form_with(renumbering.owners, renumbering.known_by_name),
                    ("renumbered" + std::to_string(++forms)).c_str());
        ASSERT_EQ(sm_prop_set_int(PR_APPLICATION, PR_PRIMARY_KEY_UPDATE, renumbering.key_update ? 1 : 0), 0);
        const ScopeExit restore([] { sm_prop_set_int(PR_APPLICATION, PR_PRIMARY_KEY_UPDATE, 0); });
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("cust_id", 1, "5");
        const int refusal = renumbering.known_by_name ? DM_TM_LINK_ROWS_BELOW : DM_TM_KEY_ROWS_BELOW;
        ASSERT_NO_FATAL_FAILURE(refused_for_the_orders_below(refusal, "rollback", "5|10,11"));

        ASSERT_NO_FATAL_FAILURE(renumbering.correcting());
        ASSERT_NO_FATAL_FAILURE(save_heard_and_put_the_first_rows_back({.code = renumbering.code,
                                                                        .table_views = {"cust"},
                                                                        .written = renumbering.written,
                                                                        .then = "commit",
                                                                        .rows = renumbering.orders},
                                                                       "2,5 Bea,Ann"));
    }
}

// Customers known by region and number, with their orders below them by both; each order shows its own region and
// customer, which a save may change.
std::string regional_form() {
    const auto field = [](const std::string& name, const std::string& column, int line, int at, std::string uses) {
        return "[[field]]\nname = \"" + name + "\"\nline = " + std::to_string(line) +
               "\ncolumn = " + std::to_string(at) + "\nlength = 6\ncolumn_name = \"" + column +
               "\"\nuse_in_select = true\n" + uses;
    };
    const std::string key =
        "use_in_insert = true\nuse_in_update = true\nuse_in_where = true\n"
        "where_operator = \"PV_WHERE_EQUAL\"\n";
    const std::string owned = "max_occurrences = 6\nuse_in_update = true\n";
    return field("region", "region", 0, 0, key) + field("number", "cust_id", 0, 8, key) +
           field("regional_no", "order_no", 2, 0, "max_occurrences = 6\nuse_in_insert = true\n") +
           field("owner_region", "region", 2, 8, owned) + field("owner", "cust_id", 2, 16, owned) +
           "[[field]]\nname = \"regional_link\"\ntype = \"link\"\nline = 9\ncolumn = 0\nlength = 1\n"
           "parent = \"regional\"\nchild = \"regional_orders\"\nlink_type = \"PV_LNK_SEQUENTIAL\"\n"
           "relations = [\"region region join\", \"cust_id cust_id join\"]\n"
           "[[table_view]]\nname = \"regional\"\nmembers = [\"region\", \"number\"]\ntable = \"regional\"\n"
           "primary_key = [\"region\", \"cust_id\"]\nupdatable = true\n"
           "[[table_view]]\nname = \"regional_orders\"\nmembers = [\"regional_no\", \"owner_region\", \"owner\"]\n"
           "table = \"regional_orders\"\nprimary_key = [\"order_no\"]\nupdatable = true\n"
           "sort_widgets = [\"regional_no asc\"]\n";
}

// Where a customer is known by two columns, an order whose own column for one of them the save gives another value
// names her no more: she is renumbered, or deleted, with her orders moved by their customer column alone. Her old
// number written otherwise ("01") is still hers, and her renumbering is refused.
TEST_P(CommandsOnDatabases, OrdersMovedByOneColumnOfATwoColumnLinkLetTheirCustomerBeRenumberedOrDeleted) {
    const auto tables = [this] {
        run("global seen_region[9], seen_number[9], seen_owner_region[9], seen_owner[9]");
        dbms({"alias seen_region, seen_number", "sql select region, cust_id from regional order by cust_id",
              "alias seen_owner_region, seen_owner",
              "sql select region, cust_id from regional_orders order by region, cust_id", "alias"});
        return values_of("seen_region") + " " + values_of("seen_number") + " | " + values_of("seen_owner_region") +
               " " + values_of("seen_owner");
    };
    const struct {
        const char* what;
        bool key_update;
        bool deleted;  // else renumbered
        const char* owner;
        int refusal;  // none: the save writes her and her orders
        const char* then;
    } cases[] = {
        {"renumbered", false, false, "5", 0, "7,7 2,5 | 7,7 5,5"},
        {"renumbered, keys updated", true, false, "5", 0, "7,7 2,5 | 7,7 5,5"},
        {"deleted, her orders given to the other customer", false, true, "2", 0, "7 2 | 7,7 2,2"},
        {"renumbered, her orders given her old number", false, false, "01", DM_TM_KEY_ROWS_BELOW, "7,7 1,2 | 7,7 1,1"},
    };
    dbms({"sql create table regional (region int not null, cust_id int not null)",
          "sql create table regional_orders (order_no int not null, region int, cust_id int)"});
    for (const auto& [what, key_update, deleted, owner, refusal, then] : cases) {
        SCOPED_TRACE(what);
        dbms({"sql delete from regional", "sql delete from regional_orders", "sql insert into regional values (7, 1)",
              "sql insert into regional values (7, 2)", "sql insert into regional_orders values (10, 7, 1)",
              "sql insert into regional_orders values (11, 7, 1)", "commit"});
        open_window(regional_form(), key_update ? "regional_updating" : "regional");
        ASSERT_NO_FATAL_FAILURE(update_keys(key_update));
        sm_i_putfield("region", 1, "7");
        sm_i_putfield("number", 1, "1");
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        EXPECT_EQ(values_of("regional_no"), "10,11");
        if (deleted) {
            ASSERT_EQ(sm_tm_command("clear regional tv_only"), 0) << last_message();
        } else {
            sm_i_putfield("number", 1, "5");
        }
        sm_i_putfield("owner", 1, owner);
        sm_i_putfield("owner", 2, owner);
        if (refusal != 0) {
            EXPECT_TRUE(refused_saying("save", refusal, "regional", "regional_orders"));
        } else {
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 3));
        }
        EXPECT_EQ(tables(), then);
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// Where each statement commits as it runs, a refusal after the save's first statement would leave what that wrote in
// the table. A customer renumbered by her UPDATE while one of her orders stays on the form, the other deleted from
// it, is refused at her row before the order's DELETE: nothing is written. So is a number that is no key.
// Where each statement commits as it runs, a pair whose second number the database gave (as in
// APairWhoseNumberTheDatabaseGaveIsNotLookedForByTheNumberShown, its neighbour holding the key that the form shows) is
// refused before the save writes anything: the fetched pair deleted from the form in the same save stays. Before, that
// pair's DELETE was committed first.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, APairWhoseNumberTheDatabaseGaveIsRefusedBeforeAnyPairIsWritten) {
    const bool kdb = GetParam() == "Kdb";
    dbms({std::string("sql create table pairs (a int not null, b int") + (kdb ? "" : " default 7") + ", note char(6))",
          "sql insert into pairs values (2, 5, 'z')"});
    open_pairs_form("given_numbers_committed", form_written, "use_in_select = true\n");
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    sm_i_putfield("a", 2, "1");
    sm_i_putfield("b", 2, kdb ? "5" : "");
    sm_i_putfield("note", 2, "n");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
    dbms({std::string("sql insert into pairs values ") + (kdb ? "(1, 5, 'y')" : "(1, NULL, 'y')")});
    const std::string held = pairs("note");
    ASSERT_EQ(held, kdb ? "1  n,1 5 y,2 5 z" : "1 7 n,1  y,2 5 z");
    ASSERT_EQ(sm_i_doccur("a", 1, 1), 1);
    sm_i_putfield("note", 1, "m");
    EXPECT_TRUE(refused_saying("save", DM_TM_KEY_UNKNOWN, "pairs", "b", nullptr));
    EXPECT_EQ(pairs("note"), held);
}

TEST_P(CommandsUnderTheDatabaseManagersAutocommit, ARenumberingRefusedForTheOrdersBelowWritesNothingBeforeIt) {
    const struct {
        const char* what;
        bool key_update;
        const char* key;
        int refusal;
    } cases[] = {
        {"her key, updated", true, R"(primary_key = ["cust_id"])", DM_TM_KEY_ROWS_BELOW},
        {"a number that is no key", false, R"(primary_key = ["name"])", DM_TM_LINK_ROWS_BELOW},
    };
    int forms = 0;
    for (const auto& [what, key_update, key, refusal] : cases) {
        SCOPED_TRACE(what);
        std::string form = orders_form_updating_her_number();
        const std::string by_number = R"(primary_key = ["cust_id"])";
        form.replace(form.find(by_number), by_number.size(), key);
        open_window(form, ("renumbered" + std::to_string(++forms)).c_str());
        ASSERT_NO_FATAL_FAILURE(update_keys(key_update));
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("cust_id", 1, "5");
        ASSERT_EQ(sm_i_doccur("order_no", 2, 1), 1);
        ASSERT_NO_FATAL_FAILURE(refused_for_the_orders_below(refusal, "commit", "5|10"));
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// The same where the refusal is asked at a row that the save's walk comes to after another that it deletes: her row
// deleted, with the orders' DELETEs walked first (as the link orders them) and one of her orders left on the form,
// also where her table view has a hook, whether it passes her deletion on or would take it over (the refusal comes
// before the hook is asked), or where their key would delete them with her but the connection does not enforce it
// (SQLite's; KDB has none); or the first of two orders deleted from the form with its lines left there, the second
// walked first. Nothing is written and the form keeps the changes. Before, the order deleted first stayed deleted.
// Where the connection enforces that key (PostgreSQL's), it deletes her orders in her own DELETE: the save goes
// through.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, ARefusalForRowsBelowComesBeforeTheSaveWritesItsFirstRow) {
    const auto lines = [this] {
        run("global seen_line[9]");
        dbms({"alias seen_line", "sql select line_no from lines order by line_no", "alias"});
        return values_of("seen_line");
    };
    const struct {
        const char* what;
        bool cascading = false;
        bool lines = false;
        std::optional<MidSaveCode> hook;
    } cases[] = {
        {"her orders deleted first"},
        {"the second order deleted first, the first keeping its lines", false, true},
        {"her orders deleted first, a hook passing her deletion on", false, false, MidSaveCode{}},
        {"her orders deleted first, a hook taking her deletion over", false, false,
         MidSaveCode{
             .events = {TM_DELETE},
             .statements = {"sql delete from orders where cust_id = 1", "sql delete from customer where cust_id = 1"},
             .taken = TM_DELETE}},
        {"her orders deleted first, their key deleting them with her", true},
    };
    const std::string ordered = orders_form_deleting_orders_first();
    dbms({"sql create table lines (line_no int not null, order_no int, item char(6))",
          "sql insert into lines values (100, 10, 'A')", "sql insert into lines values (101, 10, 'B')",
          "sql insert into lines values (110, 11, 'C')", "commit"});
    int forms = 0;
    for (const auto& [what, cascading, below, hooked] : cases) {
        SCOPED_TRACE(what);
        const bool enforced = cascading && GetParam() == "Postgres";
        if (cascading) {
            ASSERT_NO_FATAL_FAILURE(give_the_orders_a_cascading_key());
        }
        open_window(below ? order_lines_form("\"line_no\"") + std::string(orders_form) : ordered,
                    ("walked" + std::to_string(++forms)).c_str());
        ASSERT_NO_FATAL_FAILURE(select_ann());
        if (hooked) {
            hear_mid_save({"cust"}, *hooked);
        }
        messages.clear();
        if (below) {
            ASSERT_EQ(sm_i_doccur("order_no", 1, 1), 1);
            ASSERT_EQ(sm_i_doccur("order_no", 1, 1), 1);
            EXPECT_EQ(sm_tm_command("save"), -1);
            EXPECT_THAT(messages, testing::ElementsAre(format_text(sm_msg_get(DM_TM_ROWS_BELOW), "orders", "lines")));
            EXPECT_EQ(values_of("order_no") + "|" + values_of("line_no"), "|100,101");
            EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
        } else {
            ASSERT_EQ(sm_i_doccur("order_no", 2, 1), 1);
            ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
            if (enforced) {
                ASSERT_NO_FATAL_FAILURE(save_quietly("save", 2));
            } else {
                EXPECT_EQ(sm_tm_command("save"), -1);
                EXPECT_THAT(messages,
                            testing::ElementsAre(format_text(sm_msg_get(DM_TM_ROWS_BELOW), "cust", "orders")));
                EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
            }
            EXPECT_EQ(values_of("cust_id") + "|" + values_of("order_no"), enforced ? "|" : "|10");
        }
        EXPECT_EQ(customers() + "|" + orders(),
                  enforced ? "2 Bea|12 2 P1 5" : "1,2 Ann,Bea|10 1 P1 2,11 1 P2 1,12 2 P1 5");
        EXPECT_EQ(lines(), "100,101,110");
        mid_save_code = {};
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// A customer cleared alone, her orders staying on the form, whose table view's hook may take her deletion over: where
// the save writes nothing before her row, she is left to the hook, as inside a transaction. A hook that deletes her
// orders and her row itself saves her; one that passes the deletion on has her refused at it, before anything is
// written. Before, her save was refused up front either way. A customer renumbered, whose hook takes her DELETE request
// over, is refused only at her UPDATE, after the save's DELETEs: with one of her orders deleted beside her, she is
// still refused up front, and the order stays.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, ARowWhoseDeletionAHookMayTakeOverIsLeftToItWhereNothingComesBefore) {
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken over" : "passed on");
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(sm_tm_command("clear cust tv_only"), 0) << last_message();
        if (taken) {
            ASSERT_NO_FATAL_FAILURE(save_heard({.code = {.events = {TM_DELETE},
                                                         .statements = {"sql delete from orders where cust_id = 1",
                                                                        "sql delete from customer where cust_id = 1"},
                                                         .taken = TM_DELETE},
                                                .table_views = {"cust"},
                                                .written = 1,
                                                .rows = "12 2 P1 5"}));
            EXPECT_EQ(customers(), "2 Bea");
        } else {
            hear_mid_save({"cust"}, {});
            ASSERT_NO_FATAL_FAILURE(refused_for_the_orders_below(DM_TM_ROWS_BELOW, nullptr, "|10,11"));
        }
        mid_save_code = {};
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }

    SCOPED_TRACE("renumbered beside a deleted order");
    open_window(orders_form_updating_her_number(), "renumbered");
    ASSERT_NO_FATAL_FAILURE(update_keys());
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("cust_id", 1, "5");
    ASSERT_EQ(sm_i_doccur("order_no", 2, 1), 1);
    hear_mid_save({"cust"}, {.events = {TM_DELETE}, .taken = TM_DELETE});
    ASSERT_NO_FATAL_FAILURE(refused_for_the_orders_below(DM_TM_KEY_ROWS_BELOW, nullptr, "5|10"));
    mid_save_code = {};
    ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
}

// Application code that renumbers the customer on the form while the save deletes one of her orders, after the check
// ahead of the save found nothing to refuse: her UPDATE, later in the save, is refused for the order that stays under
// her old number, and the refusal says that the deleted order, kept as its statement ran, stays saved. Before, it said
// that nothing was saved.
int renumbering_hook(int event) {
    if (event == TM_DELETE && sm_tm_inquire(TM_OCC) < 0) sm_i_putfield("cust_id", 1, "5");
    return TM_PROCEED;
}

TEST_P(CommandsUnderTheDatabaseManagersAutocommit, ARefusalThatTheCheckAheadDidNotForeseeSaysWhatStaysSaved) {
    open_window(orders_form_updating_her_number(), "renumbered");
    ASSERT_NO_FATAL_FAILURE(update_keys());
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_EQ(sm_i_doccur("order_no", 2, 1), 1);
    hook({"orders"}, "renumbering_hook", renumbering_hook);
    EXPECT_TRUE(refused_saying("save", DM_TM_KEY_ROWS_BELOW_STOPPED, "cust", "orders", nullptr));
    EXPECT_EQ(customers(), "1,2 Ann,Bea");
    EXPECT_EQ(orders(), "10 1 P1 2,12 2 P1 5");
    EXPECT_EQ(values_of("cust_id") + "|" + values_of("order_no"), "5|10");
}

// Where the database's own foreign key deletes a customer's orders with her, or gives them her new number where keys
// are updated, her save is let through to her row's statement, and goes on only where the table then holds no order
// under her old number. PostgreSQL sees to them. SQLite describes the key but does not enforce it here: the save is
// refused and rolled back, as KDB's, which has no foreign keys, is refused before it writes. A number changed by a
// DELETE and an INSERT is refused on every store: the DELETE would take her orders with it.
TEST_P(CommandsOnDatabases, OrdersThatTheDatabaseDeletesOrRenumbersWithTheirCustomerLetHerBeSaved) {
    save_beside_a_cascading_key(false);
}

// The same where the form names the tables in mixed case: the database's description is asked for by the names that
// it keeps them under (PostgreSQL's in lower case).
TEST_P(CommandsOnDatabases, OrdersThatTheDatabaseDeletesOrRenumbersLetHerBeSavedWhereTheFormNamesTablesInMixedCase) {
    save_beside_a_cascading_key(false, true);
}

// Ann deleted on the form together with changes of her orders: one changed, one deleted, both deleted, or the form
// cleared, which empties her and her orders. Where the database deletes her orders with her (PostgreSQL's key), the
// whole save deletes her, writes nothing more of the orders that went with her, and the orders leave the form. Where it
// does not, the orders that stay on the form refuse the save, as unchanged ones do, and with both deleted or cleared
// the save deletes them all. Before, the orders' own UPDATE or DELETE ran after hers, found no row, and the save was
// refused with "No row was found."; so it still was after a clear, whose emptied rows stay on the form.
TEST_P(CommandsOnDatabases, OrdersChangedOrDeletedBelowADeletedCustomerGoWithHer) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_cascading_key());
    const bool sees_to = GetParam().starts_with("Postgres");
    const struct {
        const char* what;
        std::function<void()> changing;
        int written;  // where the database deletes her orders with her; -1: refused
        const char* shown_when_refused;
        bool cleared = false;  // the form cleared, else her row deleted
    } cases[] = {
        {"one changed", [] { sm_i_putfield("quantity", 1, "9"); }, 2, "|10,11"},
        {"one deleted", [] { ASSERT_EQ(sm_i_doccur("order_no", 1, 1), 1); }, 2, "|11"},
        {"both deleted", [] { ASSERT_EQ(sm_i_doccur("order_no", 1, 2), 2); }, 3, nullptr},
        {"cleared", [this] { ASSERT_EQ(sm_tm_command("clear cust"), 0) << last_message(); }, 3, nullptr, true},
    };
    for (const auto& [what, changing, written, shown_when_refused, cleared] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_NO_FATAL_FAILURE(changing());
        if (!cleared) {
            ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        }
        if (sees_to || !shown_when_refused) {
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", written));
            EXPECT_EQ(customers() + "|" + orders(), "2 Bea|12 2 P1 5");
            EXPECT_EQ(values_of("order_no"), "");
        } else {
            ASSERT_NO_FATAL_FAILURE(refused_for_the_orders_below(DM_TM_ROWS_BELOW, "rollback", shown_when_refused));
        }
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        ASSERT_NO_FATAL_FAILURE(give_the_orders_a_cascading_key());
    }
}

// An order given to the other customer while Ann is deleted, with her other order: a save's DELETEs come before its
// UPDATEs, so where the database deletes her orders with her (PostgreSQL's key), the moved order would go with her
// before its UPDATE. The save is refused before it writes, saying to save the move first. KDB, which has no foreign
// keys, and SQLite, whose key this connection leaves unenforced, save it all. Before, PostgreSQL's save deleted the
// order with her and was then refused with "No row was found."
TEST_P(CommandsOnDatabases, AnOrderMovedAwayFromADeletedCustomerWhoseOrdersGoWithHerRefusesTheSave) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_cascading_key());
    ASSERT_NO_FATAL_FAILURE(move_an_order_away_from_her(GetParam().starts_with("Postgres")));
}

// Ann deleted while the save writes one of her orders again by an INSERT (her other order deleted from the form): one
// given a new number, which keys not updated save as a DELETE and an INSERT, under her or given to Bea, and a new one
// typed under her, whose INSERT writes her number from its own member or takes it from her row. Her deletion is refused
// before anything is written: where her orders go with her (PostgreSQL's key), the INSERT would name her after her
// DELETE, or the DELETE of the moved one would find it gone; elsewhere the row stays under a customer no longer there.
// KDB, without foreign keys, and SQLite, whose connection leaves them unenforced, save the moved one. Before,
// PostgreSQL's save wrote her DELETE and was refused by the database's key, or with "No row was found.", or, where the
// INSERT took her number from her row, inserted the new order naming no customer and said it was done.
TEST_P(CommandsOnDatabases, OrdersWrittenAgainBelowADeletedCustomerWhoseOrdersGoWithHerRefuseTheSave) {
    const bool unenforced = !GetParam().starts_with("Postgres");
    std::string written_again = orders_form_showing_their_owner();
    const std::string owner = "column_name = \"cust_id\"\nuse_in_select = true\n";
    written_again.insert(written_again.find(owner) + owner.size(), "use_in_insert = true\n");
    const std::string taking_hers = orders_form_showing_their_owner();
    const auto type_order_16 = [](const char* owner_typed) {
        sm_i_putfield("order_no", 2, "16");
        sm_i_putfield("product", 2, "P1");
        sm_i_putfield("quantity", 2, "4");
        sm_i_putfield("owner", 2, owner_typed);
    };
    const struct {
        const char* what;
        const std::string& form;
        std::function<void()> changing;
        int refusal;  // 0: saved
        const char* shown;
    } cases[] = {
        {"renumbered under her", written_again, [] { sm_i_putfield("order_no", 1, "15"); }, DM_TM_ROWS_BELOW, "|15"},
        {"renumbered and given to Bea", written_again,
         [] {
             sm_i_putfield("order_no", 1, "15");
             sm_i_putfield("owner", 1, "2");
         },
         unenforced ? 0 : DM_TM_MOVED_ROWS_BELOW, "|15"},
        {"typed under her", written_again, [&] { type_order_16("1"); }, DM_TM_ROWS_BELOW, "|10,16"},
        {"typed under her, her number taken from her row", taking_hers, [&] { type_order_16(""); }, DM_TM_ROWS_BELOW,
         "|10,16"},
    };
    for (const auto& [what, form, changing, refusal, shown] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(give_the_orders_a_cascading_key());
        open_window(form, "written_again");
        ASSERT_NO_FATAL_FAILURE(update_keys(false));
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(sm_i_doccur("order_no", 2, 1), 1);
        ASSERT_NO_FATAL_FAILURE(changing());
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        if (refusal == 0) {
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 3));
            EXPECT_EQ(customers() + "|" + orders(), "2 Bea|12 2 P1 5,15 2 P1 2");
        } else {
            ASSERT_NO_FATAL_FAILURE(refused_for_the_orders_below(refusal, "rollback", shown));
        }
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// Where the form's code runs her DELETE itself in the model's place, the orders are looked for all the same, at the
// end of the save: SQLite's, which the key's rule does not delete, refuse the save, and its rollback takes her DELETE
// back. KDB's are refused before it.
TEST_P(CommandsOnDatabases, OrdersThatTheDatabaseIsSaidToDeleteAreLookedForAfterAHooksOwnDelete) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_cascading_key());
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_EQ(sm_tm_command("clear cust tv_only"), 0) << last_message();
    const bool sees_to = GetParam().starts_with("Postgres");
    const std::string refusal = format_text(sm_msg_get(DM_TM_ROWS_BELOW), "cust", "orders");
    ASSERT_NO_FATAL_FAILURE(
        save_heard_and_put_the_first_rows_back({.code = {.events = {TM_DELETE_EXEC},
                                                         .statements = {"sql delete from customer where cust_id = 1"},
                                                         .taken = TM_DELETE_EXEC},
                                                .table_views = {"cust"},
                                                .written = sees_to ? 1 : -1,
                                                .refusal = refusal.c_str(),
                                                .then = sees_to ? "commit" : "rollback",
                                                .rows = sees_to ? "12 2 P1 5" : "10 1 P1 2,11 1 P2 1,12 2 P1 5"},
                                               sees_to ? "2 Bea" : "1,2 Ann,Bea"));
}

// Under autocommit the same: the save's own transaction takes her statement back.
TEST_P(CommandsUnderAutocommit, OrdersThatTheDatabaseDeletesOrRenumbersWithTheirCustomerLetHerBeSavedUnderAutocommit) {
    ASSERT_EQ(code_of("autocommit on"), 0) << last_message();
    save_beside_a_cascading_key(true);
}

// Where each statement commits as it runs (under autocommit, the form having taken the save's start), no rollback
// could take back a customer's DELETE whose orders the database failed to delete with her: where it only describes
// their key (SQLite's, which does not enforce it), her save is refused before it. Where the connection enforces the
// key (PostgreSQL's), the database deletes them in her DELETE itself, and the save goes through; before, it was
// refused there too.
TEST_P(CommandsUnderAutocommit,
       ACustomerWhoseOrdersTheDatabaseIsSaidToDeleteIsRefusedBeforeHerDeleteCommitsUnlessItEnforcesTheKey) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_cascading_key());
    ASSERT_NO_FATAL_FAILURE(select_ann_under_autocommit_on_a_form_that({.takes_save_start = true}));
    ASSERT_EQ(sm_tm_command("clear cust tv_only"), 0) << last_message();
    if (GetParam() == "Sqlite") {
        ASSERT_NO_FATAL_FAILURE(refused_for_the_orders_below(DM_TM_ROWS_BELOW, nullptr, "|10,11"));
        return;
    }
    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
    EXPECT_EQ(customers() + "|" + orders(), "2 Bea|12 2 P1 5");
}

// The form's code runs the customer's statement itself, her DELETE or the UPDATE that renumbers her; it may take the
// save's start, so that each statement commits as it runs.
struct OwnStatement {
    int event = 0;
    const char* statement = "";
    bool takes_save_start = false;
} own_statement;
int own_statement_hook(int event) {
    if (event == TM_PRE_SAVE && own_statement.takes_save_start) return TM_OK;
    if (event != own_statement.event) return TM_PROCEED;
    dm_dbms(own_statement.statement);
    return TM_OK;
}

// The same where the form's code runs her DELETE, or with key updates on her renumbering UPDATE, in the model's place,
// which the save's own transaction cannot take back once it ran outside it. Where the form took the save's start, the
// save is refused before it on SQLite, which does not enforce the key, and saved on PostgreSQL, which does; else the
// save begins its transaction before it, and goes on as where the model runs it: saved on PostgreSQL, refused and
// rolled back on SQLite.
TEST_P(CommandsUnderAutocommit, ACustomerWhoseOrdersTheDatabaseIsSaidToSeeToIsRefusedBeforeAHooksOwnStatementCommits) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_cascading_key());
    ASSERT_EQ(code_of("autocommit on"), 0) << last_message();
    const bool sees_to = GetParam().starts_with("Postgres");
    const struct {
        OwnStatement own;
        std::function<void()> changing;
        bool key_update;
        int refusal;
        const char* shown;
        const char* saved;  // the customers and orders
    } cases[] = {
        {{TM_DELETE_EXEC, "sql delete from customer where cust_id = 1"},
         [this] { ASSERT_EQ(sm_tm_command("clear cust tv_only"), 0) << last_message(); },
         false,
         DM_TM_ROWS_BELOW,
         "|10,11",
         "2 Bea|12 2 P1 5"},
        {{TM_UPDATE_EXEC, "sql update customer set cust_id = 5 where cust_id = 1"},
         [] { sm_i_putfield("cust_id", 1, "5"); },
         true,
         DM_TM_KEY_ROWS_BELOW,
         "5|10,11",
         "2,5 Bea,Ann|10 5 P1 2,11 5 P2 1,12 2 P1 5"},
    };
    for (const auto& [own, changing, key_update, refusal, shown, saved] : cases) {
        for (const bool takes_save_start : {true, false}) {
            SCOPED_TRACE(std::string(own.statement) + (takes_save_start ? ", the save's start taken" : ""));
            ASSERT_NO_FATAL_FAILURE(update_keys(key_update));
            own_statement = own;
            own_statement.takes_save_start = takes_save_start;
            ASSERT_NO_FATAL_FAILURE(select_ann());
            hook({"cust", "orders", "products"}, "own_statement_hook", own_statement_hook);
            ASSERT_NO_FATAL_FAILURE(changing());
            if (sees_to) {
                ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
                EXPECT_EQ(customers() + "|" + orders(), saved);
            } else {
                ASSERT_NO_FATAL_FAILURE(refused_for_the_orders_below(refusal, nullptr, shown));
            }
            ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        }
    }
    own_statement = {};
}

// The form's code makes another connection current at the customer's request, and runs her DELETE itself on the
// form's.
int own_delete_elsewhere_hook(int event) {
    if (event == TM_DELETE) dm_dbms("connection d");
    if (event != TM_DELETE_EXEC) return TM_PROCEED;
    dm_dbms("with connection c sql delete from customer where cust_id = 1");
    return TM_OK;
}

// The same where the form's code made another connection current, one that commits each statement as it runs too:
// the save asks whether to begin its transaction, and begins it, on its own connection, before her DELETE.
TEST_P(CommandsUnderAutocommit,
       ACustomerWhoseOrdersTheDatabaseIsSaidToDeleteIsRefusedWhereAHookMadeAnotherConnectionCurrent) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_cascading_key());
    dbms({"declare d connection with " + login_of(GetParam()), "connection d", "autocommit on", "connection c",
          "autocommit on"});
    ASSERT_NO_FATAL_FAILURE(select_ann());
    for (const char* name : {"cust", "orders", "products"}) {
        get_tv(name)->hook_name = "own_delete_elsewhere_hook";
        get_tv(name)->hook_function = own_delete_elsewhere_hook;
    }
    ASSERT_EQ(sm_tm_command("clear cust tv_only"), 0) << last_message();
    if (GetParam().starts_with("Postgres")) {
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
        dbms({"connection c"});
        EXPECT_EQ(customers() + "|" + orders(), "2 Bea|12 2 P1 5");
    } else {
        EXPECT_EQ(sm_tm_command("save"), -1);
        dbms({"connection c"});
        EXPECT_EQ(customers(), "1,2 Ann,Bea");
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
    }
}

// A save refused at its first row, before it wrote any: what a hook wrote to another table before the refusal, as the
// save started or at that row, is taken back with the save, not left for the next commit. Both refusals say that
// nothing was saved.
TEST_P(CommandsOnDatabases, ASaveRefusedAtItsFirstRowTakesBackWhatAHookWroteBefore) {
    save_refused_at_its_first_row_after_a_hook_wrote("P1,P2");
}

// Under autocommit what the hook wrote is committed as it is written, and stays; the save's own rollback adds no word.
TEST_P(CommandsUnderAutocommit, ASaveRefusedAtItsFirstRowLeavesWhatAHookWroteBefore) {
    dbms({"autocommit on"});
    save_refused_at_its_first_row_after_a_hook_wrote("P1,P2,P9");
}

// Also where the hook's statement reports no rows changed: a table made.
TEST_P(CommandsOnDatabases, ASaveRefusedAtItsFirstRowTakesBackATableAHookMade) {
    const auto noted_table = [] {
        const bool made = dm_dbms("sql drop table noted") == 0;
        dm_dbms(made ? "commit" : "rollback");
        return made ? "made" : "none";
    };
    save_refused_at_its_first_row_after_a_hook_wrote("none", "sql create table noted (code char(6))", noted_table);
}

// And where it writes through code that the database keeps: a function called by a SELECT, a procedure.
TEST_P(CommandsWithStoredCode, ASaveRefusedAtItsFirstRowTakesBackWhatTheDatabasesCodeWroteForAHook) {
    dbms(
        {"sql create function note_p9() returns int language sql as "
         "'insert into products values (''P9'', 9); select 1'",
         "sql create procedure note_p9_later() language sql as 'insert into products values (''P9'', 9)'", "commit"});
    for (const char* const note : {"sql select note_p9()", "sql call note_p9_later()"}) {
        SCOPED_TRACE(note);
        save_refused_at_its_first_row_after_a_hook_wrote("P1,P2", note);
    }
}

// The orders' lines, below them through a sequential link, keyed by `key`.
std::string order_lines_form(const std::string& key = "\"line_no\"") {
    const auto member = [](const std::string& name, int column, int length) {
        return "[[field]]\nname = \"" + name + "\"\nline = 10\ncolumn = " + std::to_string(column) +
               "\nlength = " + std::to_string(length) + "\nmax_occurrences = 3\ncolumn_name = \"" + name +
               "\"\nuse_in_select = true\nuse_in_insert = true\n";
    };
    return member("line_no", 0, 4) + member("item", 6, 6) +
           "[[field]]\nname = \"lines_link\"\ntype = \"link\"\nline = 9\ncolumn = 4\nlength = 1\nparent = \"orders\"\n"
           "child = \"lines\"\nlink_type = \"PV_LNK_SEQUENTIAL\"\nrelations = [\"order_no order_no join\"]\n"
           "[[table_view]]\nname = \"lines\"\nmembers = [\"line_no\", \"item\"]\ntable = \"lines\"\n"
           "primary_key = [" +
           key + "]\nupdatable = true\n";
}

// The notes below each line of `lines_and_above` (a form that ends with the lines and what is above them), naming
// their line by `relations`.
std::string notes_form(const std::string& relations, const std::string& lines_and_above) {
    return "[[field]]\nname = \"note_no\"\nline = 12\ncolumn = 0\nlength = 4\nmax_occurrences = 3\n"
           "column_name = \"note_no\"\nuse_in_select = true\nuse_in_insert = true\n"
           "[[field]]\nname = \"notes_link\"\ntype = \"link\"\nline = 11\ncolumn = 4\nlength = 1\n"
           "parent = \"lines\"\nchild = \"notes\"\nlink_type = \"PV_LNK_SEQUENTIAL\"\n"
           "relations = [" +
           relations +
           "]\n"
           "[[table_view]]\nname = \"notes\"\nmembers = [\"note_no\"]\ntable = \"notes\"\n"
           "primary_key = [\"note_no\"]\nupdatable = true\n" +
           lines_and_above;
}

// A customer and her orders cleared alone while the first order's lines stay on the form: the save deletes her, then
// is refused at the order, and the customer's DELETE is undone with the rest (under autocommit where the store has it).
// Once the lines are cleared as well, the save is still refused for her second order's line, which the form never
// showed and which would name an order no longer there; without it, the save deletes all that the form held.
TEST_P(CommandsOnDatabases, LinesLeftBelowAnOrderRefuseTheSaveThatDeletedItsCustomer) {
    dbms({"sql create table lines (line_no int not null, order_no int, item char(6))",
          "sql insert into lines values (100, 10, 'A')", "sql insert into lines values (101, 10, 'B')",
          "sql insert into lines values (110, 11, 'C')", "commit"});
    open_window(order_lines_form() + std::string(orders_form), "lined");
    const bool autocommit = GetParam() != "Kdb";
    if (autocommit) {
        ASSERT_EQ(code_of("autocommit on"), 0) << last_message();
    }
    const auto lines = [this] {
        run("global seen_line[9]");
        dbms({"alias seen_line", "sql select line_no from lines order by line_no", "alias"});
        return values_of("seen_line");
    };
    ASSERT_NO_FATAL_FAILURE(select_ann());
    EXPECT_EQ(values_of("line_no"), "100,101");
    ASSERT_EQ(sm_tm_command("clear cust tv_only"), 0) << last_message();
    ASSERT_EQ(sm_tm_command("clear orders tv_only"), 0) << last_message();
    EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "orders", "lines", autocommit ? nullptr : "commit"));
    EXPECT_EQ(customers(), "1,2 Ann,Bea");
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
    EXPECT_EQ(lines(), "100,101,110");

    ASSERT_EQ(sm_tm_command("clear lines tv_only"), 0) << last_message();
    EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "orders", "lines", autocommit ? nullptr : "commit"));
    EXPECT_EQ(lines(), "100,101,110");
    dbms({"sql delete from lines where line_no = 110", "commit"});
    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 5));
    if (!autocommit) dbms({"commit"});
    EXPECT_EQ(customers(), "2 Bea");
    EXPECT_EQ(orders(), "12 2 P1 5");
    EXPECT_EQ(lines(), "");
}

// Her first order, 10, typed over with the number of her second, 11, and with its product and quantity, so that the
// form shows the second order's row: a save of the lines alone writes them under the number that the database holds
// their order by. Unchanged, they are written by no save; a changed line goes to order 10, and order 11's line of
// the same number stays as it was.
TEST_P(CommandsOnDatabases, LinesSavedAloneBelowAnOrderTypedOverAsAnotherGoUnderTheNumberItIsHeldBy) {
    dbms({"sql create table lines (line_no int not null, order_no int, item char(6))",
          "sql insert into lines values (100, 10, 'A')", "sql insert into lines values (101, 10, 'B')",
          "sql insert into lines values (100, 11, 'C')", "commit"});
    // The lines' UPDATEs write their item.
    std::string form = order_lines_form("\"order_no\", \"line_no\"") + std::string(orders_form);
    const std::string inserted = "use_in_insert = true\n";
    form.insert(form.find(inserted, form.find("name = \"item\"")) + inserted.size(), "use_in_update = true\n");
    open_window(form, "lined_by_order_updating_items");
    const auto lines = [this] {
        run("global seen_order[9], seen_line[9], seen_item[9](6)");
        return rows_of("sql select order_no, line_no, item from lines order by order_no, line_no",
                       {"seen_order", "seen_line", "seen_item"});
    };
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_EQ(values_of("line_no") + " " + values_of("item"), "100,101 A,B");
    sm_i_putfield("order_no", 1, "11");
    sm_i_putfield("product", 1, "P2");
    sm_i_putfield("quantity", 1, "1");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save lines", 0));
    EXPECT_EQ(lines(), "10 100 A,10 101 B,11 100 C");
    sm_i_putfield("item", 2, "Z");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save lines", 1));
    EXPECT_EQ(orders() + "|" + lines(), "10 1 P1 2,11 1 P2 1,12 2 P1 5|10 100 A,10 101 Z,11 100 C");
}

// An order deleted with every line that the form shows of it, its lines keyed by its number and their own, is saved
// while another order has a line of the same number: that line names the other order, and the form's lines are told
// apart from the rest by the whole key that they were fetched with. So they are where the lines' images hold the
// order's number written otherwise ("010"), which the database takes for the same number. Before, those lines counted
// as rows that the form never fetched, and refused the save.
TEST_P(CommandsOnDatabases, AnOrderDeletedWithItsLinesIsSavedBesideALineOfTheSameNumberBelowAnotherOrder) {
    dbms({"sql create table lines (line_no int not null, order_no int, item char(6))"});
    open_window(order_lines_form("\"order_no\", \"line_no\"") + std::string(orders_form), "lined_by_order");
    for (const char* const copy : {"", "010"}) {
        SCOPED_TRACE(*copy ? "the number written otherwise" : "as fetched");
        dbms({"sql delete from lines", "sql insert into lines values (100, 10, 'A')",
              "sql insert into lines values (101, 10, 'B')", "sql insert into lines values (100, 11, 'C')", "commit"});
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(values_of("line_no"), "100,101");
        if (*copy) {
            // The lines' copy of the order's number, which their images take.
            ColumnList& key = get_tv("lines")->key_list;
            const auto joined = std::ranges::find(key, std::string("order_no"), &tv_column_rec::column);
            ASSERT_TRUE(joined != key.end() && joined->flags.has(ColumnFlag::joined));
            joined->value_text = copy;
        }
        ASSERT_EQ(sm_tm_command("clear lines tv_only"), 0) << last_message();
        ASSERT_EQ(sm_i_doccur("order_no", 1, 1), 1);
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 3));
        run("global seen_line[9], seen_order[9]");
        EXPECT_EQ(orders() + "|" + rows_of("sql select line_no, order_no from lines", {"seen_line", "seen_order"}),
                  "11 1 P2 1,12 2 P1 5|100 11");
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// A line typed with no number of its own, its number column free to be empty, is refused at the save, which writes
// nothing of the order either, and the form keeps both changes. Given its number, the line is saved, and it is deleted
// with its order. Before, the save wrote it under an empty number (0 on KDB, NULL elsewhere) that no later statement
// of the form found: its order could not be deleted any more.
TEST_P(CommandsOnDatabases, ALineTypedWithNoNumberIsRefusedUntilItHasOne) {
    dbms({"sql create table lines (line_no int, order_no int not null, item char(6))", "commit"});
    ASSERT_NO_FATAL_FAILURE(line_with_no_number_refused("rollback"));
    EXPECT_EQ(values_of("quantity") + " " + values_of("item"), "4,1 A,B,X");

    sm_i_putfield("line_no", 3, "102");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 2));
    EXPECT_EQ(lines_by_order(), "10 100 A,10 101 B,10 102 X");
    // A data source whose commits close cursors ends a whole save in the initial mode: the order is selected again.
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_EQ(sm_tm_command("clear orders"), 0) << last_message();
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 5));
    EXPECT_EQ(orders(), "12 2 P1 5");
    EXPECT_EQ(lines_by_order(), "");
}

// Lines that another program stored without a number: one below order 10, which the form shows with it, and one below
// order 11, which it does not. A clear of Ann, which would delete her orders, is refused for the line of order 11 that
// would name an order no longer there, and writes nothing. Once another program deleted that line, the save deletes
// her, her orders and order 10's lines, the unnumbered one too. Before, the unnumbered line on the form counted as
// another's where no numbered line stood beside it, and refused the save; with one beside it, a line left so was
// counted by no question, and the clear blanked the unnumbered line by an UPDATE that found no row, leaving it below
// an order no longer there while the save said it was done.
TEST_P(CommandsOnDatabases, ALineStoredWithoutANumberGoesWithItsOrderAndKeepsAnotherOrderFromGoing) {
    dbms({"sql create table lines (line_no int, order_no int not null, item char(6))", "commit"});
    for (const bool numbered_beside : {false, true}) {
        SCOPED_TRACE(numbered_beside ? "a numbered line beside it" : "alone");
        ASSERT_NO_FATAL_FAILURE(order_10_on_the_form("\"order_no\", \"line_no\"",
                                                     numbered_beside ? "unnumbered_beside" : "unnumbered_alone",
                                                     "(NULL, 11, 'M')"));
        dbms({"sql delete from lines where line_no = 101", "sql update lines set line_no = NULL where item = 'A'"});
        if (numbered_beside) dbms({"sql insert into lines values (102, 10, 'B')"});
        dbms({"commit"});
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(values_of("item"), numbered_beside ? "A,B" : "A");
        ASSERT_EQ(sm_tm_command("clear cust"), 0) << last_message();
        EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "orders", "lines"));
        EXPECT_EQ(customers(), "1,2 Ann,Bea");
        run("global seen_item[9](6)");
        EXPECT_EQ(rows_of("sql select item from lines order by item", {"seen_item"}),
                  numbered_beside ? "A,B,M" : "A,M");

        dbms({"sql delete from lines where order_no = 11", "commit"});
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", numbered_beside ? 5 : 4));
        EXPECT_EQ(customers() + "|" + orders(), "2 Bea|12 2 P1 5");
        EXPECT_EQ(lines_by_order(), "");
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// Where keys are updated, a key changed by its UPDATE to one with an empty column of its own is refused at the save,
// as a new row's is, writing nothing, and the form keeps every change. Given its number, the pair is saved, and it is
// deleted from the form. Before, its UPDATE wrote the empty number, and no later statement of the form found the row.
TEST_P(CommandsOnDatabases, APairRenumberedWithAnEmptyNumberIsRefusedUntilItHasOne) {
    ASSERT_NO_FATAL_FAILURE(pair_renumbered_with_an_empty_number_refused("rollback"));
    // The second pair's emptied number is not among the values shown.
    EXPECT_EQ(values_of("a") + " " + values_of("b") + " " + values_of("note"), "1,3 1 z,y");

    sm_i_putfield("b", 2, "5");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 2));
    EXPECT_EQ(pairs(), "1 1 z,3 5 y");
    // A data source whose commits close cursors ends a whole save in the initial mode: the pairs are selected again.
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    ASSERT_EQ(sm_tm_command("clear pairs"), 0) << last_message();
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 2));
    EXPECT_EQ(pairs(), "");
}

// Pairs whose second number the form does not write on insert, so that the database gives it: its default (7)
// through ODBC, none (NULL) on the built-in database. A pair added with the number typed (which the form then shows
// but does not write), or through ODBC left empty, whose row another program then gives a neighbour holding the key
// that the form shows: changing the added pair, or deleting it from the form, is refused, writing nothing, for the
// form does not know its key. Selected again, it shows its key and is changed. On the built-in database a pair added
// with the number empty holds NULL, the key that the form shows, and is changed at once. Before, the save changed or
// deleted the other program's pair and said it was done.
TEST_P(CommandsOnDatabases, APairWhoseNumberTheDatabaseGaveIsNotLookedForByTheNumberShown) {
    const bool kdb = GetParam() == "Kdb";
    dbms({std::string("sql create table pairs (a int not null, b int") + (kdb ? "" : " default 7") + ", note char(6))",
          "commit"});
    open_pairs_form("given_numbers", form_written, "use_in_select = true\n");
    const std::string given = kdb ? "1  n" : "1 7 n";
    const struct {
        const char* typed;
        const char* neighbour;
    } cases[] = {{"5", "(1, 5, 'y')"}, {"", kdb ? nullptr : "(1, NULL, 'y')"}};
    for (const auto& [typed, neighbour] : cases) {
        for (const bool deleted : {false, true}) {
            SCOPED_TRACE(std::string(typed) + (deleted ? " deleted" : " changed"));
            ASSERT_EQ(sm_tm_command("new"), 0) << last_message();
            sm_i_putfield("a", 1, "1");
            sm_i_putfield("b", 1, typed);
            sm_i_putfield("note", 1, "n");
            // A whole save would end the mode where commits close cursors.
            ASSERT_NO_FATAL_FAILURE(save_and_commit(GetParam() == "PostgresDeclareFetch" ? "save pairs" : "save", 1));
            ASSERT_EQ(pairs(), given);
            if (!neighbour) {
                if (deleted) {
                    ASSERT_EQ(sm_i_doccur("a", 1, 1), 1);
                } else {
                    sm_i_putfield("note", 1, "m");
                }
                ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
                EXPECT_EQ(pairs(), deleted ? "" : "1  m");
            } else {
                dbms({std::string("sql insert into pairs values ") + neighbour, "commit"});
                const std::string both = pairs("note");
                if (deleted) {
                    ASSERT_EQ(sm_i_doccur("a", 1, 1), 1);
                } else {
                    sm_i_putfield("note", 1, "m");
                }
                EXPECT_TRUE(refused_saying("save", DM_TM_KEY_UNKNOWN, "pairs", "b"));
                EXPECT_EQ(pairs("note"), both);

                ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
                ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
                const int added = values_of("note").starts_with('n') ? 1 : 2;
                ASSERT_EQ(trim(sm_i_fptr("b", added)), kdb ? "" : "7");
                sm_i_putfield("note", added, "m");
                ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
                EXPECT_EQ(pairs("note"), (kdb ? "1  m," : "1 7 m,") + std::string(both.substr(both.find(',') + 1)));
            }
            ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
            dbms({"sql delete from pairs", "commit"});
        }
    }
}

// The same where the form writes the second number, but each row's INSERT leaves out the columns it holds no value in
// (selective insert): a pair added with that number empty is saved, the database giving it its default (7) through
// ODBC, or leaving it NULL on the built-in database. Its change is refused through ODBC, where another program's pair
// holds the key that the form shows; on the built-in database the pair is found by its empty number and changed.
// Before, the save of the new pair was refused as one with nothing in its key column.
TEST_P(CommandsOnDatabases, APairWhoseNumberASelectiveInsertLeftToTheDatabaseIsSavedAndNotLookedForByIt) {
    const bool kdb = GetParam() == "Kdb";
    const int regenerating = dm_set_regenerate_sql(1);
    const int selective = dm_set_selective_insert(1);
    const ScopeExit restore([regenerating, selective] {
        dm_set_regenerate_sql(regenerating);
        dm_set_selective_insert(selective);
    });
    dbms({std::string("sql create table pairs (a int not null, b int") + (kdb ? "" : " default 7") + ", note char(6))",
          "commit"});
    open_pairs_form("selective_numbers", form_written, form_kept);
    ASSERT_EQ(sm_tm_command("new"), 0) << last_message();
    sm_i_putfield("a", 1, "1");
    sm_i_putfield("note", 1, "n");
    ASSERT_NO_FATAL_FAILURE(save_and_commit(GetParam() == "PostgresDeclareFetch" ? "save pairs" : "save", 1));
    ASSERT_EQ(pairs(), kdb ? "1  n" : "1 7 n");
    if (!kdb) dbms({"sql insert into pairs values (1, NULL, 'y')", "commit"});
    sm_i_putfield("note", 1, "m");
    if (kdb) {
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(pairs(), "1  m");
    } else {
        EXPECT_TRUE(refused_saying("save", DM_TM_KEY_UNKNOWN, "pairs", "b"));
        EXPECT_EQ(pairs("note"), "1 7 n,1  y");
    }
}

// The pair of APairWhoseNumberTheDatabaseGaveIsNotLookedForByTheNumberShown, its number typed, changed or deleted from
// the form, its transaction exported, its screen closed and opened again and the export read back: the save is still
// refused, writing nothing, where another program's pair holds the key that the form shows. Selected again, the pair
// is saved. Before, the export lost what the form knew of the pair's key, and the save changed or deleted the other
// program's pair.
TEST_P(CommandsOnDatabases, APairWhoseNumberTheDatabaseGaveStaysUnknownThroughAnExport) {
    const bool kdb = GetParam() == "Kdb";
    dbms({std::string("sql create table pairs (a int not null, b int") + (kdb ? "" : " default 7") + ", note char(6))",
          "commit"});
    const auto open_form = [this] {
        open_pairs_form("given_numbers_exported", form_written, "use_in_select = true\n");
    };
    open_form();
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "changed");
        ASSERT_EQ(sm_tm_command("new"), 0) << last_message();
        sm_i_putfield("a", 1, "1");
        sm_i_putfield("b", 1, "5");
        sm_i_putfield("note", 1, "n");
        ASSERT_NO_FATAL_FAILURE(save_and_commit(GetParam() == "PostgresDeclareFetch" ? "save pairs" : "save", 1));
        dbms({"sql insert into pairs values (1, 5, 'y')", "commit"});
        const std::string both = pairs("note");
        ASSERT_EQ(both, kdb ? "1  n,1 5 y" : "1 7 n,1 5 y");
        if (deleted) {
            ASSERT_EQ(sm_i_doccur("a", 1, 1), 1);
        } else {
            sm_i_putfield("note", 1, "m");
        }
        ASSERT_EQ(sm_tm_export_screen_data_fp(), 0);
        sm_close_window();
        open_form();
        ASSERT_EQ(sm_tm_import_screen_data_fp(), 0) << last_message();
        EXPECT_EQ(values_of("note"), deleted ? "" : "m");
        EXPECT_TRUE(refused_saying("save", DM_TM_KEY_UNKNOWN, "pairs", "b"));
        EXPECT_EQ(pairs("note"), both);

        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        const int added = values_of("note").starts_with('n') ? 1 : 2;
        sm_i_putfield("note", added, "m");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(pairs("note"), kdb ? "1  m,1 5 y" : "1 7 m,1 5 y");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        dbms({"sql delete from pairs", "commit"});
    }
}

// A pair that another program stored without its second number, beside two numbered pairs: one statement serves every
// pair, and the unnumbered one gets a statement of its own, which looks for that number as NULL. Its note is changed,
// and it is deleted from the form, beside a numbered pair each time. Before, the shared statement compared the number
// with an empty value, found nothing, and the save was refused with "No row was found.": the pair could be neither
// changed nor deleted.
TEST_P(CommandsOnDatabases, APairStoredWithoutItsSecondNumberIsChangedAndDeleted) {
    open_pairs({"(1, 1, 'x')", "(1, NULL, 'y')", "(1, 2, 'w')"}, "unnumbered_pairs", false);
    // Where the unnumbered pair stands: NULL sorts first on KDB and SQLite, last on PostgreSQL.
    const auto unnumbered = [] { return std::string_view(sm_i_fptr("b", 1)).empty() ? 1 : 3; };
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    ASSERT_EQ(values_of("note"), unnumbered() == 1 ? "y,x,w" : "x,w,y");
    sm_i_putfield("note", unnumbered(), "z");
    sm_i_putfield("note", unnumbered() == 1 ? 2 : 1, "v");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 2));
    EXPECT_EQ(pairs("note"), "1 1 v,1 2 w,1  z");

    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    ASSERT_EQ(sm_i_doccur("a", unnumbered(), 1), 1);
    ASSERT_EQ(sm_i_doccur("a", 1, 1), 1);
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 2));
    EXPECT_EQ(pairs("note"), "1 2 w");
}

// A key compares as the connection that the save writes on describes its columns, also where a table of the same
// name on another connection describes them otherwise within one command: an order's number written "010" is the
// number 10 where the orders are numbered, and the text "010" where they are named by texts, and so on a connection
// declared after the close of another, which may take its place in memory. Before, the first connection's description
// served both; then one described at the place of a connection served the one declared there after its close.
TEST_P(CommandsOnTwoDatabases, AKeyComparesAsTheSaveConnectionDescribesItsColumns) {
    dbms({"declare s connection with database='@system'", "sql create database notes", "close connection s",
          "declare d connection with database='notes'", "connection d",
          "sql create table orders (order_no char(6) not null, cust_id int, product char(6), quantity int)", "commit",
          "connection c"});
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("order_no", 1, "010");
    tm_table_view_rec& orders = *get_tv("orders");
    const auto compared = [&orders] {
        const std::optional<KeyTexts> key = new_key_texts(orders, 1);
        return key ? key->front().second : std::string("none");
    };
    EXPECT_EQ(compared(), "#10");
    dbms({"connection d"});
    EXPECT_EQ(compared(), "'010");
    dbms({"connection c"});
    EXPECT_EQ(compared(), "#10");

    // d declared again and again after its close, on a database whose orders are numbered and on the first in turn: a
    // connection declared after another's close may be given its place in memory.
    dbms({"declare s connection with database='@system'", "sql create database numbers", "close connection s",
          "declare n connection with database='numbers'", "connection n",
          "sql create table orders (order_no int not null, cust_id int, product char(6), quantity int)", "commit",
          "close connection n"});
    for (int round = 1; round <= 20; ++round) {
        const bool numbers = round % 2 == 1;
        dbms({"close connection d",
              std::string("declare d connection with database='") + (numbers ? "numbers'" : "notes'"), "connection d"});
        EXPECT_EQ(compared(), numbers ? "#10" : "'010") << round;
    }
}

// A line changed on a form whose lines write no column on update (their members are selected and inserted only) is
// not updated, nor counted as saved: there is nothing to write, with one statement for every row or with one for each,
// where the lines are saved alone, and where the lines' hook hears the line's UPDATE and leaves it to the common model
// (the line changed alone, no statement before it); a hook that writes the line itself before it leaves it so saves
// it. The order changed beside it is saved. Before, its UPDATE was declared with nothing to set: KDB refused it as a
// syntax error, and through ODBC nothing was executed and the save was refused for the row that it did not find; then
// the line was counted as saved though nothing was sent for it.
TEST_P(CommandsOnDatabases, ALineChangedWhereTheLinesWriteNoColumnOnUpdateIsNotUpdated) {
    dbms({"sql create table lines (line_no int not null, order_no int not null, item char(6))", "commit"});
    enum class Hook { none, hears, writes };
    struct Case {
        const char* name;
        const char* command;
        bool regenerated;
        Hook hook;
        const char* quantity;
        int saved;
        const char* lines;
    };
    static int updates_heard = 0;
    int forms = 0;
    const char* const untouched = "10 100 A,10 101 B";
    for (const Case& way : {
             Case{"one statement for every row", "save", false, Hook::none, "4", 1, untouched},
             Case{"a statement for each row", "save", true, Hook::none, "4", 1, untouched},
             Case{"the lines saved alone", "save lines", false, Hook::none, "2", 0, untouched},
             Case{"a hook that hears it", "save", false, Hook::hears, "2", 0, untouched},
             Case{"a hook that writes it and leaves it", "save", false, Hook::writes, "2", 1, "10 100 Z,10 101 B"},
         }) {
        SCOPED_TRACE(way.name);
        const int regenerating = dm_set_regenerate_sql(way.regenerated ? 1 : 0);
        const ScopeExit restore([regenerating] { dm_set_regenerate_sql(regenerating); });
        ASSERT_NO_FATAL_FAILURE(
            order_10_on_the_form("\"order_no\", \"line_no\"", "lines_written_once" + std::to_string(++forms)));
        updates_heard = 0;
        if (way.hook == Hook::hears) {
            hook({"lines"}, "update_hearing_hook", [](int event) -> int {
                if (event == TM_UPDATE_EXEC) ++updates_heard;
                return TM_PROCEED;
            });
        } else if (way.hook == Hook::writes) {
            hook({"lines"}, "update_writing_hook", [](int event) -> int {
                if (event != TM_UPDATE_EXEC) return TM_PROCEED;
                ++updates_heard;
                dm_dbms("sql update lines set item = 'Z' where line_no = 100");
                return TM_PROCEED;
            });
        }
        sm_i_putfield("quantity", 1, way.quantity);
        sm_i_putfield("item", 1, "Z");
        ASSERT_NO_FATAL_FAILURE(save_and_commit(way.command, way.saved));
        EXPECT_EQ(orders(), "10 1 P1 " + std::string(way.quantity) + ",11 1 P2 1,12 2 P1 5");
        EXPECT_EQ(lines_by_order(), way.lines);
        EXPECT_EQ(updates_heard, way.hook == Hook::none ? 0 : 1);
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// The same line, where the lines' hook writes its change itself at its UPDATE: the hook still hears the row's UPDATE,
// whether it takes the declaration too or leaves it to the common model, which then declares nothing.
TEST_P(CommandsOnDatabases, ALineChangedWhereTheLinesWriteNoColumnOnUpdateIsHandedToTheirHook) {
    dbms({"sql create table lines (line_no int not null, order_no int not null, item char(6))", "commit"});
    int forms = 0;
    for_each_own_update(
        "lines", "sql update lines set item = 'Z' where line_no = 100",
        [&] {
            ASSERT_NO_FATAL_FAILURE(
                order_10_on_the_form("\"order_no\", \"line_no\"", "lines_hooked" + std::to_string(++forms)));
        },
        [this] {
            sm_i_putfield("item", 1, "Z");
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
            EXPECT_EQ(lines_by_order(), "10 100 Z,10 101 B");
            ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        });
}

// A line typed with no number, which the lines' hook numbers as it hears of the line's INSERT, is saved under that
// number: the hook gives the row its key before the statement that would write it empty.
TEST_P(CommandsOnDatabases, ALineTypedWithNoNumberIsSavedUnderTheNumberThatItsHookGivesItAtItsInsert) {
    dbms({"sql create table lines (line_no int, order_no int not null, item char(6))", "commit"});
    ASSERT_NO_FATAL_FAILURE(order_10_on_the_form("\"order_no\", \"line_no\"", "line_numbered_by_hook"));
    hook({"lines"}, "line_numbering_hook", [](int event) -> int {
        if (event == TM_INSERT_EXEC) sm_i_putfield("line_no", sm_tm_inquire(TM_OCC), "102");
        return TM_PROCEED;
    });
    sm_i_putfield("item", 3, "X");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
    EXPECT_EQ(lines_by_order(), "10 100 A,10 101 B,10 102 X");
}

// An order deleted from the form, its lines then cleared: the lines now hang under the order that the form shows above
// them, and lines typed in place of the cleared ones and below them are saved under it, untouched or changed since it
// was fetched (a changed one is named by its before image), whether the lines are keyed by its number or not. The
// cleared lines go with the deleted order. Before, a line typed below a changed order went under the deleted one, whose
// number the lines were selected with, and one typed in place of a cleared line under the order of that line.
TEST_P(CommandsOnDatabases, LinesClearedBelowADeletedOrderAndTypedAgainGoUnderTheOrderShown) {
    dbms({"sql create table lines (line_no int not null, order_no int not null, item char(6))", "commit"});
    int forms = 0;
    for (const char* key : {"\"order_no\", \"line_no\"", "\"line_no\""}) {
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(std::string(key) + (changed ? ", the order above changed" : ", the order above untouched"));
            ASSERT_NO_FATAL_FAILURE(
                order_10_on_the_form(key, "cleared_below_deleted" + std::to_string(++forms), "(110, 11, 'C')"));
            if (changed) sm_i_putfield("quantity", 2, "4");
            ASSERT_EQ(sm_i_doccur("order_no", 1, 1), 1);
            ASSERT_EQ(sm_tm_command("clear lines tv_only"), 0) << last_message();
            EXPECT_EQ(get_tv("lines")->parenting_occurrence, 1);
            type_line(1, "102", "X");
            type_line(3, "103", "Y");
            ASSERT_NO_FATAL_FAILURE(saved_as(changed ? 6 : 5,
                                             std::string("11 1 P2 ") + (changed ? "4" : "1") + ",12 2 P1 5",
                                             "11 102 X,11 103 Y,11 110 C"));
        }
    }
}

// A save after which the current order is no longer the one whose lines the form shows (an empty order put in above
// it, or the cursor in another order): a line typed below afterwards is saved under the order it is shown below, also
// where that order was changed again. Before, the lists that the save built again named the current order, and a line
// typed below went under the empty order (as order 0, or refused as NULL) or under the other one.
TEST_P(CommandsOnDatabases, ALineTypedAfterASaveGoesUnderTheOrderItIsShownBelow) {
    dbms({"sql create table lines (line_no int not null, order_no int not null, item char(6))", "commit"});
    const struct {
        const char* moved;
        std::function<int()> move;  // the occurrence of order 10 afterwards
    } moves[] = {
        {"an empty order put in above it", [] { return sm_i_ioccur("order_no", 1, 1) == 1 ? 2 : 0; }},
        {"the cursor in the next order",
         [] {
             call_database_hook(DatabaseEvent::field_event, K_ENTRY, tm_field_number("quantity"), 2);
             return get_tv("orders")->current_occurrence == 2 ? 1 : 0;
         }},
    };
    int forms = 0;
    for_each_case_both_ways(
        moves, [](const auto& row) { return row.moved; }, "order 10 not changed again", "order 10 changed again",
        [&](const auto& row, bool changed_again) {
            ASSERT_NO_FATAL_FAILURE(
                order_10_on_the_form("\"order_no\", \"line_no\"", "typed_after_a_save" + std::to_string(++forms)));
            sm_i_putfield("quantity", 1, "4");
            const int order_10 = row.move();
            ASSERT_GT(order_10, 0);
            // A data source whose commits close cursors ends a whole save in the initial mode, which saves nothing
            // more: there the orders are saved alone, and the application commits.
            ASSERT_NO_FATAL_FAILURE(save_and_commit(GetParam() == "PostgresDeclareFetch" ? "save orders" : "save", 1));
            if (changed_again) sm_i_putfield("quantity", order_10, "6");
            type_line(3, "102", "X");
            ASSERT_NO_FATAL_FAILURE(saved_as(
                changed_again ? 2 : 1, std::string("10 1 P1 ") + (changed_again ? "6" : "4") + ",11 1 P2 1,12 2 P1 5",
                "10 100 A,10 101 B,10 102 X"));
        });
}

// An order deleted from the form, its lines then cleared while the form takes no change: the clear fails and empties
// no line, and the lines stay below the deleted order, so that the save is refused for them as it is without a clear.
// Once a clear has emptied them, the order is deleted with its lines. Before, the failed clear counted the lines it
// had not emptied as deleted: the save deleted them while the form went on showing them, below the next order.
TEST_P(CommandsOnDatabases, LinesThatAFailedClearLeftStayBelowTheirOrder) {
    dbms({"sql create table lines (line_no int not null, order_no int not null, item char(6))",
          "sql insert into lines values (100, 10, 'A')", "sql insert into lines values (101, 10, 'B')",
          "sql insert into lines values (110, 11, 'C')", "commit"});
    open_window(order_lines_form("\"order_no\", \"line_no\"") + std::string(orders_form), "cleared_in_vain");
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_EQ(sm_i_doccur("order_no", 1, 1), 1);
    current_screen->flags.set(ScreenFlag::ldb_read_only);
    EXPECT_NE(sm_tm_command("clear lines tv_only"), 0);
    current_screen->flags.clear(ScreenFlag::ldb_read_only);
    EXPECT_EQ(values_of("line_no"), "100,101");
    EXPECT_LT(get_tv("lines")->parenting_occurrence, 0);
    EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "orders", "lines"));
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
    EXPECT_EQ(lines_by_order(), "10 100 A,10 101 B,11 110 C");

    ASSERT_EQ(sm_tm_command("clear lines tv_only"), 0) << last_message();
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 3));
    EXPECT_EQ(orders(), "11 1 P2 1,12 2 P1 5");
    EXPECT_EQ(lines_by_order(), "11 110 C");
}

// Where the form's own code deletes the customer's orders in the save, before the row's DELETE or at it, the orders
// left on the form are its business: the customer is deleted with them, as the form asks.
TEST_P(CommandsOnDatabases, ACustomerWhoseOrdersTheFormsCodeDeletesIsDeletedWithThem) {
    const struct {
        int event;
        const char* removing;
    } cases[] = {{TM_PRE_SAVE, "clear cust tv_only"}, {TM_DELETE, "clear cust tv_only"}, {TM_DELETE, nullptr}};
    for (const auto& [event, removing] : cases) {
        SCOPED_TRACE(std::string(sm_tm_event_name(event)) + ", " + (removing ? removing : "her row deleted"));
        ASSERT_NO_FATAL_FAILURE(select_ann());
        if (removing) {
            ASSERT_EQ(sm_tm_command(removing), 0) << last_message();
        } else {
            ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        }
        ASSERT_NO_FATAL_FAILURE(save_heard_and_put_the_first_rows_back(
            {.code = {.events = {event}, .statements = {"sql delete from orders where cust_id = 1"}},
             .table_views = {"cust"},
             .written = 1,
             .then = "commit",
             .rows = "12 2 P1 5"},
            "2 Bea"));
    }
}

// Where the form's own code changes only another customer's orders in the save, Ann's orders left on the form are
// not seen to: her save is refused as it would be without that code, deleted or given another number.
TEST_P(CommandsOnDatabases, OrdersOfAnotherCustomerThatTheFormsCodeChangesLeaveTheSaveRefused) {
    const struct {
        const char* what;
        std::function<void()> changing;
        int event;
        const char* statement;
        int refusal;
    } cases[] = {
        {"deleted", [this] { ASSERT_EQ(sm_tm_command("clear cust tv_only"), 0) << last_message(); }, TM_PRE_SAVE,
         "sql delete from orders where cust_id = 2", DM_TM_ROWS_BELOW},
        {"renumbered", [] { sm_i_putfield("cust_id", 1, "5"); }, TM_DELETE,
         "sql update orders set quantity = 9 where cust_id = 2", DM_TM_KEY_ROWS_BELOW},
    };
    for (const auto& [what, changing, event, statement, refusal] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_NO_FATAL_FAILURE(changing());
        const std::string refused = format_text(sm_msg_get(refusal), "cust", "orders");
        ASSERT_NO_FATAL_FAILURE(
            save_heard_and_put_the_first_rows_back({.code = {.events = {event}, .statements = {statement}},
                                                    .table_views = {"cust"},
                                                    .written = -1,
                                                    .refusal = refused.c_str(),
                                                    .then = "rollback",
                                                    .rows = "10 1 P1 2,11 1 P2 1,12 2 P1 5"},
                                                   "1,2 Ann,Bea"));
    }
}

// A row that holds only a null text is no order of the customer's: with a blank row put in above her orders and their
// keys emptied, the save deletes her and her orders.
TEST_P(CommandsOnDatabases, ABlankRowWithANullTextDoesNotKeepACustomerFromBeingDeleted) {
    std::string form(orders_form);
    const std::string product = "name = \"product\"\n";
    form.insert(form.find(product) + product.size(), "null_text = \"none\"\n");
    open_window(form, "null_texted");
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_EQ(sm_i_ioccur("order_no", 1, 1), 1);
    sm_i_putfield("order_no", 2, "");
    sm_i_putfield("order_no", 3, "");
    ASSERT_EQ(values_of("product"), "none,P1,P2");
    ASSERT_EQ(sm_tm_command("clear cust tv_only"), 0) << last_message();
    ASSERT_NO_FATAL_FAILURE(save_heard({.written = 3, .then = "commit", .rows = "12 2 P1 5"}));
    EXPECT_EQ(customers(), "2 Bea");
}

// Under autocommit a save of one table view is one transaction too, which it commits at its end: a refused row leaves
// the table as it was, and the corrected save writes every row.
TEST_P(CommandsOnDatabases, UnderAutocommitARefusedSaveOfOneTableViewLeavesTheTableAsItWas) {
    const bool autocommits = GetParam() != "Kdb";
    EXPECT_EQ(code_of("autocommit on"), autocommits ? 0 : DM_NOTSUPPORTED);
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_doccur("order_no", 2, 1);       // deleted first
    sm_i_putfield("order_no", 2, "12");  // then the number of the other customer's order
    sm_i_putfield("product", 2, "P2");
    sm_i_putfield("quantity", 2, "3");
    EXPECT_EQ(sm_tm_command("save orders"), -1);
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");

    sm_i_putfield("order_no", 2, "13");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 2));
    if (!autocommits) dbms({"commit"});
    dbms({"rollback"});  // there is nothing left to undo
    EXPECT_EQ(orders(), "10 1 P1 2,12 2 P1 5,13 1 P2 3");
}

// A key that the server checks only at the commit: the commit of the save fails, and the save is undone whole, whether
// the common model or the ODBC model commits it, also where a hook took the commit or TM_POST_SAVE; corrected, it is
// saved whole.
TEST_P(CommandsCheckingAtTheCommit, UnderAutocommitASaveWhoseCommitFailsIsUndoneAndCanBeSavedAgain) {
    dbms({"sql alter table orders drop constraint orders_pkey",
          "sql alter table orders add primary key (order_no) deferrable initially deferred", "commit",
          "autocommit on"});
    const struct {
        const char* command;
        int taken;
    } saves[] = {{"save orders", 0},
                 {"save", 0},
                 {"save orders", TM_POST_SAVE},
                 {"save", TM_POST_SAVE},
                 {"save orders", TM_SAVE_COMMIT},
                 {"save", TM_SAVE_COMMIT},
                 {"save orders", TM_POST_SAVE1},
                 {"save", TM_POST_SAVE1},
                 {"save orders", TM_SAVE_ROLLBACK},
                 {"save", TM_SAVE_ROLLBACK},
                 {"close", 0},
                 {"close", TM_POST_CLOSE},
                 {"close", TM_SAVE_COMMIT}};
    for (const auto& [command, taken] : saves) {
        SCOPED_TRACE(std::string(command) + (taken ? std::string(" taking ") + sm_tm_event_name(taken) : ""));
        form_choices = {};
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        dbms({"sql delete from orders where order_no > 12", "sql update orders set quantity = 2 where order_no = 10",
              "sql update customer set name = 'Ann' where cust_id = 1"});
        ASSERT_NO_FATAL_FAILURE(select_ann());
        hook_the_form();
        form_choices.takes = taken;
        if (command == std::string_view("close")) form_choices.close_action = TM_SAVE_ACTION;
        sm_i_putfield("quantity", 1, "4");
        rename_ann_and_give_her_the_other_customers_order();
        messages.clear();
        EXPECT_EQ(sm_tm_command(command), -1);
        EXPECT_THAT(messages, testing::Contains(testing::HasSubstr("Error executing statement")));
        EXPECT_TRUE(dm_odb_autocommits());
        EXPECT_EQ(customers(), "1,2 Ann,Bea");
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");

        sm_i_putfield("order_no", 3, "14");
        ASSERT_EQ(sm_tm_command(command), 0) << last_message();
        dbms({"rollback"});  // there is nothing left to undo
        EXPECT_EQ(orders(), "10 1 P1 4,11 1 P2 1,12 2 P1 5,14 1 P2 1");
    }
    EXPECT_EQ(customers(), "1,2 Anna,Bea");
}

// The commit that ends such a save leaves the selection to be continued, also where commits close cursors.
TEST_P(CommandsOnDatabases, UnderAutocommitASelectionGoesOnAfterASaveOfOneTableView) {
    const bool autocommits = GetParam() != "Kdb";
    EXPECT_EQ(code_of("autocommit on"), autocommits ? 0 : DM_NOTSUPPORTED);
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    EXPECT_EQ(values_of("name"), "Ann");
    sm_i_putfield("quantity", 1, "4");
    ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
    messages.clear();
    EXPECT_EQ(sm_tm_command("continue"), 0) << last_message();
    EXPECT_EQ(values_of("name"), "Bea");
    EXPECT_EQ(values_of("order_no"), "12");
    EXPECT_THAT(messages, testing::IsEmpty());
}

// Without autocommit, or inside the application's own transaction, the commit of such a save stays the application's.
TEST_P(CommandsOnDatabases, WithoutAutocommitASaveOfOneTableViewLeavesItsCommitToTheApplication) {
    ASSERT_NO_FATAL_FAILURE(save_anns_first_order_alone_and_roll_back());
}

TEST_P(CommandsUnderAutocommit, InsideTheApplicationsTransactionASaveOfOneTableViewLeavesItsCommitToIt) {
    dbms({"autocommit on", "begin"});
    ASSERT_NO_FATAL_FAILURE(save_anns_first_order_alone_and_roll_back());
}

// Until the application commits a save of one table view, a rollback undoes what it wrote, and the form then counts
// those rows as changed again: the next save writes them once more.
TEST_P(CommandsOnDatabases, AfterTheApplicationRollsBackASaveOfOneTableViewTheNextSaveWritesItsRowsAgain) {
    save_orders_roll_back_and_save_again();
}

TEST_P(CommandsUnderAutocommit, InsideTheApplicationsTransactionARolledBackSaveOfOneTableViewIsWrittenAgain) {
    dbms({"autocommit on", "begin"});
    save_orders_roll_back_and_save_again();
}

// A refused save rolls back the whole transaction, with the rows that an earlier save of one table view wrote in it:
// the corrected save writes those too.
TEST_P(CommandsOnDatabases, ARefusedSaveUndoesAnEarlierSaveOfOneTableViewWhoseRowsTheCorrectedSaveWrites) {
    for (const char* refused : {"save", "save orders"}) {
        SCOPED_TRACE(refused);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("quantity", 1, "4");
        ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
        rename_ann_and_give_her_the_other_customers_order();
        EXPECT_EQ(sm_tm_command(refused), -1);
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");

        sm_i_putfield("order_no", 3, "14");
        messages.clear();
        ASSERT_EQ(sm_tm_command(refused), 0) << last_message();
        EXPECT_THAT(messages, testing::IsEmpty());
        dbms({"commit"});
        EXPECT_EQ(orders(), "10 1 P1 4,11 1 P2 1,12 2 P1 5,14 1 P2 1");

        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// Application code that ends the transaction in the middle of a save, from a hook on one of the save's row events.
struct MidSaveEnd {
    int event = 0;
    const char* statement = "";
} mid_save_end;

int ending_hook(int event) {
    if (event == mid_save_end.event) {
        mid_save_end.event = 0;
        dm_dbms(mid_save_end.statement);
    }
    return TM_PROCEED;
}

// A rollback there undoes what the save had written: the save is refused and says why, and the next save writes every
// row again. A commit there keeps what was written, and the save goes on.
TEST_P(CommandsOnDatabases, ApplicationCodeThatRollsBackInTheMiddleOfASaveMakesItFail) {
    const struct {
        const char* command;
        int event;
        const char* statement;
    } cases[] = {{"save", TM_UPDATE, "rollback"},
                 {"save", TM_INSERT, "rollback"},
                 {"save orders", TM_INSERT, "rollback"},
                 {"save", TM_UPDATE, "commit"}};
    for (const auto& [command, event, statement] : cases) {
        SCOPED_TRACE(std::string(command) + " " + statement + " at " + sm_tm_event_name(event));
        ASSERT_NO_FATAL_FAILURE(select_ann());
        hook({"orders"}, "ending_hook", ending_hook);
        const bool whole = command == std::string_view("save");
        if (whole) sm_i_putfield("name", 1, "Anna");
        sm_i_putfield("quantity", 1, "4");
        put_new_order_13();
        mid_save_end = {event, statement};
        messages.clear();
        const bool rolls_back = statement == std::string_view("rollback");
        if (rolls_back) {
            EXPECT_EQ(sm_tm_command(command), -1);
            EXPECT_THAT(messages, testing::Contains(testing::HasSubstr(sm_msg_get(DM_TM_SAVE_ROLLED_BACK))));
            EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
            dbms({"commit"});
            EXPECT_EQ(customers(), "1,2 Ann,Bea");
            EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
            messages.clear();
        }
        ASSERT_EQ(sm_tm_command(command), 0) << last_message();
        EXPECT_THAT(messages, testing::IsEmpty());
        dbms({"commit"});
        EXPECT_EQ(customers(), whole ? "1,2 Anna,Bea" : "1,2 Ann,Bea");
        EXPECT_EQ(orders(), "10 1 P1 4,11 1 P2 1,12 2 P1 5,13 1 P2 3");

        mid_save_end = {};
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// Only the save's own connection counts: the application's rollback of its work on another connection, in the
// middle of a save, leaves the save to write every row.
TEST_P(CommandsOnDatabases, ARollbackOnAnotherConnectionInTheMiddleOfASaveLeavesTheSaveAlone) {
    ASSERT_NO_FATAL_FAILURE(declare_second_connection());
    for (const int event : {TM_UPDATE, TM_INSERT}) {
        SCOPED_TRACE(sm_tm_event_name(event));
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("name", 1, "Anna");
        sm_i_putfield("quantity", 1, "4");
        put_new_order_13();
        ASSERT_NO_FATAL_FAILURE(
            save_heard_and_put_the_first_rows_back({.code = {{event}, {"with connection d rollback"}},
                                                    .table_views = {"orders"},
                                                    .written = 3,
                                                    .then = "rollback",  // the save committed what it wrote
                                                    .rows = "10 1 P1 4,11 1 P2 1,12 2 P1 5,13 1 P2 3"},
                                                   "1,2 Anna,Bea"));
    }
}

// A save after the form's connection changed writes on the form's connection, whatever cursor a save on the
// connection before left open: here the rows of both saves, the first rolled back.
TEST_P(CommandsOnDatabases, ASaveAfterTheFormsConnectionChangedWritesOnItsOwn) {
    ASSERT_NO_FATAL_FAILURE(declare_second_connection_with_the_orders());
    ASSERT_NO_FATAL_FAILURE(save_anns_first_order_on_the_second_connection());
    dbms({"with connection d rollback"});
    sm_i_putfield("quantity", 2, "6");
    ASSERT_NO_FATAL_FAILURE(save_heard(
        {.command = "save orders", .written = 2, .then = "commit", .rows = "10 1 P1 4,11 1 P2 6,12 2 P1 5"}));
}

// Application code that rolls back, in the middle of a save, another connection that holds a row which a save of one
// table view of the form wrote there (the form's connection changed between the saves) gives that row back to the
// form. Before the save's commit this refuses the save, whose walk would go on over images given back under it;
// after the commit, the rows the save wrote count as saved. Either way the next save writes what was rolled back.
TEST_P(CommandsOnDatabases, ARollbackOfAnotherConnectionHoldingRowsOfTheFormInTheMiddleOfASaveGivesThemBack) {
    ASSERT_NO_FATAL_FAILURE(declare_second_connection_with_the_orders());
    const struct {
        int event;
        bool refused;
        bool writes_first;  // the save writes a row before the rollback, which SQLite makes wait for the other's lock
    } cases[] = {{TM_UPDATE, true, false}, {TM_SAVE_COMMIT, true, true}, {TM_POST_SAVE2, false, true}};
    for (const auto& [event, refused, writes_first] : cases) {
        // A declared cursor's commit ends the mode, and with it the next save.
        if ((writes_first && GetParam() == "Sqlite") || (!refused && GetParam() == "PostgresDeclareFetch")) continue;
        SCOPED_TRACE(std::string("rolled back at ") + sm_tm_event_name(event));
        ASSERT_NO_FATAL_FAILURE(save_beside_the_second_connection(
            {.code = {{event}, {"with connection d rollback"}},
             .written = refused ? -1 : 1,
             .refusal = refused ? sm_msg_get(DM_TM_SAVE_ROLLED_BACK) : nullptr,
             .then = refused ? "commit" : nullptr,
             .rows = refused ? "10 1 P1 2,11 1 P2 1,12 2 P1 5" : "10 1 P1 2,11 1 P2 6,12 2 P1 5"},
            refused ? 2 : 1));
    }
}

// The same rollback once a save of one table view has written every row, whose commit is the application's: the save
// stands, and its row waits for that commit. The next save writes what the other connection rolled back, and also the
// save's row where the form's connection rolls it back in turn.
TEST_P(CommandsBesideAnotherWriter,
       ARollbackOfAnotherConnectionAfterASaveOfOneTableViewWroteItsRowsLeavesTheSaveStanding) {
    ASSERT_NO_FATAL_FAILURE(declare_second_connection_with_the_orders());
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "committed" : "rolled back");
        ASSERT_NO_FATAL_FAILURE(save_beside_the_second_connection(
            {.command = "save orders",
             .code = {{TM_POST_SAVE2}, {"with connection d rollback"}},
             .written = 1,
             .then = committed ? "commit" : "rollback",
             .rows = committed ? "10 1 P1 2,11 1 P2 6,12 2 P1 5" : "10 1 P1 2,11 1 P2 1,12 2 P1 5"},
            committed ? 1 : 2));
    }
}

// The same rollback from a hook that takes the save's end (also of a close that chose to save), or the rebuilding of
// its images, once every row is written: the save stands, whether the hook committed it first or left its commit to
// the application. The next save writes what the other connection rolled back, and also the save's row where the
// form's connection rolls it back in turn.
TEST_P(CommandsBesideAnotherWriter, ARollbackOfAnotherConnectionFromAHookThatTookTheSavesEndLeavesTheSaveStanding) {
    ASSERT_NO_FATAL_FAILURE(declare_second_connection_with_the_orders());
    const struct {
        const char* command;
        int taken;
        std::vector<std::string> statements;  // of the hook that takes the event
        const char* then;                     // what the application sends after the save
        int written_next;
    } cases[] = {{"save", TM_POST_SAVE, {"commit", "with connection d rollback"}, "rollback", 1},
                 {"save orders", TM_POST_SAVE, {"commit", "with connection d rollback"}, "rollback", 1},
                 {"save orders", TM_POST_SAVE, {"with connection d rollback"}, "commit", 1},
                 {"save orders", TM_POST_SAVE, {"with connection d rollback"}, "rollback", 2},
                 {"save orders", TM_POST_SAVE2, {"with connection d rollback"}, "commit", 1},
                 {"save orders", TM_POST_SAVE2, {"with connection d rollback"}, "rollback", 2},
                 {"close orders", TM_POST_CLOSE, {"with connection d rollback"}, "commit", 1},
                 {"close orders", TM_POST_CLOSE, {"with connection d rollback"}, "rollback", 2}};
    for (const auto& [command, taken, statements, then, written_next] : cases) {
        SCOPED_TRACE(std::string(command) + " taking " + sm_tm_event_name(taken) + ": " + statements.front() +
                     ", then " + then);
        ASSERT_NO_FATAL_FAILURE(save_beside_the_second_connection(
            {.command = command,
             .code = {{taken}, statements, taken, taken == TM_POST_CLOSE ? TM_SAVE_ACTION : 0},
             .written = 1,
             .then = then,
             .rows = written_next == 1 ? "10 1 P1 2,11 1 P2 6,12 2 P1 5" : "10 1 P1 2,11 1 P2 1,12 2 P1 5"},
            written_next));
    }
}

// Saves of one table view on two connections (the form's connection changed between them) each wait for their own
// connection's commit: a rollback of either gives back what was saved on it and nothing of the other's, in either
// order, and the next save writes exactly those rows.
TEST_P(CommandsBesideAnotherWriter, SavesOfOneTableViewOnTwoConnectionsAreGivenBackEachByItsOwnRollback) {
    ASSERT_NO_FATAL_FAILURE(declare_second_connection_with_the_orders());
    const struct {
        const char* first;
        const char* then;
        int written_again;
    } ends[] = {{"rollback", "with connection d commit", 1},
                {"with connection d rollback", "commit", 1},
                {"commit", "with connection d rollback", 1},
                {"rollback", "with connection d rollback", 2},
                {"with connection d rollback", "rollback", 2}};
    for (const auto& [first, then, written_again] : ends) {
        SCOPED_TRACE(std::string(first) + ", then " + then);
        ASSERT_NO_FATAL_FAILURE(save_anns_first_order_on_the_second_connection());
        sm_i_putfield("quantity", 2, "6");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 1));
        dbms({first, then});

        // On KDB the other connection has a database of its own: what it committed is not in this one.
        const bool elsewhere = GetParam() == "Kdb" && std::string_view(then) == "with connection d commit";
        ASSERT_NO_FATAL_FAILURE(save_and_put_the_first_rows_back(
            "save", written_again, elsewhere ? "10 1 P1 2,11 1 P2 6,12 2 P1 5" : "10 1 P1 4,11 1 P2 6,12 2 P1 5"));
        dbms({"with connection d sql update orders set quantity = 2 where order_no = 10", "with connection d commit"});
    }
}

// Rows that the form saves and commits on its own connection, a deleted and a new one among them, while a save of one
// table view waits on another connection, are not written again when that other connection rolls back: only its own
// row is.
TEST_P(CommandsBesideAnotherWriter, RowsCommittedWhileAnotherConnectionHoldsASaveAreNotWrittenAgainAfterItsRollback) {
    ASSERT_NO_FATAL_FAILURE(declare_second_connection_with_the_orders());
    for (const char* command : {"save orders", "save"}) {
        // A declared cursor's commit ends the mode, and with it the next save.
        if (command == std::string_view("save") && GetParam() == "PostgresDeclareFetch") continue;
        SCOPED_TRACE(command);
        ASSERT_NO_FATAL_FAILURE(save_anns_first_order_on_the_second_connection());
        sm_i_doccur("order_no", 2, 1);  // order 11
        sm_i_putfield("order_no", 2, "13");
        sm_i_putfield("product", 2, "P2");
        sm_i_putfield("quantity", 2, "3");
        ASSERT_NO_FATAL_FAILURE(save_quietly(command, 2));
        dbms({"commit", "with connection d rollback"});

        ASSERT_NO_FATAL_FAILURE(save_and_put_the_first_rows_back("save", 1, "10 1 P1 4,12 2 P1 5,13 1 P2 3"));
    }
}

// A new customer with two orders that a save of the orders alone wrote under her number, typed over with another one,
// in a table that no key keeps from holding a number twice or none: another program holds under the new number her
// first order twice, or her first order and one stored without a number, and not her second. The save is refused: her
// second order would name a number that no customer has. With the second also held under the new number, she is saved.
// Before, the question of her held orders counted the two rows for her two orders, or (her second order holding no
// image of its own, its number taken for empty) took the order without a number for her second; she was saved under
// the new number, her second order left under the old one.
TEST_P(CommandsOnDatabases, ANewCustomerIsNotSavedUnderANumberThatOtherRowsHoldInThePlaceOfHerSavedOrders) {
    const struct {
        const char* what;
        const char* held;  // beside her first order under the new number
    } cases[] = {{"her first order twice", "(13, 4, 'P1', 1)"}, {"an order without a number", "(NULL, 4, 'P2', 1)"}};
    for (const auto& [what, held] : cases) {
        SCOPED_TRACE(what);
        dbms({"sql drop table orders", "commit",
              "sql create table orders (order_no int, cust_id int, product char(6), quantity int)",
              "sql insert into orders values (10, 1, 'P1', 2)", "sql insert into orders values (12, 2, 'P1', 5)",
              "sql delete from customer where cust_id > 2", "commit"});
        ASSERT_NO_FATAL_FAILURE(type_cy_in_the_new_mode("13"));
        sm_i_putfield("order_no", 2, "14");
        sm_i_putfield("product", 2, "P2");
        sm_i_putfield("quantity", 2, "1");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", 2));
        dbms({"sql insert into orders values (13, 4, 'P1', 1)", std::string("sql insert into orders values ") + held,
              "commit"});
        sm_i_putfield("cust_id", 1, "4");
        EXPECT_TRUE(refused_saying("save", DM_TM_KEY_ROWS_BELOW, "cust", "orders", nullptr));
        EXPECT_EQ(customers(), "1,2 Ann,Bea");
        dbms({"sql insert into orders values (14, 4, 'P2', 1)", "commit"});
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(customers(), "1,2,4 Ann,Bea,Cy");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// The same where she has more saved orders than one question of a source that binds few values asks for (SQLite before
// its version 3.32, 999), past a thousand too, and on PostgreSQL more than its driver binds (7,498; a longer question
// ended the connection): another program holds under the new number all of them but one, which the last such question
// asks for. The save is refused; with that one held too, she is saved.
TEST_P(CommandsOnDatabases, ANewCustomerIsNotSavedUnderANumberThatLacksTheLastOfHerManySavedOrders) {
    std::vector<int> sizes{510, 1010};
    if (GetParam().starts_with("Postgres")) sizes.push_back(7510);
    for (const int listed : sizes) {
        SCOPED_TRACE(listed);
        const std::string lacking = std::to_string(1000 + listed - 5);
        dbms({"sql drop table orders", "commit",
              "sql create table orders (order_no int, cust_id int, product char(6), quantity int)",
              "sql delete from customer where cust_id > 2", "commit"});
        open_window(form_listing_orders(listed), "long_list");
        ASSERT_NO_FATAL_FAILURE(type_cy_with_orders("3", listed));
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", listed));
        dbms({"sql update orders set cust_id = 4 where cust_id = 3 and order_no <> " + lacking, "commit"});
        sm_i_putfield("cust_id", 1, "4");
        EXPECT_TRUE(refused_saying("save", DM_TM_KEY_ROWS_BELOW, "cust", "orders", nullptr));
        EXPECT_EQ(customers(), "1,2 Ann,Bea");
        dbms({"sql update orders set cust_id = 4 where order_no = " + lacking, "commit"});
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(customers(), "1,2,4 Ann,Bea,Cy");
        ASSERT_EQ(sm_tm_command("finish"), 0) << last_message();
    }
}

// A new customer whose saved order another program wrote once more, in a table that keeps no key apart: the question
// of her held orders counts two rows for one, and her order is then asked for alone, which the table holds under her
// number: she is saved. Typed over with another number, she is refused as ever.
TEST_P(CommandsBesideAWriterOfTheSameRows, ANewCustomerWhoseSavedOrderTheTableHoldsTwiceIsSaved) {
    ASSERT_NO_FATAL_FAILURE(type_cy_in_the_new_mode("13"));
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", 1));
    dbms({"sql insert into orders values (13, 3, 'P1', 1)", "commit"});
    sm_i_putfield("cust_id", 1, "4");
    EXPECT_TRUE(refused_saying("save", DM_TM_KEY_ROWS_BELOW, "cust", "orders", nullptr));
    sm_i_putfield("cust_id", 1, "3");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
    EXPECT_EQ(customers(), "1,2,3 Ann,Bea,Cy");
}

// A whole save commits the rows it writes and deletes: a rollback of another connection whose save of one table view
// wrote them before gives them back no more, so the next save neither writes them again nor deletes them once more.
TEST_P(CommandsBesideAWriterOfTheSameRows, RowsThatAWholeSaveCommitsAreNotGivenBackByAnotherConnectionsRollback) {
    ASSERT_NO_FATAL_FAILURE(declare_second_connection_with_the_orders());
    const struct {
        const char* change;
        void (*make)();
        const char* rows;
    } changes[] = {{"written again", [] { sm_i_putfield("quantity", 1, "5"); }, "10 1 P1 5,11 1 P2 1,12 2 P1 5"},
                   {"deleted", [] { sm_i_doccur("order_no", 1, 1); }, "11 1 P2 1,12 2 P1 5"}};
    for (const auto& [change, make, rows] : changes) {
        SCOPED_TRACE(change);
        ASSERT_NO_FATAL_FAILURE(save_anns_first_order_on_the_second_connection());
        make();
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
        dbms({"with connection d rollback"});

        ASSERT_NO_FATAL_FAILURE(save_quietly("save", 0));
        EXPECT_EQ(orders(), rows);

        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// The same where application code commits in the middle of a save that is refused later: the row committed before
// the refusal counts as saved on the form's connection, and the other connection's rollback leaves it so.
TEST_P(CommandsBesideAWriterOfTheSameRows, ARowCommittedInTheMiddleOfARefusedSaveIsNotGivenBackByAnotherConnection) {
    ASSERT_NO_FATAL_FAILURE(declare_second_connection_with_the_orders());
    ASSERT_NO_FATAL_FAILURE(save_anns_first_order_on_the_second_connection());
    sm_i_putfield("quantity", 1, "5");
    put_new_order_of_taken_number();
    hear_mid_save({"orders"}, {.events = {TM_INSERT}, .statements = {"commit"}});
    EXPECT_EQ(sm_tm_command("save"), -1);
    mid_save_code = {};
    dbms({"with connection d rollback"});

    sm_i_putfield("order_no", 3, "14");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
    EXPECT_EQ(orders(), "10 1 P1 5,11 1 P2 1,12 2 P1 5,14 1 P2 1");
}

// A hook that makes another connection current in the middle of a save, at its first row or at its end, leaves the
// save on its own connection: what it wrote there is committed, under autocommit too, also where the hook takes the
// save's end.
TEST_P(CommandsOnDatabases, AHookThatMakesAnotherConnectionCurrentLeavesTheSaveOnItsOwn) {
    ASSERT_NO_FATAL_FAILURE(declare_second_connection());
    const bool autocommits = GetParam() != "Kdb";
    ASSERT_EQ(sm_prop_set_int(PR_APPLICATION, PR_ALWAYS_ALLOW_AUTOCOMMIT, 1), 0);  // the selection holds a cursor
    const struct {
        const char* command;
        int switched_at;
        bool autocommit;
        int taken;
    } saves[] = {{"save", TM_POST_SAVE, false, 0},
                 {"save", TM_UPDATE, false, 0},
                 {"save", TM_POST_SAVE, true, 0},
                 {"save", TM_UPDATE, true, 0},
                 {"save orders", TM_POST_SAVE, true, 0},
                 {"save orders", TM_UPDATE, true, 0},
                 {"save", TM_POST_SAVE, true, TM_POST_SAVE},
                 {"save orders", TM_POST_SAVE, true, TM_SAVE_COMMIT}};
    for (const auto& [command, switched_at, autocommit, taken] : saves) {
        if (autocommit && !autocommits) continue;
        SCOPED_TRACE(std::string(command) + " switching at " + sm_tm_event_name(switched_at) +
                     (autocommit ? " under autocommit" : "") +
                     (taken ? std::string(" taking ") + sm_tm_event_name(taken) : ""));
        if (autocommit) dbms({"autocommit on"});
        ASSERT_NO_FATAL_FAILURE(select_ann());
        hear_mid_save({"cust", "orders", "products"}, {{switched_at}, {"connection d"}, taken});
        const bool whole = command == std::string_view("save");
        if (whole) sm_i_putfield("name", 1, "Anna");
        sm_i_putfield("quantity", 1, "4");
        messages.clear();
        ASSERT_EQ(sm_tm_command(command), 0) << last_message();
        EXPECT_THAT(messages, testing::IsEmpty());
        dbms({"connection c", "rollback"});  // nothing is left to undo on the save's connection
        EXPECT_EQ(customers(), whole ? "1,2 Anna,Bea" : "1,2 Ann,Bea");
        EXPECT_EQ(orders(), "10 1 P1 4,11 1 P2 1,12 2 P1 5");

        mid_save_code = {};
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        if (autocommit) dbms({"autocommit off"});
    }
}

// A COMMIT or ROLLBACK that the database manager refuses before it reaches the database ends nothing: what a save of
// one table view wrote is committed by the next commit, and not written again.
TEST_P(CommandsOnDatabases, ACommitOrRollbackRefusedBeforeItIsSentLeavesASaveOfOneTableViewWaiting) {
    for (const char* refused : {"rollback work no_such_cursor", "commit work no_such_cursor"}) {
        SCOPED_TRACE(refused);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        put_new_order_13();
        ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
        EXPECT_EQ(code_of(refused), DM_NO_CURSOR);
        dbms({"commit"});
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P2 3");

        ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 0));

        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// Application code that tries again a commit that the database refused after a save of one table view. Where the
// refusal left the transaction standing (SQLite), the commit that then succeeds commits the save's rows, which count as
// saved; where it undid the transaction (PostgreSQL), that commit commits nothing, and the next save writes them again.
TEST_P(CommandsRetryingARefusedCommit, TheRowsCountAsSavedOnlyWhereTheCommitTriedAgainCommitsThem) {
    const bool stands = GetParam() == "Sqlite";
    ASSERT_NO_FATAL_FAILURE(select_ann());
    put_new_order_13();
    if (!stands) sm_i_putfield("order_no", 2, "12");  // the other customer's order, which the commit refuses
    ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
    const int written = sm_tm_inquire(TM_SAVE_COUNT);
    if (stands) dbms({"with connection reader sql select count(*) from orders", "connection c"});
    EXPECT_NE(dm_dbms("commit"), 0);
    if (stands) dbms({"with connection reader rollback", "connection c"});
    EXPECT_EQ(code_of("commit"), 0);
    EXPECT_EQ(orders(), stands ? "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P2 3" : "10 1 P1 2,11 1 P2 1,12 2 P1 5");

    if (!stands) sm_i_putfield("order_no", 2, "14");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", stands ? 0 : written));
    EXPECT_EQ(orders(), stands ? "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P2 3" : "10 1 P1 2,12 2 P1 5,13 1 P2 3,14 1 P2 1");
}

// Application code that commits in the middle of a save that the database refuses later: what was committed counts
// as saved, a deleted row included, and the corrected save writes only the rest.
TEST_P(CommandsOnDatabases, RowsThatApplicationCodeCommittedInTheMiddleOfARefusedSaveCountAsSaved) {
    const struct {
        int event;
        int written_again;  // by the corrected save
    } commits[] = {{TM_UPDATE, 2}, {TM_INSERT, 1}};
    for (const auto& [event, written_again] : commits) {
        SCOPED_TRACE(std::string("commit at ") + sm_tm_event_name(event));
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("name", 1, "Anna");    // updated before the orders
        sm_i_putfield("quantity", 1, "4");   // updated
        sm_i_doccur("order_no", 2, 1);       // deleted first
        sm_i_putfield("order_no", 2, "12");  // inserted with the other customer's number
        sm_i_putfield("product", 2, "P2");
        sm_i_putfield("quantity", 2, "1");
        ASSERT_NO_FATAL_FAILURE(
            save_heard({.code = {{event}, {"commit"}},
                        .table_views = {"orders"},
                        .written = -1,
                        .rows = event == TM_INSERT ? "10 1 P1 4,12 2 P1 5" : "10 1 P1 2,12 2 P1 5"}));
        EXPECT_EQ(customers(), "1,2 Anna,Bea");

        sm_i_putfield("order_no", 2, "14");
        ASSERT_NO_FATAL_FAILURE(
            save_heard({.written = written_again, .then = "commit", .rows = "10 1 P1 4,12 2 P1 5,14 1 P2 1"}));
        EXPECT_EQ(customers(), "1,2 Anna,Bea");

        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// A refusal after application code committed in the middle of the save says that what was committed stays saved:
// a customer cleared while one of her orders stays on the form, refused after the form's link deleted her other order
// first and a hook committed that; a rollback that follows a commit there. The committed rows count as saved, and the
// corrected save writes only the rest. Before, both said that nothing was saved.
TEST_P(CommandsOnDatabases, ARefusalAfterACommitInTheMiddleOfTheSaveSaysThatTheCommittedRowsStaySaved) {
    open_window(orders_form_deleting_orders_first(), "orders_deleted_first");
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_EQ(sm_i_doccur("order_no", 2, 1), 1);
    ASSERT_EQ(sm_tm_command("clear cust tv_only"), 0) << last_message();
    hear_mid_save({"cust"}, {.events = {TM_DELETE}, .statements = {"commit"}});
    EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW_STOPPED, "cust", "orders"));
    mid_save_code = {};
    EXPECT_EQ(customers(), "1,2 Ann,Bea");
    EXPECT_EQ(orders(), "10 1 P1 2,12 2 P1 5");
    ASSERT_EQ(sm_tm_command("clear orders"), 0) << last_message();
    ASSERT_NO_FATAL_FAILURE(save_heard({.written = 2, .then = "commit", .rows = "12 2 P1 5"}));
    EXPECT_EQ(customers(), "2 Bea");
    ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());

    SCOPED_TRACE("rolled back after a commit");
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("name", 1, "Anna");
    sm_i_putfield("quantity", 1, "4");
    put_new_order_13();
    ASSERT_NO_FATAL_FAILURE(save_heard({.code = {{TM_INSERT}, {"commit", "rollback"}},
                                        .table_views = {"orders"},
                                        .written = -1,
                                        .refusal = sm_msg_get(DM_TM_SAVE_ROLLED_BACK_STOPPED),
                                        .then = "commit",
                                        .rows = "10 1 P1 4,11 1 P2 1,12 2 P1 5"}));
    EXPECT_EQ(customers(), "1,2 Anna,Bea");
    ASSERT_NO_FATAL_FAILURE(
        save_heard({.written = 1, .then = "commit", .rows = "10 1 P1 4,11 1 P2 1,12 2 P1 5,13 1 P2 3"}));
    ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
}

// A hook that writes a row of a save with its own statement, in place of the save's: at that row's statement, or at
// its request. What it answers: TM_OK trusts it, a check asks the database manager whether one row was written.
struct OwnRow {
    int event = 0;
    int occurrence = 0;
    const char* statement = "";
    int answer = TM_OK;
    bool commits_at_last_insert = false;  // and application code commits at the request of the save's last row
    int commits_itself = 0;               // the hook commits in the same call: after its statement (1) or before (-1)
    const char* then_sends = nullptr;     // a statement after its own (and after its commit, where it commits)
    bool refuses_last_insert = false;     // application code refuses the save's last row
} own_row;

int own_row_hook(int event) {
    const int occurrence = sm_tm_inquire(TM_OCC);
    if (own_row.commits_at_last_insert && event == TM_INSERT && occurrence == 3) dm_dbms("commit");
    if (own_row.refuses_last_insert && event == TM_INSERT && occurrence == 3) return TM_FAILURE;
    if (event != own_row.event || occurrence != own_row.occurrence) return TM_PROCEED;
    if (own_row.commits_itself < 0) dm_dbms("commit");
    dm_dbms(own_row.statement);
    if (own_row.commits_itself > 0) dm_dbms("commit");
    if (own_row.then_sends) dm_dbms(own_row.then_sends);
    return own_row.answer;
}

// The orders' hook from now on writes the row that `own` names itself.
void hook_own_row(const OwnRow& own, const char* table_view = "orders") {
    hook({table_view}, "own_row_hook", own_row_hook);
    own_row = own;
}

void CommandsOnDatabases::refused_with_own_row_then_given_14(const OwnRow& own, CalledFrom) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    hook_own_row(own);
    change_anns_orders();
    put_new_order_of_taken_number();
    EXPECT_EQ(sm_tm_command("save"), -1);

    own_row = {};
    sm_i_putfield("order_no", 3, "14");
}

// Rows that a hook wrote itself and that were committed in the middle of a save refused later count as saved, as the
// save's own rows do: the corrected save writes only the refused row.
TEST_P(CommandsOnDatabases, RowsThatAHookWroteItselfAndThatWereCommittedInTheMiddleOfARefusedSaveCountAsSaved) {
    const OwnRow cases[] = {
        {TM_INSERT_EXEC, 2, insert_13, TM_CHECK_ONE_ROW},  {TM_INSERT, 2, insert_13, TM_OK},
        {TM_UPDATE_EXEC, 1, update_10, TM_CHECK_ONE_ROW},  {TM_UPDATE, 1, update_10, TM_OK},
        {TM_DELETE_EXEC, -1, delete_11, TM_CHECK_ONE_ROW}, {TM_DELETE, -1, delete_11, TM_OK},
    };
    for (const OwnRow& own : cases) {
        SCOPED_TRACE(std::string(sm_tm_event_name(own.event)) + " taken");
        ASSERT_NO_FATAL_FAILURE(select_ann());
        hook_own_row(own);
        own_row.commits_at_last_insert = true;
        change_anns_orders();
        put_new_order_of_taken_number();
        ASSERT_NO_FATAL_FAILURE(save_heard({.written = -1, .rows = "10 1 P1 4,12 2 P1 5,13 1 P2 3"}));

        own_row = {};
        sm_i_putfield("order_no", 3, "14");
        ASSERT_NO_FATAL_FAILURE(
            save_heard({.written = 1, .then = "commit", .rows = "10 1 P1 4,12 2 P1 5,13 1 P2 3,14 1 P2 1"}));

        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// A save whose rows wait for the application's commit gives them back to the form at its rollback also where the
// common model did not end it: where a hook wrote the row itself, so that no save cursor was taken, and where a hook
// took the save's end. The next save writes the row again.
TEST_P(CommandsOnDatabases, RowsOfASaveThatAHookWroteOrEndedAreWrittenAgainAfterARollback) {
    const OwnRow written_by_the_hook = {TM_UPDATE, 1, update_10};
    const MidSaveCode end_taken = {{TM_POST_SAVE}, {}, TM_POST_SAVE};
    const struct {
        const char* command;
        OwnRow own;        // of the orders' hook
        MidSaveCode code;  // of a hook on every table view
    } cases[] = {{"save orders", written_by_the_hook, {}},
                 {"save", written_by_the_hook, {}},
                 {"save orders", {}, end_taken},
                 {"save", {}, end_taken}};
    for (const auto& [command, own, code] : cases) {
        SCOPED_TRACE(std::string(command) + (own.event ? ", the row written by a hook" : ", its end taken by a hook"));
        ASSERT_NO_FATAL_FAILURE(select_ann());
        if (own.event) {
            hook({"orders"}, "own_row_hook", own_row_hook);
        }
        own_row = own;
        sm_i_putfield("quantity", 1, "4");
        ASSERT_NO_FATAL_FAILURE(save_heard({.command = command,
                                            .code = code,
                                            .written = 1,
                                            .then = "rollback",
                                            .rows = "10 1 P1 2,11 1 P2 1,12 2 P1 5"}));

        own_row = {};
        ASSERT_NO_FATAL_FAILURE(save_heard({.written = 1, .then = "commit", .rows = "10 1 P1 4,11 1 P2 1,12 2 P1 5"}));
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// A save of two rows that waits for the application's commit, one row written by a hook and one by the save, rolled
// back twice: both rows are given back to the form once, and the next save writes both again.
TEST_P(CommandsOnDatabases, RowsThatAHookWroteBesideTheSavesOwnAreWrittenAgainAfterTwoRollbacks) {
    const MidSaveCode end_taken = {{TM_POST_SAVE}, {}, TM_POST_SAVE};
    const std::pair<const char*, MidSaveCode> cases[] = {{"save orders", {}}, {"save", end_taken}};
    for (const auto& [command, code] : cases) {
        SCOPED_TRACE(command);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        hook_own_row({TM_UPDATE, 1, update_10});
        sm_i_putfield("quantity", 1, "4");
        sm_i_putfield("quantity", 2, "6");
        ASSERT_NO_FATAL_FAILURE(save_heard({.command = command,
                                            .code = code,
                                            .written = 2,
                                            .then = "rollback",
                                            .rows = "10 1 P1 2,11 1 P2 1,12 2 P1 5"}));
        dbms({"rollback"});

        own_row = {};
        ASSERT_NO_FATAL_FAILURE(save_heard({.written = 2, .then = "commit", .rows = "10 1 P1 4,11 1 P2 6,12 2 P1 5"}));
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// A hook that writes a row of a save itself and commits in the same call, in a save refused later: the commit keeps
// the rows written before it, the hook's own among them where it wrote the row first, and those count as saved, also
// where the hook goes on with other statements after its commit. The corrected save writes only the rest, without a
// word.
TEST_P(CommandsOnDatabases, ARowThatAHookWroteAndCommittedInOneCallCountsAsSavedWhenTheSaveIsRefusedLater) {
    const char* const read_a_product = "sql select code from products where code = 'P1'";
    const char* const touch_ann = "sql update customer set name = 'Ann' where cust_id = 1";
    const char* const touch_order_12 = "sql update orders set quantity = 5 where order_no = 12";
    const struct {
        OwnRow own;
        int written_again;  // by the corrected save
    } cases[] = {
        {{TM_INSERT, 2, insert_13, TM_OK, false, 1}, 1},
        {{TM_INSERT_EXEC, 2, insert_13, TM_OK, false, 1}, 1},
        {{TM_UPDATE, 1, update_10, TM_OK, false, 1}, 2},
        {{TM_DELETE, -1, delete_11, TM_OK, false, 1}, 3},
        {{TM_INSERT, 2, insert_13, TM_OK, false, -1}, 2},  // the commit first: the rollback undoes the hook's row
        // Statements after the commit that write none of the table view's rows leave the row committed.
        {{TM_INSERT, 2, insert_13, TM_OK, false, 1, read_a_product}, 1},
        {{TM_UPDATE_EXEC, 1, update_10, TM_OK, false, 1, read_a_product}, 2},
        {{TM_DELETE, -1, delete_11, TM_OK, false, 1, touch_ann}, 3},
        {{TM_INSERT, 2, insert_13, TM_OK, false, -1, read_a_product}, 2},
        // A statement after the commit that writes another row of the same table, but not as the row was written,
        // leaves the row committed too; one before it leaves the row waiting as before.
        {{TM_INSERT, 2, insert_13, TM_OK, false, 1, touch_order_12}, 1},
        {{TM_INSERT_EXEC, 2, insert_13, TM_CHECK_ONE_ROW, false, 1, touch_order_12}, 1},
        {{TM_DELETE, -1, "sql delete from orders where order_no = 11", TM_OK, false, 1, touch_order_12}, 3},
        {{TM_INSERT, 2, insert_13, TM_OK, false, -1, touch_order_12}, 2},
        // A failure after the commit leaves the row committed as well.
        {{TM_INSERT_EXEC, 2, insert_13, TM_CHECK_ONE_ROW, false, 1, failing_statement}, 1},
        {{TM_DELETE_EXEC, -1, "sql delete from orders where order_no = 11", TM_CHECK, false, 1, failing_statement}, 3},
    };
    for (const auto& [own, written_again] : cases) {
        SCOPED_TRACE(std::string(sm_tm_event_name(own.event)) +
                     (own.commits_itself > 0 ? " written, then committed" : " committed, then written") +
                     (own.then_sends ? std::string(", then ") + own.then_sends : std::string()));
        ASSERT_NO_FATAL_FAILURE(refused_with_own_row_then_given_14(own));
        ASSERT_NO_FATAL_FAILURE(
            save_and_put_the_first_rows_back("save", written_again, "10 1 P1 4,12 2 P1 5,13 1 P2 3,14 1 P2 1"));
    }
}

// A hook that writes the row's table in the row's way both before its own commit and after it, in a save refused
// later: which statement wrote the row is told by what the save's rollback leaves. The row written before the commit
// stays written and counts as saved; written after it, it is undone and written again.
TEST_P(CommandsOnDatabases, ARowThatAHookWroteBeforeOrAfterItsCommitCountsAsTheRollbackLeavesIt) {
    const char* const insert_15 = "sql insert into orders values (15, 2, 'P1', 1)";
    const char* const delete_16 = "sql delete from orders where order_no = 16";  // another customer's
    const std::string anns = "10 1 P1 4,12 2 P1 5,13 1 P2 3,14 1 P2 1";
    const struct {
        OwnRow own;
        int written_again;  // by the corrected save
        std::string rows;   // after it
    } cases[] = {
        {{TM_INSERT, 2, insert_13, TM_OK, false, 1, insert_15}, 1, anns + ",16 2 P1 1"},
        {{TM_INSERT, 2, insert_15, TM_OK, false, 1, insert_13}, 2, anns + ",15 2 P1 1,16 2 P1 1"},
        {{TM_DELETE, -1, delete_11, TM_OK, false, 1, delete_16}, 3, anns + ",16 2 P1 1"},
        {{TM_DELETE, -1, delete_16, TM_OK, false, 1, delete_11}, 4, anns},
    };
    for (const auto& [own, written_again, rows] : cases) {
        SCOPED_TRACE(std::string(sm_tm_event_name(own.event)) + ": " + own.statement + ", commit, " + own.then_sends);
        dbms({"sql insert into orders values (16, 2, 'P1', 1)", "commit"});
        ASSERT_NO_FATAL_FAILURE(refused_with_own_row_then_given_14(own));
        ASSERT_NO_FATAL_FAILURE(save_and_put_the_first_rows_back("save", written_again, rows));
    }
}

// A customer cleared while one of her orders stays on the form, refused after a hook deleted her other order itself
// before its commit, and another order after it: which of its DELETEs was the order's is told only by the rollback, so
// the refusal says that what was saved stays saved. The rollback leaves her order deleted, and the corrected save
// writes only the rest. Before, the refusal said that nothing was saved.
TEST_P(CommandsOnDatabases, ARefusalAfterARowThatAHooksCommitLeftInDoubtSaysThatWhatWasSavedStaysSaved) {
    open_window(orders_form_deleting_orders_first(), "orders_deleted_first");
    dbms({"sql insert into orders values (16, 2, 'P1', 1)", "commit"});
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_EQ(sm_i_doccur("order_no", 2, 1), 1);
    ASSERT_EQ(sm_tm_command("clear cust tv_only"), 0) << last_message();
    hook_own_row({TM_DELETE, -1, delete_11, TM_OK, false, 1, "sql delete from orders where order_no = 16"});
    EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW_STOPPED, "cust", "orders"));
    own_row = {};
    EXPECT_EQ(orders(), "10 1 P1 2,12 2 P1 5,16 2 P1 1");
    ASSERT_EQ(sm_tm_command("clear orders"), 0) << last_message();
    ASSERT_NO_FATAL_FAILURE(save_heard({.written = 2, .then = "commit", .rows = "12 2 P1 5,16 2 P1 1"}));
    EXPECT_EQ(customers(), "2 Bea");
    ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
}

// The same for a line keyed by its order's number: the line that the hook deleted before its commit is the line of
// that order, and one of the same number below another order, deleted before the commit, leaves it to the save.
TEST_P(CommandsOnDatabases, ALineThatAHookDeletedBeforeOrAfterItsCommitCountsAsTheRollbackLeavesIt) {
    open_lines_keyed_by_order();
    const char* const own = "sql delete from lines where order_no = 10 and line_no = 101";
    const char* const below_next = "sql delete from lines where order_no = 11 and line_no = 101";
    const struct {
        OwnRow own;
        int written_again;  // by the corrected save, with the order it inserts
        std::string rows;   // after it
    } cases[] = {
        {{TM_DELETE_EXEC, -1, own, TM_OK, false, 1, below_next}, 1, "10 100 A,11 101 C"},
        {{TM_DELETE_EXEC, -1, below_next, TM_OK, false, 1, own}, 2, "10 100 A"},
    };
    for (const auto& [own_line, written_again, rows] : cases) {
        SCOPED_TRACE(std::string(own_line.statement) + ", commit, " + own_line.then_sends);
        ASSERT_NO_FATAL_FAILURE(put_lines_below_two_orders());
        hook_own_row(own_line, "lines");
        ASSERT_EQ(sm_i_doccur("line_no", 2, 1), 1);  // line 101 of order 10
        put_new_order_of_taken_number();
        EXPECT_EQ(sm_tm_command("save"), -1);

        own_row = {};
        sm_i_putfield("order_no", 3, "14");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", written_again));
        EXPECT_EQ(lines_by_order(), rows);
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        dbms({"sql delete from orders where order_no = 14", "commit"});
    }
}

// A function that the orders' insert handling names writes their new rows in place of the save's statements, and
// fails at the fourth while `refuse_fourth` is 1 (before writing it) or 2 (after).
constexpr std::string_view inserting_function = R"(kpl = '''
proc own_insert()
    if @tm_occ == 4 && refuse_fourth == 1
        return -1
    if @tm_occ == 3
        sql insert into orders values (13, 1, 'P2', 3)
    else
        sql insert into orders values (14, 1, 'P2', 1)
    if @tm_occ == 4 && refuse_fourth == 2
        return -1
    return 0
'''
)";

// The orders' form with that function for their inserts.
std::string form_with_an_inserting_function() {
    std::string form = std::string(inserting_function) + std::string(orders_form);
    const std::string orders_table = "table = \"orders\"\n";
    form.replace(form.find(orders_table), orders_table.size(),
                 orders_table + "insert_handling = \"PV_HANDLING_FUNC\"\ninsert_function_name = \"own_insert\"\n");
    return form;
}

// Orders 13 and 14 given to Ann, as her third and fourth.
void give_ann_two_new_orders() {
    for (const int occurrence : {3, 4}) {
        sm_i_putfield("order_no", occurrence, occurrence == 3 ? "13" : "14");
        sm_i_putfield("product", occurrence, "P2");
        sm_i_putfield("quantity", occurrence, occurrence == 3 ? "3" : "1");
    }
}

// A row that such a function wrote, committed in the middle of a save refused later, counts as saved as the save's own
// rows do: the next save leaves it to the function no more.
TEST_P(CommandsOnDatabases, ARowThatAnInsertFunctionWroteAndThatWasCommittedInARefusedSaveCountsAsSaved) {
    open_window(form_with_an_inserting_function(), "inserting");
    run("global refuse_fourth = 1");
    ASSERT_NO_FATAL_FAILURE(select_ann());
    hook({"orders"}, "commit_at_fourth_hook", [](int event) -> int {
        if (event == TM_INSERT && sm_tm_inquire(TM_OCC) == 4) dm_dbms("commit");
        return TM_PROCEED;
    });
    give_ann_two_new_orders();
    ASSERT_NO_FATAL_FAILURE(save_heard({.written = -1, .rows = "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P2 3"}));

    sm_n_putfield("refuse_fourth", "0");
    ASSERT_NO_FATAL_FAILURE(
        save_heard({.written = 1, .then = "commit", .rows = "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P2 3,14 1 P2 1"}));
}

// A changed key, saved as a DELETE and an INSERT, is one row saved.
TEST_P(CommandsOnDatabases, AChangedKeyCountsAsOneRowSaved) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("order_no", 1, "15");
    ASSERT_NO_FATAL_FAILURE(save_heard({.written = 1, .then = "commit", .rows = "11 1 P2 1,12 2 P1 5,15 1 P1 2"}));
}

// With key updates on, a changed key is saved by the row's UPDATE. Where that UPDATE does not write the key column, the
// save is refused and nothing is lost; where it does, the row keeps its place under its new key.
TEST_P(CommandsOnDatabases, AChangedKeyThatItsUpdateDoesNotWriteIsRefusedWhereKeysAreUpdated) {
    ASSERT_NO_FATAL_FAILURE(update_keys());
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("order_no", 1, "15");
    const std::string refusal = format_text(sm_msg_get(DM_TM_KEY_NOT_UPDATED), "orders", "order_no");
    ASSERT_NO_FATAL_FAILURE(save_heard(
        {.written = -1, .refusal = refusal.c_str(), .then = "rollback", .rows = "10 1 P1 2,11 1 P2 1,12 2 P1 5"}));
    EXPECT_EQ(values_of("order_no"), "15,11");

    std::string form(orders_form);
    const std::string member = "column_name = \"order_no\"\nuse_in_select = true\nuse_in_insert = true\n";
    form.replace(form.find(member), member.size(), member + "use_in_update = true\n");
    open_window(form, "rekeyed");
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("order_no", 1, "15");
    ASSERT_NO_FATAL_FAILURE(save_heard({.written = 1, .then = "commit", .rows = "11 1 P2 1,12 2 P1 5,15 1 P1 2"}));
}

// The table view's hook that writes the row's UPDATE itself, key included, where the common model would execute its
// own: it is not refused for a key that the common model's UPDATE would leave alone, whether the hook takes the
// declaration too or leaves it to the common model.
TEST_P(CommandsOnDatabases, AHookThatUpdatesAChangedKeyItselfIsNotRefusedWhereKeysAreUpdated) {
    ASSERT_NO_FATAL_FAILURE(update_keys());
    for_each_own_update(
        "orders", "sql update orders set order_no = 15, product = 'P1', quantity = 2 where order_no = 10",
        [this] { ASSERT_NO_FATAL_FAILURE(select_ann()); },
        [this] {
            sm_i_putfield("order_no", 1, "15");
            ASSERT_NO_FATAL_FAILURE(save_and_put_the_first_rows_back("save", 1, "11 1 P2 1,12 2 P1 5,15 1 P1 2"));
        });
}

// A changed key is saved as a DELETE and an INSERT. Application code that commits between the two, in a save that its
// INSERT then makes refused, leaves the row deleted: the corrected save only inserts it.
TEST_P(CommandsOnDatabases, AChangedKeyWhoseDeleteAloneWasCommittedIsOnlyInsertedByTheNextSave) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("order_no", 1, "12");  // order 10 given the other customer's number
    ASSERT_NO_FATAL_FAILURE(save_heard(
        {.code = {{TM_INSERT}, {"commit"}}, .table_views = {"orders"}, .written = -1, .rows = "11 1 P2 1,12 2 P1 5"}));

    sm_i_putfield("order_no", 1, "14");
    ASSERT_NO_FATAL_FAILURE(save_heard({.written = 1, .then = "commit", .rows = "11 1 P2 1,12 2 P1 5,14 1 P1 2"}));
}

// A child table view whose parent row's DELETE application code committed in the middle of a save refused later names
// none: the number that row received goes to the next row deleted, which the child never held.
TEST_P(CommandsOnDatabases, AChildOfARowWhoseDeleteWasCommittedInTheMiddleOfARefusedSaveNamesNone) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    int& parenting = get_tv("products")->parenting_occurrence;
    parenting = 2;
    sm_i_doccur("order_no", 2, 1);  // order 11, the child's parent
    EXPECT_EQ(parenting, -1);
    sm_i_putfield("order_no", 2, "12");  // the other customer's number: refused
    sm_i_putfield("product", 2, "P2");
    sm_i_putfield("quantity", 2, "1");
    ASSERT_NO_FATAL_FAILURE(save_heard(
        {.code = {{TM_INSERT}, {"commit"}}, .table_views = {"orders"}, .written = -1, .rows = "10 1 P1 2,12 2 P1 5"}));

    sm_i_doccur("order_no", 1, 1);  // order 10, which takes the number handed out again
    EXPECT_EQ(parenting, 0) << sm_i_get_tv_bi_data("order_no", parenting, "orders");
    sm_i_putfield("order_no", 1, "14");
    ASSERT_NO_FATAL_FAILURE(save_heard({.written = 2, .then = "commit", .rows = "12 2 P1 5,14 1 P2 1"}));
}

// Application code that rolls back at the save's commit, or commits after the save's own rollback, leaves every row
// to be written by the next save: none of them counts as saved, since none was committed.
TEST_P(CommandsOnDatabases, RowsRolledBackAtTheEndOfASaveAreWrittenByTheNextSave) {
    const struct {
        const char* command;
        bool refused;  // a row that the database refuses
        const char* statement;
        int event;
    } cases[] = {{"save", false, "rollback", TM_SAVE_COMMIT},       {"save orders", false, "rollback", TM_SAVE_COMMIT},
                 {"save orders", false, "rollback", TM_POST_SAVE2}, {"save", true, "commit", TM_SAVE_SET_MODE},
                 {"save", true, "commit", TM_GIVE_UP_SAVE_CURSOR},  {"save orders", true, "commit", TM_SAVE_SET_MODE}};
    for (const auto& [command, refused, statement, event] : cases) {
        // KDB's table has no key to refuse a row with.
        if (refused && GetParam() == "Kdb") continue;
        SCOPED_TRACE(std::string(command) + (refused ? " refused, " : ", ") + statement + " at " +
                     sm_tm_event_name(event));
        const bool whole = command == std::string_view("save");
        ASSERT_NO_FATAL_FAILURE(select_ann());
        if (whole) sm_i_putfield("name", 1, "Anna");
        change_anns_orders();
        if (refused) sm_i_putfield("order_no", 2, "12");
        ASSERT_NO_FATAL_FAILURE(save_heard({.command = command,
                                            .code = {{event}, {statement}},
                                            .written = -1,
                                            .rows = "10 1 P1 2,11 1 P2 1,12 2 P1 5"}));
        EXPECT_EQ(customers(), "1,2 Ann,Bea");

        if (refused) sm_i_putfield("order_no", 2, "13");
        ASSERT_NO_FATAL_FAILURE(save_heard(
            {.command = command, .written = whole ? 4 : 3, .then = "commit", .rows = "10 1 P1 4,12 2 P1 5,13 1 P2 3"}));
        EXPECT_EQ(customers(), whole ? "1,2 Anna,Bea" : "1,2 Ann,Bea");

        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// Application code that refuses a save once its rows are committed (here by proposing a status at the events after the
// commit, as a save cursor that fails to close does) leaves those rows saved: the next save writes none of them again.
int status_at_event = 0;
int propose_status_hook(int event) {
    if (event == status_at_event) {
        status_at_event = 0;
        sm_tm_iset(TM_PROPOSE_STATUS, -1);
    }
    return TM_PROCEED;
}

TEST_P(CommandsOnDatabases, ASaveRefusedAfterItsRowsWereCommittedCountsThemAsSaved) {
    const struct {
        const char* command;
        int event;
    } cases[] = {{"save", TM_GIVE_UP_SAVE_CURSOR},
                 {"save", TM_SAVE_SET_MODE},
                 {"save", TM_POST_SAVE2},
                 {"save orders", TM_POST_SAVE2}};
    for (const auto& [command, event] : cases) {
        SCOPED_TRACE(std::string(command) + " refused at " + sm_tm_event_name(event));
        const bool whole = command == std::string_view("save");
        ASSERT_NO_FATAL_FAILURE(select_ann());
        hook({"cust", "orders", "products"}, "propose_status_hook", propose_status_hook);
        status_at_event = event;
        if (whole) sm_i_putfield("name", 1, "Anna");
        change_anns_orders();
        EXPECT_EQ(sm_tm_command(command), -1);
        EXPECT_EQ(status_at_event, 0);  // the hook heard the event
        dbms({"commit"});
        EXPECT_EQ(customers(), whole ? "1,2 Anna,Bea" : "1,2 Ann,Bea");
        EXPECT_EQ(orders(), "10 1 P1 4,12 2 P1 5,13 1 P2 3");

        ASSERT_NO_FATAL_FAILURE(save_quietly(command, 0));

        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// After the server ended the connection, a commit keeps nothing of what a save of one table view wrote there, whatever
// the driver answers: the commit, or the close that commits, says so, and on the next connection the save writes those
// rows again.
TEST_P(CommandsOnAServer, ACommitAfterTheServerEndedTheConnectionKeepsNothingAndSaysSo) {
    dbms({"declare d connection with " + login_of(GetParam())});
    for (const bool closes : {true, false}) {
        SCOPED_TRACE(closes ? "the close commits" : "a commit, then the close");
        run("global backend(12)");
        dbms({"connection c", "alias backend", "sql select pg_backend_pid()", "alias", "commit"});
        ASSERT_NO_FATAL_FAILURE(select_ann());
        change_anns_orders();
        ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 3));
        dbms({"with connection d sql select pg_terminate_backend(" + values_of("backend") + ", 5000)"});
        if (!closes) {
            EXPECT_NE(dm_dbms("sql select 1"), 0);  // the driver learns that the connection has ended
            EXPECT_EQ(dm_dbms("commit"), DM_DRIVER_FAILED);
            EXPECT_EQ(dm_var_get_str(DmVariable::error_sqlstate), "08S01");
        }
        messages.clear();
        EXPECT_NE(dm_dbms("close connection c"), 0);
        if (closes) {
            EXPECT_THAT(messages, testing::Contains(testing::HasSubstr("nothing was committed")));
        }

        dbms({"declare c connection with " + login_of(GetParam()), "connection c"});
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
        ASSERT_NO_FATAL_FAILURE(save_and_put_the_first_rows_back("save orders", 3, "10 1 P1 4,12 2 P1 5,13 1 P2 3"));
    }
}

// A rollback in the middle of a save gives back what an earlier save of one table view wrote: the save stops there,
// and no hook hears of a row after it, which the save would not write.
TEST_P(CommandsOnDatabases, AfterARollbackInTheMiddleOfASaveNoHookHearsOfAnotherRow) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("quantity", 2, "6");
    ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();  // kept until the transaction ends
    sm_i_putfield("quantity", 1, "4");
    put_new_order_13();
    ASSERT_NO_FATAL_FAILURE(save_heard({.code = {{TM_UPDATE}, {"rollback"}},
                                        .table_views = {"cust", "orders"},
                                        .written = -1,
                                        .rows = "10 1 P1 2,11 1 P2 1,12 2 P1 5"}));
    EXPECT_THAT(mid_save_code.heard_after, testing::IsEmpty());

    ASSERT_NO_FATAL_FAILURE(
        save_heard({.written = 3, .then = "commit", .rows = "10 1 P1 4,11 1 P2 6,12 2 P1 5,13 1 P2 3"}));
}

// A commit that the database refuses after a row of a save is told as such, not as the application's rollback: the
// save stops, and its changes stay on the form to be saved again.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, ACommitRefusedInTheMiddleOfASaveIsToldAsSuch) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("name", 1, "Anna");
    sm_i_putfield("quantity", 1, "4");
    refuse_commits = true;
    messages.clear();
    EXPECT_EQ(sm_tm_command("save"), -1);
    refuse_commits = false;
    EXPECT_THAT(messages, testing::Contains(testing::HasSubstr(sm_msg_get(DM_TM_SAVE_COMMIT_REFUSED))));
    EXPECT_THAT(messages, testing::Not(testing::Contains(testing::HasSubstr(sm_msg_get(DM_TM_SAVE_ROLLED_BACK)))));
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
    EXPECT_EQ(customers(), "1,2 Ann,Bea");
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");

    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 2));
    EXPECT_EQ(customers(), "1,2 Anna,Bea");
    EXPECT_EQ(orders(), "10 1 P1 4,11 1 P2 1,12 2 P1 5");
}

// The store's driver still knows its connection behind the routine put in front of it: a whole save leaves the mode as
// it was where the source keeps its cursors through a commit, as without that routine, and the next save runs. Before,
// the ODBC model took SQLite's and PostgreSQL's connections for another engine's and ended the save in the initial
// mode, where "save" is refused.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, AWholeSaveKeepsTheModeWhereTheSourceKeepsItsCursors) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("name", 1, "Anna");
    change_anns_orders();
    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 4));
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_UPDATE_MODE);

    sm_i_putfield("name", 1, "Ann");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
    EXPECT_EQ(customers(), "1,2 Ann,Bea");
    EXPECT_EQ(orders(), "10 1 P1 4,12 2 P1 5,13 1 P2 3");
}

// Where each statement commits as it runs, a save refused past its first row keeps what it wrote before it: the
// customer renamed and an order deleted count as saved, and the next save writes only the rest.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, ASaveRefusedPastItsFirstRowKeepsTheRowsCommittedBefore) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("name", 1, "Anna");
    change_anns_orders();
    dbms({"sql delete from orders where order_no = 10"});  // by another program: its update finds no row
    messages.clear();
    EXPECT_EQ(sm_tm_command("save"), -1);
    EXPECT_THAT(messages, testing::Contains("No row was found."));
    EXPECT_EQ(customers(), "1,2 Anna,Bea");
    EXPECT_EQ(orders(), "12 2 P1 5");

    dbms({"sql insert into orders values (10, 1, 'P1', 2)"});
    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 2));
    EXPECT_EQ(customers(), "1,2 Anna,Bea");
    EXPECT_EQ(orders(), "10 1 P1 4,12 2 P1 5,13 1 P2 3");
}

// Where each statement commits as it runs, a customer's number changed to another customer's is refused before her
// DELETE, which would be kept while the INSERT is refused: nothing is written, she stays under her number, and the
// form still counts her as fetched. Her number typed back then saves nothing; a free one saves her under it, and a
// later rename is one UPDATE. So where her DELETE is refused, or her number is updated and refused (KDB, which keeps
// no keys apart, looks for the new number before that UPDATE). Before, her DELETE was kept and she was gone from the
// table while the form held her as new (or, before that, her number typed back wrote nothing and she was lost).
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, ANumberChangedToATakenOneAndTypedBackLosesNoCustomer) {
    // How her changed number is saved.
    enum class Saved { by_delete_and_insert, with_its_delete_refused, by_an_update_of_the_key };
    const struct {
        const char* what;
        Saved saved;
        const char* typed_back;
    } cases[] = {
        {"her number typed back", Saved::by_delete_and_insert, "3"},
        {"a free number typed", Saved::by_delete_and_insert, "5"},
        {"her DELETE refused", Saved::with_its_delete_refused, "3"},
        {"her number updated", Saved::by_an_update_of_the_key, "3"},
    };
    for (const auto& [what, saved, typed_back] : cases) {
        SCOPED_TRACE(what);
        if (saved == Saved::by_an_update_of_the_key) {
            open_window(orders_form_updating_her_number(), "renumbered");
            ASSERT_NO_FATAL_FAILURE(update_keys());
        }
        const bool delete_refused = saved == Saved::with_its_delete_refused;
        // The customers once her number is typed back and saved.
        const std::string after = "1,2," + std::string(typed_back) + " Ann,Bea,Cat";
        dbms({"sql insert into customer (cust_id, name) values (3, 'Cat')", "commit"});
        sm_i_putfield("cust_id", 1, "3");
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        ASSERT_EQ(values_of("name") + "|" + values_of("order_no"), "Cat|");
        if (delete_refused) hook_failing_after("cust", TM_DELETE_EXEC, failing_statement);
        sm_i_putfield("cust_id", 1, "1");
        messages.clear();
        EXPECT_EQ(sm_tm_command("save"), -1);
        if (saved == Saved::by_delete_and_insert) {
            EXPECT_THAT(messages, testing::ElementsAre(format_text(sm_msg_get(DM_TM_KEY_TAKEN), "cust")));
        } else if (GetParam() == "Kdb" && !delete_refused) {
            EXPECT_THAT(
                messages,
                testing::ElementsAre("Duplicate Key Found in Table View cust When Inserting or Updating Occurrence 1"));
        }
        EXPECT_EQ(customers(), "1,2,3 Ann,Bea,Cat");
        EXPECT_EQ(values_of("cust_id") + " " + values_of("name"), "1 Cat");
        if (delete_refused) unhook("cust");

        sm_i_putfield("cust_id", 1, typed_back);
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", std::string_view(typed_back) == "3" ? 0 : 1));
        EXPECT_EQ(customers(), after);
        sm_i_putfield("name", 1, "Kit");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
        std::string renamed = after;
        EXPECT_EQ(customers(), renamed.replace(renamed.find("Cat"), 3, "Kit"));
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// Where each statement commits as it runs, a row whose emptied key a refused save deleted is gone from the database:
// what is typed at its place, the key typed back or a new line, is inserted by the corrected save. Before, it was
// saved as a key changed from the empty one, whose DELETE found no row: the save was refused with "No row was found.",
// and the row could be had back only by typing it into another place.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, WhatIsTypedAtThePlaceOfARowThatARefusedSaveDeletedIsSavedAsANewRow) {
    int forms = 0;
    for_each_case(
        emptied_rows, [](const EmptiedRow& row) { return row.what; },
        [&](const EmptiedRow& row) {
            ASSERT_NO_FATAL_FAILURE(show_ann_and_empty(row, "emptied" + std::to_string(++forms)));
            put_new_order_of_taken_number();
            EXPECT_EQ(sm_tm_command("save"), -1);
            EXPECT_EQ(orders(), row.below_lines ? "10 1 P1 2,11 1 P2 1,12 2 P1 5" : "11 1 P2 1,12 2 P1 5");
            EXPECT_EQ(lines_by_order(), "");
            row.typing();
            sm_i_putfield("order_no", 3, "13");
            ASSERT_NO_FATAL_FAILURE(saved_as(2, "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P2 1", row.lines_then));
            dbms({"sql drop table lines", "commit"});
        });
}

// Where each statement commits as it runs, orders renumbered are saved where every new number is free by the
// INSERTs: the order that held it is deleted or renumbered in the same save, its DELETE coming before the INSERTs, and
// a renumbered one's own new number is free in turn (two orders that swap numbers pass theirs on in a ring). Where a
// number stays taken, by the other customer's order 12, or is given to two orders in the save, both renumbered or
// one of them new, the save is refused before its first DELETE, and nothing is written. Before, a row deleted or
// renumbered anywhere in the save let every new number through unasked: an order renumbered to 12 beside one deleted,
// or renumbered to 11 while order 11 was refused its 12, was deleted and kept so, its INSERT refused, and gone from the
// table while the form held it as new; so was the second of two orders renumbered to 13, or an order renumbered to the
// 13 of a new one. A number is compared as the number column holds it, however it is written: before, a swap written
// "011" and "10" was refused, and two orders given 13 and "013" had both DELETEs kept and the second INSERT refused.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, OrdersRenumberedAreSavedOnlyWhereTheSaveFreesTheirNumbers) {
    const struct {
        const char* what;
        const char* first;   // the first order's new number
        const char* second;  // the second's; empty: the order deleted
        int written;         // -1: refused
        const char* rows;
        bool new_order_13 = false;  // typed first, below them
    } cases[] = {
        {"the two numbers swapped", "11", "10", 2, "10 1 P2 1,11 1 P1 2,12 2 P1 5"},
        {"the holder of the new number deleted", "11", "", 2, "11 1 P1 2,12 2 P1 5"},
        {"renumbered along to a free number", "11", "13", 2, "11 1 P1 2,12 2 P1 5,13 1 P2 1"},
        {"renumbered along to a taken number", "11", "12", -1, nullptr},
        {"renumbered back along from a taken number", "12", "10", -1, nullptr},
        {"taken beside an order deleted", "12", "", -1, nullptr},
        {"both renumbered to one free number", "13", "13", -1, nullptr},
        {"renumbered to the number of a new order", "13", "11", -1, nullptr, true},
        {"the two numbers swapped, one written with a leading zero", "011", "10", 2, "10 1 P2 1,11 1 P1 2,12 2 P1 5"},
        {"both renumbered to one free number written two ways", "13", "013", -1, nullptr},
    };
    for (const auto& [what, first, second, written, rows, new_order_13] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        if (new_order_13) put_new_order_13();
        sm_i_putfield("order_no", 1, first);
        if (*second) {
            sm_i_putfield("order_no", 2, second);
        } else {
            ASSERT_EQ(sm_i_doccur("order_no", 2, 1), 1);
        }
        if (written >= 0) {
            ASSERT_NO_FATAL_FAILURE(save_quietly("save", written));
            EXPECT_EQ(orders(), rows);
        } else {
            messages.clear();
            EXPECT_EQ(sm_tm_command("save"), -1);
            EXPECT_THAT(messages, testing::ElementsAre(format_text(sm_msg_get(DM_TM_KEY_TAKEN), "orders")));
            EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
            EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
            EXPECT_EQ(values_of("order_no"),
                      std::string(first) + (*second ? "," + std::string(second) : "") + (new_order_13 ? ",13" : ""));
        }
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// Two new orders typed with one number beside a changed order, where each statement commits as it runs: the save is
// refused before it writes, saying so, and the form keeps all three changes; the second order given another number,
// the save writes them. Before, the changed order and the first new one were committed and the second refused by the
// table, the refusal saying only that the command failed.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, TwoNewOrdersOfOneNumberAreRefusedBeforeEitherIsWritten) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("quantity", 1, "7");
    put_new_order_13("P1", "1");
    sm_i_putfield("order_no", 4, "13");
    sm_i_putfield("product", 4, "P2");
    sm_i_putfield("quantity", 4, "2");
    messages.clear();
    EXPECT_EQ(sm_tm_command("save"), -1);
    EXPECT_THAT(messages, testing::ElementsAre(format_text(sm_msg_get(DM_TM_KEY_TWICE), "orders")));
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
    EXPECT_EQ(values_of("order_no") + " " + values_of("quantity"), "10,11,13,13 7,1,1,2");

    sm_i_putfield("order_no", 4, "14");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 3));
    EXPECT_EQ(orders(), "10 1 P1 7,11 1 P2 1,12 2 P1 5,13 1 P1 1,14 1 P2 2");
}

// Where each statement commits as it runs, a line typed with no number is refused before the save writes anything: the
// change of its order above stays on the form, not in the table.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, ALineTypedWithNoNumberIsRefusedBeforeItsOrderIsWritten) {
    dbms({"sql create table lines (line_no int, order_no int not null, item char(6))"});
    ASSERT_NO_FATAL_FAILURE(line_with_no_number_refused(nullptr));
}

// Where each statement commits as it runs, a pair renumbered by its UPDATE with an empty number is refused before the
// save writes anything: the note changed beside it stays on the form, not in the table.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, APairRenumberedWithAnEmptyNumberIsRefusedBeforeAnyPairIsWritten) {
    ASSERT_NO_FATAL_FAILURE(pair_renumbered_with_an_empty_number_refused(nullptr));
}

// Where each statement commits as it runs, a chain of rows each renumbered to the next one's number, the last to a
// free one, asks the table once for each new number: the look that follows a row's new number to the row that gives
// it up answers for that row too. Before, each row's look followed the chain again to its end, about n*n/2 questions
// for n rows (10,200 for 100 orders, and on KDB twice as many).
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, AChainOfRenumberedRowsAsksTheTableOnceForEachNewNumber) {
    std::map<int, int> asked;
    for (const int rows : {10, 100}) {
        const std::string table = "chain" + std::to_string(rows);
        dbms({"sql create table " + table + " (no int not null" + (GetParam() == "Kdb" ? "" : " primary key") + ")"});
        for (int row = 1; row <= rows; ++row) dbms({format_text("sql insert into %s values (%d)", table, row)});
        dbms({"commit"});
        open_window(format_text("[[field]]\nname = \"no\"\nline = 0\ncolumn = 0\nlength = 6\nmax_occurrences = %d\n"
                                "column_name = \"no\"\nuse_in_select = true\nuse_in_insert = true\n"
                                "[[table_view]]\nname = \"chain\"\nmembers = [\"no\"]\ntable = \"%s\"\n"
                                "primary_key = [\"no\"]\nupdatable = true\nsort_widgets = [\"no asc\"]\n",
                                rows, table),
                    table);
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        ASSERT_EQ(sm_n_num_occurs("no"), rows);
        for (int row = 1; row <= rows; ++row) sm_i_putfield("no", row, std::to_string(row + 1).c_str());
        questions_asked = 0;
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", rows));
        asked[rows] = *std::exchange(questions_asked, std::nullopt);
        run("global chained[" + std::to_string(rows) + "]");
        EXPECT_EQ(rows_of("sql select no from " + table + " order by no", {"chained"}), values_of("no"));
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
    EXPECT_LE(asked[100], 10 * asked[10]) << asked[10] << " questions for 10 rows";
}

// Where each statement commits as it runs, a date key is compared by its day, as the column holds it, however the form
// writes it: two days swapped, one of them written without its zeros, are saved. Before, their texts differed, and the
// swap was refused as a key that another row holds.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, TwoDaysSwappedOneWrittenWithoutItsZerosAreSaved) {
    const bool kdb = GetParam() == "Kdb";
    dbms({std::string("sql create table days (k ") + (kdb ? "datetime" : "date primary key") + ", note char(10))",
          std::string("sql insert into days values ('") + (kdb ? "2024/02/01 00:00:00" : "2024-02-01") + "', 'first')",
          std::string("sql insert into days values ('") + (kdb ? "2024/02/02 00:00:00" : "2024-02-02") + "', 'second')",
          "commit"});
    const auto field = [](const char* name, const char* more) {
        return format_text(
            "[[field]]\nname = \"%s\"\nline = 0\ncolumn = 0\nlength = 12\nmax_occurrences = 2\n"
            "column_name = \"%s\"\nuse_in_select = true\nuse_in_insert = true\nuse_in_update = true\n%s",
            name, name, more);
    };
    open_window(field("k", "date_format = \"n%0d.%0m.%4y\"\n") + field("note", "") +
                    "[[table_view]]\nname = \"days\"\nmembers = [\"k\", \"note\"]\ntable = \"days\"\n"
                    "primary_key = [\"k\"]\nupdatable = true\nsort_widgets = [\"k asc\"]\n",
                "days");
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    ASSERT_EQ(values_of("k") + " " + values_of("note"), "01.02.2024,02.02.2024 first,second");
    sm_i_putfield("k", 1, "2.2.2024");
    sm_i_putfield("k", 2, "01.02.2024");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 2));
    run("global seen_note[9](10), seen_day[9](20)");
    rows_of("sql select note, k from days order by k", {"seen_note", "seen_day"});
    EXPECT_EQ(values_of("seen_note"), "second,first");
}

// Where each statement commits as it runs, a number that another program takes after the save looked for it, just
// before the order's INSERT, leaves the order's DELETE kept and its INSERT refused: the refusal says that the order is
// no longer in the database, only on the form, and must be saved again; saved under a free number, it is there again.
// Before, only the database's refusal was told, and the order, gone from the table, was lost with a discard.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, AnOrderWhoseNewNumberIsTakenAfterItsDeleteIsToldToBeSavedAgain) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("order_no", 1, "13");
    hear_mid_save({"orders"},
                  {.events = {TM_INSERT}, .statements = {"sql insert into orders values (13, 2, 'P2', 4)"}});
    messages.clear();
    EXPECT_EQ(sm_tm_command("save"), -1);
    ASSERT_EQ(messages.size(), 2U) << testing::PrintToString(messages);
    EXPECT_EQ(messages.back(), format_text(sm_msg_get(DM_TM_ROW_ONLY_ON_FORM), "orders"));
    EXPECT_EQ(orders(), "11 1 P2 1,12 2 P1 5,13 2 P2 4");
    EXPECT_EQ(values_of("order_no"), "13,11");

    mid_save_code = {};
    sm_i_putfield("order_no", 1, "14");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
    EXPECT_EQ(orders(), "11 1 P2 1,12 2 P1 5,13 2 P2 4,14 1 P1 2");
    ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
}

// Where each statement commits as it runs, an UPDATE or a DELETE whose WHERE finds two rows, where the table keeps no
// key apart, is refused before it runs, as its check would refuse it after: both rows stay as they were. Before, both
// were written and kept, the other customer's name lost, or both customers deleted.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, ARowWhoseKeyFindsTwoRowsWritesNeither) {
    dbms({"sql drop table customer", "commit", "sql create table customer (cust_id int not null, name char(20))",
          "sql insert into customer values (1, 'Ann')", "sql insert into customer values (2, 'Bea')",
          "sql insert into customer values (3, 'Cat')", "sql insert into customer values (3, 'Cy')", "commit"});
    open_window(orders_form, "unkeyed");
    const struct {
        const char* what;
        std::function<void()> changing;
    } cases[] = {
        {"renamed", [] { sm_i_putfield("name", 1, "Kit"); }},
        {"cleared", [this] { ASSERT_EQ(sm_tm_command("clear cust"), 0) << last_message(); }},
    };
    for (const auto& [what, changing] : cases) {
        SCOPED_TRACE(what);
        sm_i_putfield("cust_id", 1, "3");
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        ASSERT_NO_FATAL_FAILURE(changing());
        messages.clear();
        EXPECT_EQ(sm_tm_command("save"), -1);
        EXPECT_THAT(messages, testing::Contains(sm_msg_get(DM_TM_ONE_ROW)));
        run("global seen_id[9], seen_name[9](20)");
        EXPECT_EQ(rows_of("sql select cust_id, name from customer order by cust_id, name", {"seen_id", "seen_name"}),
                  "1 Ann,2 Bea,3 Cat,3 Cy");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// What a save is asked to write of the first tag: its number changed, or the tag deleted through its `field`.
const struct {
    const char* what;
    void (*change)(const char* field);
} first_tag_changes[] = {
    {"changed", [](const char*) { sm_i_putfield("qty", 1, "9"); }},
    {"deleted", [](const char* field) { ASSERT_EQ(sm_i_doccur(field, 1, 1), 1); }},
};

// The same where an empty key is asked for: an UPDATE or DELETE of a tag whose code is empty, which one declaration
// compares with an empty text, and a declaration for the row with an empty text or NULL, finds two tags and is refused
// before it runs, both tags left as they were. Before, the look ahead was skipped for an empty key, and both tags were
// written and kept.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, ARowWhoseEmptyKeyFindsTwoRowsWritesNeither) {
    const std::string text = GetParam() == "Kdb" ? "char" : "varchar";
    const struct {
        const char* what;
        const char* second_code;  // as SQL writes it
        bool declared_for_the_row;
    } declarations[] = {
        {"one declaration", "''", false},
        {"declared for the row", "NULL", true},
    };
    dbms({"sql create table tags (code " + text + "(6), qty int)", "commit"});
    int forms = 0;
    for_each_case(
        declarations, [](const auto& declaration) { return declaration.what; },
        [&](const auto& declaration) {
            const int regenerated = dm_set_regenerate_sql(declaration.declared_for_the_row ? 1 : 0);
            const ScopeExit restore([regenerated] { dm_set_regenerate_sql(regenerated); });
            for_each_case(
                first_tag_changes, [](const auto& row) { return row.what; },
                [&](const auto& row) {
                    dbms({"sql delete from tags", "sql insert into tags values ('', 1)",
                          std::string("sql insert into tags values (") + declaration.second_code + ", 2)", "commit"});
                    open_window(tags_form(), "tags" + std::to_string(++forms));
                    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
                    ASSERT_EQ(values_of("code"), "");
                    ASSERT_NO_FATAL_FAILURE(row.change("code"));
                    expect_refused_with_both_tags_kept();
                });
        });
}

// The same where the key holds a literal: tags below the customer, of the kind that their link names by a literal.
// An UPDATE or DELETE of one of two tags of that kind is refused before it runs. Before, the look ahead was skipped
// for a key that holds a literal, and both tags were written and kept.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, ARowWhoseKeyHoldsALiteralAndFindsTwoRowsWritesNeither) {
    dbms({"sql create table tags (cust_id int, kind char(1), qty int)", "commit"});
    // The link names the kind by a literal beside the customer's number.
    std::string form =
        form_field("cust_id", 0, 0, 6, 0, form_selecting) +
        form_field("qty", 2, 0, 6, 3, "c_type = \"PV_INT\"\n" + std::string(form_written)) +
        form_link("tags_link", 1, 0, "cust", "tags", "PV_LNK_SEQUENTIAL", "cust_id cust_id join") +
        form_table_view("cust", R"("cust_id")", "customer", "primary_key = [\"cust_id\"]\nupdatable = true\n") +
        form_table_view("tags", R"("qty")", "tags", "primary_key = [\"cust_id\", \"kind\"]\nupdatable = true\n");
    const std::string relation = R"(relations = ["cust_id cust_id join"])";
    form.replace(form.find(relation), relation.size(), R"(relations = ["cust_id cust_id join", "'M' kind join"])");
    int forms = 0;
    for_each_case(
        first_tag_changes, [](const auto& row) { return row.what; },
        [&](const auto& row) {
            dbms({"sql delete from tags", "sql insert into tags values (1, 'M', 1)",
                  "sql insert into tags values (1, 'M', 2)", "commit"});
            open_window(form, "kinds" + std::to_string(++forms));
            ASSERT_EQ(select_by_anns_number(), 0) << last_message();
            ASSERT_EQ(values_of("qty"), "1,2");
            ASSERT_NO_FATAL_FAILURE(row.change("qty"));
            expect_refused_with_both_tags_kept();
        });
}

// In the compatibility mode the row count stays from the statement before one that fails. A hook whose own statement
// failed just after a one-row statement has written nothing: the refused save must not count its row as saved.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, AHooksFailedStatementAfterAOneRowStatementWritesNoRow) {
    const kov::ScopedValue compatible(options[DBI4COMPATIBLE], DBI4ON);
    ASSERT_NO_FATAL_FAILURE(select_ann());
    hook_failing_after("orders", TM_UPDATE_EXEC, "sql update customer set name = 'Ann' where cust_id = 1");  // one row
    sm_i_putfield("quantity", 1, "4");
    EXPECT_EQ(sm_tm_command("save"), -1);
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");

    unhook("orders");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
    EXPECT_EQ(orders(), "10 1 P1 4,11 1 P2 1,12 2 P1 5");
}

// A hook that fails after a statement that wrote another row of the row's table, in the way the save asks for or
// another, or wrote the row in another way than the save asks for, has not saved the row: the corrected save writes
// it.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, AHookThatFailedAfterWritingItsTableOtherwiseHasNotSavedTheRow) {
    const struct {
        int event;
        const char* statement;
        std::string rows;  // after the corrected save
    } cases[] = {
        {TM_DELETE_EXEC, "sql update orders set product = 'P3' where order_no = 11", "10 1 P1 2,12 2 P1 5"},
        {TM_UPDATE_EXEC, "sql update orders set product = 'P3' where order_no = 12", "10 1 P1 4,11 1 P2 1,12 2 P3 5"},
        // The way the save asks for, but another row: the other customer's order deleted, another program's added.
        {TM_DELETE_EXEC, "sql delete from orders where order_no = 12", "10 1 P1 2"},
        {TM_INSERT_EXEC, "sql insert into orders values (15, 2, 'P1', 1)",
         "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P2 3,15 2 P1 1"},
        // Another row, though the statement's text names the row's key value.
        {TM_DELETE_EXEC, "sql delete from orders where order_no <> 11 and cust_id = 2", "10 1 P1 2"},
        {TM_DELETE_EXEC, "sql delete from orders where order_no = 12 and product <> '11'", "10 1 P1 2"},
        {TM_INSERT_EXEC, "sql insert into orders values (15, 2, 'P1', 13)",
         "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P2 3,15 2 P1 13"},
    };
    for (const auto& [event, text, rows] : cases) {
        SCOPED_TRACE(text);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        hook_failing_after("orders", event, text);
        if (event == TM_DELETE_EXEC) {
            ASSERT_EQ(sm_i_doccur("order_no", 2, 1), 1);
        } else if (event == TM_INSERT_EXEC) {
            put_new_order_13();
        } else {
            sm_i_putfield("quantity", 1, "4");
        }
        EXPECT_EQ(sm_tm_command("save"), -1);

        unhook("orders");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
        EXPECT_EQ(orders(), rows);

        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        dbms({"sql delete from orders", "sql insert into orders values (10, 1, 'P1', 2)",
              "sql insert into orders values (11, 1, 'P2', 1)", "sql insert into orders values (12, 2, 'P1', 5)"});
    }
}

// A hook that fails after inserting another row, whose text holds the new row's key, has not saved the row where
// another program took that key meanwhile: the table holds a row of that key, but not the row as the form holds it,
// and the corrected save is refused for the key, not taken as done. (KDB keeps no keys apart: its model looks for the
// key before the INSERT, which each statement would commit beside the other program's row.) The row as the form holds
// it is, an empty number as NULL and an empty text as that text.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, AFailedHooksInsertIsTheRowsOnlyWhereTheTableHoldsTheRowAsOnTheForm) {
    const struct {
        const char* other_program;  // meanwhile, where it writes
        const char* hook_inserts;
        const char* product;   // of the new order 13 on the form
        const char* quantity;  // of it
        int corrected;         // what the corrected save answers
        std::string rows;      // after it
    } cases[] = {
        {"sql insert into orders values (13, 2, 'P1', 9)", "sql insert into orders values (15, 2, 'P1', 13)", "P2", "3",
         -1, "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 2 P1 9,15 2 P1 13"},
        {nullptr, "sql insert into orders values (13, 1, 'P2', NULL)", "P2", "", 0,
         "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P2 "},
        {nullptr, "sql insert into orders values (13, 1, '', 3)", "", "3", 0, "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1  3"},
        // KDB's own INSERT writes an empty number as 0, the others' as none.
        {nullptr, "sql insert into orders values (13, 1, 'P2', 0)", "P2", "", GetParam() == "Kdb" ? 0 : -1,
         "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P2 0"},
    };
    for (const auto& [other_program, hook_inserts, product, quantity, corrected, rows] : cases) {
        SCOPED_TRACE(hook_inserts);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        hook_failing_after("orders", TM_INSERT_EXEC, hook_inserts);
        put_new_order_13(product, quantity);
        if (other_program) dbms({other_program});
        EXPECT_EQ(sm_tm_command("save"), -1);

        unhook("orders");
        messages.clear();
        EXPECT_EQ(sm_tm_command("save"), corrected);
        EXPECT_EQ(messages.empty(), corrected == 0) << last_message();
        EXPECT_EQ(orders(), rows);
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// The same where the row's key takes a column from the row above it: an order's line, numbered within its order. The
// hook's own DELETE or INSERT of the line counts as the line's; one of the same number below another order does not.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit,
       AFailedHooksWriteOfALineKeyedByItsOrderIsTheLinesOnlyBelowThatOrder) {
    open_lines_keyed_by_order();
    const struct {
        int event;
        const char* statement;
        int written_again;  // by the corrected save
        std::string rows;   // after it
    } cases[] = {
        {TM_DELETE_EXEC, "sql delete from lines where order_no = 10 and line_no = 101", 0, "10 100 A,11 101 C"},
        {TM_INSERT_EXEC, "sql insert into lines values (102, 10, 'D')", 0, "10 100 A,10 101 B,10 102 D,11 101 C"},
        // The same line number below the next order.
        {TM_DELETE_EXEC, "sql delete from lines where order_no = 11 and line_no = 101", 1, "10 100 A"},
        {TM_INSERT_EXEC, "sql insert into lines values (102, 11, 'D')", 1,
         "10 100 A,10 101 B,10 102 D,11 101 C,11 102 D"},
    };
    for (const auto& [event, text, written_again, rows] : cases) {
        SCOPED_TRACE(text);
        ASSERT_NO_FATAL_FAILURE(put_lines_below_two_orders());
        hook_failing_after("lines", event, text);
        if (event == TM_DELETE_EXEC) {
            ASSERT_EQ(sm_i_doccur("line_no", 2, 1), 1);  // line 101, with its item
        } else {
            sm_i_putfield("line_no", 3, "102");
            sm_i_putfield("item", 3, "D");
        }
        EXPECT_EQ(sm_tm_command("save"), -1);

        unhook("lines");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", written_again));
        EXPECT_EQ(lines_by_order(), rows);
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// Under autocommit a row that a hook wrote itself counts as saved as soon as the database holds it: also where a later
// statement of the hook's failed, and where its statement changed more rows than the row's own and passed its check.
// After the save is refused, the corrected save writes that row no more, without a word.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, ARowThatAHookWroteItselfCountsAsSavedOnceTheDatabaseHoldsIt) {
    const char* const anns_rows = "10 1 P1 4,12 2 P1 5,13 1 P2 3,14 1 P2 1";
    const struct {
        OwnRow own;
        int written_again;  // by the corrected save
        std::string rows;   // after it; order 15 is another program's, which some hooks write too
    } cases[] = {
        {{TM_INSERT_EXEC, 2, insert_13, TM_CHECK_ONE_ROW, false, 0, failing_statement},
         1,
         anns_rows + std::string(",15 3 P1 1")},
        {{TM_INSERT, 2, insert_13, TM_FAILURE, false, 0, failing_statement}, 1, anns_rows + std::string(",15 3 P1 1")},
        {{TM_DELETE_EXEC, -1, delete_11, TM_CHECK, false, 0, failing_statement},
         3,
         anns_rows + std::string(",15 3 P1 1")},
        {{TM_UPDATE_EXEC, 1, "sql update orders set quantity = 4 where order_no in (10, 15)", TM_CHECK_SOME_ROWS},
         1,
         anns_rows + std::string(",15 3 P1 4")},
        {{TM_DELETE_EXEC, -1, "sql delete from orders where order_no in (11, 15)", TM_CHECK_SOME_ROWS}, 1, anns_rows},
        {{TM_DELETE_EXEC, -1, "sql delete from orders where order_no in (11, 15)", TM_CHECK}, 1, anns_rows},
        {{TM_DELETE_EXEC, -1, "sql delete from orders where order_no > 10 and order_no < 12", TM_CHECK, false, 0,
          failing_statement},
         3,
         anns_rows + std::string(",15 3 P1 1")},
    };
    for (const auto& [own, written_again, rows] : cases) {
        SCOPED_TRACE(std::string(sm_tm_event_name(own.event)) + ": " + own.statement +
                     (own.then_sends ? std::string(", then ") + own.then_sends : std::string()));
        dbms({"sql insert into orders values (15, 3, 'P1', 1)"});
        ASSERT_NO_FATAL_FAILURE(select_ann());
        hook_own_row(own);
        own_row.refuses_last_insert = true;
        change_anns_orders();
        sm_i_putfield("order_no", 3, "14");
        sm_i_putfield("product", 3, "P2");
        sm_i_putfield("quantity", 3, "1");
        EXPECT_EQ(sm_tm_command("save"), -1);

        own_row = {};
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", written_again));
        EXPECT_EQ(orders(), rows);

        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        dbms({"sql delete from orders where order_no in (13, 14, 15)", "sql delete from orders where order_no = 11",
              "sql insert into orders values (11, 1, 'P2', 1)",
              "sql update orders set quantity = 2 where order_no = 10"});
    }
}

// A FETCH replaces the form's rows from its first occurrence on, and empties those after the rows it brings. Rows it
// emptied are gone from the form: the next save deletes none of them, whatever the form had done to them (an unsaved
// change; a save of one table view, rolled back after the fetch), and a row typed there is a new one.
TEST_P(CommandsOnDatabases, RowsThatAFetchEmptiedAreNeitherDeletedNorWrittenOver) {
    const std::string all_orders = give_ann_five_more_orders();
    const struct {
        const char* change;
        std::function<void()> make;
        const char* then;  // after the fetch
    } cases[] = {
        {"an unsaved change", [] { sm_i_putfield("quantity", 5, "7"); }, nullptr},
        {"a save of one table view, rolled back",
         [this] {
             sm_i_putfield("quantity", 4, "4");
             ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 1));
         },
         "rollback"},
    };
    for (const auto& [change, make, then] : cases) {
        SCOPED_TRACE(change);
        ASSERT_EQ(select_by_anns_number(), 0) << last_message();
        ASSERT_EQ(values_of("order_no"), "10,11,16,17,18,19");
        ASSERT_NO_FATAL_FAILURE(make());
        ASSERT_EQ(sm_tm_command("fetch orders"), 0) << last_message();
        EXPECT_EQ(values_of("order_no"), "20");
        if (then) dbms({then});

        sm_i_putfield("order_no", 3, "22");
        sm_i_putfield("product", 3, "P2");
        sm_i_putfield("quantity", 3, "1");
        ASSERT_NO_FATAL_FAILURE(save_heard({.written = 1, .then = "commit", .rows = all_orders + ",22 1 P2 1"}));
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        dbms({"sql delete from orders where order_no = 22", "commit"});
    }
}

// The same for a row that a save of one table view wrote on another connection, rolled back after the fetch: where the
// fetch emptied its occurrence, and where it brought another row there, which the rollback leaves alone.
TEST_P(CommandsBesideAnotherWriter, ARowSavedOnAnotherConnectionThatAFetchReplacedIsNotWrittenAfterItsRollback) {
    ASSERT_NO_FATAL_FAILURE(declare_second_connection_with_the_orders());
    if (GetParam() == "Kdb") {
        dbms({"connection d"});
        give_ann_five_more_orders();
        dbms({"connection c"});
    }
    const std::string all_orders = give_ann_five_more_orders();
    for (const int occurrence : {4, 1}) {
        SCOPED_TRACE(occurrence == 1 ? "replaced by the row fetched" : "emptied");
        ASSERT_EQ(select_by_anns_number(), 0) << last_message();
        ASSERT_EQ(values_of("order_no"), "10,11,16,17,18,19");
        dbms({"connection d"});
        sm_i_putfield("quantity", occurrence, "4");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 1));
        dbms({"connection c"});
        ASSERT_EQ(sm_tm_command("fetch orders"), 0) << last_message();
        EXPECT_EQ(values_of("order_no"), "20");
        dbms({"connection d", "rollback", "connection c"});

        ASSERT_NO_FATAL_FAILURE(save_heard({.written = 0, .then = "commit", .rows = all_orders}));
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// Under autocommit a row that such a function wrote before it failed is in the database: the save is refused, and
// the next save leaves the row to the function no more.
TEST_P(CommandsUnderTheDatabaseManagersAutocommit, ARowThatAnInsertFunctionWroteBeforeItFailedCountsAsSaved) {
    open_window(form_with_an_inserting_function(), "inserting");
    run("global refuse_fourth = 2");
    ASSERT_NO_FATAL_FAILURE(select_ann());
    give_ann_two_new_orders();
    const char* const rows = "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P2 3,14 1 P2 1";
    ASSERT_NO_FATAL_FAILURE(save_heard({.written = -1, .rows = rows}));

    sm_n_putfield("refuse_fourth", "0");
    ASSERT_NO_FATAL_FAILURE(save_heard({.written = 0, .rows = rows}));
}

// A commit keeps what the saves before it wrote: a later rollback gives back only the rows of the saves after it.
TEST_P(CommandsOnDatabases, ARollbackAfterTheApplicationsCommitGivesBackOnlyTheLaterSave) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    put_new_order_13();
    ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
    dbms({"commit"});
    sm_i_putfield("quantity", 1, "4");
    ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
    dbms({"rollback"});
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P2 3");

    ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 1));  // the update; the committed insert is not made again
    dbms({"commit"});
    EXPECT_EQ(orders(), "10 1 P1 4,11 1 P2 1,12 2 P1 5,13 1 P2 3");
}

// Switching autocommit on commits what the saves before wrote.
TEST_P(CommandsUnderAutocommit, SwitchingAutocommitOnCommitsWhatASaveOfOneTableViewWrote) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    put_new_order_13();
    ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
    ASSERT_EQ(sm_prop_set_int(PR_APPLICATION, PR_ALWAYS_ALLOW_AUTOCOMMIT, 1), 0);  // the selection holds a cursor
    dbms({"autocommit on", "rollback"});
    ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 0));
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P2 3");
}

// Rows inserted, deleted and sorted on the form after such a save move what it wrote along: after a rollback the next
// save writes each row where it now stands.
TEST_P(CommandsOnDatabases, RowsMovedAfterASaveOfOneTableViewAreWrittenWhereTheyStandAfterARollback) {
    ASSERT_NO_FATAL_FAILURE(save_anns_first_order_and_move_her_rows());
    EXPECT_EQ(values_of("order_no"), "15,10");
    ASSERT_EQ(sm_prop_set_int(sm_prop_id("order_no"), PR_SORT_ORDER, PV_LEXICOGRAPHIC), 0);
    ASSERT_EQ(sm_obj_sort(sm_prop_id("order_no"), 1), 0);
    EXPECT_EQ(values_of("order_no") + " " + values_of("quantity"), "10,15 4,1");
    dbms({"rollback"});

    ASSERT_NO_FATAL_FAILURE(save_three_orders_again_and_commit("10 1 P1 4,12 2 P1 5,15 1 P2 1"));
}

// Two saves of one table view in one transaction, with rows inserted and deleted between them and a row changed once
// more after them: after a rollback the next save writes each row against what the database holds again.
TEST_P(CommandsOnDatabases, TwoSavesOfOneTableViewRolledBackAreWrittenAgainRowByRow) {
    ASSERT_NO_FATAL_FAILURE(save_anns_first_order_and_move_her_rows());
    ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 2);
    sm_i_putfield("quantity", 2, "6");  // order 10 once more
    sm_i_putfield("quantity", 1, "2");  // the saved new row changed
    dbms({"rollback"});
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");

    ASSERT_NO_FATAL_FAILURE(save_three_orders_again_and_commit("10 1 P1 6,12 2 P1 5,15 1 P2 2"));
}

// A child table view whose parent row is deleted names the deletion number that row received, also after a rollback
// gives back what a save of the parent alone wrote, which numbers the deleted rows as the database holds them again.
// A deleted row that holds none of the database's rows leaves the child naming none, until a rollback gives back the
// row whose emptied key the save deleted.
TEST_P(CommandsOnDatabases, AChildOfADeletedRowNamesThatRowAlsoAfterARollback) {
    const auto save_orders = [this] { ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message(); };
    const auto add_order_13_at = [](int occurrence) {
        sm_i_ioccur("order_no", occurrence, 1);
        sm_i_putfield("order_no", occurrence, "13");
        sm_i_putfield("product", occurrence, "P2");
        sm_i_putfield("quantity", occurrence, "3");
    };
    const struct {
        const char* what;
        std::function<void()> before;  // before the child hangs on the row
        int row;
        int rows_deleted;
        bool rolled_back;
        const char* named;  // the parent's order number, or "none"
    } cases[] = {
        {"deleted after a save that deleted another",
         [&] {
             sm_i_doccur("order_no", 2, 1);
             save_orders();
         },
         1, 1, true, "10"},
        {"saved as new, then deleted",
         [&] {
             add_order_13_at(3);
             save_orders();
         },
         3, 1, true, "none"},
        {"deleted with a new row before it", [&] { add_order_13_at(1); }, 2, 2, false, "10"},
        {"deleted after a save that deleted it for its emptied key",
         [&] {
             sm_i_putfield("order_no", 1, "");
             save_orders();
         },
         1, 1, true, "10"},
    };
    for (const auto& [what, before, row, rows_deleted, rolled_back, named] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_NO_FATAL_FAILURE(before());
        int& parenting = get_tv("products")->parenting_occurrence;
        parenting = row;
        sm_i_doccur("order_no", row - rows_deleted + 1, rows_deleted);
        if (rolled_back) dbms({"rollback"});
        const char* const order = parenting < 0 ? sm_i_get_tv_bi_data("order_no", parenting, "orders") : nullptr;
        EXPECT_EQ(parenting == 0 ? "none" : std::string(trim(order ? order : "")), named) << parenting;
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
    }
}

// A save leaves no deleted row in the images it makes again: a child table view that named one names none, so that
// the next row deleted, which receives the same number, is not taken for its parent. Where a save of the parent alone
// waits for its commit, a rollback gives the child its parent back, by that row's number in the images given back.
TEST_P(CommandsOnDatabases, AfterASaveAChildOfARowItDeletedNamesNoneUntilARollbackGivesTheRowBack) {
    const auto save = [this](const char* command) { ASSERT_EQ(sm_tm_command(command), 0) << last_message(); };
    const struct {
        const char* what;
        std::function<void()> deleting;  // deletes the child's parent, order 11, and saves
        bool rolled_back;
    } cases[] = {
        {"saved alone",
         [&] {
             sm_i_doccur("order_no", 3, 1);
             save("save orders");
         },
         true},
        {"saved alone after a save alone that deleted another",
         [&] {
             sm_i_doccur("order_no", 2, 1);  // order 10, the first deleted
             save("save orders");
             sm_i_doccur("order_no", 2, 1);  // order 11
             save("save orders");
         },
         true},
        {"saved whole",
         [&] {
             sm_i_doccur("order_no", 3, 1);
             save("save");
         },
         false},
    };
    for (const auto& [what, deleting, rolled_back] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_ioccur("order_no", 1, 1);  // a new first row, deleted after the save
        sm_i_putfield("order_no", 1, "13");
        sm_i_putfield("product", 1, "P2");
        sm_i_putfield("quantity", 1, "3");
        ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
        dbms({"commit"});
        int& parenting = get_tv("products")->parenting_occurrence;
        parenting = 3;
        ASSERT_NO_FATAL_FAILURE(deleting());
        sm_i_doccur("order_no", 1, 1);  // order 13, which takes the first number of the images made again
        const auto named = [&] {
            const char* const order = parenting < 0 ? sm_i_get_tv_bi_data("order_no", parenting, "orders") : nullptr;
            return parenting == 0 ? std::string("none") : std::string(trim(order ? order : ""));
        };
        EXPECT_EQ(named(), "none") << parenting;
        if (rolled_back) {
            dbms({"rollback"});
            EXPECT_EQ(named(), "11") << parenting;
        }
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
    }
}

// A walk over the child after such a save gives it the parent that the walk finds, none here: a later rollback, which
// gives the parent's rows back, leaves it naming none.
TEST_P(CommandsOnDatabases, AChildThatAWalkLeftNamingNoneIsGivenNoParentByALaterRollback) {
    for (const char* walk : {"select products", "clear products"}) {
        SCOPED_TRACE(walk);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        int& parenting = get_tv("products")->parenting_occurrence;
        parenting = 2;
        sm_i_doccur("order_no", 2, 1);  // order 11, the child's parent
        ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
        EXPECT_EQ(parenting, 0);
        get_tv("orders")->current_occurrence = 0;  // the walk finds no current row of the parent
        ASSERT_EQ(sm_tm_command(walk), 0) << last_message();
        EXPECT_EQ(parenting, 0);
        dbms({"rollback"});
        EXPECT_EQ(parenting, 0) << sm_i_get_tv_bi_data("order_no", parenting, "orders");
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// Images kept for a rollback belong to the rows they were taken from: once the selection has gone on to the next
// customer (which commits what was saved), a rollback gives none of them to her rows.
TEST_P(CommandsKeepingTheNewMode, ARollbackAfterTheSelectionWentOnLeavesTheNextCustomersRowsAlone) {
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    EXPECT_EQ(values_of("name"), "Ann");
    sm_i_putfield("quantity", 1, "4");
    ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
    ASSERT_EQ(sm_tm_command("continue"), 0) << last_message();
    EXPECT_EQ(values_of("name"), "Bea");
    dbms({"rollback"});
    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 0));
    EXPECT_EQ(orders(), "10 1 P1 4,11 1 P2 1,12 2 P1 5");
}

// A connection closed with a rollback undoes what a save of one table view wrote on it: saved again on the next
// connection, the rows are written once more. Closed with a commit, they stay written.
TEST_P(CommandsUnderAutocommit, AConnectionClosedWithARollbackLeavesASaveOfOneTableViewToBeWrittenAgain) {
    const std::string source = login_of(GetParam());
    for (const auto& [behavior, written_again] :
         std::vector<std::pair<std::string, int>>{{"ALWAYS_ROLLBACK", 1}, {"DO_NOTHING", 1}, {"ALWAYS_COMMIT", 0}}) {
        SCOPED_TRACE(behavior);
        dbms(
            {"close connection c", "declare c connection with " + source + ", disconnect_behavior='" + behavior + "'"});
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("quantity", 1, "4");
        ASSERT_EQ(sm_tm_command("save orders"), 0) << last_message();
        dbms({"close connection c", "declare c connection with " + source});
        EXPECT_EQ(orders(), written_again ? "10 1 P1 2,11 1 P2 1,12 2 P1 5" : "10 1 P1 4,11 1 P2 1,12 2 P1 5");

        ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", written_again));
        EXPECT_EQ(orders(), "10 1 P1 4,11 1 P2 1,12 2 P1 5");
        dbms({"sql update orders set quantity = 2 where order_no = 10", "commit"});
    }
}

// Rows entered in the new mode stay on the form once saved, as rows of the database: changed again, they are updated
// and not inserted a second time.
TEST_P(CommandsOnDatabases, InTheNewModeASavedRowChangedAgainIsUpdated) {
    ASSERT_NO_FATAL_FAILURE(type_cy_in_the_new_mode("30"));
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    // A data source whose commits close cursors ends the save in the initial mode, which saves nothing.
    if (GetParam() == "PostgresDeclareFetch") return;
    ASSERT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_NEW_MODE);

    sm_i_putfield("name", 1, "Cyd");
    sm_i_putfield("quantity", 1, "2");
    messages.clear();
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 2);
    EXPECT_EQ(customers(), "1,2,3 Ann,Bea,Cyd");
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5,30 3 P1 2");
    EXPECT_THAT(messages, testing::IsEmpty());

    // The rows of the next NEW are new again.
    ASSERT_EQ(sm_tm_command("new"), 0) << last_message();
    sm_i_putfield("cust_id", 1, "4");
    sm_i_putfield("name", 1, "Dee");
    sm_i_putfield("order_no", 1, "40");
    sm_i_putfield("product", 1, "P2");
    sm_i_putfield("quantity", 1, "1");
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 2);
    EXPECT_EQ(customers(), "1,2,3,4 Ann,Bea,Cyd,Dee");
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5,30 3 P1 2,40 4 P2 1");
}

// In the new mode, rows saved and then deleted from the form, or given another key, are deleted from the database.
TEST_P(CommandsKeepingTheNewMode, InTheNewModeASavedRowDeletedFromTheFormIsDeleted) {
    ASSERT_EQ(sm_tm_command("new"), 0) << last_message();
    sm_i_putfield("cust_id", 1, "3");
    sm_i_putfield("name", 1, "Cy");
    for (const int occurrence : {1, 2, 3}) {
        sm_i_putfield("order_no", occurrence, std::to_string(29 + occurrence).c_str());
        sm_i_putfield("product", occurrence, "P1");
        sm_i_putfield("quantity", occurrence, std::to_string(occurrence).c_str());
    }
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    ASSERT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_NEW_MODE);
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5,30 3 P1 1,31 3 P1 2,32 3 P1 3");
    sm_i_doccur("order_no", 1, 1);
    sm_i_putfield("order_no", 2, "33");
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5,31 3 P1 2,33 3 P1 3");
    EXPECT_EQ(customers(), "1,2,3 Ann,Bea,Cy");
}

// A save refused by the database or by the form's own check leaves its changes pending. A close then asks about them
// and fails while it keeps them, in their mode, so that they can still be corrected and saved.
TEST_P(CommandsOnDatabases, AfterARefusedSaveACloseKeepsTheChangesUnlessTheyAreDropped) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    form_choices = {};
    hook_the_form({"cust"});
    const auto close_answering = [this](int key) {
        terminal.then([this] { EXPECT_THAT(terminal.text(), testing::HasSubstr(sm_msg_get(DM_TM_DISCARD_ALL))); })
            .press(key);
        messages.clear();
        return sm_tm_command("close");
    };
    rename_ann_and_give_her_the_other_customers_order();
    ASSERT_EQ(sm_tm_command("save"), -1);

    // Cancel: nothing is closed, and the close says so without a message.
    EXPECT_EQ(close_answering(CLWIN), -1);
    EXPECT_THAT(messages, testing::IsEmpty());
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_UPDATE_MODE);
    // A close that saves and is refused again.
    form_choices.close_action = TM_SAVE_ACTION;
    EXPECT_EQ(sm_tm_command("close"), -1);
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_UPDATE_MODE);
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
    // Corrected, the same changes are saved.
    form_choices.close_action = TM_NO_ACTION;
    sm_i_putfield("order_no", 3, "14");
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(customers(), "1,2 Anna,Bea");
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5,14 1 P2 1");

    // The form refuses the save itself. A data source whose commits close cursors needs the row selected again.
    if (sm_tm_inquire(TM_CURRENT_MODE) != TM_UPDATE_MODE) {
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    }
    sm_i_putfield("name", 1, "Anne");
    form_choices.refuses_save = true;
    ASSERT_EQ(sm_tm_command("save"), -1);
    EXPECT_EQ(close_answering(CLWIN), -1);
    EXPECT_EQ(values_of("name"), "Anne");
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_UPDATE_MODE);
    // Dropped, they are gone.
    EXPECT_EQ(close_answering('o'), 0) << last_message();
    EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_INITIAL_MODE);
    EXPECT_EQ(customers(), "1,2 Anna,Bea");
}

// A form that takes the start of a save from the common model takes its end too: under autocommit its rows are
// written as they come, and no transaction is left open.
TEST_P(CommandsUnderAutocommit, UnderAutocommitASaveWhoseStartTheFormTookLeavesNoTransactionOpen) {
    ASSERT_NO_FATAL_FAILURE(select_ann_under_autocommit_on_a_form_that({.takes_save_start = true}));
    sm_i_putfield("name", 1, "Anna");
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    dbms({"rollback"});
    EXPECT_EQ(customers(), "1,2 Anna,Bea");
}

// A form that takes the end of a save under autocommit (its commit, its rollback or the request that leads to them)
// leaves no transaction open either: what the save wrote is committed when it succeeded and undone when it was refused.
TEST_P(CommandsUnderAutocommit, UnderAutocommitASaveWhoseEndTheFormTookLeavesNoTransactionOpen) {
    ASSERT_NO_FATAL_FAILURE(select_ann_under_autocommit_on_a_form_that({.takes = TM_SAVE_ROLLBACK}));
    rename_ann_and_give_her_the_other_customers_order();
    EXPECT_EQ(sm_tm_command("save"), -1);
    EXPECT_TRUE(dm_odb_autocommits());
    EXPECT_EQ(customers(), "1,2 Ann,Bea");
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
    form_choices.takes = 0;
    ASSERT_NO_FATAL_FAILURE(correct_the_third_order_and_save());

    const struct {
        const char* command;
        int taken;
    } ends[] = {{"save", TM_SAVE_COMMIT},
                {"save orders", TM_SAVE_COMMIT},
                {"save", TM_POST_SAVE},
                {"save orders", TM_POST_SAVE}};
    int quantity = 2;
    for (const auto& end : ends) {
        SCOPED_TRACE(std::string(end.command) + " taking " + sm_tm_event_name(end.taken));
        form_choices.takes = 0;
        if (sm_tm_inquire(TM_CURRENT_MODE) != TM_UPDATE_MODE) {
            ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        }
        form_choices.takes = end.taken;
        sm_i_putfield("quantity", 1, std::to_string(++quantity).c_str());
        ASSERT_EQ(sm_tm_command(end.command), 0) << last_message();
        EXPECT_TRUE(dm_odb_autocommits());
        dbms({"rollback"});
        EXPECT_EQ(orders(), "10 1 P1 " + std::to_string(quantity) + ",11 1 P2 1,12 2 P1 5,14 1 P2 1");
    }
}

// A save refused at one of its rows, whose end the form took: what it wrote before that row is undone, not committed,
// and the changes stay pending, so that corrected they are saved whole.
TEST_P(CommandsUnderAutocommit, UnderAutocommitARefusedSaveWhoseEndTheFormTookIsUndone) {
    ASSERT_NO_FATAL_FAILURE(select_ann_under_autocommit_on_a_form_that({.takes = TM_POST_SAVE}));
    rename_ann_and_give_her_the_other_customers_order();
    EXPECT_EQ(sm_tm_command("save"), -1);
    EXPECT_TRUE(dm_odb_autocommits());
    dbms({"rollback"});
    EXPECT_EQ(customers(), "1,2 Ann,Bea");
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
    ASSERT_NO_FATAL_FAILURE(correct_the_third_order_and_save());
}

// Every command that closes first, with each action the form's hook may choose for the changes: leaving the command
// keeps them and fails it without a message; dropping or saving them lets the command go on.
TEST_P(CommandsOnDatabases, EachCommandThatClosesFirstFollowsTheActionTheFormChose) {
    form_choices = {};
    const struct {
        const char* command;
        int action;
        int result;
        const char* kept;
    } cases[] = {
        {"close", TM_EXIT_ACTION, -1, "Ann"},   {"select", TM_EXIT_ACTION, -1, "Ann"},
        {"new", TM_EXIT_ACTION, -1, "Ann"},     {"continue", TM_EXIT_ACTION, -1, "Ann"},
        {"close", TM_DISCARD_ACTION, 0, "Ann"}, {"select", TM_DISCARD_ACTION, 0, "Ann"},
        {"new", TM_DISCARD_ACTION, 0, "Ann"},   {"continue", TM_DISCARD_ACTION, 0, "Ann"},
        {"close", TM_SAVE_ACTION, 0, "Anna"},   {"select", TM_SAVE_ACTION, 0, "Anna"},
        {"new", TM_SAVE_ACTION, 0, "Anna"},     {"continue", TM_SAVE_ACTION, 0, "Anna"},
    };
    for_each_case(
        cases, [](const auto& row) { return std::string(row.command) + " with action " + std::to_string(row.action); },
        [this](const auto& row) {
            form_choices.close_action = TM_NO_ACTION;
            ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
            dbms({"sql update customer set name = 'Ann' where cust_id = 1", "commit"});
            ASSERT_NO_FATAL_FAILURE(select_ann());
            hook_the_form({"cust"});
            sm_i_putfield("name", 1, "Anna");
            form_choices.close_action = row.action;
            messages.clear();
            EXPECT_EQ(sm_tm_command(row.command), row.result) << last_message();
            EXPECT_EQ(customers(), std::string("1,2 ") + row.kept + ",Bea");
            if (row.action == TM_EXIT_ACTION) {
                EXPECT_THAT(messages, testing::IsEmpty());
                EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_UPDATE_MODE);
                EXPECT_EQ(values_of("name"), "Anna");
            }
        });
}

// A save of one table view leaves its commit to the application; a change typed after it, then kept by a command whose
// close the form leaves, is still a change: the close commits nothing and the next save writes it.
TEST_P(CommandsOnDatabases, ACloseLeftAfterASaveOfOneTableViewCommitsNothingAndKeepsTheChangesAfterIt) {
    for (const char* command : {"new", "select", "close", "continue"}) {
        SCOPED_TRACE(command);
        form_choices = {};
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        dbms({"sql update customer set name = 'Ann' where cust_id = 1", "commit"});
        ASSERT_NO_FATAL_FAILURE(select_ann());
        hook_the_form({"cust"});
        sm_i_putfield("name", 1, "Anna");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save cust", 1));
        sm_i_putfield("name", 1, "Anne");
        form_choices.close_action = TM_EXIT_ACTION;
        EXPECT_EQ(sm_tm_command(command), -1);
        EXPECT_EQ(values_of("name"), "Anne");
        EXPECT_EQ(sm_tm_inquire(TM_CURRENT_MODE), TM_UPDATE_MODE);
        // What the save of one table view wrote still waits for the application.
        dbms({"rollback"});
        EXPECT_EQ(customers(), "1,2 Ann,Bea");
        form_choices.close_action = TM_NO_ACTION;
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(customers(), "1,2 Anne,Bea");
    }
}

// A form whose hook takes the start of a close, after a save: what that save did asks nothing of the close. Changes
// that the close keeps stay pending, and the next save writes them; rows that it drops in the new mode count as new
// again, as after any dropped close.
TEST_P(CommandsKeepingTheNewMode, AfterASaveACloseWhoseStartTheFormTookCountsNoFurtherRowAsSaved) {
    const struct {
        const char* command;
        int action;
    } cases[] = {{"select", TM_EXIT_ACTION}, {"new", TM_EXIT_ACTION}, {"new", TM_DISCARD_ACTION}};
    for (const auto& [command, action] : cases) {
        SCOPED_TRACE(std::string(command) + " with action " + std::to_string(action));
        form_choices = {};
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        dbms({"sql delete from orders where order_no = 30", "sql delete from customer where cust_id = 3",
              "sql update orders set quantity = 2 where order_no = 10", "commit"});
        const bool is_new = command == std::string_view("new");
        if (is_new) {
            ASSERT_EQ(sm_tm_command("new"), 0) << last_message();
            sm_i_putfield("cust_id", 1, "3");
            sm_i_putfield("name", 1, "Cy");
            sm_i_putfield("order_no", 1, "30");
            sm_i_putfield("product", 1, "P1");
        } else {
            ASSERT_NO_FATAL_FAILURE(select_ann());
        }
        sm_i_putfield("quantity", 1, "3");
        ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
        dbms({"commit"});
        sm_i_putfield("quantity", 1, "4");
        hook_the_form();
        form_choices = {.takes = TM_PRE_CLOSE, .close_action = action};
        if (action == TM_DISCARD_ACTION) {
            ASSERT_EQ(sm_tm_command("close orders"), 0) << last_message();
            EXPECT_THAT(get_tv("orders")->images.ranges, testing::IsEmpty());
            continue;
        }
        EXPECT_EQ(sm_tm_command("close orders"), -1);
        EXPECT_EQ(values_of("quantity").substr(0, 1), "4");
        form_choices = {};
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_THAT(orders(), testing::HasSubstr(is_new ? "30 3 P1 4" : "10 1 P1 4"));
    }
}

// Each order's quantity in the update's WHERE (and not written), one declaration serving every row: an order whose
// quantity is NULL is found by a statement of its own, and the next order by the shared one again, in the same save.
TEST_P(CommandsOnDatabases, OrdersWithAndWithoutANullInTheWhereAreSavedInOneSave) {
    open_with_quantity_in_where("PV_INT", false);
    dbms({"sql update orders set quantity = NULL where order_no = 10", "commit"});
    ASSERT_EQ(select_by_anns_number(), 0) << last_message();
    ASSERT_EQ(values_of("order_no") + " " + values_of("quantity"), "10,11 ,1");
    sm_i_putfield("product", 1, "P2");
    sm_i_putfield("product", 2, "P1");
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 2);
    EXPECT_EQ(orders(), "10 1 P2 ,11 1 P1 1,12 2 P1 5");

    // Another program gave the order a quantity since: it is not saved over.
    if (sm_tm_inquire(TM_CURRENT_MODE) != TM_UPDATE_MODE) {
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    }
    dbms({"sql update orders set quantity = 3 where order_no = 10", "commit"});
    sm_i_putfield("product", 1, "P1");
    messages.clear();
    EXPECT_EQ(sm_tm_command("save"), -1);
    EXPECT_EQ(orders(), "10 1 P2 3,11 1 P1 1,12 2 P1 5");
}

// The same quantity in the delete's WHERE too, over orders whose quantity alternates between NULL and a value: each
// change and each deletion finds its row, however often the cursor's statement changes within one save, and a
// deleted order that another program changed meanwhile is not deleted.
TEST_P(CommandsOnDatabases, OrdersAlternatingANullInTheWhereAreChangedAndDeletedInOneSave) {
    open_with_quantity_in_where("PV_INT", true);
    dbms({"sql update orders set quantity = NULL where order_no = 10",
          "sql insert into orders values (13, 1, 'P1', NULL)", "sql insert into orders values (14, 1, 'P1', 4)",
          "sql insert into orders values (15, 1, 'P1', NULL)", "sql insert into orders values (16, 1, 'P1', 6)",
          "commit"});
    ASSERT_EQ(select_by_anns_number(), 0) << last_message();
    ASSERT_EQ(values_of("order_no") + " " + values_of("quantity"), "10,11,13,14,15,16 ,1,,4,,6");
    for (int occurrence = 1; occurrence <= 6; ++occurrence) {
        sm_i_putfield("product", occurrence, occurrence == 2 ? "P1" : "P2");
    }
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 6);
    EXPECT_EQ(orders(), "10 1 P2 ,11 1 P1 1,12 2 P1 5,13 1 P2 ,14 1 P2 4,15 1 P2 ,16 1 P2 6");

    // Three deleted (NULL, a value, NULL) and the two between them changed.
    ASSERT_EQ(select_by_anns_number(), 0) << last_message();
    for (const int occurrence : {5, 4, 1}) sm_i_doccur("order_no", occurrence, 1);
    ASSERT_EQ(values_of("order_no"), "11,13,16");
    sm_i_putfield("product", 1, "P2");
    sm_i_putfield("product", 2, "P1");
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 5);
    EXPECT_EQ(orders(), "11 1 P2 1,12 2 P1 5,13 1 P1 ,16 1 P2 6");

    // Another program gave an order a quantity since: deleting it is refused, and so is the whole save.
    ASSERT_EQ(select_by_anns_number(), 0) << last_message();
    dbms({"sql update orders set quantity = 3 where order_no = 13", "commit"});
    sm_i_putfield("product", 1, "P1");
    sm_i_doccur("order_no", 2, 1);
    messages.clear();
    EXPECT_EQ(sm_tm_command("save"), -1);
    EXPECT_EQ(orders(), "11 1 P2 1,12 2 P1 5,13 1 P1 3,16 1 P2 6");
}

// The quantity typed as a text over its integer column, in the WHERE of both the update and the delete: an order
// without one is found, changed and deleted, and a new order may leave it out, as NULL where the source is asked
// through ODBC (KDB reads the empty text as 0).
TEST_P(CommandsOnDatabases, AnEmptyTextOverANumberColumnIsFoundAndWritten) {
    open_with_quantity_in_where("", true);
    dbms({"sql update orders set quantity = NULL where order_no = 10", "commit"});
    ASSERT_EQ(select_by_anns_number(), 0) << last_message();
    sm_i_putfield("product", 1, "P2");
    sm_i_putfield("product", 2, "P1");
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(orders(), "10 1 P2 ,11 1 P1 1,12 2 P1 5");
    EXPECT_EQ(orders_without_quantity(), "10");

    ASSERT_EQ(select_by_anns_number(), 0) << last_message();
    sm_i_doccur("order_no", 1, 1);
    sm_i_putfield("order_no", 2, "17");
    sm_i_putfield("product", 2, "P2");
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    const bool is_kdb = GetParam() == "Kdb";
    EXPECT_EQ(orders(), std::string("11 1 P1 1,12 2 P1 5,17 1 P2 ") + (is_kdb ? "0" : ""));
    EXPECT_EQ(orders_without_quantity(), is_kdb ? "" : "17");

    // SQLite keeps an empty text that an earlier save wrote as the quantity: such an order is still found by its
    // before image, changed and deleted.
    if (GetParam() != "Sqlite") return;
    dbms({"sql update orders set quantity = '' where order_no = 11", "commit"});
    ASSERT_EQ(select_by_anns_number(), 0) << last_message();
    sm_i_putfield("product", 1, "P2");
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(orders(), "11 1 P2 ,12 2 P1 5,17 1 P2 ");
    ASSERT_EQ(select_by_anns_number(), 0) << last_message();
    sm_i_doccur("order_no", 1, 1);
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(orders(), "12 2 P1 5,17 1 P2 ");
}

// A version column that another program left empty: the row is found, and given the first version, so that each
// later save, whole or of one table view, finds it by the version that the form counts on.
TEST_P(CommandsOnDatabases, ARowWithoutAVersionIsGivenItsFirst) {
    open_versioned_customer("NULL");
    sm_i_putfield("cust_id", 1, "1");
    // A save of the customer's table view alone counts the version on as well.
    for (const auto& [name, save] : {std::pair{"Anna", "save"}, {"Anne", "save cust"}, {"Annie", "save"}}) {
        SCOPED_TRACE(name);
        if (sm_tm_inquire(TM_CURRENT_MODE) != TM_UPDATE_MODE) {
            ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        }
        sm_i_putfield("name", 1, name);
        ASSERT_EQ(sm_tm_command(save), 0) << last_message();
    }
    EXPECT_EQ(versions(), "3 3");
    EXPECT_EQ(customers(), "1 Annie");
}

// A version that a rolled-back save of one table view counted on: the next save finds the row by the version the
// database holds again, and the form counts on from there.
TEST_P(CommandsOnDatabases, AfterARollbackTheVersionThatASaveOfOneTableViewCountedOnIsCountedAgain) {
    open_versioned_customer("5");
    ASSERT_EQ(select_by_anns_number(), 0) << last_message();
    sm_i_putfield("name", 1, "Anna");
    ASSERT_EQ(sm_tm_command("save cust"), 0) << last_message();
    EXPECT_EQ(versions(), "6 6");
    dbms({"rollback"});
    EXPECT_EQ(versions(), "6 5");

    ASSERT_NO_FATAL_FAILURE(save_and_commit("save cust", 1));
    EXPECT_EQ(versions(), "6 6");
    sm_i_putfield("name", 1, "Annie");
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(versions(), "7 7");
    EXPECT_EQ(customers(), "1 Annie");
}

// A versioned row that application code committed in the middle of a save refused later counts on from the version
// that the database holds: its next change is found by it.
TEST_P(CommandsOnDatabases, AVersionCommittedInTheMiddleOfARefusedSaveIsCountedOn) {
    open_versioned_customer("5");
    ASSERT_EQ(select_by_anns_number(), 0) << last_message();
    rename_ann_and_give_her_the_other_customers_order();
    ASSERT_NO_FATAL_FAILURE(save_heard({.code = {{TM_INSERT}, {"commit"}},
                                        .table_views = {"orders"},
                                        .written = -1,
                                        .rows = "10 1 P1 2,11 1 P2 1,12 2 P1 5"}));
    EXPECT_EQ(versions(), "6 6");

    sm_i_putfield("order_no", 3, "14");
    sm_i_putfield("name", 1, "Annie");
    ASSERT_NO_FATAL_FAILURE(
        save_heard({.written = 2, .then = "commit", .rows = "10 1 P1 2,11 1 P2 1,12 2 P1 5,14 1 P2 1"}));
    EXPECT_EQ(versions(), "7 7");
    EXPECT_EQ(customers(), "1 Annie");
}

// Orders with and without a version, changed in one save: each order without one is given the first, and the order
// after it, written again by the statement that serves every row, counts on from its own. A second save counts on,
// and a select made again finds the orders with their versions. Each order keeps a product that the products table
// holds: the price lookup is an inner join, so an order of an unknown product is not selected.
TEST_P(CommandsOnDatabases, OrdersWithAndWithoutAVersionAreSavedInOneSave) {
    open_versioned_orders();
    const auto versions = [this] {
        run("global kept_no[9], kept_ver[9]");
        dbms({"alias kept_no, kept_ver", "sql select order_no, ver from orders_v order by order_no", "alias"});
        return values_of("ver") + " " + values_of("kept_ver");
    };
    ASSERT_EQ(select_by_anns_number(), 0) << last_message();
    ASSERT_EQ(values_of("ver"), ",5,,7");
    for (int occurrence = 1; occurrence <= 4; ++occurrence)
        sm_i_putfield("product", occurrence, occurrence % 2 ? "P2" : "P1");
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(versions(), "1,6,1,8 1,6,1,8");
    // A data source whose commits close cursors ends the save in the initial mode, where it is not saved again.
    std::string saved = "1,6,1,8";
    if (sm_tm_inquire(TM_CURRENT_MODE) == TM_UPDATE_MODE) {
        for (int occurrence = 1; occurrence <= 4; ++occurrence)
            sm_i_putfield("product", occurrence, occurrence % 2 ? "P1" : "P2");
        ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
        EXPECT_EQ(versions(), "2,7,2,9 2,7,2,9");
        saved = "2,7,2,9";
    }
    // Selected again, the orders come back with the versions they were saved with.
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    EXPECT_EQ(values_of("order_no"), "10,11,13,14");
    EXPECT_EQ(values_of("ver"), saved);
}

// An order whose key was emptied is deleted by the save, neither updated nor inserted: the version that the form
// shows for it stays as it was, whether changed keys are saved as updates or not.
TEST_P(CommandsOnDatabases, AVersionedOrderWhoseKeyWasEmptiedKeepsItsVersionOnTheForm) {
    open_versioned_orders();
    for (const bool key_update : {false, true}) {
        SCOPED_TRACE(key_update ? "keys updated" : "keys not updated");
        ASSERT_NO_FATAL_FAILURE(update_keys(key_update));
        dbms({"sql delete from orders_v where order_no = 11", "sql insert into orders_v values (11, 1, 'P2', 1, 5)",
              "commit"});
        ASSERT_EQ(select_by_anns_number(), 0) << last_message();
        ASSERT_EQ(values_of("ver"), ",5,,7");
        sm_i_putfield("order_no", 2, "");
        ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
        EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 1);
        EXPECT_EQ(values_of("ver"), ",5,,7");
        run("global kept_no[9]");
        dbms({"alias kept_no", "sql select order_no from orders_v order by order_no", "alias"});
        EXPECT_EQ(values_of("kept_no"), "10,13,14");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// A quantity that the order was fetched without, written back untouched as a text while the product changes: on
// PostgreSQL and SQLite it stays without one (KDB reads the empty text as 0).
TEST_P(CommandsOnDatabases, AQuantityFetchedWithoutOneIsWrittenBackUntouched) {
    dbms({"sql update orders set quantity = NULL where order_no = 10", "commit"});
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("product", 1, "P2");
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    const bool is_kdb = GetParam() == "Kdb";
    EXPECT_EQ(orders(), std::string("10 1 P2 ") + (is_kdb ? "0" : "") + ",11 1 P2 1,12 2 P1 5");
    EXPECT_EQ(orders_without_quantity(), is_kdb ? "" : "10");
}

// One field of the form, outside every table view, feeds two columns of each order: its first occurrence the
// region and its second the branch. Each column gets its own occurrence, in new mode as after a select.
TEST_P(CommandsOnDatabases, OneFieldFeedsTwoColumnsFromTheOccurrencesItsReferencesName) {
    std::string form(orders_form);
    form.replace(form.find("[[field]]\nname = \"orders_link\""), 0,
                 "[[field]]\nname = \"branch_no\"\nline = 10\ncolumn = 0\nlength = 4\nmax_occurrences = 2\n\n");
    form.replace(form.find(R"(relations = ["cust_id cust_id join"])"), 37,
                 R"(relations = ["cust_id cust_id join", "::branch_no[1] region join", "::branch_no[2] branch join"])");
    form.replace(form.find("table = \"orders\"\n"), 17, "table = \"orders_at\"\n");
    dbms(
        {"sql create table orders_at (order_no int, cust_id int, product char(6), quantity int, branch char(4), "
         "region char(4))",
         "sql insert into orders_at values (20, 1, 'P1', 1, '12', '11')", "commit"});
    open_window(form, "branches");
    const auto rows = [this] {
        run("global at_no[9], at_branch[9](4), at_region[9](4)");
        dbms({"alias at_no, at_branch, at_region",
              "sql select order_no, branch, region from orders_at order by order_no", "alias"});
        return values_of("at_no") + " " + values_of("at_branch") + " " + values_of("at_region");
    };
    sm_i_putfield("branch_no", 1, "11");
    sm_i_putfield("branch_no", 2, "12");

    // An order added to the selected customer's.
    ASSERT_EQ(select_by_anns_number(), 0) << last_message();
    ASSERT_EQ(values_of("order_no"), "20");
    sm_i_putfield("order_no", 2, "21");
    sm_i_putfield("product", 2, "P2");
    sm_i_putfield("quantity", 2, "2");
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(rows(), "20,21 12,12 11,11");
    // The image of each column is asked for by the occurrence its reference names.
    EXPECT_STREQ(sm_i_get_tv_bi_data("branch_no[2]", 1, "orders"), "12");
    EXPECT_STREQ(sm_i_get_tv_bi_data("branch_no[1]", 1, "orders"), "11");

    // A new customer with an order.
    ASSERT_EQ(sm_tm_command("close"), 0) << last_message();
    ASSERT_NO_FATAL_FAILURE(type_cy_in_the_new_mode("30"));
    ASSERT_EQ(sm_tm_command("save"), 0) << last_message();
    EXPECT_EQ(rows(), "20,21,30 12,12,12 11,11,11");
}

// A new customer, Cid (number 3), typed at the first row, with a first order of `quantity` of `product` below her.
void type_cid_with_an_order(const char* order, const char* product, const char* quantity) {
    sm_i_putfield("cust_id", 1, "3");
    sm_i_putfield("name", 1, "Cid");
    sm_i_putfield("order_no", 1, order);
    sm_i_putfield("product", 1, product);
    sm_i_putfield("quantity", 1, quantity);
}

// In the update mode, a new customer and a new order typed below her are saved with the order under the number typed
// for her: a row inserted below a new row names it as the form shows it. So it is where the form held a customer whose
// deletion was saved, where the selection found nobody, and in the new mode; where the save was first refused at the
// order and then corrected; and where her row was first saved alone, then her order alone, or her row's save alone was
// rolled back by the application before the whole save. Before, the order's INSERT bound the value that the link had
// when the orders were last selected, none or the number searched for, and the order went under no customer.
TEST_P(CommandsOnDatabases, AnOrderTypedBelowANewCustomerIsSavedUnderTheNumberTypedForHer) {
    const auto her_deletion_saved = [this] {
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(sm_i_doccur("order_no", 1, 2), 2);
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 3));
    };
    const auto nobody_found = [this] {
        sm_i_putfield("cust_id", 1, "9");
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        EXPECT_EQ(values_of("name") + values_of("order_no"), "");
    };
    const auto new_mode = [this] { ASSERT_EQ(sm_tm_command("new"), 0) << last_message(); };
    enum class Then : std::uint8_t { saved, refused_first, her_row_alone_first, her_row_alone_rolled_back };
    const std::string all = "1,2,3 Ann,Bea,Cid|10 1 P1 2,11 1 P2 1,12 2 P1 5,13 3 P2 3";
    const std::string without_her = "2,3 Bea,Cid|12 2 P1 5,13 3 P2 3";
    const struct {
        const char* what;
        std::function<void()> before;
        Then then;
        std::string rows;  // the customers and orders in the tables then
    } cases[] = {
        {"after her deletion was saved", her_deletion_saved, Then::saved, without_her},
        {"after a selection that found nobody", nobody_found, Then::saved, all},
        {"in the new mode", new_mode, Then::saved, all},
        {"after a refused save", her_deletion_saved, Then::refused_first, without_her},
        {"saved alone, then her order", nobody_found, Then::her_row_alone_first, all},
        {"after her row's save alone was rolled back", her_deletion_saved, Then::her_row_alone_rolled_back,
         without_her},
    };
    for_each_case(
        cases, [](const auto& row) { return row.what; },
        [&](const auto& row) {
            // A data source whose commits close cursors ends the save in the initial mode, where nothing is typed.
            if (GetParam() == "PostgresDeclareFetch" && row.rows == without_her) return;
            ASSERT_NO_FATAL_FAILURE(row.before());
            type_cid_with_an_order(row.then == Then::refused_first ? "12" : "13", "P2", "3");
            int written = 2;
            switch (row.then) {
                case Then::saved: break;
                case Then::refused_first:
                    EXPECT_EQ(sm_tm_command("save"), -1);
                    sm_i_putfield("order_no", 1, "13");
                    break;
                case Then::her_row_alone_first:
                    ASSERT_NO_FATAL_FAILURE(save_quietly("save cust tv_only", 1));
                    written = 1;
                    break;
                case Then::her_row_alone_rolled_back:
                    ASSERT_NO_FATAL_FAILURE(save_quietly("save cust tv_only", 1));
                    dbms({"rollback"});
                    break;
            }
            ASSERT_NO_FATAL_FAILURE(
                save_and_commit(row.then == Then::her_row_alone_first ? "save orders" : "save", written));
            EXPECT_EQ(customers() + "|" + orders(), row.rows);
            ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        });
}

// So are the lines typed below the new order of a new customer, whether their order's number is part of their key or
// only their link: each level inserted below a new row names it as typed. Before, the lines went under no order, and
// where the number was part of their key the save was refused.
TEST_P(CommandsOnDatabases, LinesTypedBelowANewOrderOfANewCustomerAreSavedUnderItsNumber) {
    ASSERT_NO_FATAL_FAILURE(open_lines_keyed_by_order());
    int forms = 0;
    for (const char* key : {"\"order_no\", \"line_no\"", "\"line_no\""}) {
        SCOPED_TRACE(key);
        ASSERT_NO_FATAL_FAILURE(open_lines_finding_nobody(key, "lines_below_new" + std::to_string(++forms), "select"));
        type_cid_with_an_order("13", "P2", "3");
        type_line(1, "1", "X");
        type_line(2, "2", "Y");
        ASSERT_NO_FATAL_FAILURE(save_order_13_with_its_lines(4, "13 1 X,13 2 Y"));
    }
}

// Lines typed below an order row that holds nothing, not even its number, belong to no order: their save is refused
// and writes nothing, whether the number is part of their key or only their link. Once the order is typed, the lines
// are saved under its number. Before, they went under no order (0 on KDB) and stayed there when the order was saved
// later.
TEST_P(CommandsOnDatabases, LinesTypedBelowAnEmptyOrderRowAreNotSavedUntilTheOrderIs) {
    ASSERT_NO_FATAL_FAILURE(open_lines_keyed_by_order());
    int forms = 0;
    for (const char* key : {"\"order_no\", \"line_no\"", "\"line_no\""}) {
        for (const char* mode : {"new", "select"}) {
            SCOPED_TRACE(std::string(key) + " in the mode of " + mode);
            ASSERT_NO_FATAL_FAILURE(
                open_lines_finding_nobody(key, "lines_below_empty" + std::to_string(++forms), mode));
            sm_i_putfield("cust_id", 1, "3");
            sm_i_putfield("name", 1, "Cid");
            type_line(1, "1", "X");
            messages.clear();
            EXPECT_EQ(sm_tm_command("save"), -1);
            EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
            EXPECT_THAT(messages, testing::ElementsAre(format_text(sm_msg_get(DM_TM_NO_ROW_ABOVE), "lines", "orders")));
            dbms({"rollback"});
            EXPECT_EQ(customers(), "1,2 Ann,Bea");
            EXPECT_EQ(lines_by_order(), "");
            sm_i_putfield("order_no", 1, "13");
            sm_i_putfield("product", 1, "P2");
            sm_i_putfield("quantity", 1, "3");
            ASSERT_NO_FATAL_FAILURE(save_order_13_with_its_lines(3, "13 1 X"));
        }
    }
}

// An order row that a clear emptied holds no number, on the form nor in its image, once a save of the customer deleted
// its order and inserted an order typed below it, which was then deleted from the form: a line typed below the emptied
// row belongs to no order, and the save is refused and writes nothing. Before, the save inserted the line under the
// number that its own image kept, empty: on KDB under an order 0.
TEST_P(CommandsWritingEmptyNumbersAsZero, ALineTypedBelowAnOrderRowThatAClearEmptiedBelongsToNoOrder) {
    dbms({"sql create table lines (line_no int not null, order_no int not null, item char(6))",
          "sql insert into lines values (100, 12, 'A')", "commit"});
    // Lines keyed by their order and number, whose items their updates write, below four orders.
    const std::string form = customer_orders_form(
        4, form_field("line_no", 8, 0, 4, 3, form_kept) + form_field("item", 8, 6, 6, 3, form_written), 12,
        form_link("lines_link", 12, 2, "orders", "lines", "PV_LNK_SEQUENTIAL", "order_no order_no join"),
        form_table_view("lines", R"("line_no", "item")", "lines",
                        "primary_key = [\"order_no\", \"line_no\"]\nupdatable = true\n"));
    open_window(form, "emptied_above");
    sm_i_putfield("cust_id", 1, "2");
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    ASSERT_EQ(values_of("order_no") + " " + values_of("line_no"), "12 100");
    ASSERT_EQ(sm_tm_command("clear orders"), 0) << last_message();
    sm_i_putfield("order_no", 2, "13");
    sm_i_putfield("quantity", 2, "2");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save cust", 3));
    ASSERT_EQ(sm_i_doccur("order_no", 2, 1), 1);
    sm_i_putfield("item", 3, "B");
    EXPECT_TRUE(refused_saying("save", DM_TM_NO_ROW_ABOVE, "lines", "orders"));
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,13 2  2");
    EXPECT_EQ(lines_by_order(), "");
}

// A hook that takes the start of a save from the common model: under autocommit each statement commits as it runs.
int take_save_start(int event) { return event == TM_PRE_SAVE ? TM_OK : TM_PROCEED; }
// The same for the orders, whose hook also gives a new order without a number the number 13 at its INSERT.
int number_new_order(int event) {
    const int occurrence = sm_tm_inquire(TM_OCC);
    if (event == TM_INSERT && std::string_view(sm_i_fptr("order_no", occurrence)).empty())
        sm_i_putfield("order_no", occurrence, "13");
    return take_save_start(event);
}

// Or, for the orders, a hook that writes a new order its own way at its INSERT, without giving it a number.
int write_order_unnumbered(int event) { return event == TM_INSERT ? TM_OK : take_save_start(event); }

// Where each statement of a save commits as it runs, lines typed below a new order without a number are left by the
// check ahead of the save to their own INSERT, which comes after the order's. Where the orders' hook numbers the order
// at its INSERT, the lines are saved under that number. Where it leaves the order unnumbered, the lines' INSERT refuses
// them: the save stops there, the customer that it committed before stays saved and the refusal says so, and no line
// is written under no order. Before, the save was refused before it wrote, as rows below an order without a number, by
// the check ahead of the save, which cannot know what the hook will give.
TEST_P(CommandsUnderAutocommit, LinesBelowANewOrderThatItsHookWritesAreSavedUnderItsNumberOrRefusedWithoutOne) {
    ASSERT_NO_FATAL_FAILURE(open_lines_keyed_by_order());
    ASSERT_EQ(code_of("autocommit on"), 0) << last_message();
    const struct {
        const char* name;
        TmEventFunction function;
        bool numbers;
    } hooks[] = {{"number_new_order", number_new_order, true},
                 {"write_order_unnumbered", write_order_unnumbered, false}};
    int forms = 0;
    for (const auto& [name, function, numbers] : hooks) {
        for (const char* mode : {"new", "select"}) {
            SCOPED_TRACE(std::string(name) + " in the mode of " + mode);
            ASSERT_NO_FATAL_FAILURE(open_lines_finding_nobody("\"order_no\", \"line_no\"",
                                                              "numbered_by_hook" + std::to_string(++forms), mode));
            type_cid_with_an_order("", "P2", "3");
            type_line(1, "1", "X");
            type_line(2, "2", "Y");
            hook({"cust", "products", "lines"}, "take_save_start", take_save_start);
            hook({"orders"}, name, function);
            if (numbers) {
                ASSERT_NO_FATAL_FAILURE(save_quietly("save", 4));
                EXPECT_THAT(orders(), testing::HasSubstr("13 3 P2 3"));
                EXPECT_EQ(lines_by_order(), "13 1 X,13 2 Y");
            } else {
                messages.clear();
                EXPECT_EQ(sm_tm_command("save"), -1);
                EXPECT_THAT(messages, testing::ElementsAre(
                                          format_text(sm_msg_get(DM_TM_NO_ROW_ABOVE_STOPPED), "lines", "orders")));
                EXPECT_EQ(customers(), "1,2,3 Ann,Bea,Cid");
                EXPECT_EQ(lines_by_order(), "");
            }
            ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
            dbms({"sql delete from lines"});
        }
    }
}

// In the new mode, lines typed below an order that a blank row was put above are saved under that order, whose rows
// they are, not under the blank row: before, every row of the new mode went under the first order.
TEST_P(CommandsOnDatabases, InTheNewModeLinesBelowTheSecondOrderAreSavedUnderIt) {
    ASSERT_NO_FATAL_FAILURE(open_lines_keyed_by_order());
    ASSERT_EQ(sm_tm_command("new"), 0) << last_message();
    type_cid_with_an_order("13", "P2", "3");
    sm_i_putfield("line_no", 1, "1");
    sm_i_putfield("item", 1, "X");
    ASSERT_EQ(sm_i_ioccur("order_no", 1, 1), 1);
    EXPECT_EQ(get_tv("lines")->parenting_occurrence, 2);
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 3));
    EXPECT_THAT(orders(), testing::HasSubstr("13 3 P2 3"));
    EXPECT_EQ(lines_by_order(), "13 1 X");
}

// A note kept beside each order, in the orders' server view, takes its number from the order in its own row: a new
// order typed in the third row with its note, in the update mode, is saved with the note under the new order's number,
// not under that of the orders' current row, the first.
TEST_P(CommandsOnDatabases, ANoteTypedBesideANewOrderIsSavedUnderThatOrder) {
    const std::string key = GetParam() == "Kdb" ? "" : " primary key";
    dbms({"sql create table notes (order_no int not null" + key + ", note char(10))",
          "sql insert into notes values (10, 'a')", "sql insert into notes values (11, 'b')", "commit"});
    open_window(
        "[[field]]\nname = \"note\"\nline = 2\ncolumn = 40\nlength = 6\nmax_occurrences = 6\n"
        "column_name = \"note\"\nuse_in_select = true\nuse_in_insert = true\nuse_in_update = true\n"
        "[[field]]\nname = \"notes_link\"\ntype = \"link\"\nline = 9\ncolumn = 4\nlength = 1\n"
        "parent = \"orders\"\nchild = \"notes\"\nlink_type = \"PV_LNK_SERVER\"\n"
        "relations = [\"order_no order_no join\"]\n"
        "[[table_view]]\nname = \"notes\"\nmembers = [\"note\"]\ntable = \"notes\"\n"
        "primary_key = [\"order_no\"]\nupdatable = true\n" +
            std::string(orders_form),
        "noted");
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_EQ(values_of("note"), "a,b");
    sm_i_putfield("order_no", 3, "13");
    sm_i_putfield("product", 3, "P1");
    sm_i_putfield("quantity", 3, "1");
    sm_i_putfield("note", 3, "n");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 2));
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P1 1");
    run("global seen_note_order[9], seen_note[9](10)");
    EXPECT_EQ(rows_of("sql select order_no, note from notes order by order_no", {"seen_note_order", "seen_note"}),
              "10 a,11 b,13 n");
}

// The stores reached through ODBC, whose columns hold dates and exact numbers.
struct KeyInTwoFormats;

std::string orders_form_keeping_prices(bool price_outside_the_group);

class CommandsOnOdbcStores : public CommandsOnDatabases {
protected:
    // The orders' cascading key, which SQLite is told to enforce.
    void give_the_orders_a_kept_cascading_key(CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(give_the_orders_a_cascading_key());
        if (GetParam() == "Sqlite") dbms({"autocommit on", "sql pragma foreign_keys = on", "autocommit off"});
    }
    // Her row deleted and its table view alone saved, which leaves the commit to the application.
    void save_her_deletion_alone(CalledFrom = {}) {
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        ASSERT_NO_FATAL_FAILURE(save_quietly("save cust tv_only", 1));
    }
    // Her orders as the form shows them, the price beside each: "numbers|products|quantities|prices".
    static std::string her_orders_shown() {
        return values_of("order_no") + "|" + values_of("product") + "|" + values_of("quantity") + "|" +
               values_of("price");
    }
    // Ann selected, and her deletion saved alone, then rolled back by the application: her orders, which the database
    // deleted with her, are on the form again, as the database holds them again, and as they were before the save. A
    // change of one is saved as an update, and the next save deletes her and them again, and they leave the form.
    void her_orders_back_after_a_rollback(CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_NO_FATAL_FAILURE(save_her_deletion_alone());
        EXPECT_EQ(her_orders_shown(), "|||");
        dbms({"rollback"});
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
        EXPECT_EQ(her_orders_shown(), "10,11|P1,P2|2,1|3,7");
        sm_i_putfield("quantity", 2, "4");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", 1));
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 4,12 2 P1 5");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(customers() + "|" + orders(), "2 Bea|12 2 P1 5");
        EXPECT_EQ(her_orders_shown(), "|||");
    }
    // Tables "keyed" and "below" whose two rows below, 10 and 11, name the one key as the case writes it, the rows'
    // key `cascading` on update where asked; the form opened as `form`, the old key selected and the new one typed.
    void select_and_renumber(const KeyInTwoFormats& keys, bool cascading, const std::string& form);
    // Her orders' foreign key, which gives them its column's default customer, Bea's 2, as `given_by` writes it, when
    // hers is renumbered.
    void give_the_orders_a_default_owner(const std::string& given_by = "2", CalledFrom = {}) {
        dbms({"sql drop table orders", "commit",
              "sql create table orders (order_no int not null primary key, cust_id int default " + given_by +
                  " references customer (cust_id) on update set default, product char(6), quantity int)",
              "sql insert into orders values (10, 1, 'P1', 2)", "sql insert into orders values (11, 1, 'P2', 1)",
              "sql insert into orders values (12, 2, 'P1', 5)", "commit"});
    }
    // Her orders' key made to give them her new number (a cascade) or, where `defaults`, its column's default; the
    // orders form that writes her number opened as `window`, and Ann selected and renumbered 5.
    void open_and_renumber_ann(bool defaults, std::string_view window, CalledFrom = {}) {
        if (defaults) {
            ASSERT_NO_FATAL_FAILURE(give_the_orders_a_default_owner());
        } else {
            ASSERT_NO_FATAL_FAILURE(give_the_orders_a_cascading_key());
        }
        open_window(orders_form_updating_her_number(), window);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("cust_id", 1, "5");
    }
    // Order 13, of one P2, typed at the row of the orders.
    static void type_order_13(int row) {
        sm_i_putfield("order_no", row, "13");
        sm_i_putfield("product", row, "P2");
        sm_i_putfield("quantity", row, "3");
    }
    // SQLite told to enforce the foreign keys; it takes the setting outside a transaction only.
    void enforce_the_keys() {
        if (GetParam() == "Sqlite") dbms({"autocommit on", "sql pragma foreign_keys = on", "autocommit off"});
    }
    // Ann's second order deleted from `form`, which shows `shown` as the lines of her first, and saved: under SQLite
    // first with the keys only described (after `before_described`), where the save is refused for the table view
    // `asked`, leaves `refused` in the tables, the form showing her first order alone, and `after_described` follows;
    // then with the keys enforced, where the save goes through and leaves `saved`. The tables read as the orders, "|"
    // and what `below` reads of the table asked.
    struct SecondOrderDeleted {
        std::string form;
        const char* shown;
        const char* asked;
        std::function<std::string()> below;
        const char* refused;
        const char* saved;
        std::function<void()> before_described = [] {};
        std::function<void()> after_described = [] {};
    };
    void delete_anns_second_order(const SecondOrderDeleted& order, CalledFrom = {}) {
        for (const bool described_alone : {GetParam() == "Sqlite", false}) {
            SCOPED_TRACE(described_alone ? "described alone" : "enforced");
            if (described_alone) {
                order.before_described();
            } else {
                enforce_the_keys();
            }
            open_window(order.form, described_alone ? "described" : "enforced");
            ASSERT_NO_FATAL_FAILURE(select_ann());
            ASSERT_EQ(values_of("line_no"), order.shown);
            ASSERT_EQ(sm_i_doccur("order_no", 2, 1), 1);
            if (!described_alone) {
                ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
                EXPECT_EQ(orders() + "|" + order.below(), order.saved);
                return;
            }
            EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "orders", order.asked));
            EXPECT_EQ(orders() + "|" + order.below(), order.refused);
            EXPECT_EQ(values_of("order_no"), "10");
            // Its cursors closed, the connection may be told to enforce the keys.
            ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
            ASSERT_EQ(sm_tm_command("finish"), 0) << last_message();
            order.after_described();
        }
    }
    // The products' codes and prices in the table, as "P1,P2 3,7".
    std::string prices() {
        run("global seen_price[9]");
        return products() + " " + rows_of("sql select price from products order by code", {"seen_price"});
    }
    // The products as the table held them at the start.
    void put_the_first_products_back() {
        dbms({"sql delete from products", "sql insert into products values ('P1', 3)",
              "sql insert into products values ('P2', 7)", "commit"});
    }
    // On each of the two forms that show the products' prices beside her orders (in the orders' group, and not), opened
    // over the kept cascading key with Ann selected: `body`, then the first rows and products put back.
    template <typename Body>
    void on_both_price_forms(const std::string& window, Body body) {
        ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
        int forms = 0;
        for (const bool outside : {false, true}) {
            SCOPED_TRACE(outside ? "prices not synchronised" : "prices in the orders' group");
            open_window(orders_form_keeping_prices(outside), (window + std::to_string(++forms)).c_str());
            ASSERT_NO_FATAL_FAILURE(select_ann());
            ASSERT_NO_FATAL_FAILURE(body());
            ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
            put_the_first_products_back();
        }
    }
};

// The moved order of AnOrderMovedAwayFromADeletedCustomerWhoseOrdersGoWithHerRefusesTheSave, where SQLite's
// connection enforces the key too: her DELETE would take it, and the save is refused before it writes.
TEST_P(CommandsOnOdbcStores, AnOrderMovedAwayFromADeletedCustomerWhoseKeptKeyTakesHerOrdersRefusesTheSave) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    ASSERT_NO_FATAL_FAILURE(move_an_order_away_from_her(true));
}

// Two desks that give two customers one name in other capitals at once, where a unique key on the names in capitals
// keeps them apart: the other desk's rename is committed between this desk's changes and its save, whose DELETE of an
// order has run when the key refuses its customer's UPDATE. The whole save is taken back, the form keeps its changes,
// and another name saves them.
TEST_P(CommandsOnOdbcStores, TwoDesksGivingOneNameInOtherCapitalsAtOnceAreKeptApartByAKeyOnTheNames) {
    dbms({"sql create unique index customer_folded_name on customer (upper(name))", "commit"});
    ASSERT_NO_FATAL_FAILURE(declare_second_connection());
    dbms({"connection c"});
    ASSERT_NO_FATAL_FAILURE(select_ann());
    dbms({"commit"});  // on SQLite the select's transaction would keep the other desk from committing
    sm_i_putfield("name", 1, "Harbor Books");
    change_anns_orders();
    dbms({"connection d", "sql update customer set name = 'HARBOR BOOKS' where cust_id = 2", "commit", "connection c"});
    messages.clear();
    EXPECT_EQ(sm_tm_command("save"), -1);
    EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr("Error executing statement"),
                                               "The transaction command has failed."));
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
    EXPECT_EQ(customers(), "1,2 Ann,HARBOR BOOKS");
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
    EXPECT_EQ(values_of("name") + "|" + values_of("order_no"), "Harbor Books|10,13");

    sm_i_putfield("name", 1, "Harbor Books Ltd");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 4));
    EXPECT_EQ(customers(), "1,2 Harbor Books Ltd,HARBOR BOOKS");
    EXPECT_EQ(orders(), "10 1 P1 4,12 2 P1 5,13 1 P2 3");
}

INSTANTIATE_TEST_SUITE_P(On, CommandsOnOdbcStores, testing::Values("Sqlite", "Postgres"),
                         [](const auto& row) { return row.param; });

// Another desk's connection to the test server, of its own, on which what a statement writes waits for the commit. It
// may be used from another thread than the one that made it.
class OtherDesk {
public:
    OtherDesk() {
        using namespace odbc;
        connected_ = succeeded(environment_.allocate(SQL_NULL_HANDLE)) &&
                     succeeded(SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, sql_number(SQL_OV_ODBC3), 0)) &&
                     succeeded(connection_.allocate(environment_)) &&
                     succeeded(SQLDriverConnect(connection_, nullptr, sql_text("DSN=postgres"), SQL_NTS, nullptr, 0,
                                                nullptr, SQL_DRIVER_NOPROMPT)) &&
                     succeeded(SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT, sql_number(SQL_AUTOCOMMIT_OFF), 0));
    }
    OtherDesk(const OtherDesk&) = delete;
    OtherDesk& operator=(const OtherDesk&) = delete;
    ~OtherDesk() {
        if (!connected_) return;
        SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
        SQLDisconnect(connection_);
    }

    bool run(const char* statement) {
        odbc::StatementHandle handle;
        return run_on(handle, statement);
    }
    // The number that a question gives, or -1.
    SQLINTEGER number(const char* question) {
        odbc::StatementHandle handle;
        SQLINTEGER answer = -1;
        SQLLEN length = 0;
        const bool answered = run_on(handle, question) && odbc::succeeded(SQLFetch(handle)) &&
                              odbc::succeeded(SQLGetData(handle, 1, SQL_C_SLONG, &answer, 0, &length));
        SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT);
        return answered ? answer : -1;
    }
    bool commit() { return odbc::succeeded(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT)); }

private:
    bool run_on(odbc::StatementHandle& handle, const char* statement) {
        return connected_ && odbc::succeeded(handle.allocate(connection_)) &&
               odbc::succeeded(SQLExecDirect(handle, odbc::sql_text(statement), SQL_NTS));
    }

    odbc::EnvironmentHandle environment_;
    odbc::ConnectionHandle connection_;
    bool connected_ = false;
};

// The same at the same instant on a server: the other desk's rename waits for its commit while this desk's save has
// deleted the order and its customer's UPDATE waits for the other desk, which commits once the server shows a desk
// waiting. The key then refuses this desk's UPDATE, and its whole save is taken back.
TEST_P(CommandsOnAServer, TwoDesksSavingOneNameInOtherCapitalsAtTheSameInstantAreKeptApartByAKeyOnTheNames) {
    dbms({"sql create unique index customer_folded_name on customer (upper(name))", "commit"});
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("name", 1, "Harbor Books");
    change_anns_orders();
    OtherDesk other, watching;
    ASSERT_TRUE(other.run("update customer set name = 'HARBOR BOOKS' where cust_id = 2"));
    std::atomic<bool> saved = false, waited_for = false;
    std::thread commit_once_waited_for([&] {
        while (!saved && !waited_for)
            waited_for = watching.number("select count(*) from pg_locks where not granted") > 0;
        other.commit();
    });
    messages.clear();
    const int result = sm_tm_command("save");
    saved = true;
    commit_once_waited_for.join();
    EXPECT_TRUE(waited_for);
    EXPECT_EQ(result, -1);
    EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr("23505"), "The transaction command has failed."));
    EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 0);
    EXPECT_EQ(customers(), "1,2 Ann,HARBOR BOOKS");
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
    EXPECT_EQ(values_of("name") + "|" + values_of("order_no"), "Harbor Books|10,13");
}

// Rows "keyed" known by a column k, with rows "below" them by k, each showing its own k in the member `own_k`, which
// a save may change, and a note. The parent's k and the child's show the value each in a format of its own.
std::string keyed_form(const std::string& parent_format, const std::string& child_format) {
    const auto field = [](const std::string& name, const std::string& column, int line, const std::string& uses) {
        return "[[field]]\nname = \"" + name + "\"\nline = " + std::to_string(line) +
               "\ncolumn = 0\nlength = 12\ncolumn_name = \"" + column + "\"\nuse_in_select = true\n" + uses;
    };
    const std::string rows = "max_occurrences = 6\n";
    return field("k", "k", 0,
                 "use_in_insert = true\nuse_in_update = true\nuse_in_where = true\n"
                 "where_operator = \"PV_WHERE_EQUAL\"\n" +
                     parent_format) +
           field("no", "no", 2, rows + "use_in_insert = true\n") +
           field("own_k", "k", 3, rows + "use_in_update = true\n" + child_format) +
           field("note", "note", 4, rows + "use_in_insert = true\nuse_in_update = true\n") +
           "[[field]]\nname = \"keyed_link\"\ntype = \"link\"\nline = 9\ncolumn = 0\nlength = 1\n"
           "parent = \"keyed\"\nchild = \"below\"\nlink_type = \"PV_LNK_SEQUENTIAL\"\nrelations = [\"k k join\"]\n"
           "[[table_view]]\nname = \"keyed\"\nmembers = [\"k\"]\ntable = \"keyed\"\nprimary_key = [\"k\"]\n"
           "updatable = true\n"
           "[[table_view]]\nname = \"below\"\nmembers = [\"no\", \"own_k\", \"note\"]\ntable = \"below\"\n"
           "primary_key = [\"no\"]\nupdatable = true\nsort_widgets = [\"no asc\"]\n";
}

// A row keyed 0 given another key while the rows below it clear their own column: where an empty number is written as
// 0 (KDB, or the database manager told so) they still name it, and the save is refused; elsewhere they name no row.
TEST_P(CommandsOnDatabases, RowsBelowThatClearTheirLinkStillNameARowKeyedZeroWhereEmptyIsWrittenAsZero) {
    const bool kdb = GetParam() == "Kdb";
    dbms({"sql create table keyed (k int not null)", "sql create table below (no int not null, k int, note char(10))",
          "commit"});
    int forms = 0;
    for (const bool empty_as_zero : {false, true}) {
        SCOPED_TRACE(empty_as_zero ? "empty numbers written as 0" : "as they stand");
        dm_convert_empty(empty_as_zero ? 1 : 0);
        const ScopeExit converts_as_before([] { dm_convert_empty(0); });
        dbms({"sql delete from keyed", "sql delete from below", "sql insert into keyed values (0)",
              "sql insert into below values (10, 0, 'a')", "sql insert into below values (11, 0, 'b')", "commit"});
        open_window(keyed_form("", "c_type = \"FT_INT\"\n"), ("zero" + std::to_string(++forms)).c_str());
        sm_i_putfield("k", 1, "0");
        ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
        ASSERT_EQ(values_of("no"), "10,11");
        sm_i_putfield("k", 1, "5");
        sm_i_putfield("own_k", 1, "");
        sm_i_putfield("own_k", 2, "");
        run("global seen_below[9]");
        if (kdb || empty_as_zero) {
            EXPECT_TRUE(refused_saying("save", DM_TM_KEY_ROWS_BELOW, "keyed", "below"));
            EXPECT_EQ(rows_of("sql select no from below where k = 0 order by no", {"seen_below"}), "10,11");
        } else {
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 3));
            EXPECT_EQ(rows_of("sql select no from below where k is null order by no", {"seen_below"}), "10,11");
        }
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// A link's key written in the row's format and in another below it (a date; an amount with its symbol and separators
// above, bare below): how SQL writes the old key, the old and new keys as the row shows them, and the new key as it is
// typed below and as the rows below show it once the database renumbered them.
struct KeyInTwoFormats {
    const char* what;
    const char* type;
    const char* parent_format;
    const char* child_format;
    const char* stored;
    const char* old_key;
    const char* new_key;
    const char* typed_below;
    const char* shown_below;
};
constexpr KeyInTwoFormats keys_in_two_formats[] = {
    {"a date", "date", "date_format = \"n%0d.%0m.%4y\"\n", "date_format = \"n%4y-%0m-%0d\"\n", "'2024-02-01'",
     "01.02.2024", "02.02.2024", "2024-02-02", "2024-02-02"},
    {"an amount", "numeric(10,2)", "amount_format = \"$#,##0.00\"\n", "", "1000", "$1,000.00", "$2,000.00", "2000",
     "2000.00"},
};

void CommandsOnOdbcStores::select_and_renumber(const KeyInTwoFormats& keys, bool cascading, const std::string& form) {
    const std::string key = keys.stored, type = keys.type;
    const std::string primary = cascading ? " primary key" : "";
    const std::string rule = cascading ? " references keyed (k) on update cascade" : "";
    dbms({"sql create table keyed (k " + type + " not null" + primary + ")",
          "sql create table below (no int not null" + primary + ", k " + type + rule + ", note char(10))",
          "sql insert into keyed values (" + key + ")", "sql insert into below values (10, " + key + ", 'a')",
          "sql insert into below values (11, " + key + ", 'b')", "commit"});
    open_window(keyed_form(keys.parent_format, keys.child_format), form.c_str());
    sm_i_putfield("k", 1, keys.old_key);
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    ASSERT_EQ(values_of("no"), "10,11");
    sm_i_putfield("k", 1, keys.new_key);
}

// A row given another key while the rows below it, changed otherwise, keep its old one in their own column, written
// in another format than the row's (a date, an amount with its symbol and separators): they still name the old key,
// as the database compares the values, and the save is refused. Once they are given the new key, written in their own
// format, the save goes through and they follow the row.
TEST_P(CommandsOnOdbcStores, RowsBelowThatKeepTheirRowsOldKeyWrittenOtherwiseStillNameIt) {
    int forms = 0;
    for (const KeyInTwoFormats& keys : keys_in_two_formats) {
        SCOPED_TRACE(keys.what);
        ASSERT_NO_FATAL_FAILURE(select_and_renumber(keys, false, "keyed" + std::to_string(++forms)));
        sm_i_putfield("note", 1, "c");
        sm_i_putfield("note", 2, "d");
        EXPECT_TRUE(refused_saying("save", DM_TM_KEY_ROWS_BELOW, "keyed", "below"));

        sm_i_putfield("own_k", 1, keys.typed_below);
        sm_i_putfield("own_k", 2, keys.typed_below);
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 3));
        run("global seen_below[9]");
        EXPECT_EQ(rows_of("sql select b.no from below b, keyed p where b.k = p.k order by b.no", {"seen_below"}),
                  "10,11");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        dbms({"sql drop table below", "sql drop table keyed", "commit"});
    }
}

// Ann's second order deleted from the form, which shows the lines of her first: its line 110, which the form does not
// show, has a foreign key that is said to delete it with the order. Where the connection enforces it (PostgreSQL's,
// SQLite's told to), the save deletes the order, and the line goes with it; where it does not (SQLite's by default),
// the table is asked once the order's DELETE ran, still holds the line, and the save is refused and rolled back.
// Before, that save went through and left the line naming an order no longer there.
TEST_P(CommandsOnOdbcStores, ALineThatTheFormDoesNotShowIsAskedForOnceItsOrdersDeleteRan) {
    dbms(
        {"sql create table lines (line_no int not null, order_no int references orders (order_no) on delete cascade, "
         "item char(6))",
         "sql insert into lines values (100, 10, 'A')", "sql insert into lines values (101, 10, 'B')",
         "sql insert into lines values (110, 11, 'C')", "commit"});
    const auto lines = [this] {
        run("global seen_line[9]");
        return rows_of("sql select line_no from lines order by line_no", {"seen_line"});
    };
    delete_anns_second_order({.form = order_lines_form() + std::string(orders_form),
                              .shown = "100,101",
                              .asked = "lines",
                              .below = lines,
                              .refused = "10 1 P1 2,11 1 P2 1,12 2 P1 5|100,101,110",
                              .saved = "10 1 P1 2,12 2 P1 5|100,101"});
}

// An order deleted with the lines that the form shows of it (deleted from the form, or cleared), while the table holds
// a fourth line that the form never fetched (it holds three), and the lines' key deletes them with their order: once
// the order's DELETE ran, the save asks whether lines still name it, leaving out those that the form holds, whose own
// DELETEs come after it. Where the key is enforced the save goes through; where SQLite only describes it, it is refused
// and rolled back, and goes through once that line is gone. Before, it went through and left the line behind.
TEST_P(CommandsOnOdbcStores, ALineThatTheFormNeverFetchedIsAskedForOnceItsOrdersDeleteRan) {
    dbms(
        {"sql create table lines (line_no int not null, order_no int references orders (order_no) on delete cascade, "
         "item char(6))"});
    const auto put_the_lines = [this](bool never_fetched) {
        dbms({"sql delete from lines", "sql insert into lines values (100, 10, 'A')",
              "sql insert into lines values (101, 10, 'B')", "sql insert into lines values (102, 10, 'C')",
              "sql insert into lines values (110, 11, 'E')", "commit"});
        if (never_fetched) dbms({"sql insert into lines values (103, 10, 'D')", "commit"});
    };
    const auto lines = [this] {
        run("global seen_line[9]");
        return rows_of("sql select line_no from lines order by line_no", {"seen_line"});
    };
    const struct {
        const char* what;
        std::function<void()> removing;
    } cases[] = {
        {"its lines deleted",
         [] {
             for (int row = 0; row < 3; ++row) ASSERT_EQ(sm_i_doccur("line_no", 1, 1), 1);
         }},
        {"its lines cleared", [this] { ASSERT_EQ(sm_tm_command("clear lines"), 0) << last_message(); }},
    };
    for (const bool described_alone : {GetParam() == "Sqlite", false}) {
        SCOPED_TRACE(described_alone ? "described alone" : "enforced");
        if (!described_alone) enforce_the_keys();
        open_window(order_lines_form() + std::string(orders_form), described_alone ? "described" : "enforced");
        for (const auto& [what, removing] : cases) {
            SCOPED_TRACE(what);
            const auto order_10_removed = [&] {
                ASSERT_NO_FATAL_FAILURE(select_ann());
                ASSERT_EQ(values_of("line_no"), "100,101,102");
                ASSERT_NO_FATAL_FAILURE(removing());
                ASSERT_EQ(sm_i_doccur("order_no", 1, 1), 1);
            };
            put_the_lines(true);
            ASSERT_NO_FATAL_FAILURE(order_10_removed());
            if (described_alone) {
                EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "orders", "lines"));
                EXPECT_EQ(orders() + "|" + lines(), "10 1 P1 2,11 1 P2 1,12 2 P1 5|100,101,102,103,110");
                ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
                put_the_lines(false);
                ASSERT_NO_FATAL_FAILURE(order_10_removed());
            }
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 4));
            EXPECT_EQ(orders() + "|" + lines(), "11 1 P2 1,12 2 P1 5|110");
            ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        }
        if (!described_alone) break;
        // Its cursors closed, the connection may be told to enforce the keys.
        ASSERT_EQ(sm_tm_command("finish"), 0) << last_message();
    }
}

// Ann deleted while her orders stay on the form, which the orders' key deletes with her, and the form has deleted every
// line that it shows of her first order, while the table holds a fourth that it never fetched: once her DELETE ran, the
// save asks whether lines still name that order, leaving out those that the form holds. Where SQLite only describes
// the lines' key, and a trigger of its own deletes her orders, the line is left: the save is refused and rolled back
// (before, the line was left naming an order no longer there). Where the keys are enforced the save goes through: the
// lines go with their order, and those deleted from the form are not written after it, as rows below a row deleted
// from the form are not (before, their DELETEs found no row and the save was refused with "No row was found.").
TEST_P(CommandsOnOdbcStores, ANeverFetchedLineOfAnOrderThatGoesWithItsCustomerIsAskedForOnceHerDeleteRan) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_cascading_key());
    dbms(
        {"sql create table lines (line_no int not null, order_no int references orders (order_no) on delete cascade, "
         "item char(6))"});
    if (GetParam() == "Sqlite") {
        dbms(
            {"sql create trigger her_orders after delete on customer begin delete from orders where cust_id = "
             "old.cust_id; end",
             "commit"});
    }
    const auto lines = [this] {
        run("global seen_line[9]");
        return rows_of("sql select line_no from lines order by line_no", {"seen_line"});
    };
    for (const bool described_alone : {GetParam() == "Sqlite", false}) {
        SCOPED_TRACE(described_alone ? "described alone" : "enforced");
        if (!described_alone) enforce_the_keys();
        dbms({"sql delete from lines", "sql insert into lines values (100, 10, 'A')",
              "sql insert into lines values (101, 10, 'B')", "sql insert into lines values (102, 10, 'C')",
              "sql insert into lines values (103, 10, 'D')", "commit"});
        open_window(order_lines_form() + std::string(orders_form), described_alone ? "described" : "enforced");
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(values_of("line_no"), "100,101,102");
        ASSERT_EQ(sm_i_doccur("line_no", 1, 3), 3);
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        if (!described_alone) {
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 4));
            EXPECT_EQ(customers() + "|" + orders() + "|" + lines(), "2 Bea|12 2 P1 5|");
            EXPECT_EQ(values_of("order_no") + "|" + values_of("line_no"), "|");
            break;
        }
        EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "cust", "lines"));
        EXPECT_EQ(customers() + "|" + orders() + "|" + lines(),
                  "1,2 Ann,Bea|10 1 P1 2,11 1 P2 1,12 2 P1 5|100,101,102,103");
        // Its cursors closed, the connection may be told to enforce the keys.
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        ASSERT_EQ(sm_tm_command("finish"), 0) << last_message();
    }
}

// An order deleted while the form shows another order's lines, where the notes below the lines name theirs by the
// order's number too, and a key of the notes' deletes them with their line, as the lines' key deletes the lines with
// their order: once the order's DELETE ran, the save asks whether notes still name the order, as it asks whether lines
// do. Where the keys are enforced the save goes through, the order's line and its note with it; where SQLite only
// describes them, a note left naming the order (its line went before) refuses the save, rolled back. Before, the notes
// were trusted to their key, and the note was left naming an order no longer there.
TEST_P(CommandsOnOdbcStores, ANoteOfAnOrderThatTheFormDoesNotShowIsAskedForOnceTheOrdersDeleteRan) {
    dbms(
        {"sql create table lines (line_no int not null, order_no int not null references orders (order_no) on delete "
         "cascade, item char(6), primary key (order_no, line_no))",
         "sql create table notes (note_no int not null primary key, order_no int, line_no int, foreign key (order_no, "
         "line_no) references lines (order_no, line_no) on delete cascade)",
         "sql insert into lines values (100, 10, 'A')", "sql insert into lines values (110, 11, 'C')",
         "sql insert into notes values (7, 11, 110)", "commit"});
    const std::string form = notes_form(R"("order_no order_no join", "line_no line_no join")",
                                        order_lines_form("\"order_no\", \"line_no\"") + std::string(orders_form));
    const auto notes = [this] {
        run("global seen_note[9]");
        return rows_of("sql select note_no from notes order by note_no", {"seen_note"});
    };
    const auto orphan_the_note = [this] { dbms({"sql delete from lines where line_no = 110", "commit"}); };
    const auto put_its_line_back = [this] { dbms({"sql insert into lines values (110, 11, 'C')", "commit"}); };
    delete_anns_second_order({.form = form,
                              .shown = "100",
                              .asked = "notes",
                              .below = notes,
                              .refused = "10 1 P1 2,11 1 P2 1,12 2 P1 5|7",
                              .saved = "10 1 P1 2,12 2 P1 5|",
                              .before_described = orphan_the_note,
                              .after_described = put_its_line_back});
}

// An order deleted while the form shows its own lines, three of its four, where a note names the fourth, which the form
// never fetched, by the order's number and its own, and the notes' key deletes them with their line, as the lines' key
// deletes the lines with their order: once the order's DELETE ran, the save asks whether notes still name the order,
// as it asks for the lines. Where the keys are enforced the save goes through, the lines and the note with the order;
// where only the lines go with it (SQLite describing the keys, a trigger of its own deleting the lines; PostgreSQL's
// key of the notes switched off), the note left naming the order refuses the save, rolled back. Before, the notes were
// trusted to their key below lines that the form does not show, and the note was left naming an order no longer there.
TEST_P(CommandsOnOdbcStores, ANoteOfALineThatTheFormNeverFetchedIsAskedForOnceItsOrdersDeleteRan) {
    const bool sqlite = GetParam() == "Sqlite";
    dbms(
        {"sql create table lines (line_no int not null, order_no int not null references orders (order_no) on delete "
         "cascade, item char(6), primary key (order_no, line_no))",
         "sql create table notes (note_no int not null primary key, order_no int, line_no int, foreign key (order_no, "
         "line_no) references lines (order_no, line_no) on delete cascade)",
         "commit"});
    if (sqlite) {
        dbms(
            {"sql create trigger its_lines after delete on orders begin delete from lines where order_no = "
             "old.order_no; end",
             "commit"});
    }
    const std::string form = notes_form(R"("order_no order_no join", "line_no line_no join")",
                                        order_lines_form("\"order_no\", \"line_no\"") + std::string(orders_form));
    const auto below = [this] {
        run("global seen_line[9], seen_note[9]");
        return rows_of("sql select line_no from lines order by line_no", {"seen_line"}) + " " +
               rows_of("sql select note_no from notes order by note_no", {"seen_note"});
    };
    for (const bool described_alone : {true, false}) {
        SCOPED_TRACE(described_alone ? "described alone" : "enforced");
        if (described_alone && !sqlite) dbms({"sql alter table lines disable trigger all", "commit"});
        if (!described_alone && sqlite) enforce_the_keys();
        if (!described_alone && !sqlite) dbms({"sql alter table lines enable trigger all", "commit"});
        dbms({"sql delete from notes", "sql delete from lines", "sql insert into lines values (100, 10, 'A')",
              "sql insert into lines values (101, 10, 'B')", "sql insert into lines values (102, 10, 'C')",
              "sql insert into lines values (103, 10, 'D')", "sql insert into notes values (7, 10, 103)", "commit"});
        open_window(form, described_alone ? "described" : "enforced");
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(values_of("line_no") + "|" + values_of("note_no"), "100,101,102|");
        ASSERT_EQ(sm_i_doccur("order_no", 1, 1), 1);
        if (!described_alone) {
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
            EXPECT_EQ(orders() + "|" + below(), "11 1 P2 1,12 2 P1 5| ");
            break;
        }
        EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "orders", "notes"));
        EXPECT_EQ(orders() + "|" + below(), "10 1 P1 2,11 1 P2 1,12 2 P1 5|100,101,102,103 7");
        // Its cursors closed, the connection may be told to enforce the keys.
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        ASSERT_EQ(sm_tm_command("finish"), 0) << last_message();
    }
}

// Orders that the database deletes with their customer, by its own foreign key (SQLite's told to enforce it), leave
// the form with the save that deleted her: none of them is there to be changed or deleted again, and the next save
// writes nothing. Orders that it gives her new number stay, and are saved as any other.
TEST_P(CommandsOnOdbcStores, OrdersThatTheDatabaseDeletedWithTheirCustomerLeaveTheFormWithTheSave) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_cascading_key());
    // SQLite takes the setting outside a transaction only.
    if (GetParam() == "Sqlite") dbms({"autocommit on", "sql pragma foreign_keys = on", "autocommit off"});
    const std::string form = orders_form_updating_her_number();
    open_window(form, "cascading");
    const struct {
        const char* what;
        std::function<void()> changing;
        bool key_update;
        const char* shown;  // her orders on the form after the save
        const char* orders;
    } cases[] = {
        {"her row deleted", [] { ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1); }, false, "", "12 2 P1 5"},
        {"cleared alone", [this] { ASSERT_EQ(sm_tm_command("clear cust tv_only"), 0) << last_message(); }, false, "",
         "12 2 P1 5"},
        {"her row deleted by the form's code",
         [] {
             ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
             hear_mid_save({"cust"}, {.events = {TM_DELETE_EXEC},
                                      .statements = {"sql delete from customer where cust_id = 1"},
                                      .taken = TM_DELETE_EXEC});
         },
         false, "", "12 2 P1 5"},
        {"renumbered, keys updated", [] { sm_i_putfield("cust_id", 1, "5"); }, true, "10,11",
         "10 5 P1 9,11 5 P2 1,12 2 P1 5"},
    };
    for (const auto& [what, changing, key_update, shown, orders_then] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(update_keys(key_update));
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_NO_FATAL_FAILURE(changing());
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
        mid_save_code = {};
        EXPECT_EQ(values_of("order_no") + "|" + values_of("product") + "|" + values_of("price"),
                  std::string(shown) + (*shown ? "|P1,P2|3,7" : "||"));
        if (*shown) sm_i_putfield("quantity", 1, "9");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", *shown ? 1 : 0));
        EXPECT_EQ(orders(), orders_then);
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }

    // The lines of her first order, which the database deletes with it, leave the form with it.
    ASSERT_NO_FATAL_FAILURE(update_keys(false));
    dbms(
        {"sql create table lines (line_no int not null, order_no int not null references orders (order_no) "
         "on delete cascade, item char(6), primary key (order_no, line_no))",
         "commit"});
    open_window(order_lines_form("\"order_no\", \"line_no\"") + form, "cascading_lines");
    ASSERT_NO_FATAL_FAILURE(put_lines_below_two_orders());
    ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
    EXPECT_EQ(values_of("order_no") + "|" + values_of("line_no") + "|" + values_of("item"), "||");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 0));
    EXPECT_EQ(lines_by_order(), "");
}

// The form's code that puts a blank row before the orders at the save's end, where `row_put_first` says so: after the
// rows below a customer were looked for, before the commit.
bool row_put_first = false;
int putting_a_row_first(int event) {
    if (event == TM_SAVE_ENDING && row_put_first) sm_i_ioccur("order_no", 1, 1);
    return TM_PROCEED;
}

// Orders that show their own customer's number, which the database gives her new number when she is renumbered (its
// foreign key, SQLite's told to enforce it), show it and hold it in their images once the save is kept, as orders
// that the save itself gave it would: a later save of an order writes her new number, and counts only the order
// changed. Before, they kept showing her old number and wrote it back, silently moving the order to another customer
// who had been given that number meanwhile. The same where her row's table view alone was saved, and where the form's
// code put a row before them after they were looked for.
TEST_P(CommandsOnOdbcStores, OrdersThatTheDatabaseRenumberedWithTheirCustomerShowAndKeepHerNewNumber) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    open_window(orders_form_showing_their_owner(), "renumbered_owners");
    ASSERT_NO_FATAL_FAILURE(update_keys(true));
    const ScopeExit restore([] { update_keys(false); });
    hook({"cust"}, "putting_a_row_first", putting_a_row_first);
    const struct {
        const char* command;
        bool row_first;
        const char* owners;
    } cases[] = {{"save", false, "5,5"}, {"save cust tv_only", false, "5,5"}, {"save", true, ",5,5"}};
    for (const auto& [command, row_first, owners] : cases) {
        SCOPED_TRACE(std::string(command) + (row_first ? ", a row put first" : ""));
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(values_of("owner"), "1,1");
        sm_i_putfield("cust_id", 1, "5");
        row_put_first = row_first;
        ASSERT_NO_FATAL_FAILURE(save_quietly(command, 1));
        row_put_first = false;
        dbms({"commit"});
        EXPECT_EQ(values_of("owner"), owners);
        const char* const kept = sm_bi_getval(row_first ? "@bi(owner)[3]" : "@bi(owner)[2]");
        EXPECT_STREQ(kept ? kept : "null", "5");
        EXPECT_EQ(orders(), "10 5 P1 2,11 5 P2 1,12 2 P1 5");

        // Another customer is given her old number; then her first order is changed.
        dbms({"sql insert into customer (cust_id, name) values (1, 'Cid')", "commit"});
        sm_i_putfield("quantity", row_first ? 2 : 1, "9");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
        EXPECT_EQ(orders(), "10 5 P1 9,11 5 P2 1,12 2 P1 5");
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// Customers over their orders over the orders' lines, each order and line showing its customer's number (`owner`,
// `line_owner`), which their UPDATEs write; a line is named by its order's customer and number. The database's keys
// give a renumbered customer's orders her new number, and the orders' lines theirs in turn (SQLite's told to enforce
// them).
class CascadesTwoLevelsDown : public CommandsOnOdbcStores {
protected:
    CascadesTwoLevelsDown() {
        dbms({"sql drop table orders", "commit",
              "sql create table orders (order_no int not null primary key, cust_id int references customer (cust_id) "
              "on delete cascade on update cascade, product char(6), quantity int, unique (cust_id, order_no))",
              "sql create table lines (line_no int not null, cust_id int, order_no int not null, item char(6), "
              "primary key (order_no, line_no), foreign key (cust_id, order_no) references orders (cust_id, order_no) "
              "on delete cascade on update cascade)",
              "sql insert into orders values (10, 1, 'P1', 2)", "sql insert into orders values (11, 1, 'P2', 1)",
              "sql insert into orders values (12, 2, 'P1', 5)", "commit"});
        put_the_lines_back();
        if (GetParam() == "Sqlite") dbms({"autocommit on", "sql pragma foreign_keys = on", "autocommit off"});
        open_window(owned_lines_form(), "owned_lines");
        update_keys(true);
    }
    ~CascadesTwoLevelsDown() override { update_keys(false); }

    static std::string owned_lines_form() {
        std::string lines = order_lines_form("\"order_no\", \"line_no\"");
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{R"(members = ["line_no", "item"])",
                                                  R"(members = ["line_no", "line_owner", "item"])"},
              {R"(relations = ["order_no order_no join"])",
               R"(relations = ["cust_id cust_id join", "order_no order_no join"])"}}) {
            lines.replace(lines.find(from), from.size(), to);
        }
        const std::string inserted = "use_in_insert = true\n";
        lines.insert(lines.find(inserted, lines.find("name = \"item\"")) + inserted.size(), "use_in_update = true\n");
        return "[[field]]\nname = \"line_owner\"\nline = 10\ncolumn = 14\nlength = 6\nmax_occurrences = 3\n"
               "column_name = \"cust_id\"\nuse_in_select = true\nuse_in_update = true\n" +
               lines + orders_form_showing_their_owner();
    }

    // The same with the notes below each line, which name it by her number and its own.
    static std::string noted_lines_form() {
        return notes_form(R"("cust_id cust_id join", "line_no line_no join")", owned_lines_form());
    }

    // Ann's first order's lines 100 and 101, her second order's 101, in the table.
    void put_the_lines_back() {
        dbms({"sql delete from lines", "sql insert into lines values (100, 1, 10, 'A')",
              "sql insert into lines values (101, 1, 10, 'B')", "sql insert into lines values (101, 1, 11, 'C')",
              "commit"});
    }
    // The orders and their lines made anew, with the first rows and lines: the orders' customer column described by
    // `customer` (its key to the customer, with its rules), and the lines' key to their order where `lines_rules`
    // names that key's rules, else none.
    void make_the_orders_and_lines_again(const std::string& customer, const std::string& lines_rules = {},
                                         CalledFrom = {}) {
        const std::string lines_key =
            lines_rules.empty()
                ? ""
                : ", foreign key (cust_id, order_no) references orders (cust_id, order_no) " + lines_rules;
        dbms({"sql drop table lines", "sql drop table orders", "commit",
              "sql create table orders (order_no int not null primary key, cust_id int " + customer +
                  ", product char(6), quantity int, unique (cust_id, order_no))",
              "sql create table lines (line_no int not null, cust_id int, order_no int not null, item char(6), "
              "primary key (order_no, line_no)" +
                  lines_key + ")",
              "commit"});
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        put_the_lines_back();
    }
    // Ann selected with her orders and her first order's lines, all showing her number, 1; then renumbered 5.
    void select_and_renumber_ann(CalledFrom = {}) {
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(values_of("owner") + "|" + values_of("line_no") + " " + values_of("line_owner"), "1,1|100,101 1,1");
        sm_i_putfield("cust_id", 1, "5");
    }
    // The form's owners of the orders and of the lines, and what their images hold, as "owners|images".
    static std::string owners_shown_and_kept() {
        const auto kept = [](const char* name) {
            const char* const value = sm_bi_getval(name);
            return std::string(value ? value : "null");
        };
        return values_of("owner") + " " + values_of("line_owner") + "|" + kept("@bi(owner)[1]") + "," +
               kept("@bi(owner)[2]") + " " + kept("@bi(line_owner)[1]") + "," + kept("@bi(line_owner)[2]");
    }
    // The lines in the table, as "customer order line item".
    std::string lines_owned() {
        run("global seen_owner[9], seen_order[9], seen_line[9], seen_item[9](6)");
        return rows_of("sql select cust_id, order_no, line_no, item from lines order by order_no, line_no",
                       {"seen_owner", "seen_order", "seen_line", "seen_item"});
    }
};
INSTANTIATE_TEST_SUITE_P(On, CascadesTwoLevelsDown, testing::Values("Sqlite", "Postgres"),
                         [](const auto& row) { return row.param; });

// An order renumbered where the form writes its number, while a line below it, which its number keys, was changed: the
// database gives the lines the order's new number, and the line's UPDATE finds it by that number, in the same save or
// in a later one. Where the application rolls back the save of the orders alone, the lines are under the old number
// again, and the next save finds them there, also a line changed between that save and the rollback, whose image took
// the new number. Before, the line's image kept the old number and its UPDATE found no row.
TEST_P(CascadesTwoLevelsDown, ALineKeyedByItsRenumberedOrderIsUpdatedUnderTheOrdersNewNumber) {
    std::string form = owned_lines_form();
    const std::string inserted = "use_in_insert = true\n";
    form.insert(form.find(inserted, form.find("name = \"order_no\"")) + inserted.size(), "use_in_update = true\n");
    open_window(form, "renumbered_orders");
    enum class Line : std::uint8_t { changed_first, changed_after, changed_first_rolled_back };
    for (const Line line : {Line::changed_first, Line::changed_after, Line::changed_first_rolled_back}) {
        SCOPED_TRACE(static_cast<int>(line));
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(values_of("line_no") + " " + values_of("item"), "100,101 A,B");
        sm_i_putfield("order_no", 1, "15");
        if (line != Line::changed_after) sm_i_putfield("item", 1, "Z");
        if (line == Line::changed_first_rolled_back) {
            ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 2));
            dbms({"rollback"});
            EXPECT_EQ(lines_owned(), "1 10 100 A,1 10 101 B,1 11 101 C");
        }
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", line == Line::changed_after ? 1 : 2));
        if (line == Line::changed_after) {
            sm_i_putfield("item", 1, "Z");
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        }
        EXPECT_EQ(lines_owned(), "1 11 101 C,1 15 100 Z,1 15 101 B");
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        ASSERT_NO_FATAL_FAILURE(put_the_lines_back());
    }
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("order_no", 1, "15");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 1));
    sm_i_putfield("item", 2, "Y");
    dbms({"rollback"});
    sm_i_putfield("order_no", 1, "10");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
    EXPECT_EQ(lines_owned(), "1 10 100 A,1 10 101 Y,1 11 101 C");
}

// Her first order renumbered where the form writes its number, its table view alone saved (the database gives its
// lines the new number), then her deletion saved alone (the database deletes her orders and their lines with her):
// the application's rollback undoes both, and her orders and the lines below the first come back where they stood, as
// they were before either save, the lines naming their order by its old number, as the database does again. A change
// of a line saved alone finds it there; the next save of the orders renumbers the order again, and its lines with it.
// Before, the lines came back naming the order's new number, and their UPDATE found no row.
TEST_P(CascadesTwoLevelsDown, LinesThatComeBackBelowTheirOrderAfterARollbackNameItAsBeforeTheSaves) {
    std::string form = owned_lines_form();
    const std::string inserted = "use_in_insert = true\n";
    form.insert(form.find(inserted, form.find("name = \"order_no\"")) + inserted.size(), "use_in_update = true\n");
    open_window(form, "renumbered_and_deleted");
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("order_no", 1, "15");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save orders tv_only", 1));
    EXPECT_EQ(lines_owned(), "1 11 101 C,1 15 100 A,1 15 101 B");
    ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
    ASSERT_NO_FATAL_FAILURE(save_quietly("save cust tv_only", 1));
    EXPECT_EQ(values_of("order_no") + "|" + values_of("line_no"), "|");
    dbms({"rollback"});
    EXPECT_EQ(orders() + "|" + lines_owned(), "10 1 P1 2,11 1 P2 1,12 2 P1 5|1 10 100 A,1 10 101 B,1 11 101 C");
    EXPECT_EQ(values_of("order_no") + "|" + values_of("line_no") + " " + values_of("item"), "15,11|100,101 A,B");

    sm_i_putfield("item", 2, "Z");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save lines", 1));
    EXPECT_EQ(lines_owned(), "1 10 100 A,1 10 101 Z,1 11 101 C");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", 1));
    EXPECT_EQ(lines_owned(), "1 11 101 C,1 15 100 A,1 15 101 Z");
}

// A renumbered customer's orders and their lines, to which the database gives her new number level by level, all show
// it and hold it in their images once the save is kept, also where her row's table view alone was saved: a later save
// of a line writes her new number. Before, only the orders took it, and the line's save wrote her old number back,
// which the lines' key refused.
TEST_P(CascadesTwoLevelsDown, EveryLevelThatTheDatabaseRenumberedShowsAndKeepsTheNewNumber) {
    for (const char* const command : {"save", "save cust tv_only"}) {
        SCOPED_TRACE(command);
        ASSERT_NO_FATAL_FAILURE(select_and_renumber_ann());
        ASSERT_NO_FATAL_FAILURE(save_and_commit(command, 1));
        EXPECT_EQ(owners_shown_and_kept(), "5,5 5,5|5,5 5,5");
        EXPECT_EQ(lines_owned(), "5 10 100 A,5 10 101 B,5 11 101 C");

        sm_i_putfield("item", 1, "Z");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(lines_owned(), "5 10 100 Z,5 10 101 B,5 11 101 C");
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        ASSERT_NO_FATAL_FAILURE(put_the_lines_back());
    }
}

// Where the form's code commits a save of her row's table view alone itself, at the save's commit, nothing of it waits:
// an application's rollback after it leaves her orders and lines showing and holding her new number, as the database
// does, and a later save of an order writes it. Given her old number back, their save would be refused by the key, or
// move them to a customer given that number meanwhile.
TEST_P(CascadesTwoLevelsDown, ARollbackAfterASaveThatTheFormsCodeCommittedLeavesTheNewNumber) {
    ASSERT_NO_FATAL_FAILURE(select_and_renumber_ann());
    hear_mid_save({"cust"}, {.events = {TM_SAVE_COMMIT}, .statements = {"commit"}, .taken = TM_SAVE_COMMIT});
    ASSERT_NO_FATAL_FAILURE(save_quietly("save cust tv_only", 1));
    mid_save_code = {};
    dbms({"rollback"});
    EXPECT_EQ(owners_shown_and_kept(), "5,5 5,5|5,5 5,5");
    ASSERT_NO_FATAL_FAILURE(quantity_saved("9", "save orders", 1, "10 5 P1 9,11 5 P2 1,12 2 P1 5"));
    EXPECT_EQ(lines_owned(), "5 10 100 A,5 10 101 B,5 11 101 C");
    ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    ASSERT_NO_FATAL_FAILURE(put_the_lines_back());
}

// An order and a line changed in the save that renumbers their customer take her new number as soon as the database
// gave it, and their UPDATEs write it. Before, they wrote her old number after the database had renumbered them, which
// their keys refused, at every try. Where the save is refused after that (a new order of a number taken), its
// rollback gives them her old number back, as the database has it again; without the new order, the save goes through.
TEST_P(CascadesTwoLevelsDown, RowsBelowThatTheRenumberingSaveWritesWriteTheNewNumber) {
    ASSERT_NO_FATAL_FAILURE(select_and_renumber_ann());
    sm_i_putfield("quantity", 1, "9");
    sm_i_putfield("item", 1, "Z");
    put_new_order_of_taken_number();
    messages.clear();
    EXPECT_EQ(sm_tm_command("save"), -1);
    EXPECT_EQ(messages.size(), 2u) << last_message();
    dbms({"commit"});
    EXPECT_EQ(owners_shown_and_kept(), "1,1 1,1|1,1 1,1");
    EXPECT_EQ(customers(), "1,2 Ann,Bea");
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
    EXPECT_EQ(lines_owned(), "1 10 100 A,1 10 101 B,1 11 101 C");

    ASSERT_EQ(sm_i_doccur("order_no", 3, 1), 1);
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 3));
    EXPECT_EQ(owners_shown_and_kept(), "5,5 5,5|5,5 5,5");
    EXPECT_EQ(customers(), "2,5 Bea,Ann");
    EXPECT_EQ(orders(), "10 5 P1 9,11 5 P2 1,12 2 P1 5");
    EXPECT_EQ(lines_owned(), "5 10 100 Z,5 10 101 B,5 11 101 C");
}

// Where the application rolls back a save of her row's table view alone, the orders and lines that the database had
// renumbered with her show and hold her old number again, as the database does: a later save of an order and a line
// writes it, even where another customer has been given her new number meanwhile, and a later save of her row
// renumbers them all again. Before, they kept her new number, and their save moved them to the other customer.
TEST_P(CascadesTwoLevelsDown, AfterARollbackTheRowsThatTheDatabaseRenumberedShowTheOldNumberAgain) {
    const struct {
        const char* what;
        bool another_numbered_5;  // and her first order and its first line changed, then saved alone
        const char* command;
        int written;
        const char* shown;
        const char* orders;
        const char* lines;
    } cases[] = {
        {"her orders and lines saved alone, another customer numbered 5", true, "save orders", 2, "1,1 1,1|1,1 1,1",
         "10 1 P1 9,11 1 P2 1,12 2 P1 5", "1 10 100 Z,1 10 101 B,1 11 101 C"},
        {"her row saved again", false, "save", 1, "5,5 5,5|5,5 5,5", "10 5 P1 2,11 5 P2 1,12 2 P1 5",
         "5 10 100 A,5 10 101 B,5 11 101 C"},
    };
    for (const auto& [what, another_numbered_5, command, written, shown, orders_then, lines_then] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(select_and_renumber_ann());
        ASSERT_NO_FATAL_FAILURE(save_quietly("save cust tv_only", 1));
        EXPECT_EQ(owners_shown_and_kept(), "5,5 5,5|5,5 5,5");
        dbms({"rollback"});
        EXPECT_EQ(owners_shown_and_kept(), "1,1 1,1|1,1 1,1");
        EXPECT_EQ(values_of("cust_id"), "5");

        if (another_numbered_5) {
            dbms({"sql insert into customer (cust_id, name) values (5, 'Cid')", "commit"});
            sm_i_putfield("quantity", 1, "9");
            sm_i_putfield("item", 1, "Z");
        }
        ASSERT_NO_FATAL_FAILURE(save_and_commit(command, written));
        EXPECT_EQ(owners_shown_and_kept(), shown);
        EXPECT_EQ(orders(), orders_then);
        EXPECT_EQ(lines_owned(), lines_then);
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        ASSERT_NO_FATAL_FAILURE(put_the_lines_back());
    }
}

// Renumbered twice, her row's table view saved alone each time, then rolled back: her orders and lines show and hold
// the number that she had before the first, as the database does.
TEST_P(CascadesTwoLevelsDown, AfterARollbackOfTwoRenumberingsTheRowsShowTheFirstNumber) {
    ASSERT_NO_FATAL_FAILURE(select_and_renumber_ann());
    ASSERT_NO_FATAL_FAILURE(save_quietly("save cust tv_only", 1));
    sm_i_putfield("cust_id", 1, "7");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save cust tv_only", 1));
    EXPECT_EQ(owners_shown_and_kept(), "7,7 7,7|7,7 7,7");
    dbms({"rollback"});
    EXPECT_EQ(owners_shown_and_kept(), "1,1 1,1|1,1 1,1");
    EXPECT_EQ(lines_owned(), "1 10 100 A,1 10 101 B,1 11 101 C");
}

// Where the application rolls back a save of her row's table view alone that deleted her, the orders that the database
// deleted with her are on the form again, as the database holds them again, and as they were before the save: a change
// of one is saved as an update, and the next save of her row deletes her and them again, and they leave the form with
// it. Before, they stayed off the form while the database held them.
TEST_P(CommandsOnOdbcStores, AfterARollbackTheOrdersThatTheDatabaseDeletedWithTheirCustomerAreOnTheFormAgain) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    open_window(orders_form_updating_her_number(), "cascading");
    ASSERT_NO_FATAL_FAILURE(her_orders_back_after_a_rollback());
    ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());

    // The lines of her first order, which the database deletes with it, come back below it.
    dbms(
        {"sql create table lines (line_no int not null, order_no int not null references orders (order_no) "
         "on delete cascade, item char(6), primary key (order_no, line_no))",
         "commit"});
    open_window(order_lines_form("\"order_no\", \"line_no\"") + orders_form_updating_her_number(), "cascading_lines");
    const auto lines_shown = [] {
        return values_of("order_no") + "|" + values_of("line_no") + " " + values_of("item");
    };
    ASSERT_NO_FATAL_FAILURE(put_lines_below_two_orders());
    ASSERT_NO_FATAL_FAILURE(save_her_deletion_alone());
    EXPECT_EQ(lines_shown(), "| ");
    dbms({"rollback"});
    EXPECT_EQ(lines_shown(), "10,11|100,101 A,B");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
    EXPECT_EQ(lines_shown(), "| ");
    EXPECT_EQ(orders() + "|" + lines_by_order(), "12 2 P1 5|");
}

// Where the application commits such a save instead, the orders that the database deleted with her have left the form,
// and a save of the orders then writes nothing and counts nothing. The form's deletion numbers went with them: kept,
// each would count as a row under a deleted parent.
TEST_P(CommandsOnOdbcStores, AfterACommitTheOrdersThatTheDatabaseDeletedWithTheirCustomerCountInNoLaterSave) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    open_window(orders_form_updating_her_number(), "cascading_committed");
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_NO_FATAL_FAILURE(save_her_deletion_alone());
    dbms({"commit"});
    EXPECT_EQ(values_of("order_no"), "");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 0));
    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 0));
    EXPECT_EQ(customers() + "|" + orders(), "2 Bea|12 2 P1 5");
    ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
}

// Her deletion saved alone on a second connection while a save of her orders on the first waits for its commit: her
// DELETE, with which the database deletes her orders, waits for the first connection's hold on the order it wrote, and
// the save is refused once the wait is stopped. Nothing leaves the form, and no row counts as deleted; once the first
// connection has ended, the next save deletes her and them.
TEST_P(CommandsOnOdbcStores, HerDeletionWaitingOnAnotherConnectionsSaveOfHerOrdersIsRefusedAndDropsNothing) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    open_window(orders_form_updating_her_number(), "beside_another_connection");
    const auto shown = [] { return values_of("order_no") + "|" + values_of("product") + "|" + values_of("quantity"); };
    for (const char* end : {"commit", "rollback"}) {
        SCOPED_TRACE(end);
        // The second connection waits for the first's hold a short while.
        if (GetParam() == "Sqlite") {
            dbms({"declare d connection with " + login_of(GetParam()) + ", conn_string='Timeout=300'"});
        } else {
            dbms({"declare d connection with " + login_of(GetParam()), "with connection d sql set lock_timeout = 300",
                  "with connection d commit"});
        }
        dbms({"connection c"});
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("quantity", 2, "4");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 1));
        dbms({"connection d"});
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        messages.clear();
        EXPECT_EQ(sm_tm_command("save cust tv_only"), -1);
        EXPECT_THAT(messages, testing::Contains(testing::HasSubstr("lock")));
        EXPECT_EQ(shown(), "10,11|P1,P2|2,4");
        EXPECT_EQ(sm_prop_get_int(sm_prop_id("order_no"), PR_NUM_DEL_IMAGES), 0);
        dbms({"connection c", end, "close connection d", "connection c"});
        // Rolled back, the order's change is to be saved again: put back as the table holds it, it is not.
        if (std::string_view(end) == "rollback") sm_i_putfield("quantity", 2, "1");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(customers() + "|" + orders(), "2 Bea|12 2 P1 5");
        EXPECT_EQ(shown(), "||");
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// A server whose foreign keys may be checked at the commit: there one connection inserts below a row that another then
// deletes without waiting for it (SQLite lets one writer in at a time).
class CommandsWithDeferredKeys : public CommandsOnOdbcStores {
protected:
    CommandsWithDeferredKeys() {
        dbms({"sql drop table orders", "commit",
              "sql create table orders (order_no int not null primary key, cust_id int references customer (cust_id) "
              "on delete cascade deferrable initially deferred, product char(6), quantity int)",
              "sql insert into orders values (10, 1, 'P1', 2)", "sql insert into orders values (11, 1, 'P2', 1)",
              "sql insert into orders values (12, 2, 'P1', 5)", "commit"});
    }
};
INSTANTIATE_TEST_SUITE_P(On, CommandsWithDeferredKeys, testing::Values("Postgres"),
                         [](const auto& row) { return row.param; });

// A new order of hers saved alone on the first connection, whose key is checked at its commit, and her deletion saved
// on a second, which does not wait for the first: the database deletes her other orders with her, and the form drops
// all three, counting none as deleted. Where the first connection's rollback takes the new order back and the
// second's brings the orders back, in either order, the new one is to be inserted again. Before, it came back as saved,
// and no save wrote it; and the form counted a deleted row until the first connection ended.
TEST_P(CommandsWithDeferredKeys, AnOrderSavedOnAnotherConnectionComesBackToBeInsertedAfterBothRollbacks) {
    open_window(orders_form_updating_her_number(), "deferred_key");
    const auto shown = [] { return values_of("order_no") + "|" + values_of("product") + "|" + values_of("quantity"); };
    const std::string all_four = "1,2 Ann,Bea|10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P2 3";
    const struct {
        const char* deletion;  // the save that deletes her on the second connection
        const char* first;     // what ends first, then what ends second
        const char* second;
        const char* shown;
        int written;
        std::string rows;
    } cases[] = {
        {"save cust tv_only", "with connection d commit", "with connection c rollback", "||", 0, "2 Bea|12 2 P1 5"},
        {"save cust tv_only", "with connection d rollback", "with connection c rollback", "10,11,13|P1,P2,P2|2,1,3", 1,
         all_four},
        {"save cust tv_only", "with connection c rollback", "with connection d rollback", "10,11,13|P1,P2,P2|2,1,3", 1,
         all_four},
        {"save cust tv_only", "with connection d rollback", "with connection c commit", "10,11,13|P1,P2,P2|2,1,3", 0,
         all_four},
        // A whole save commits her deletion itself.
        {"save", "with connection c rollback", "with connection d commit", "||", 0, "2 Bea|12 2 P1 5"},
    };
    for (const auto& [deletion, first, second, shown_then, written, rows] : cases) {
        SCOPED_TRACE(std::string(deletion) + ": " + first + ", then " + second);
        dbms({"declare d connection with " + login_of(GetParam()), "connection c"});
        ASSERT_NO_FATAL_FAILURE(select_ann());
        put_new_order_13();
        ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 1));
        dbms({"connection d"});
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        ASSERT_NO_FATAL_FAILURE(save_quietly(deletion, 1));
        EXPECT_EQ(shown(), "||");
        EXPECT_EQ(sm_prop_get_int(sm_prop_id("order_no"), PR_NUM_DEL_IMAGES), 0);
        dbms({first, second, "close connection d", "connection c"});
        EXPECT_EQ(shown(), shown_then);
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", written));
        EXPECT_EQ(customers() + "|" + orders(), rows);
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// Where the form's code takes the commit of a save of her row's table view alone that deleted her: where it leaves the
// commit to the application, a rollback shows her orders again; where it commits itself, nothing waits, and the
// rollback leaves them gone, as the database has them.
TEST_P(CommandsOnOdbcStores, AfterARollbackOfASaveWhoseCommitTheFormsCodeTookTheOrdersShowAsTheDatabaseHasThem) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    open_window(orders_form_updating_her_number(), "cascading_committed_by_the_form");
    const struct {
        const char* how;
        std::vector<std::string> statements;
        const char* shown;
        const char* orders;
    } commits[] = {{"leaving the commit to the application", {}, "10,11|2,1", "10 1 P1 2,11 1 P2 1,12 2 P1 5"},
                   {"committing itself", {"commit"}, "|", "12 2 P1 5"}};
    for (const auto& [how, statements, shown, orders_then] : commits) {
        SCOPED_TRACE(how);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        hear_mid_save({"cust"}, {.events = {TM_SAVE_COMMIT}, .statements = statements, .taken = TM_SAVE_COMMIT});
        ASSERT_NO_FATAL_FAILURE(save_quietly("save cust tv_only", 1));
        mid_save_code = {};
        dbms({"rollback"});
        EXPECT_EQ(orders(), orders_then);
        EXPECT_EQ(values_of("order_no") + "|" + values_of("quantity"), shown);
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// A whole save that deleted her, whose commit the form's code took and left to the application, or whose whole end it
// took at every table view: her orders, which the database deleted with her, leave the form; the application's
// rollback shows them again as the database has them again, to be saved as any other, and the next save deletes her
// again, and them with her. Its commit leaves them gone, and so does a rollback after the form's code committed the
// save itself. Before, nothing was kept for the rollback, which left them off the form; and where the form's code took
// the whole end, they stayed on the form, deleted or not.
TEST_P(CommandsOnOdbcStores, OrdersDeletedWithHerInAWholeSaveWhoseEndTheFormsCodeTookFollowTheApplicationsEnd) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    open_window(orders_form_updating_her_number(), "whole_save_ended_by_the_form");
    const auto shown = [] { return values_of("order_no") + "|" + values_of("product") + "|" + values_of("quantity"); };
    const struct {
        const char* what;
        int taken;
        std::vector<std::string> statements;  // the form's code's, where it takes the event
        const char* ending;                   // the application's
        const char* shown;                    // her orders on the form then
        const char* orders;
    } cases[] = {
        {"its commit taken, then rolled back",
         TM_SAVE_COMMIT,
         {},
         "rollback",
         "10,11|P1,P2|2,1",
         "10 1 P1 2,11 1 P2 1,12 2 P1 5"},
        {"its whole end taken, then rolled back",
         TM_POST_SAVE,
         {},
         "rollback",
         "10,11|P1,P2|2,1",
         "10 1 P1 2,11 1 P2 1,12 2 P1 5"},
        {"its commit taken, then committed", TM_SAVE_COMMIT, {}, "commit", "||", "12 2 P1 5"},
        {"its whole end taken, then committed", TM_POST_SAVE, {}, "commit", "||", "12 2 P1 5"},
        {"committed by the form's code, then rolled back", TM_SAVE_COMMIT, {"commit"}, "rollback", "||", "12 2 P1 5"},
        {"its whole end committed by the form's code, then rolled back",
         TM_POST_SAVE,
         {"commit"},
         "rollback",
         "||",
         "12 2 P1 5"},
    };
    for (const auto& [what, taken, statements, ending, shown_then, orders_then] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        hear_mid_save({"cust", "orders", "products"}, {.events = {taken}, .statements = statements, .taken = taken});
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
        mid_save_code = {};
        EXPECT_EQ(shown(), "||");
        dbms({ending});
        EXPECT_EQ(orders(), orders_then);
        EXPECT_EQ(shown(), shown_then);
        if (std::string_view(shown_then) != "||") {
            sm_i_putfield("quantity", 2, "4");
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", 1));
            EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 4,12 2 P1 5");
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
            EXPECT_EQ(customers() + "|" + orders(), "2 Bea|12 2 P1 5");
            EXPECT_EQ(shown(), "||");
        }
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// Lines that name their order by her number, with no key of their own to follow it: once the database gave her orders
// her new number, or their column's default, the lines would name orders no longer there, lost from them without a
// word. The save is refused, naming them, and writes nothing; also where the lines on the form are given her new number
// too, while her second order's line, which the form does not show, keeps her old one. It goes through, where the
// orders take her number, once no line names her old one. So for her deletion, where the database deletes her orders
// with her: their lines, on the form or not, refuse it until none is left. Before, a line that the form did not show
// was left naming an order no longer there.
TEST_P(CascadesTwoLevelsDown, LinesWithoutAKeyToFollowTheirOrdersRenumberingRefuseTheSave) {
    for (const char* const rule :
         {"on update cascade", "default 2 references customer (cust_id) on update set default"}) {
        SCOPED_TRACE(rule);
        const bool cascades = std::string_view(rule) == "on update cascade";
        ASSERT_NO_FATAL_FAILURE(
            make_the_orders_and_lines_again(std::string(cascades ? "references customer (cust_id) " : "") + rule));
        ASSERT_NO_FATAL_FAILURE(select_and_renumber_ann());
        EXPECT_TRUE(refused_saying("save", DM_TM_KEY_ROWS_BELOW, "cust", "lines"));
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
        if (!cascades) continue;

        sm_i_putfield("line_owner", 1, "5");
        sm_i_putfield("line_owner", 2, "5");
        EXPECT_TRUE(refused_saying("save", DM_TM_KEY_ROWS_BELOW, "cust", "lines"));
        dbms({"sql update lines set cust_id = 5 where order_no = 11", "commit"});
        EXPECT_EQ(orders() + "|" + lines_owned(), "10 1 P1 2,11 1 P2 1,12 2 P1 5|1 10 100 A,1 10 101 B,5 11 101 C");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 3));
        EXPECT_EQ(lines_owned(), "5 10 100 A,5 10 101 B,5 11 101 C");
    }

    update_keys(false);
    ASSERT_NO_FATAL_FAILURE(make_the_orders_and_lines_again("references customer (cust_id) on delete cascade"));
    for (const bool lines_cleared : {false, true}) {
        SCOPED_TRACE(lines_cleared ? "her first order's lines cleared" : "her first order's lines on the form");
        ASSERT_NO_FATAL_FAILURE(select_ann());
        if (lines_cleared) {
            ASSERT_EQ(sm_tm_command("clear lines tv_only"), 0) << last_message();
        }
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "cust", "lines"));
        EXPECT_EQ(orders() + "|" + lines_owned(), "10 1 P1 2,11 1 P2 1,12 2 P1 5|1 10 100 A,1 10 101 B,1 11 101 C");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
    dbms({"sql delete from lines where order_no = 11", "commit"});
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_EQ(sm_tm_command("clear lines tv_only"), 0) << last_message();
    ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 3));
    EXPECT_EQ(customers() + "|" + orders() + "|" + lines_owned(), "2 Bea|12 2 P1 5|");
}

// Lines with no key of their own below orders that the database deletes with her, where the form does not show those
// orders: one deleted from the form (the lines naming it by her number and its own, or by its own alone), or one that
// the form never fetched (she has seven, the form shows six). Their lines would name orders no longer there, so her
// deletion is refused, writing nothing. Before, only the orders that the form showed were asked about, and the save
// left those lines behind.
TEST_P(CascadesTwoLevelsDown, LinesOfHerOrdersThatTheFormDoesNotShowRefuseHerDeletion) {
    update_keys(false);
    dbms({"sql drop table lines", "sql drop table orders", "commit",
          "sql create table orders (order_no int not null primary key, cust_id int references customer (cust_id) "
          "on delete cascade, product char(6), quantity int, unique (cust_id, order_no))",
          "sql create table lines (line_no int not null, cust_id int, order_no int not null, item char(6))", "commit"});
    const struct {
        const char* what;
        bool unfetched;
        bool by_number = false;  // the form's lines name their order by its number alone
    } cases[] = {{"her second order deleted from the form", false},
                 {"an order that the form never fetched", true},
                 {"her second order deleted from the form, its lines naming it by its number", false, true}};
    for (const auto& [what, unfetched, by_number] : cases) {
        SCOPED_TRACE(what);
        if (by_number) {
            open_window(order_lines_form("\"order_no\", \"line_no\"") + orders_form_showing_their_owner(),
                        "lines_by_number");
        }
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        ASSERT_NO_FATAL_FAILURE(put_the_lines_back());
        std::string all_orders = "10 1 P1 2,11 1 P2 1,12 2 P1 5";
        std::string all_lines = "1 10 100 A,1 10 101 B,1 11 101 C";
        if (unfetched) {
            all_orders = give_ann_five_more_orders();
            dbms({"sql delete from lines where order_no = 11", "sql insert into lines values (100, 1, 20, 'E')",
                  "commit"});
            all_lines = "1 10 100 A,1 10 101 B,1 20 100 E";
        }
        ASSERT_EQ(select_by_anns_number(), 0) << last_message();
        ASSERT_EQ(values_of("order_no"), unfetched ? "10,11,16,17,18,19" : "10,11");
        ASSERT_EQ(sm_tm_command("clear lines tv_only"), 0) << last_message();
        if (!unfetched) {
            ASSERT_EQ(sm_i_doccur("order_no", 2, 1), 1);
        }
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "cust", "lines"));
        EXPECT_EQ(customers() + "|" + orders() + "|" + lines_owned(), "1,2 Ann,Bea|" + all_orders + "|" + all_lines);
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// Ann deleted while the form shows her orders, which the database deletes with her, and the lines of her first order,
// which it deletes with their order, below which a new line is typed: the line would name an order no longer there, and
// the save is refused before it writes, as for a line typed below an order that the form deletes. Before, only the
// lines' key refused its INSERT, after her DELETE, in the database's words; where each statement commits as it runs,
// her DELETE stayed written.
TEST_P(CascadesTwoLevelsDown, ALineTypedBelowAnOrderThatGoesWithItsCustomerRefusesHerDeletion) {
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_EQ(values_of("line_no"), "100,101");
    sm_i_putfield("line_no", 3, "102");
    sm_i_putfield("item", 3, "N");
    ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
    EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "cust", "lines"));
    EXPECT_EQ(customers() + "|" + orders() + "|" + lines_owned(),
              "1,2 Ann,Bea|10 1 P1 2,11 1 P2 1,12 2 P1 5|1 10 100 A,1 10 101 B,1 11 101 C");
    EXPECT_EQ(values_of("order_no") + "|" + values_of("line_no"), "10,11|100,101,102");
}

// Lines with no key of their own, below the orders that the database renumbers or deletes with her, while a hook of
// hers touches her second order's line (an UPDATE that changes no value): the lines, on the form or not, still name
// orders no longer there, and the save is refused as it is without the hook. Where the hook deletes that line itself,
// it has seen to it, and her deletion goes through. Before, any change of the application's to the lines' table
// during the save let it through unasked, leaving every line naming an order no longer there.
TEST_P(CascadesTwoLevelsDown, LinesThatApplicationCodeTouchedButLeftStillRefuseTheSave) {
    const char* const touching = "sql update lines set item = item where order_no = 11";
    const struct {
        const char* what;
        bool renumbered;
        bool lines_cleared;
        const char* hook;
        int refusal;  // 0: saved
    } cases[] = {
        {"renumbered, lines on the form", true, false, touching, DM_TM_KEY_ROWS_BELOW},
        {"renumbered, lines cleared", true, true, touching, DM_TM_KEY_ROWS_BELOW},
        {"deleted, lines on the form", false, false, touching, DM_TM_ROWS_BELOW},
        {"deleted, lines cleared", false, true, touching, DM_TM_ROWS_BELOW},
        {"deleted, lines cleared, the hook deleting the line", false, true, "sql delete from lines where order_no = 11",
         0},
    };
    for (const auto& [what, renumbered, lines_cleared, statement, refusal] : cases) {
        SCOPED_TRACE(what);
        update_keys(renumbered);
        ASSERT_NO_FATAL_FAILURE(make_the_orders_and_lines_again(
            std::string("references customer (cust_id) ") + (renumbered ? "on update cascade" : "on delete cascade")));
        ASSERT_NO_FATAL_FAILURE(select_ann());
        if (lines_cleared) {
            ASSERT_EQ(sm_tm_command("clear lines tv_only"), 0) << last_message();
        }
        hear_mid_save({"cust"}, {{TM_PRE_SAVE}, {statement}});
        if (renumbered) {
            sm_i_putfield("cust_id", 1, "5");
        } else {
            ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        }
        if (refusal == 0) {
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 3));
            EXPECT_EQ(customers() + "|" + orders() + "|" + lines_owned(), "2 Bea|12 2 P1 5|");
        } else {
            EXPECT_TRUE(refused_saying("save", refusal, "cust", "lines"));
            EXPECT_EQ(orders() + "|" + lines_owned(), "10 1 P1 2,11 1 P2 1,12 2 P1 5|1 10 100 A,1 10 101 B,1 11 101 C");
        }
        unhook("cust");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// Orders whose foreign key makes them name no customer when hers is renumbered (SQLite's told to enforce it) show none
// once the save is kept: they do not take her new number, which a later save of one would write, giving it back to her.
// Where the key gives them its column's default, which the form does not know, they name another customer, and leave
// the form with the save. Before, they went on showing her old number, and a later save of one wrote it back, moving
// the order to whoever had been given that number meanwhile.
TEST_P(CommandsOnOdbcStores, OrdersThatTheDatabasePartedFromTheirRenumberedCustomerShowNoOwner) {
    const struct {
        const char* rule;
        const char* shown;   // the orders and their owners as the form shows them once the save is kept
        const char* orders;  // as the table holds them then
    } rules[] = {
        {"on update set null", "10,11|", "10  P1 2,11  P2 1,12 2 P1 5"},
        {"default 2 references customer (cust_id) on update set default", "|", "10 2 P1 2,11 2 P2 1,12 2 P1 5"},
    };
    if (GetParam() == "Sqlite") dbms({"autocommit on", "sql pragma foreign_keys = on", "autocommit off"});
    ASSERT_NO_FATAL_FAILURE(update_keys(true));
    const ScopeExit restore([] { update_keys(false); });
    int forms = 0;
    for (const auto& [rule, shown, orders_then] : rules) {
        SCOPED_TRACE(rule);
        const std::string key = std::string_view(rule).starts_with("on ") ? "references customer (cust_id) " : "";
        dbms({"sql drop table orders", "commit",
              "sql create table orders (order_no int not null primary key, cust_id int " + key + rule +
                  ", product char(6), quantity int)",
              "sql insert into orders values (10, 1, 'P1', 2)", "sql insert into orders values (11, 1, 'P2', 1)",
              "sql insert into orders values (12, 2, 'P1', 5)", "commit"});
        open_window(orders_form_showing_their_owner(), ("parted_owners" + std::to_string(++forms)).c_str());
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("cust_id", 1, "5");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(values_of("order_no") + "|" + values_of("owner"), shown);
        EXPECT_EQ(orders(), orders_then);
        // Another customer is given her old number; then her first order, where it is still shown, is changed.
        dbms({"sql insert into customer (cust_id, name) values (1, 'Cid')", "commit"});
        const bool kept = values_of("order_no") != "";
        if (kept) sm_i_putfield("quantity", 1, "9");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", kept ? 1 : 0));
        EXPECT_EQ(orders(), kept ? "10  P1 9,11  P2 1,12 2 P1 5" : orders_then);
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// An order changed in the save that renumbers her, where the database gives her orders their default customer: the
// order's UPDATE writes the customer that the database gave it, with the change, and the orders leave the form with the
// save. Before, the UPDATE wrote her old number, which the key refused, at every try, until her row was saved alone.
// Where the default is her new number, the orders stay below her, as with a cascade. Where it is no plain value, which
// is not known before the database gives it, the save is refused once, saying what to do, and goes through without the
// change.
TEST_P(CommandsOnOdbcStores, AnOrderChangedInTheSaveThatGivesItItsDefaultCustomerIsSavedWithIt) {
    enforce_the_keys();
    ASSERT_NO_FATAL_FAILURE(update_keys(true));
    const ScopeExit restore([] { update_keys(false); });
    const struct {
        const char* what;
        std::string form;
        const char* default_given;
        bool refused;  // at first
        const char* shown;
        const char* orders;
    } cases[] = {
        {"showing each order's customer", orders_form_showing_their_owner(), "2", false, "|",
         "10 2 P1 9,11 2 P2 1,12 2 P1 5"},
        {"showing her number alone", orders_form_updating_her_number(), "2", false, "|",
         "10 2 P1 9,11 2 P2 1,12 2 P1 5"},
        {"a default that is her new number", orders_form_showing_their_owner(), "5", false, "10,11|5,5",
         "10 5 P1 9,11 5 P2 1,12 2 P1 5"},
        {"a default that is no plain value", orders_form_showing_their_owner(), "(1 + 1)", true, "|",
         "10 2 P1 2,11 2 P2 1,12 2 P1 5"},
    };
    int forms = 0;
    for (const auto& [what, form, default_given, refused, shown, orders_then] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(give_the_orders_a_default_owner(default_given));
        open_window(form, "default_owner" + std::to_string(++forms));
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("cust_id", 1, "5");
        sm_i_putfield("quantity", 1, "9");
        if (refused) {
            EXPECT_TRUE(refused_saying("save", DM_TM_DEFAULT_ROWS_BELOW, "cust", "orders"));
            EXPECT_EQ(customers() + "|" + orders(), "1,2 Ann,Bea|10 1 P1 2,11 1 P2 1,12 2 P1 5");
            sm_i_putfield("quantity", 1, "2");
        }
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", refused ? 1 : 2));
        EXPECT_EQ(values_of("order_no") + "|" + values_of("owner"), shown);
        EXPECT_EQ(customers() + "|" + orders(), std::string("2,5 Bea,Ann|") + orders_then);
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// Where the application rolls back a save of her row's table view alone, the orders that the database had given their
// default customer are on the form again below her, as the database holds them again under her old number: a change of
// one is saved as an update, and the next save of her row renumbers her, and they leave the form with it. Before, they
// stayed off the form while the database held them.
TEST_P(CommandsOnOdbcStores, AfterARollbackTheOrdersThatTheDatabaseGaveTheirDefaultCustomerAreOnTheFormAgain) {
    ASSERT_NO_FATAL_FAILURE(update_keys(true));
    const ScopeExit restore([] { update_keys(false); });
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_default_owner());
    enforce_the_keys();
    open_window(orders_form_showing_their_owner(), "default_owner_rolled_back");
    ASSERT_NO_FATAL_FAILURE(select_ann());
    sm_i_putfield("cust_id", 1, "5");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save cust tv_only", 1));
    EXPECT_EQ(values_of("order_no"), "");
    dbms({"rollback"});
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
    EXPECT_EQ(
        values_of("cust_id") + "|" + values_of("order_no") + "|" + values_of("owner") + "|" + values_of("quantity"),
        "5|10,11|1,1|2,1");

    sm_i_putfield("quantity", 2, "4");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", 1));
    EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 4,12 2 P1 5");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
    EXPECT_EQ(values_of("order_no"), "");
    EXPECT_EQ(customers() + "|" + orders(), "2,5 Bea,Ann|10 2 P1 2,11 2 P2 4,12 2 P1 5");
}
// Notes below the lines, shown for the line on the form's first row, naming it by its customer's number and its own
// number, with no key to follow them, while the database renumbers or deletes her orders and their lines with her. A
// note below a line that the form does not show (a line of her other order, or her first order's second line) would
// go on naming a line no longer there: the save is refused, as for lines left naming their order. Before, the rows
// off the form were asked for one level below the orders only, and the save went through.
TEST_P(CascadesTwoLevelsDown, NotesBelowLinesThatTheDatabaseRenumbersOrDeletesRefuseTheSave) {
    dbms({"sql create table notes (note_no int not null primary key, cust_id int, line_no int)", "commit"});
    open_window(noted_lines_form(), "noted_lines");
    dbms({"sql insert into lines values (102, 1, 11, 'D')", "commit"});
    const struct {
        const char* what;
        bool deleted;  // her row deleted, else renumbered
        int line;      // whose note
        int refusal;
    } cases[] = {
        {"renumbered, a note of her other order's line", false, 102, DM_TM_KEY_ROWS_BELOW},
        {"deleted, a note of her other order's line", true, 102, DM_TM_ROWS_BELOW},
        {"deleted, a note of her first order's second line", true, 101, DM_TM_ROWS_BELOW},
        {"deleted, a note shown below her first order's first line", true, 100, DM_TM_ROWS_BELOW},
    };
    for (const auto& [what, deleted, line, refusal] : cases) {
        SCOPED_TRACE(what);
        dbms({"sql delete from notes", "sql insert into notes values (7, 1, " + std::to_string(line) + ")", "commit"});
        if (deleted) {
            ASSERT_NO_FATAL_FAILURE(select_ann());
            ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        } else {
            ASSERT_NO_FATAL_FAILURE(select_and_renumber_ann());
        }
        EXPECT_TRUE(refused_saying("save", refusal, "cust", "notes"));
        EXPECT_EQ(customers() + "|" + lines_owned(), "1,2 Ann,Bea|1 10 100 A,1 10 101 B,1 11 101 C,1 11 102 D");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// A note of a line of her first order that the form never fetched (another program added both after the form's
// selection) is asked for as a note of a line shown there: the database renumbers or deletes that line with her first
// order, and with no key of the notes' to follow it the note would name a line no longer there, so the save is refused
// before it writes. Before, only the lines on the form were asked for below the order that the form shows.
TEST_P(CascadesTwoLevelsDown, ANoteOfALineThatTheFormNeverFetchedRefusesHerDeletionOrRenumbering) {
    dbms({"sql create table notes (note_no int not null primary key, cust_id int, line_no int)", "commit"});
    open_window(noted_lines_form(), "noted_lines");
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "renumbered");
        if (deleted) {
            ASSERT_NO_FATAL_FAILURE(select_ann());
            ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        } else {
            ASSERT_NO_FATAL_FAILURE(select_and_renumber_ann());
        }
        dbms({"sql insert into lines values (103, 1, 10, 'E')", "sql insert into notes values (9, 1, 103)", "commit"});
        EXPECT_TRUE(refused_saying("save", deleted ? DM_TM_ROWS_BELOW : DM_TM_KEY_ROWS_BELOW, "cust", "notes"));
        run("global seen_notes[9]");
        EXPECT_EQ(customers() + "|" + lines_owned() + "|" +
                      rows_of("sql select note_no from notes order by note_no", {"seen_notes"}),
                  "1,2 Ann,Bea|1 10 100 A,1 10 101 B,1 10 103 E,1 11 101 C|9");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        ASSERT_NO_FATAL_FAILURE(put_the_lines_back());
        dbms({"sql delete from notes", "commit"});
    }
}

// Her orders, whose key makes them name no customer once she is deleted, are updated by the database, not deleted: the
// lines below them, which name them by her number too, go by their own key's rule for an update. Where it gives them
// the orders' new values, her deletion is saved, her orders and their lines leave the form, and the tables hold them
// under no customer; where it gives them nothing, the save is refused before it writes. Before, the lines' rule for a
// deletion was consulted: the first save was refused, and the second went through to the database's own refusal.
TEST_P(CascadesTwoLevelsDown, LinesBelowOrdersThatHerDeletionMakesNameNoneGoByTheirKeysRuleForAnUpdate) {
    const struct {
        const char* rules;
        bool saved;
    } cases[] = {{"on delete no action on update cascade", true}, {"on delete cascade on update no action", false}};
    for (const auto& [rules, saved] : cases) {
        SCOPED_TRACE(rules);
        ASSERT_NO_FATAL_FAILURE(make_the_orders_and_lines_again(
            "references customer (cust_id) on delete set null on update cascade", rules));
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        if (saved) {
            // Her first order's quantity changed: the orders, which the database keeps, would leave the form with
            // it unsaved after a save of her row alone.
            sm_i_putfield("quantity", 1, "9");
            EXPECT_TRUE(refused_saying("save cust tv_only", DM_TM_UNSAVED_ROWS_LEAVE, "cust", "orders"));
            sm_i_putfield("quantity", 1, "2");
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
            EXPECT_EQ(values_of("order_no") + "|" + values_of("line_no"), "|");
            run("global seen_lines[9]");
            EXPECT_EQ(customers() + "|" + orders() + "|" +
                          rows_of("sql select order_no from lines where cust_id is null order by order_no, line_no",
                                  {"seen_lines"}),
                      "2 Bea|10  P1 2,11  P2 1,12 2 P1 5|10,10,11");
        } else {
            EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "cust", "lines"));
            EXPECT_EQ(customers() + "|" + orders() + "|" + lines_owned(),
                      "1,2 Ann,Bea|10 1 P1 2,11 1 P2 1,12 2 P1 5|1 10 100 A,1 10 101 B,1 11 101 C");
        }
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// Notes below the lines of her other order, which the form does not show, are asked for by those lines, the rows that
// the database deletes or renumbers with her: a note of a line shown on the form, which the user deletes with her, is
// none of them, and her deletion or renumbering is saved; a note of such a line refuses it. Before, they were asked for
// by her number alone, which the note shown on the form has too, and the save was refused.
TEST_P(CascadesTwoLevelsDown, NotesOfTheLinesOfHerOtherOrderAreAskedForByThoseLines) {
    dbms({"sql create table notes (note_no int not null primary key, cust_id int, line_no int)",
          "sql insert into lines values (102, 1, 11, 'D')", "sql insert into notes values (7, 1, 100)", "commit"});
    open_window(noted_lines_form(), "noted_lines");
    const struct {
        const char* what;
        bool deleted;     // her row deleted, else renumbered
        bool other_note;  // a note of her other order's line 102 too
    } cases[] = {
        {"deleted", true, false},
        {"renumbered", false, false},
        {"deleted, with a note of her other order's line", true, true},
    };
    for (const auto& [what, deleted, other_note] : cases) {
        SCOPED_TRACE(what);
        if (other_note) dbms({"sql insert into notes values (8, 1, 102)", "commit"});
        if (deleted) {
            ASSERT_NO_FATAL_FAILURE(select_ann());
            ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        } else {
            ASSERT_NO_FATAL_FAILURE(select_and_renumber_ann());
        }
        ASSERT_EQ(values_of("note_no"), "7");
        ASSERT_EQ(sm_i_doccur("note_no", 1, 1), 1);
        run("global seen_notes[9]");
        if (other_note) {
            EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "cust", "notes"));
            EXPECT_EQ(customers() + "|" + rows_of("sql select note_no from notes order by note_no", {"seen_notes"}),
                      "1,2 Ann,Bea|7,8");
        } else {
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 2));
            EXPECT_EQ(customers() + "|" + lines_owned() + "|" +
                          rows_of("sql select note_no from notes order by note_no", {"seen_notes"}),
                      deleted ? "2 Bea||" : "2,5 Bea,Ann|5 10 100 A,5 10 101 B,5 11 101 C,5 11 102 D|");
        }
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        ASSERT_NO_FATAL_FAILURE(put_the_lines_back());
        dbms({"sql insert into lines values (102, 1, 11, 'D')", "sql delete from notes",
              "sql insert into notes values (7, 1, 100)", "commit"});
    }
}

// Lines whose key makes them name no order once the database deletes their order with her are updated, not deleted:
// the notes below them, which name them by her number and their own, go by their own key's rule for an update, on the
// form and off it, and with no key to follow it they would name no line, so her deletion is refused before it writes.
// Without notes it is saved, and the lines stay in the table under no order. Before, the notes were not looked at: the
// save went through and left them behind.
TEST_P(CascadesTwoLevelsDown, NotesBelowLinesThatHerDeletionMakesNameNoOrderRefuseTheSave) {
    dbms({"sql drop table lines", "sql delete from orders where order_no = 11", "commit",
          "sql create table lines (line_no int not null, cust_id int, order_no int, item char(6), foreign key "
          "(cust_id, order_no) references orders (cust_id, order_no) on delete set null on update cascade)",
          "sql insert into lines values (100, 1, 10, 'A')", "sql insert into lines values (101, 1, 10, 'B')",
          "sql create table notes (note_no int not null primary key, cust_id int, line_no int)", "commit"});
    open_window(noted_lines_form(), "noted_lines");
    const struct {
        const char* what;
        int line;  // whose note; none where 0
    } cases[] = {
        {"a note shown below her order's first line", 100},
        {"a note of her order's second line", 101},
        {"no note", 0},
    };
    for (const auto& [what, line] : cases) {
        SCOPED_TRACE(what);
        dbms({"sql delete from notes", "commit"});
        if (line != 0) dbms({"sql insert into notes values (7, 1, " + std::to_string(line) + ")", "commit"});
        ASSERT_EQ(select_by_anns_number(), 0) << last_message();
        ASSERT_EQ(values_of("order_no") + "|" + values_of("line_no"), "10|100,101");
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        if (line == 0) {
            ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
            EXPECT_EQ(values_of("order_no") + "|" + values_of("line_no"), "|");
            run("global seen_lines[9]");
            EXPECT_EQ(customers() + "|" + orders() + "|" +
                          rows_of("sql select line_no from lines where cust_id is null and order_no is null "
                                  "order by line_no",
                                  {"seen_lines"}),
                      "2 Bea|12 2 P1 5|100,101");
        } else {
            EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "cust", "notes"));
            EXPECT_EQ(customers() + "|" + orders() + "|" + lines_owned(),
                      "1,2 Ann,Bea|10 1 P1 2,12 2 P1 5|1 10 100 A,1 10 101 B");
        }
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// Lines whose own key to their order gives them its columns' defaults, Bea's order 12, where the database renumbers
// the order with its customer: once the save is kept, they leave the form, as orders whose key does so leave it, and a
// later save writes nothing of them. Before, they stayed below her first order showing her old number, and their next
// save was refused by the key. Where a line was changed in the same save, whose UPDATE finds it by its order's number
// on the form, the save is refused once, saying what to do, and goes through once the line is put back.
TEST_P(CascadesTwoLevelsDown, LinesThatTheDatabaseGaveTheirDefaultsBelowARenumberedOrderLeaveTheForm) {
    dbms({"sql drop table lines", "commit",
          "sql create table lines (line_no int not null, cust_id int default 2, order_no int default 12, "
          "item char(6), foreign key (cust_id, order_no) references orders (cust_id, order_no) "
          "on delete cascade on update set default)",
          "commit"});
    const auto lines = [this] {
        run("global seen_owner[9], seen_order[9], seen_line[9], seen_item[9](6)");
        return rows_of("sql select cust_id, order_no, line_no, item from lines order by item",
                       {"seen_owner", "seen_order", "seen_line", "seen_item"});
    };
    for (const bool line_changed : {false, true}) {
        SCOPED_TRACE(line_changed ? "a line changed in the same save" : "no line changed");
        ASSERT_NO_FATAL_FAILURE(put_the_lines_back());
        ASSERT_NO_FATAL_FAILURE(select_and_renumber_ann());
        if (line_changed) {
            sm_i_putfield("item", 1, "Z");
            EXPECT_TRUE(refused_saying("save", DM_TM_DEFAULT_ROWS_BELOW, "cust", "lines"));
            EXPECT_EQ(lines(), "1 10 100 A,1 10 101 B,1 11 101 C");
            sm_i_putfield("item", 1, "A");
        }
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(values_of("owner") + "|" + values_of("line_no") + " " + values_of("line_owner"), "5,5| ");
        EXPECT_EQ(orders(), "10 5 P1 2,11 5 P2 1,12 2 P1 5");
        EXPECT_EQ(lines(), "2 12 100 A,2 12 101 B,2 12 101 C");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", 0));
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }

    // Where the application rolls back a save of her row's table view alone, the lines are below her first order again,
    // as the database holds them again, and leave the form once her row is saved again.
    ASSERT_NO_FATAL_FAILURE(put_the_lines_back());
    ASSERT_NO_FATAL_FAILURE(select_and_renumber_ann());
    ASSERT_NO_FATAL_FAILURE(save_quietly("save cust tv_only", 1));
    EXPECT_EQ(values_of("line_no"), "");
    dbms({"rollback"});
    EXPECT_EQ(values_of("owner") + "|" + values_of("line_no") + " " + values_of("line_owner") + " " + values_of("item"),
              "1,1|100,101 1,1 A,B");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
    EXPECT_EQ(values_of("owner") + "|" + values_of("line_no"), "5,5|");
    EXPECT_EQ(lines(), "2 12 100 A,2 12 101 B,2 12 101 C");
}

// The same where the rows below show the key in a format of their own (a date, an amount with its symbol and
// separators): they take the new key written in their own format, and a later save of one writes it. So too where the
// application writes numbers with a decimal comma while the row's format keeps its point: they take the key as the
// database was given it.
TEST_P(CommandsOnOdbcStores, RowsBelowThatTheDatabaseRenumberedTakeTheNewKeyInTheirOwnFormat) {
    if (GetParam() == "Sqlite") dbms({"autocommit on", "sql pragma foreign_keys = on", "autocommit off"});
    ASSERT_NO_FATAL_FAILURE(update_keys(true));
    const ScopeExit restore([] { update_keys(false); });
    const ScopeExit point([] { sm_msg_set(SM_DECIMAL, "."); });
    int forms = 0;
    for (const auto& [keys, decimal] :
         {std::pair{keys_in_two_formats[0], "."}, {keys_in_two_formats[1], "."}, {keys_in_two_formats[1], ","}}) {
        SCOPED_TRACE(std::string(keys.what) + ", the application's decimal character " + decimal);
        ASSERT_EQ(sm_msg_set(SM_DECIMAL, decimal), 0);
        ASSERT_NO_FATAL_FAILURE(select_and_renumber(keys, true, "renumbered_keyed" + std::to_string(++forms)));
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(values_of("own_k"), std::string(keys.shown_below) + "," + keys.shown_below);

        sm_i_putfield("note", 1, "c");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        run("global seen_below[9], seen_note[9](10)");
        EXPECT_EQ(rows_of("sql select b.no, b.note from below b, keyed p where b.k = p.k order by b.no",
                          {"seen_below", "seen_note"}),
                  "10 c,11 b");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        dbms({"sql drop table below", "sql drop table keyed", "commit"});
    }
}

// A form whose code takes the save's commit, committing there itself or leaving the commit to the application: the
// orders that the database deleted with their customer leave the form, and those that it gave her new number show it
// and hold it in their images, once the save is kept, as where the model commits. Before, they stayed as they were:
// the deleted ones on show, the renumbered ones writing her old number back at their next save.
TEST_P(CommandsOnOdbcStores, OrdersThatTheDatabaseSawToFollowASaveWhoseCommitTheFormsCodeTook) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    open_window(orders_form_showing_their_owner(), "committed_by_the_form");
    const ScopeExit restore([] { update_keys(false); });
    const struct {
        const char* how;
        std::vector<std::string> statements;
    } commits[] = {{"committing itself", {"commit"}}, {"leaving the commit to the application", {}}};
    for (const auto& [how, statements] : commits) {
        SCOPED_TRACE(how);
        const MidSaveCode taking_the_commit{
            .events = {TM_SAVE_COMMIT}, .statements = statements, .taken = TM_SAVE_COMMIT};

        ASSERT_NO_FATAL_FAILURE(update_keys(false));
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        hear_mid_save({"cust"}, taking_the_commit);
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(values_of("order_no"), "");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", 0));
        EXPECT_EQ(orders(), "12 2 P1 5");
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());

        ASSERT_NO_FATAL_FAILURE(update_keys(true));
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("cust_id", 1, "5");
        hear_mid_save({"cust"}, taking_the_commit);
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(values_of("owner"), "5,5");
        // Another customer is given her old number; then her first order is changed.
        dbms({"sql insert into customer (cust_id, name) values (1, 'Cid')", "commit"});
        ASSERT_NO_FATAL_FAILURE(quantity_saved("9", "save", 1, "10 5 P1 9,11 5 P2 1,12 2 P1 5"));
        mid_save_code = {};
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// A form whose code takes the save's commit and leaves it to the application, or takes the whole end of the save: the
// orders that the database renumbered with their customer show what it holds once the application ends the
// transaction, her old number after its rollback, her new one after its commit. A later save of an order alone writes
// that, also where another customer has been given the number that the order no longer holds.
TEST_P(CommandsOnOdbcStores, OrdersRenumberedInASaveWhoseEndTheFormsCodeTookFollowTheApplicationsRollbackOrCommit) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    open_window(orders_form_showing_their_owner(), "ended_by_the_form");
    ASSERT_NO_FATAL_FAILURE(update_keys(true));
    const ScopeExit restore([] { update_keys(false); });
    const struct {
        const char* what;
        int taken;
        const char* ending;  // the application's
        const char* owners;  // of her orders on the form then
        const char* other;   // the number then given to another customer
        const char* orders;
    } cases[] = {
        {"its commit taken, then rolled back", TM_SAVE_COMMIT, "rollback", "1,1", "5", "10 1 P1 9,11 1 P2 1,12 2 P1 5"},
        {"its whole end taken, then committed", TM_POST_SAVE, "commit", "5,5", "1", "10 5 P1 9,11 5 P2 1,12 2 P1 5"},
    };
    for (const auto& [what, taken, ending, owners, other, orders_then] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("cust_id", 1, "5");
        hear_mid_save({"cust", "orders", "products"}, {.events = {taken}, .taken = taken});
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
        mid_save_code = {};
        dbms({ending});
        EXPECT_EQ(values_of("owner"), owners);
        dbms({"sql insert into customer (cust_id, name) values (" + std::string(other) + ", 'Cid')", "commit"});
        ASSERT_NO_FATAL_FAILURE(quantity_saved("9", "save orders", 1, orders_then));
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// Where a selection does not tie a server view's arrays into a group (synchronisation off), the orders that the
// database deleted with their customer leave the form all the same: each member's row, with the price shown beside it.
// Before, they stayed, to be changed in vain.
TEST_P(CommandsOnOdbcStores, OrdersThatTheDatabaseDeletedLeaveTheFormWhoseArraysAreNotGrouped) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    ASSERT_EQ(sm_tm_synchronization(0), 0);
    const ScopeExit restore([] { sm_tm_synchronization(1); });
    open_window(orders_form_updating_her_number(), "ungrouped");
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_EQ(sm_tm_command("clear cust tv_only"), 0) << last_message();
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
    EXPECT_EQ(
        values_of("order_no") + "|" + values_of("product") + "|" + values_of("quantity") + "|" + values_of("price"),
        "|||");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save", 0));
    EXPECT_EQ(orders(), "12 2 P1 5");
    ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
}

// The same form, her row's table view alone saved: the application's rollback shows her orders again in each array, the
// prices beside them, to be saved as any other; the next save deletes her and them again. Before, they stayed off the
// form while the database held them again.
TEST_P(CommandsOnOdbcStores, AfterARollbackTheOrdersThatTheDatabaseDeletedAreBackInArraysThatAreNotGrouped) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    ASSERT_EQ(sm_tm_synchronization(0), 0);
    const ScopeExit restore([] { sm_tm_synchronization(1); });
    open_window(orders_form_updating_her_number(), "ungrouped_rolled_back");
    ASSERT_NO_FATAL_FAILURE(her_orders_back_after_a_rollback());
}

// A customer's memo below her, one text word-wrapped over the lines of its member, which the database deletes with her:
// it leaves the form whole with the save that deleted her, and the application's rollback shows it again whole, as
// the database has it again; the next save deletes her again, and it with her. Before, the memo stayed on the form, a
// memo of nobody's, and a word-wrapped member kept every row of its table view from coming back at a rollback.
TEST_P(CommandsOnOdbcStores, AWordWrappedMemoThatTheDatabaseDeletedWithHerLeavesWholeAndComesBackAtARollback) {
    dbms(
        {"sql create table memos (cust_id int not null primary key references customer (cust_id) on delete cascade, "
         "memo varchar(30))",
         "sql insert into memos values (1, 'calls before noon on weekdays')", "commit"});
    if (GetParam() == "Sqlite") dbms({"autocommit on", "sql pragma foreign_keys = on", "autocommit off"});
    // Her number and name, as on the orders form, over her memo alone.
    const std::string customer = orders_form.substr(0, orders_form.find("[[field]]\nname = \"order_no\""));
    open_window(std::string(customer) +
                    "[[field]]\nname = \"memo\"\nline = 4\ncolumn = 0\nlength = 10\nmax_occurrences = 3\n"
                    "word_wrap = true\ncolumn_name = \"memo\"\nuse_in_select = true\nuse_in_update = true\n"
                    "[[field]]\nname = \"memo_link\"\ntype = \"link\"\nline = 9\ncolumn = 0\nlength = 1\n"
                    "parent = \"cust\"\nchild = \"memos\"\nlink_type = \"PV_LNK_SEQUENTIAL\"\n"
                    "relations = [\"cust_id cust_id join\"]\n"
                    "[[table_view]]\nname = \"cust\"\nmembers = [\"cust_id\", \"name\"]\ntable = \"customer\"\n"
                    "primary_key = [\"cust_id\"]\nupdatable = true\n"
                    "[[table_view]]\nname = \"memos\"\nmembers = [\"memo\"]\ntable = \"memos\"\n"
                    "primary_key = [\"cust_id\"]\nupdatable = true\n",
                "memo_below");
    const auto memo = [] {
        std::array<char, 64> text{};
        sm_n_ww_read("memo", text.data(), static_cast<int>(text.size()), 0);
        return std::string(text.data());
    };
    const auto memos = [this] {
        run("global seen_memo[9](30)");
        return rows_of("sql select memo from memos", {"seen_memo"});
    };
    ASSERT_EQ(select_by_anns_number(), 0) << last_message();
    ASSERT_EQ(memo(), "calls before noon on weekdays");
    ASSERT_NO_FATAL_FAILURE(save_her_deletion_alone());
    EXPECT_EQ(memo(), "");
    EXPECT_EQ(sm_n_num_occurs("memo"), 0);
    dbms({"rollback"});
    EXPECT_EQ(memos(), "calls before noon on weekdays");
    EXPECT_EQ(memo(), "calls before noon on weekdays");

    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
    EXPECT_EQ(customers() + "|" + memos(), "2 Bea|");
    EXPECT_EQ(memo(), "");
}

// The form's code refuses the save at one event of one table view.
struct Refusal {
    std::string table_view;
    int event = 0;
} refusal;
int refusing_hook(int event) {
    return event == refusal.event && sm_tm_pinquire(TM_TV_NAME) == refusal.table_view ? TM_FAILURE : TM_PROCEED;
}

// A whole save that deleted her, whose end the form's code took at one table view only: the model commits it at the
// others, and her orders, which the database deleted with her, stay gone whatever the application sends then.
TEST_P(CommandsOnOdbcStores, AWholeSaveWhoseEndTheFormsCodeTookAtOneTableViewIsCommittedWithTheOrdersGone) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    open_window(orders_form_updating_her_number(), "whole_save_ended_at_one_table_view");
    const auto shown = [] { return values_of("order_no") + "|" + values_of("product") + "|" + values_of("quantity"); };
    for (const char* taking : {"cust", "orders"}) {
        for (const char* ending : {"rollback", "commit"}) {
            SCOPED_TRACE(std::string(taking) + ", then " + ending);
            ASSERT_NO_FATAL_FAILURE(select_ann());
            ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
            hear_mid_save({taking}, {.events = {TM_POST_SAVE}, .taken = TM_POST_SAVE});
            ASSERT_NO_FATAL_FAILURE(save_quietly("save", 1));
            mid_save_code = {};
            dbms({ending});
            EXPECT_EQ(customers() + "|" + orders(), "2 Bea|12 2 P1 5");
            EXPECT_EQ(shown(), "||");
            ASSERT_NO_FATAL_FAILURE(save_quietly("save", 0));
            ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        }
    }
}

// Her second order changed (and a third put in) and saved, then her row's table view alone saved, deleting her: the
// application's rollback undoes both saves, and her orders come back as the form showed them, to be written again as
// the first save wrote them. Before, they came back as saved already: the next save wrote none of them, while counting
// a deleted row that was not there.
TEST_P(CommandsOnOdbcStores, AfterARollbackOfTwoSavesTheOrdersThatTheDatabaseDeletedAreWrittenAgain) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    open_window(orders_form_updating_her_number(), "two_saves_rolled_back");
    const auto shown = [] { return values_of("order_no") + "|" + values_of("product") + "|" + values_of("quantity"); };
    for (const bool new_order : {false, true}) {
        SCOPED_TRACE(new_order ? "updated and inserted" : "updated");
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("quantity", 2, "4");
        if (new_order) put_new_order_13();
        const int written = new_order ? 2 : 1;
        ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", written));
        ASSERT_NO_FATAL_FAILURE(save_her_deletion_alone());
        EXPECT_EQ(shown(), "||");
        dbms({"rollback"});
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
        EXPECT_EQ(shown(), new_order ? "10,11,13|P1,P2,P2|2,4,3" : "10,11|P1,P2|2,4");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", written));
        EXPECT_EQ(orders(), new_order ? "10 1 P1 2,11 1 P2 4,12 2 P1 5,13 1 P2 3" : "10 1 P1 2,11 1 P2 4,12 2 P1 5");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(customers() + "|" + orders(), "2 Bea|12 2 P1 5");
        EXPECT_EQ(shown(), "||");
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// A save that deleted her, refused by the form's code after her DELETE ran: the orders that the database deleted with
// her stay on the form, and the corrected save deletes them with her. A save of her row's table view that deleted her,
// followed by a refused save whose rollback takes it back: her orders come back.
TEST_P(CommandsOnOdbcStores, ASaveRefusedAfterHerDeleteLeavesTheOrdersThatTheDatabaseDeletedWithHerOnTheForm) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    open_window(orders_form_updating_her_number(), "refused_after_her_delete");
    hook({"cust", "orders", "products"}, "refusing_hook", refusing_hook);
    const ScopeExit no_refusal([] { refusal = {}; });
    const auto shown = [] { return values_of("order_no") + "|" + values_of("product") + "|" + values_of("quantity"); };
    for (const char* command : {"save", "save cust"}) {
        SCOPED_TRACE(command);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        refusal = {"products", TM_SAVE_ENDING};
        EXPECT_EQ(sm_tm_command(command), -1);
        refusal = {};
        EXPECT_EQ(customers() + "|" + orders(), "1,2 Ann,Bea|10 1 P1 2,11 1 P2 1,12 2 P1 5");
        EXPECT_EQ(shown(), "10,11|P1,P2|2,1");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(customers() + "|" + orders(), "2 Bea|12 2 P1 5");
        EXPECT_EQ(shown(), "||");
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_NO_FATAL_FAILURE(save_her_deletion_alone());
    sm_i_putfield("cust_id", 1, "3");
    sm_i_putfield("name", 1, "Cy");
    refusal = {"cust", TM_INSERT};
    EXPECT_EQ(sm_tm_command("save cust"), -1);
    EXPECT_EQ(customers() + "|" + orders(), "1,2 Ann,Bea|10 1 P1 2,11 1 P2 1,12 2 P1 5");
    EXPECT_EQ(shown(), "10,11|P1,P2|2,1");
}

// The same one level further down: a new line of her first order saved, then her deletion saved alone, the database
// deleting her orders and their lines with her. After the application's rollback the line is on the form again, to be
// inserted again. Before, it came back as saved already, and no save wrote it.
TEST_P(CommandsOnOdbcStores, AfterARollbackOfTwoSavesTheLinesThatTheDatabaseDeletedAreWrittenAgain) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    dbms(
        {"sql create table lines (line_no int not null, order_no int not null references orders (order_no) "
         "on delete cascade, item char(6), primary key (order_no, line_no))",
         "commit"});
    open_window(order_lines_form("\"order_no\", \"line_no\"") + orders_form_updating_her_number(), "lines_twice");
    ASSERT_NO_FATAL_FAILURE(put_lines_below_two_orders());
    sm_i_putfield("line_no", 3, "102");
    sm_i_putfield("item", 3, "D");
    ASSERT_NO_FATAL_FAILURE(save_quietly("save lines", 1));
    ASSERT_NO_FATAL_FAILURE(save_her_deletion_alone());
    EXPECT_EQ(values_of("line_no"), "");
    dbms({"rollback"});
    EXPECT_EQ(lines_by_order(), "10 100 A,10 101 B,11 101 C");
    EXPECT_EQ(values_of("order_no") + "|" + values_of("line_no") + " " + values_of("item"), "10,11|100,101,102 A,B,D");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save lines", 1));
    EXPECT_EQ(lines_by_order(), "10 100 A,10 101 B,10 102 D,11 101 C");
}

// A new order saved, then her deletion saved alone, the database deleting her orders with her, both then taken back by
// the application's rollback or by that of a refused save: her orders come back as the form held them, the new one to
// be inserted again. One that the form deleted in between stays deleted, and where the database holds it, the next
// save deletes it.
TEST_P(CommandsOnOdbcStores, AnOrderThatASaveInsertedComesBackToBeInsertedAgainAfterEitherRollback) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    open_window(orders_form_updating_her_number(), "inserted_then_rolled_back");
    hook({"cust", "orders", "products"}, "refusing_hook", refusing_hook);
    const ScopeExit no_refusal([] { refusal = {}; });
    const auto shown = [] { return values_of("order_no") + "|" + values_of("product") + "|" + values_of("quantity"); };
    const struct {
        const char* what;
        bool refused;
        int deleted;  // the row that the form deletes before her deletion is saved; 0: none
        const char* shown;
        int written;
        const char* orders_then;
    } cases[] = {
        {"the new one deleted, rolled back", false, 3, "10,11|P1,P2|2,4", 1, "10 1 P1 2,11 1 P2 4,12 2 P1 5"},
        {"the first deleted, rolled back", false, 1, "11,13|P2,P2|4,3", 3, "11 1 P2 4,12 2 P1 5,13 1 P2 3"},
        {"refused", true, 0, "10,11,13|P1,P2,P2|2,4,3", 2, "10 1 P1 2,11 1 P2 4,12 2 P1 5,13 1 P2 3"},
        {"the new one deleted, refused", true, 3, "10,11|P1,P2|2,4", 1, "10 1 P1 2,11 1 P2 4,12 2 P1 5"},
    };
    for (const auto& [what, refused, deleted, shown_then, written, orders_then] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("quantity", 2, "4");
        put_new_order_13();
        ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 2));
        if (deleted != 0) {
            ASSERT_EQ(sm_i_doccur("order_no", deleted, 1), 1);
        }
        ASSERT_NO_FATAL_FAILURE(save_her_deletion_alone());
        EXPECT_EQ(shown(), "||");
        if (refused) {
            sm_i_putfield("cust_id", 1, "3");
            refusal = {"cust", TM_INSERT};
            EXPECT_EQ(sm_tm_command("save cust"), -1);
            refusal = {};
            sm_i_putfield("cust_id", 1, "1");
        } else {
            dbms({"rollback"});
        }
        EXPECT_EQ(orders(), "10 1 P1 2,11 1 P2 1,12 2 P1 5");
        EXPECT_EQ(shown(), shown_then);
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", written));
        EXPECT_EQ(orders(), orders_then);
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// Orders whose arrays a selection ties into a group but one, which says it is not synchronised: the orders that the
// database deleted with their customer leave that array too, and a rollback puts them back in it. Before, it kept them
// while every other array dropped them.
TEST_P(CommandsOnOdbcStores, OrdersThatTheDatabaseDeletedLeaveTheArrayThatTheirGroupDoesNotTie) {
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_kept_cascading_key());
    std::string form = orders_form_updating_her_number();
    const std::string members = R"(members = ["order_no", "product", "quantity"])";
    form.replace(form.find(members), members.size(), R"(members = ["order_no", "product", "quantity", "ordered"])");
    open_window(
        "[[field]]\nname = \"ordered\"\nline = 2\ncolumn = 30\nlength = 6\nmax_occurrences = 6\n"
        "column_name = \"quantity\"\nuse_in_select = true\nsynchronization = false\n" +
            form,
        "partly_grouped");
    const auto shown = [] {
        return values_of("order_no") + "|" + values_of("quantity") + "|" + values_of("ordered") + "|" +
               values_of("price");
    };
    ASSERT_NO_FATAL_FAILURE(select_ann());
    EXPECT_EQ(shown(), "10,11|2,1|2,1|3,7");
    ASSERT_NO_FATAL_FAILURE(save_her_deletion_alone());
    EXPECT_EQ(shown(), "|||");
    dbms({"rollback"});
    EXPECT_EQ(shown(), "10,11|2,1|2,1|3,7");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
    EXPECT_EQ(shown(), "|||");
}

// Her payments, below her beside her orders, shown on the rows of her first order's lines: the form ties the payments'
// arrays and the lines' into one group, which scrolls them together. Where `synchronisation` is on, the group holds
// only the lines' item and the payments' members, which say that they are not synchronised: a selection groups the
// lines' number by itself.
std::string payments_on_the_lines_rows(bool synchronisation) {
    const std::string own = synchronisation ? "synchronization = false\n" : "";
    std::string lines = order_lines_form("\"order_no\", \"line_no\"");
    const std::string item = "name = \"item\"\n";
    lines.insert(lines.find(item) + item.size(), own);
    const auto member = [&](const std::string& name, int column, const std::string& uses) {
        return "[[field]]\nname = \"" + name + "\"\nline = 10\ncolumn = " + std::to_string(column) +
               "\nlength = 4\nmax_occurrences = 3\ncolumn_name = \"" + name + "\"\n" + uses + own;
    };
    return member("pay_no", 20, "use_in_select = true\nuse_in_insert = true\n") +
           member("amount", 26, "use_in_select = true\nuse_in_insert = true\nuse_in_update = true\n") +
           "[[field]]\nname = \"pay_link\"\ntype = \"link\"\nline = 9\ncolumn = 8\nlength = 1\nparent = \"cust\"\n"
           "child = \"payments\"\nlink_type = \"PV_LNK_SEQUENTIAL\"\nrelations = [\"cust_id cust_id join\"]\n"
           "[[table_view]]\nname = \"payments\"\nmembers = [\"pay_no\", \"amount\"]\ntable = \"payments\"\n"
           "primary_key = [\"pay_no\"]\nupdatable = true\n"
           "[[sync]]\nmembers = [" +
           (synchronisation ? "" : "\"line_no\", ") + "\"item\", \"pay_no\", \"amount\"]\n" + lines +
           std::string(orders_form);
}

// Order 10 deleted while the form shows its lines, which the database deletes with it (SQLite told to enforce the
// key), on the rows of her payments, whose arrays scroll in one group with the lines'. The lines that leave the form
// take the payments on their rows off the form with them, none of which is deleted: the database keeps them. The
// payment left on the form is its own row, which a change updates. A payment changed on a row that leaves is written
// first by a whole save; a save of the orders alone would take it off the form unsaved, and is refused before it
// writes, the form left as it was. After a save of the orders alone, the application's rollback puts the lines back,
// and the payments on their rows as they were. KDB, without foreign keys, refuses the save for the lines and leaves
// the payments alone. Before, a later save deleted the payments that left the form, or, where the group moved their
// arrays unheard, updated the one left on the form from the image of the first; and a save of the orders alone went
// through, the changed payment's amount lost at the application's commit without a word.
TEST_P(CommandsKeepingTheNewMode, PaymentsThatLeaveTheFormWithLinesTheDatabaseDeletedAreNotDeletedNorWrittenOver) {
    const bool kdb = GetParam() == "Kdb";
    ASSERT_NO_FATAL_FAILURE(give_the_orders_a_cascading_key());
    if (GetParam() == "Sqlite") dbms({"autocommit on", "sql pragma foreign_keys = on", "autocommit off"});
    dbms({kdb ? "sql create table lines (line_no int not null, order_no int not null, item char(6))"
              : "sql create table lines (line_no int not null, order_no int not null references orders (order_no) "
                "on delete cascade, item char(6), primary key (order_no, line_no))",
          std::string("sql create table payments (pay_no int not null") + (kdb ? "" : " primary key") +
              ", cust_id int, amount int)",
          "commit"});
    const auto payments = [this] {
        run("global seen_pay[9], seen_amount[9]");
        return rows_of("sql select pay_no, amount from payments order by pay_no", {"seen_pay", "seen_amount"});
    };
    const auto shown = [] { return values_of("line_no") + "|" + values_of("pay_no") + "|" + values_of("amount"); };
    const struct {
        const char* what;
        int changed;       // the payment's row given 25
        const char* save;  // that deletes order 10
        int written;       // 0: refused
        const char* then;  // what the application does after it
        const char* payments;
        const char* shown;
        const char* saved;  // the payments once the first on the form is given 45 and saved
    } cases[] = {
        {"a whole save", 1, "save", 2, "commit", "500 25,501 30,502 40", "|502|40", "500 25,501 30,502 45"},
        {"the orders saved alone", 1, "save orders", 0, "commit", "500 20,501 30,502 40",
         "100,101|500,501,502|25,30,40", "500 45,501 30,502 40"},
        {"the orders saved alone, the payment left changed", 3, "save orders", 1, "commit", "500 20,501 30,502 40",
         "|502|25", "500 20,501 30,502 45"},
        {"the orders saved alone and rolled back", 3, "save orders", 1, "rollback", "500 20,501 30,502 40",
         "100,101|500,501,502|20,30,25", "500 45,501 30,502 25"},
    };
    int forms = 0;
    for (const bool synchronisation : {false, true}) {
        SCOPED_TRACE(synchronisation ? "synchronisation on" : "synchronisation off");
        ASSERT_EQ(sm_tm_synchronization(synchronisation ? 1 : 0), synchronisation ? 1 : 0);
        const ScopeExit restore([] { sm_tm_synchronization(1); });
        for (const auto& [what, changed, save, written, then, payments_then, shown_then, saved] : cases) {
            SCOPED_TRACE(what);
            open_window(payments_on_the_lines_rows(synchronisation), ("paid" + std::to_string(++forms)).c_str());
            dbms({"sql delete from payments", "sql insert into payments values (500, 1, 20)",
                  "sql insert into payments values (501, 1, 30)", "sql insert into payments values (502, 1, 40)"});
            ASSERT_NO_FATAL_FAILURE(put_lines_below_two_orders());
            EXPECT_EQ(shown(), "100,101|500,501,502|20,30,40");
            sm_i_putfield("amount", changed, "25");
            const std::string changed_shown =
                changed == 1 ? "100,101|500,501,502|25,30,40" : "100,101|500,501,502|20,30,25";
            ASSERT_EQ(sm_i_doccur("order_no", 1, 1), 1);
            if (kdb || written == 0) {
                EXPECT_TRUE(refused_saying(save, kdb ? DM_TM_ROWS_BELOW : DM_TM_UNSAVED_ROWS_LEAVE, "orders",
                                           kdb ? "lines" : "payments", "commit"));
                EXPECT_EQ(orders() + "|" + lines_by_order(),
                          "10 1 P1 2,11 1 P2 1,12 2 P1 5|10 100 A,10 101 B,11 101 C");
                EXPECT_EQ(payments(), "500 20,501 30,502 40");
                EXPECT_EQ(shown(), changed_shown);
                ASSERT_NO_FATAL_FAILURE(save_and_commit("save payments", 1));
                EXPECT_EQ(payments(), changed == 1 ? "500 25,501 30,502 40" : "500 20,501 30,502 25");
            } else {
                ASSERT_NO_FATAL_FAILURE(save_quietly(save, written));
                dbms({then});
                EXPECT_EQ(payments(), payments_then);
                EXPECT_EQ(shown(), shown_then);
                sm_i_putfield("amount", 1, "45");
                ASSERT_NO_FATAL_FAILURE(save_and_commit("save payments", std::string(then) == "rollback" ? 2 : 1));
                EXPECT_EQ(payments(), saved);
            }
            ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        }
    }
}

// A form that ties the orders' arrays and their lines' into one scrolling ring, or the lines' and the products' price
// beside the orders: a line deleted from the form takes the order or the product on its row off the form with it,
// and a save would go on to delete rows that the user did not delete, from images that no longer tell which rows
// changed. Such a form is refused at its first selection, as a server view
// that cannot be brought in line with its table views is, whether the manager groups the arrays or not. Before, with
// both lines deleted, both orders left the form too, and the save failed with "Exactly one row was expected.".
TEST_P(CommandsOnDatabases, AFormThatScrollsOrdersAndTheirLinesInOneRingIsRefused) {
    dbms({"sql create table lines (line_no int not null, order_no int not null, item char(6))", "commit"});
    const ScopeExit restore([] { sm_tm_synchronization(1); });
    int forms = 0;
    const struct {
        const char* ring;
        const char* named;
    } cases[] = {
        {R"("order_no", "product", "quantity", "line_no", "item")", "orders"},
        // The products' price, beside the orders in their server view: deleting a line took its product's row with
        // it, and the next save deleted the product.
        {R"("price", "line_no", "item")", "products"},
    };
    for (const auto& [ring, named] : cases) {
        for (const int synchronisation : {0, 1}) {
            SCOPED_TRACE(std::string(ring) + (synchronisation ? ", synchronisation on" : ", synchronisation off"));
            ASSERT_EQ(sm_tm_synchronization(synchronisation), synchronisation);
            open_window(order_lines_form() + "[[sync]]\nmembers = [" + ring + "]\n" + orders_form_keeping_prices(false),
                        ("ringed_lines" + std::to_string(++forms)).c_str());
            messages.clear();
            EXPECT_NE(select_by_anns_number(), 0);
            EXPECT_THAT(messages, testing::ElementsAre(std::string(sm_msg_get(DM_TM_SYNCH_SV)) + ": " + named));
            EXPECT_EQ(values_of("order_no") + "|" + values_of("line_no"), "|");
        }
    }
}

// Where the application rolls back a save of her row's table view alone that renumbered her, and then one that deleted
// her, her orders and their lines, which the database deleted with her, are on the form again with what the database
// did to them in the first save undone: they show and hold her old number, as the database does again. A change of an
// order and of a line is then saved as their updates, and the next save deletes her and them again.
TEST_P(CascadesTwoLevelsDown, AfterARollbackTheRowsDeletedBelowARenumberedRowShowItsOldNumberAgain) {
    ASSERT_NO_FATAL_FAILURE(select_and_renumber_ann());
    ASSERT_NO_FATAL_FAILURE(save_quietly("save cust tv_only", 1));
    EXPECT_EQ(owners_shown_and_kept(), "5,5 5,5|5,5 5,5");
    ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
    ASSERT_NO_FATAL_FAILURE(save_quietly("save cust tv_only", 1));
    EXPECT_EQ(values_of("order_no") + "|" + values_of("line_no"), "|");
    dbms({"rollback"});
    EXPECT_EQ(lines_owned(), "1 10 100 A,1 10 101 B,1 11 101 C");
    EXPECT_EQ(values_of("order_no") + "|" + values_of("line_no"), "10,11|100,101");
    EXPECT_EQ(owners_shown_and_kept(), "1,1 1,1|1,1 1,1");

    sm_i_putfield("quantity", 1, "9");
    sm_i_putfield("item", 1, "Z");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", 2));
    EXPECT_EQ(orders() + "|" + lines_owned(), "10 1 P1 9,11 1 P2 1,12 2 P1 5|1 10 100 Z,1 10 101 B,1 11 101 C");
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
    EXPECT_EQ(customers() + "|" + orders() + "|" + lines_owned(), "2 Bea|12 2 P1 5|");
}

// Where the database describes the lines' key to their orders as following a renumbering but does not (its check is
// off, as a source may describe a rule that it does not enforce), while it does renumber her orders, the lines still
// name their orders by her old number once her row's statement ran: the save is refused and rolled back, as it is for
// orders that the database left naming her old number, and the form keeps her new number to be saved once the lines
// are seen to. Before, the save went through, and the form showed the lines under her new number while the database
// held them under her old one.
TEST_P(CascadesTwoLevelsDown, LinesThatTheDatabaseLeftUnderTheOldNumberRefuseTheSave) {
    if (GetParam() == "Sqlite") {
        dbms({"autocommit on", "sql pragma foreign_keys = off", "autocommit off",
              "sql create trigger her_orders after update of cust_id on customer begin update orders set cust_id = "
              "new.cust_id where cust_id = old.cust_id; end",
              "commit"});
    } else {
        dbms({"sql alter table orders disable trigger all", "commit"});
    }
    for (const char* const command : {"save", "save cust tv_only"}) {
        SCOPED_TRACE(command);
        ASSERT_NO_FATAL_FAILURE(select_and_renumber_ann());
        EXPECT_TRUE(refused_saying(command, DM_TM_KEY_ROWS_BELOW, "cust", "lines"));
        EXPECT_EQ(customers() + "|" + orders() + "|" + lines_owned(),
                  "1,2 Ann,Bea|10 1 P1 2,11 1 P2 1,12 2 P1 5|1 10 100 A,1 10 101 B,1 11 101 C");
        EXPECT_EQ(owners_shown_and_kept(), "1,1 1,1|1,1 1,1");
        EXPECT_EQ(values_of("cust_id"), "5");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// Where the database deletes her orders with her but leaves their lines, whose key to their order it describes as
// deleting them with it or making them name none (its check is off, as a source may describe a rule that it does not
// enforce), the lines still name her first order once her row's statement ran: her deletion is refused and rolled back,
// as it is where the orders are left naming her. Before, below her orders nothing was asked again after the statement,
// and the save went through with the lines naming an order no longer there.
TEST_P(CascadesTwoLevelsDown, LinesThatTheDatabaseLeftBelowHerDeletedOrdersRefuseHerDeletion) {
    const bool sqlite = GetParam() == "Sqlite";
    if (sqlite) {
        dbms({"autocommit on", "sql pragma foreign_keys = off", "autocommit off",
              "sql create trigger her_orders after delete on customer begin delete from orders where cust_id = "
              "old.cust_id; end",
              "commit"});
    }
    for (const char* const rule : {"on delete cascade", "on delete set null"}) {
        SCOPED_TRACE(rule);
        ASSERT_NO_FATAL_FAILURE(
            make_the_orders_and_lines_again("references customer (cust_id) on delete cascade", rule));
        if (!sqlite) dbms({"sql alter table orders disable trigger all", "commit"});
        ASSERT_NO_FATAL_FAILURE(select_ann());
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        EXPECT_TRUE(refused_saying("save", DM_TM_ROWS_BELOW, "cust", "lines"));
        EXPECT_EQ(customers() + "|" + orders() + "|" + lines_owned(),
                  "1,2 Ann,Bea|10 1 P1 2,11 1 P2 1,12 2 P1 5|1 10 100 A,1 10 101 B,1 11 101 C");
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    }
}

// An order added below a renumbered customer is inserted under her new number, where the database gives her orders
// that number (a cascade) or its column's default: in the save that renumbers her, or after the application rolled
// back a save of her row alone that did, which shows her orders again where the database gave them the default, the
// new one after them; also where the orders are saved alone after that save, before its commit. Before, the order's
// INSERT named her by her old number, which the orders' key refused.
TEST_P(CommandsOnOdbcStores, AnOrderAddedBelowARenumberedCustomerIsInsertedUnderHerNewNumber) {
    ASSERT_NO_FATAL_FAILURE(update_keys(true));
    const ScopeExit restore([] { update_keys(false); });
    enum class Then : std::uint8_t { saved_with_her, her_save_rolled_back, saved_alone };
    const std::string cascaded = "10 5 P1 2,11 5 P2 1,12 2 P1 5,13 5 P2 3";
    const std::string defaulted = "10 2 P1 2,11 2 P2 1,12 2 P1 5,13 5 P2 3";
    const struct {
        const char* what;
        bool defaults;
        Then then;
        int row;             // where the user types the new order
        const char* shown;   // the orders on the form before the last save
        const char* left;    // and after it
        std::string orders;  // in the table then
    } cases[] = {
        {"cascading, in the same save", false, Then::saved_with_her, 3, "10,11,13", "10,11,13", cascaded},
        {"cascading, after a rollback", false, Then::her_save_rolled_back, 3, "10,11,13", "10,11,13", cascaded},
        {"cascading, saved alone", false, Then::saved_alone, 3, "10,11,13", "10,11,13", cascaded},
        {"defaults, in the same save", true, Then::saved_with_her, 3, "10,11,13", "13", defaulted},
        {"defaults, after a rollback", true, Then::her_save_rolled_back, 1, "10,11,13", "13", defaulted},
        {"defaults, saved alone", true, Then::saved_alone, 1, "13", "13", defaulted},
    };
    enforce_the_keys();
    int forms = 0;
    for (const auto& [what, defaults, then, row, shown, left, orders_then] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(open_and_renumber_ann(defaults, "new_order_below" + std::to_string(++forms)));
        if (then != Then::saved_with_her) {
            ASSERT_NO_FATAL_FAILURE(save_quietly("save cust tv_only", 1));
        }
        type_order_13(row);
        if (then == Then::her_save_rolled_back) dbms({"rollback"});
        EXPECT_EQ(values_of("order_no"), shown);
        ASSERT_NO_FATAL_FAILURE(
            save_and_commit(then == Then::saved_alone ? "save orders" : "save", then == Then::saved_alone ? 1 : 2));
        EXPECT_EQ(values_of("order_no"), left);
        EXPECT_EQ(customers() + "|" + orders(), "2,5 Bea,Ann|" + orders_then);
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// After the application rolled back a save of her row alone that renumbered her, an order added below her and saved
// alone is inserted under her old number, which the database holds again, whether it had given her orders her new
// number or their column's default. Before the rollback gave the link its old value back, the order named a customer
// that is not there.
TEST_P(CommandsOnOdbcStores, AnOrderSavedAloneAfterHerRenumberingWasRolledBackGoesUnderHerOldNumber) {
    ASSERT_NO_FATAL_FAILURE(update_keys(true));
    const ScopeExit restore([] { update_keys(false); });
    enforce_the_keys();
    int forms = 0;
    for (const bool defaults : {false, true}) {
        SCOPED_TRACE(defaults ? "defaults" : "cascading");
        ASSERT_NO_FATAL_FAILURE(open_and_renumber_ann(defaults, "rolled_back_then_alone" + std::to_string(++forms)));
        ASSERT_NO_FATAL_FAILURE(save_quietly("save cust tv_only", 1));
        dbms({"rollback"});
        EXPECT_EQ(values_of("order_no"), "10,11");
        type_order_13(3);
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", 1));
        EXPECT_EQ(customers() + "|" + orders(), "1,2 Ann,Bea|10 1 P1 2,11 1 P2 1,12 2 P1 5,13 1 P2 3");
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
    }
}

// The orders form whose products' prices, beside the orders in one server view, are kept too: their UPDATEs and
// INSERTs write them. Their array is tied into the orders' group, or said not to be synchronised.
std::string orders_form_keeping_prices(bool price_outside_the_group) {
    std::string form = orders_form_updating_her_number();
    const std::string price = "column_name = \"price\"\nuse_in_select = true\n";
    form.replace(form.find(price), price.size(),
                 price + "use_in_update = true\nuse_in_insert = true\n" +
                     (price_outside_the_group ? "synchronization = false\n" : ""));
    const std::string products = "name = \"products\"\nmembers = [\"price\"]\ntable = \"products\"\n";
    form.replace(form.find(products), products.size(), products + "primary_key = [\"code\"]\nupdatable = true\n");
    return form;
}

// Where the products' prices are kept beside the orders, the orders that the database deleted with their customer take
// their products' rows off the form with them, none of which is to be deleted: the database keeps the products. After
// the application's rollback of her deletion, saved alone, they come back with the orders as fetched rows, and a
// change of a quantity and of a price is saved as their two updates. After her deletion is committed, a new customer's
// order of a new product typed where they stood is saved as new, its product inserted. Before, a later save deleted
// the products of her orders, or, where their array was not in the orders' group, took the new product for one of
// them and found no row to update.
TEST_P(CommandsOnOdbcStores, ProductsBesideTheOrdersThatTheDatabaseDeletedLeaveWithThemAndAreNotDeleted) {
    on_both_price_forms("prices_kept", [&] {
        ASSERT_NO_FATAL_FAILURE(save_her_deletion_alone());
        dbms({"rollback"});
        EXPECT_EQ(her_orders_shown(), "10,11|P1,P2|2,1|3,7");
        sm_i_putfield("quantity", 1, "4");
        sm_i_putfield("price", 2, "8");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", 2));
        EXPECT_EQ(orders() + "|" + prices(), "10 1 P1 4,11 1 P2 1,12 2 P1 5|P1,P2 3,8");

        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
        EXPECT_EQ(her_orders_shown(), "|||");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save", 0));
        type_cid_with_an_order("13", "P3", "1");
        sm_i_putfield("price", 1, "9");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 3));
        EXPECT_EQ(customers() + "|" + prices(), "2,3 Bea,Cid|P1,P2,P3 3,8,9");
    });
}

// A price and a quantity saved, then her deletion saved alone, both taken back by the application's rollback: her
// orders and their products' rows come back as the form held them, each with the image that the first save kept, so
// the next save writes both again. Before, the product's row came back with the image of what the first save wrote,
// and the price was taken as saved: the database kept the old one while the save said it was done.
TEST_P(CommandsOnOdbcStores, APriceSavedBeforeHerDeletionIsWrittenAgainAfterTheRollbackOfBoth) {
    on_both_price_forms("prices_saved_before", [&] {
        sm_i_putfield("price", 2, "8");
        sm_i_putfield("quantity", 1, "4");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 2));
        ASSERT_NO_FATAL_FAILURE(save_her_deletion_alone());
        dbms({"rollback"});
        EXPECT_EQ(her_orders_shown(), "10,11|P1,P2|4,1|3,8");
        EXPECT_EQ(orders() + "|" + prices(), "10 1 P1 2,11 1 P2 1,12 2 P1 5|P1,P2 3,7");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", 2));
        EXPECT_EQ(orders() + "|" + prices(), "10 1 P1 4,11 1 P2 1,12 2 P1 5|P1,P2 3,8");
    });
}

// A price changed beside her orders, then her deletion saved alone, the database deleting her orders with her: the
// product's row would leave the form with them, its change unsaved, which the application's commit would lose. The
// save is refused before it writes, and the form keeps every change; a whole save then writes the price and deletes
// her. Before, the save of her row alone went through, and the price was lost at the commit without a word.
TEST_P(CommandsOnOdbcStores, AChangedPriceBesideOrdersThatTheDatabaseDeletesRefusesASaveOfHerRowAlone) {
    on_both_price_forms("price_unsaved", [&] {
        sm_i_putfield("price", 1, "8");
        ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
        EXPECT_TRUE(refused_saying("save cust tv_only", DM_TM_UNSAVED_ROWS_LEAVE, "cust", "products", "commit"));
        EXPECT_EQ(customers() + "|" + orders() + "|" + prices(), "1,2 Ann,Bea|10 1 P1 2,11 1 P2 1,12 2 P1 5|P1,P2 3,7");
        EXPECT_EQ(her_orders_shown(), "10,11|P1,P2|2,1|8,7");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 2));
        EXPECT_EQ(customers() + "|" + orders() + "|" + prices(), "2 Bea|12 2 P1 5|P1,P2 8,7");
        EXPECT_EQ(her_orders_shown(), "|||");
    });
}

// A price saved on the first connection, whose commit waits, and her deletion saved alone on a second, which does not
// wait for it (the price is in no row of hers): the database deletes her orders with her, and the form drops them with
// the prices beside them. Where both connections roll back, in either order, the orders come back with the price that
// the table holds again, and the first save's change is written again; where her deletion is committed, the price stays
// as the table holds it. Before, the price came back as saved, and no save wrote it.
TEST_P(CommandsWithDeferredKeys, APriceSavedOnAnotherConnectionBesideHerOrdersIsWrittenAgainAfterBothRollbacks) {
    const struct {
        const char* first;  // what ends first, then what ends second
        const char* second;
        const char* shown;
        int written;
    } cases[] = {
        {"with connection d rollback", "with connection c rollback", "10,11|P1,P2|2,1|3,8", 1},
        {"with connection c rollback", "with connection d rollback", "10,11|P1,P2|2,1|3,8", 1},
        {"with connection c rollback", "with connection d commit", "|||", 0},
    };
    open_window(orders_form_keeping_prices(false), "price_elsewhere");
    for (const auto& [first, second, shown, written] : cases) {
        SCOPED_TRACE(std::string(first) + ", then " + second);
        dbms({"declare d connection with " + login_of(GetParam()), "connection c"});
        ASSERT_NO_FATAL_FAILURE(select_ann());
        sm_i_putfield("price", 2, "8");
        ASSERT_NO_FATAL_FAILURE(save_quietly("save orders", 1));
        dbms({"connection d"});
        ASSERT_NO_FATAL_FAILURE(save_her_deletion_alone());
        EXPECT_EQ(her_orders_shown(), "|||");
        dbms({first, second, "close connection d", "connection c"});
        EXPECT_EQ(her_orders_shown(), shown);
        EXPECT_EQ(prices(), "P1,P2 3,7");
        ASSERT_NO_FATAL_FAILURE(save_and_commit("save orders", written));
        EXPECT_EQ(prices(), written == 1 ? "P1,P2 3,8" : "P1,P2 3,7");
        ASSERT_NO_FATAL_FAILURE(put_the_first_rows_back());
        put_the_first_products_back();
    }
}

// Orders kept in another schema than the current one, which the search path reaches, are described by their own
// foreign key: a customer whom it deletes them with is saved, and they leave the form with her. Before, the key was
// not found and the save was refused.
TEST_P(CommandsOnAServer, OrdersInASchemaThatTheSearchPathReachesAreDeletedWithTheirCustomer) {
    dbms({"sql drop table orders", "sql create schema shop",
          "sql create table shop.orders (order_no int not null primary key, cust_id int references public.customer "
          "(cust_id) on delete cascade, product char(6), quantity int)",
          "sql insert into shop.orders values (10, 1, 'P1', 2)", "sql insert into shop.orders values (11, 1, 'P2', 1)",
          "sql insert into shop.orders values (12, 2, 'P1', 5)", "sql set search_path = public, shop", "commit"});
    open_window(orders_form_updating_her_number(), "orders_elsewhere");
    ASSERT_NO_FATAL_FAILURE(select_ann());
    ASSERT_EQ(sm_i_doccur("cust_id", 1, 1), 1);
    ASSERT_NO_FATAL_FAILURE(save_and_commit("save", 1));
    EXPECT_EQ(values_of("order_no"), "");
    EXPECT_EQ(customers(), "2 Bea");
    EXPECT_EQ(orders(), "12 2 P1 5");
}

// On KDB, whose FLOAT column keeps a 32-bit float and whose CHAR(n) column the first n characters of a text.
class CommandsOnKdbUnderTheDatabaseManagersAutocommit : public CommandsUnderTheDatabaseManagersAutocommit {};
INSTANTIATE_TEST_SUITE_P(On, CommandsOnKdbUnderTheDatabaseManagersAutocommit, testing::Values("Kdb"),
                         [](const auto& row) { return row.param; });

// A hook that inserted the new order itself, each statement committed, and then failed, has saved it where the table
// holds it as the form's INSERT would have written it: a quantity of 1.1 kept as a float, a product cut to three
// characters. The corrected save writes it no more. Before, the row was looked for with the form's own values, which
// the table does not hold so, and the corrected save wrote it a second time and was refused as a duplicate.
TEST_P(CommandsOnKdbUnderTheDatabaseManagersAutocommit, AFailedHooksWriteCountsAsTheRowsByTheValuesTheTableKeeps) {
    dbms({"sql drop table orders",
          "sql create table orders (order_no int not null, cust_id int, product char(3), "
          "quantity float)",
          "sql insert into orders values (10, 1, 'P1', 2)", "sql insert into orders values (11, 1, 'P2', 1)",
          "sql insert into orders values (12, 2, 'P1', 5)"});
    const struct {
        const char* product;
        const char* quantity;
        const char* hook_inserts;
    } cases[] = {{"P2", "1.1", "sql insert into orders values (13, 1, 'P2', 1.1)"},
                 {"P2xy", "3", "sql insert into orders values (13, 1, 'P2xy', 3)"}};
    for (const auto& [product, quantity, hook_inserts] : cases) {
        SCOPED_TRACE(hook_inserts);
        ASSERT_NO_FATAL_FAILURE(select_ann());
        hook_failing_after("orders", TM_INSERT_EXEC, hook_inserts);
        put_new_order_13(product, quantity);
        EXPECT_EQ(sm_tm_command("save"), -1);

        ASSERT_NO_FATAL_FAILURE(corrected_save_holds_order_13_once());
        ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
        dbms({"sql delete from orders where order_no = 13"});
    }

    // Nor is an order keyed by a float taken for deleted where a hook deleted another order and failed: the table
    // still holds it as it keeps the key. Before, the corrected save said it was done, leaving the order in the table.
    dbms({"sql drop table orders",
          "sql create table orders (order_no float not null, cust_id int, product char(3), "
          "quantity float)",
          "sql insert into orders values (10.1, 1, 'P1', 2)", "sql insert into orders values (12, 2, 'P1', 5)"});
    ASSERT_EQ(select_by_anns_number(), 0) << last_message();
    ASSERT_EQ(sm_i_doccur("order_no", 1, 1), 1);
    hook_failing_after("orders", TM_DELETE_EXEC, "sql delete from orders where order_no = 12");
    EXPECT_EQ(sm_tm_command("save"), -1);
    unhook("orders");
    messages.clear();
    const int corrected = sm_tm_command("save");
    run("global seen_left[9]");
    const std::string left = rows_of("sql select cust_id from orders", {"seen_left"});
    EXPECT_TRUE(corrected != 0 || left.empty()) << left;
}

// The built-in database registered under a name of the application's.
class CommandsOnKdbKnownByAnotherName : public CommandsOnDatabases {
protected:
    CommandsOnKdbKnownByAnotherName() {
        dbms({"close connection c"});
        dm_reset(kdb_engine_name);
        dm_init("builtin", kdbdrv_support, DM_DEFAULT_CASE, "");
        dbms({"engine builtin", "declare c connection with database='shop'"});
        open_window(orders_form, "builtin");
    }
    ~CommandsOnKdbKnownByAnotherName() override { dm_reset("builtin"); }
};
INSTANTIATE_TEST_SUITE_P(On, CommandsOnKdbKnownByAnotherName, testing::Values("Kdb"),
                         [](const auto& row) { return row.param; });

// A hook that inserted the new order itself and committed it, and then failed, has saved it there too where the table
// holds it as its columns keep the form's values (a quantity of 1.1 as a float): the corrected save writes it no more.
// Before, only the engine registered as "kdb" was known to keep them so, and the corrected save, inserting the order a
// second time, was refused as a duplicate.
TEST_P(CommandsOnKdbKnownByAnotherName, AFailedHooksCommittedWriteCountsAsTheRowsByTheValuesTheTableKeeps) {
    dbms({"sql drop table orders",
          "sql create table orders (order_no int not null, cust_id int, product char(6), quantity float)",
          "sql insert into orders values (10, 1, 'P1', 2)", "sql insert into orders values (11, 1, 'P2', 1)",
          "sql insert into orders values (12, 2, 'P1', 5)", "commit"});
    ASSERT_NO_FATAL_FAILURE(select_ann());
    hook({"orders"}, "failing_after_its_commit", [](int heard) -> int {
        if (heard != TM_INSERT_EXEC) return TM_PROCEED;
        dm_dbms("sql insert into orders values (13, 1, 'P2', 1.1)");
        dm_dbms("commit");
        return TM_FAILURE;
    });
    put_new_order_13("P2", "1.1");
    EXPECT_EQ(sm_tm_command("save"), -1);

    ASSERT_NO_FATAL_FAILURE(corrected_save_holds_order_13_once());
}

}  // namespace
}  // namespace kov::test
