#pragma once

#include <gmock/gmock.h>

#include <string>
#include <string_view>

#include <kov/fields.h>
#include <kov/screens.h>
#include <kov/tm.h>

#include "dm/dm_test.h"
#include "dm/engine.h"
#include "dm/kdb/driver.h"
#include "dm/odbc/driver.h"
#include "runtime/text.h"
#include "support/called_from.h"
#include "support/screens.h"
#include "tm/notifications.h"
#include "tm/properties.h"
#include "tm/state.h"
#include "tm/tree.h"

namespace kov::test {

// A customer with its orders (a sequential child) and each order's product (a server-linked grandchild).
inline constexpr std::string_view orders_screen = R"(
[[field]]
name = "cust_no"
line = 0
column = 0
length = 6
column_name = "cust_no"
use_in_select = true
use_in_insert = true
use_in_update = true

[[field]]
name = "cust_name"
line = 1
column = 0
length = 20
column_name = "name"
use_in_select = true
use_in_insert = true
use_in_update = true

[[field]]
name = "order_no"
line = 2
column = 0
length = 6
max_occurrences = 5
column_name = "order_no"
use_in_select = true
use_in_insert = true

[[field]]
name = "product"
line = 2
column = 10
length = 8
max_occurrences = 5
column_name = "product"
use_in_select = true
use_in_insert = true
use_in_update = true

[[field]]
name = "price"
line = 2
column = 20
length = 8
max_occurrences = 5
column_name = "price"
use_in_select = true

[[field]]
name = "orders_link"
type = "link"
line = 8
column = 0
length = 1
parent = "cust"
child = "orders"
relations = ["cust_no cust_no join"]
link_type = "PV_LNK_SEQUENTIAL"

[[field]]
name = "product_link"
type = "link"
line = 8
column = 2
length = 1
parent = "orders"
child = "products"
link_type = "PV_LNK_SERVER"
relations = ["product product join"]

[[table_view]]
name = "cust"
members = ["cust_no", "cust_name"]
table = "customers"
primary_key = ["cust_no"]
updatable = true

[[table_view]]
name = "orders"
members = ["order_no", "product"]
table = "orders"
primary_key = ["order_no"]
updatable = true

[[table_view]]
name = "products"
members = ["price"]
table = "products"
)";

// What the fields of `customer_screen` take part in beyond select and insert.
struct CustomerScreenOptions {
    bool updated = false;         // both fields are written by updates
    std::string_view id_where;    // the operator with which the key selects by example; none where empty
    std::string_view name_where;  // the same for the name
};

// A customer table view "cust" over the table customer (cust_id int, name char(20)): the fields "id" and "name" on one
// line, with `occurrences` each.
inline std::string customer_screen(int occurrences, const CustomerScreenOptions& options = {}) {
    const std::string each = "line = 0\nmax_occurrences = " + std::to_string(occurrences) +
                             "\nuse_in_select = true\nuse_in_insert = true\n" +
                             (options.updated ? "use_in_update = true\n" : "");
    const auto where = [](std::string_view operation) {
        if (operation.empty()) return std::string();
        return "use_in_where = true\nwhere_operator = \"" + std::string(operation) + "\"\n";
    };
    return "[[field]]\nname = \"id\"\ncolumn = 0\nlength = 6\ncolumn_name = \"cust_id\"\n" + each +
           where(options.id_where) +
           "\n[[field]]\nname = \"name\"\ncolumn = 10\nlength = 20\ncolumn_name = \"name\"\n" + each +
           where(options.name_where) +
           "\n[[table_view]]\nname = \"cust\"\nmembers = [\"id\", \"name\"]\ntable = \"customer\"\n"
           "primary_key = [\"cust_id\"]\nupdatable = true\n";
}

// The products that order lines look up, to follow the source of the lines' own fields and their table view "lines":
// the server link "product_link" from "lines" to "prod", joined and looked up by `relations`, and "prod" over the
// table products, whose field "shown", with `occurrences`, selects each product's description.
inline std::string product_lookup(int occurrences, std::initializer_list<std::string_view> relations) {
    std::string quoted;
    for (const std::string_view relation : relations)
        quoted += (quoted.empty() ? "\"" : ", \"") + std::string(relation) + "\"";
    return R"(
[[field]]
name = "product_link"
type = "link"
line = 8
column = 0
length = 1
parent = "lines"
child = "prod"
link_type = "PV_LNK_SERVER"
relations = [)" +
           quoted + R"(]

[[field]]
name = "shown"
line = 1
column = 0
length = 20
max_occurrences = )" +
           std::to_string(occurrences) + R"(
column_name = "description"
use_in_select = true

[[table_view]]
name = "prod"
members = ["shown"]
table = "products"
)";
}

// The transaction manager, started as the program starts it, over the database manager without engines.
class TmTest : public DmSessionTest {
protected:
    // Screens opened here start no transactions by themselves; tests of the screen notices install them again.
    TmTest() {
        dm_dbi6_init();
        tm_hooks_install(false);
    }
    ~TmTest() override {
        while (!tm_transactions().empty()) {
            tm_set_current(tm_transactions().front().get());
            end_transaction();
        }
        sm_tm_clear_model_events();
        // The log's settings last for the run, as an application's do.
        sm_tm_errorlog(TM_ERR_FILE, 0, "");
        sm_tm_errorlog(TM_ERR_SUPPRESS, 0, nullptr);
        sm_tm_errorlog(TM_ERR_KEEP, 0, nullptr);
    }

    // With both engines, connects "c" to an empty database of the store: "Kdb" (a new database "shop"), or through
    // ODBC "Sqlite", "Postgres" or "PostgresDeclareFetch" (the same server read through declared cursors, which a
    // commit closes). The data sources serve every test of the run, so what the tests before left there is dropped.
    void connect_to_empty(std::string_view store) {
        dm_init(odbc_engine_name, odb_support, DM_DEFAULT_CASE, "");
        dm_init(kdb_engine_name, kdbdrv_support, DM_DEFAULT_CASE, "");
        if (store == "Kdb") {
            dbms({"engine kdb", "declare s connection with database='@system'", "sql create database shop",
                  "close connection s", "declare c connection with database='shop'"});
            return;
        }
        dbms({"engine odbc", "declare c connection with " + login_of(store)});
        if (store == "Sqlite") {
            run("global left_table[99](64)");
            dbms({"alias left_table", "sql select name from sqlite_master where type = 'table'", "alias"});
            for (int occurrence = 1; occurrence <= sm_n_num_occurs("left_table"); ++occurrence) {
                const std::string_view table = trim(sm_i_fptr("left_table", occurrence));
                if (!table.empty()) dbms({"sql drop table " + std::string(table)});
            }
        } else {
            dbms({"sql drop schema public cascade", "sql create schema public"});
        }
        dbms({"commit"});
    }
    // Connects "c" to an empty KDB database whose table customer, as `customer_screen` and `rows` see it, holds `names`
    // numbered from 1. Screens opened from here on start their transactions, over an empty base form.
    void start_on_kdb_customers(std::initializer_list<std::string_view> names, CalledFrom = {}) {
        connect_to_empty("Kdb");
        dbms({"sql create table customer (cust_id int not null, name char(20))"});
        int id = 0;
        for (const std::string_view name : names)
            dbms({"sql insert into customer values (" + std::to_string(++id) + ", '" + std::string(name) + "')"});
        dbms({"commit"});
        tm_hooks_install(true);
        open_screen("");
    }
    // The words of a connection to the ODBC store's data source.
    static std::string login_of(std::string_view store) {
        if (store == "Sqlite") return "datasource='sqlite'";
        return std::string("datasource='") + (store == "Postgres" ? "postgres" : "postgres_fetch") +
               "', user='tester', password='se;cret'";
    }

    // Starts a transaction on the current screen and makes it current.
    static tm_context_rec& start(std::string_view text) {
        tm_context_rec* const transaction = sm_tm_get_transaction(text);
        EXPECT_NE(transaction, nullptr) << text;
        tm_set_current(transaction);
        return *transaction;
    }

    // In the new mode, customer Cy typed under her `number` with `orders` orders, numbered from 1001, of one P1 each.
    void type_cy_with_orders(const char* number, int orders, CalledFrom = {}) {
        ASSERT_EQ(sm_tm_command("new"), 0) << last_message();
        sm_i_putfield("cust_id", 1, number);
        sm_i_putfield("name", 1, "Cy");
        for (int order = 1; order <= orders; ++order) {
            sm_i_putfield("order_no", order, std::to_string(1000 + order).c_str());
            sm_i_putfield("product", order, "P1");
            sm_i_putfield("quantity", order, "1");
        }
    }

    // The occurrences of a field or variable, trimmed and joined by commas.
    static std::string values_of(const char* name) {
        std::string values;
        for (int occurrence = 1; occurrence <= sm_n_num_occurs(name); ++occurrence)
            values += (occurrence > 1 ? "," : "") + std::string(trim(sm_i_fptr(name, occurrence)));
        return values;
    }

    // The rows of the table customer, as "id name" joined by commas.
    std::string rows() {
        run("global seen_id[9], seen_name[9](20)");
        return rows_of("sql select cust_id, name from customer order by cust_id", {"seen_id", "seen_name"});
    }
    // The rows that `select` finds, read into the global arrays `into`: each row's values joined by blanks, the rows
    // by commas.
    std::string rows_of(const std::string& select, std::initializer_list<const char*> into) {
        std::string alias = "alias ";
        for (const char* name : into) alias += (name == *into.begin() ? "" : ", ") + std::string(name);
        dbms({alias, select, "alias"});
        std::string all;
        for (int occurrence = 1; occurrence <= sm_n_num_occurs(*into.begin()); ++occurrence) {
            all += occurrence > 1 ? "," : "";
            for (const char* name : into) {
                if (name != *into.begin()) all += ' ';
                all += trim(sm_i_fptr(name, occurrence));
            }
        }
        return all;
    }
};

}  // namespace kov::test
