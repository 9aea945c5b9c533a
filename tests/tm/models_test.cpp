// The common model and the engine models on KDB, on SQLite and on PostgreSQL through ODBC: events of a table view
// become statements that run.
#include <kov/tm_generation.h>

#include "dm/kdb/driver.h"
#include "dm/odbc/driver.h"
#include "runtime/text.h"
#include "tm/before_images.h"
#include "tm/events.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

constexpr std::string_view customer_screen = R"(
[[field]]
name = "id"
line = 0
column = 0
length = 6
max_occurrences = 5
column_name = "cust_id"
use_in_select = true
use_in_insert = true
use_in_update = true
use_in_where = true
where_operator = "PV_WHERE_EQUAL"

[[field]]
name = "name"
line = 0
column = 10
length = 20
max_occurrences = 5
column_name = "name"
use_in_select = true
use_in_insert = true
use_in_update = true
use_in_where = true
where_operator = "PV_WHERE_LIKE_R"

[[table_view]]
name = "cust"
members = ["id", "name"]
table = "customer"
primary_key = ["cust_id"]
updatable = true
)";

class Models : public TmTest, public testing::WithParamInterface<std::string> {
protected:
    Models() {
        dm_init(odbc_engine_name, odb_support, DM_DEFAULT_CASE, "");
        dm_init(kdb_engine_name, kdbdrv_support, DM_DEFAULT_CASE, "");
        if (is_kdb()) {
            dbms({"engine kdb", "declare s connection with database='@system'", "sql create database shop",
                  "close connection s", "declare c connection with database='shop'"});
        } else {
            const std::string login = GetParam() == "Sqlite"
                                          ? "with datasource='sqlite'"
                                          : "with datasource='" +
                                                std::string(is_declare_fetch() ? "postgres_fetch" : "postgres") +
                                                "', user='tester', password='se;cret'";
            dbms({"engine odbc", "declare c connection " + login});
        }
        dbms({std::string("sql create table customer (cust_id int not null") + (is_kdb() ? "" : " primary key") +
                  ", name char(20))",
              "sql insert into customer values (1, 'Ann')", "sql insert into customer values (2, 'O''Brien')",
              "sql insert into customer values (3, 'Carl')", "commit"});
        open_screen(customer_screen);
        start("t");
        // As START and the commands would: the engine's model, the mode and the current table view.
        sm_tm_get_model();
        sm_tm_set_mode(TM_UPDATE_MODE);
        sm_tm_curinfo_store(TM_TV_NAME_CREATE, "cust", 0);
        sm_tm_iset(TM_OCC, 1);
    }

    bool is_kdb() const { return GetParam() == "Kdb"; }
    // PostgreSQL read through declared cursors, which a commit closes.
    bool is_declare_fetch() const { return GetParam() == "PostgresDeclareFetch"; }

    static std::string values_of(const char* name) {
        std::string values;
        for (int occurrence = 1; occurrence <= sm_n_num_occurs(name); ++occurrence)
            values += (occurrence > 1 ? "," : "") + std::string(trim(sm_i_fptr(name, occurrence)));
        return values;
    }

    // The rows of the table, as "id name" joined by commas.
    std::string rows() {
        run("global seen_id[9], seen_name[9](20)");
        dbms({"alias seen_id, seen_name", "sql select cust_id, name from customer order by cust_id", "alias"});
        std::string all;
        for (int occurrence = 1; occurrence <= sm_n_num_occurs("seen_id"); ++occurrence) {
            all += (occurrence > 1 ? "," : "") + std::string(trim(sm_i_fptr("seen_id", occurrence))) + " " +
                   std::string(trim(sm_i_fptr("seen_name", occurrence)));
        }
        return all;
    }

    // Types new rows, as the user would into empty occurrences, and saves them as a save's walk offers them.
    struct NewRow {
        int occurrence;
        const char* id;
        const char* name;
    };
    static int save_new_rows(std::initializer_list<NewRow> new_rows) {
        sm_bi_initialize();
        for (const NewRow& row : new_rows) {
            save_bi(*tv_current_record(), row.occurrence);
            sm_i_putfield("id", row.occurrence, row.id);
            sm_i_putfield("name", row.occurrence, row.name);
        }
        int status = sm_tm_trans_model(TM_PRE_SAVE);
        for (const NewRow& row : new_rows) {
            sm_tm_iset(TM_OCC, row.occurrence);
            status = sm_tm_trans_model(TM_INSERT);
        }
        const int ended = sm_tm_trans_model(TM_POST_SAVE);
        return status != 0 ? status : ended;
    }
};

INSTANTIATE_TEST_SUITE_P(On, Models, testing::Values("Kdb", "Sqlite", "Postgres", "PostgresDeclareFetch"),
                         [](const auto& row) { return row.param; });

TEST_P(Models, SelectFetchesByExampleAndFinishLeavesNoCursor) {
    // The typed quote is a value, bound as it stands.
    sm_i_putfield("name", 1, "O'B");
    EXPECT_EQ(sm_tm_trans_model(TM_SELECT), 0) << last_message();
    EXPECT_EQ(values_of("id"), "2");
    EXPECT_EQ(values_of("name"), "O'Brien");
    EXPECT_EQ(sm_tm_inquire(TM_OCC_COUNT), 1);
    const std::string cursor = sm_tm_pinquire(TM_SV_SELECT_CURSOR);
    EXPECT_EQ(dm_is_cursor(cursor.c_str()), 1) << cursor;

    // Nothing found is no failure.
    sm_i_putfield("name", 1, "Zed");
    sm_i_putfield("id", 1, "");
    EXPECT_EQ(sm_tm_trans_model(TM_SELECT), 0) << last_message();
    EXPECT_EQ(sm_tm_inquire(TM_OCC_COUNT), 0);

    EXPECT_EQ(sm_tm_trans_model(TM_FINISH), 0);
    EXPECT_EQ(dm_is_cursor(cursor.c_str()), 0);
    EXPECT_THAT(messages, testing::IsEmpty());
}

TEST_P(Models, ASaveCommitsItsRowsOrRollsThemAllBack) {
    EXPECT_EQ(save_new_rows({{1, "4", "Dora"}, {2, "5", "Eve"}}), 0) << tm_current()->message_text;
    EXPECT_EQ(rows(), "1 Ann,2 O'Brien,3 Carl,4 Dora,5 Eve");
    EXPECT_EQ(sm_tm_pinquire(TM_SAVE_CURSOR), std::string());

    // A row that the database refuses takes the others with it.
    tm_current()->status = 0;
    messages.clear();
    EXPECT_EQ(save_new_rows({{1, "6", "Fay"}, {2, "1", "Gus"}}), -1);
    if (is_kdb()) {
        // The database does not keep keys apart; the model does, once, and the save fails.
        EXPECT_THAT(messages, testing::ElementsAre(
                                  "Duplicate Key Found in Table View cust When Inserting or Updating Occurrence 2"));
    } else {
        EXPECT_EQ(messages.size(), 1u);
    }
    EXPECT_EQ(rows(), "1 Ann,2 O'Brien,3 Carl,4 Dora,5 Eve");
}

TEST_P(Models, AFullSaveKeepsTheModeUnlessTheDataSourceClosesCursorsAtCommit) {
    sm_tm_iset(TM_VALUE, TM_UPDATE_MODE);
    EXPECT_EQ(save_new_rows({{1, "4", "Dora"}}), 0) << tm_current()->message_text;
    EXPECT_EQ(sm_tm_inquire(TM_VALUE), is_declare_fetch() ? 0 : TM_UPDATE_MODE);
}

}  // namespace
}  // namespace kov::test
