// Rows saved with their before images in the update's WHERE, over KDB and over SQLite and PostgreSQL through ODBC:
// a date kept without and with its time and a text that may be empty, in rows that the run-time wrote and in rows
// that plain SQL wrote as an application's first start does. Each is fetched, changed and saved again; a row that
// another program has changed since it was fetched is not saved over.
#include <kov/fields.h>
#include <kov/screens.h>

#include "dm/engine.h"
#include "dm/kdb/driver.h"
#include "dm/odbc/driver.h"
#include "tm/orders_form.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

constexpr std::string_view notes_form = R"(
[[field]]
name = "note_no"
line = 0
column = 0
length = 6
column_name = "note_no"
use_in_select = true
use_in_insert = true
use_in_where = true
where_operator = "PV_WHERE_EQUAL"

[[field]]
name = "due"
line = 1
column = 0
length = 10
date_format = "n%0m/%0d/%4y"
column_name = "due"
use_in_select = true
use_in_insert = true
use_in_update = true
in_update_where = true

[[field]]
name = "stamp"
line = 2
column = 0
length = 19
date_format = "n%0m/%0d/%4y %0h:%0M:%0s"
column_name = "stamp"
use_in_select = true
use_in_insert = true
use_in_update = true
in_update_where = true

[[field]]
name = "memo"
line = 3
column = 0
length = 20
column_name = "memo"
use_in_select = true
use_in_insert = true
use_in_update = true
in_update_where = true

[[table_view]]
name = "notes"
members = ["note_no", "due", "stamp", "memo"]
table = "notes"
primary_key = ["note_no"]
updatable = true
)";

// The store, and whether each update is declared again for its row (which tests an empty image for NULL).
struct Store {
    std::string name;
    bool regenerated;
};

class UpdateWhere : public TmTest, public testing::WithParamInterface<Store> {
protected:
    UpdateWhere() {
        connect_to_empty(GetParam().name);
        const std::string day = kdb() ? "datetime" : "timestamp", text = kdb() ? "char" : "varchar";
        const std::string key = kdb() ? "" : " primary key";
        dbms({"sql create table notes (note_no int not null" + key + ", due " + day + ", stamp " + day + ", memo " +
                  text + "(20))",
              // As an application's first start writes them: dates as literals, an empty text and a missing one.
              "sql insert into notes values (1, " + day_literal("10-24") + ", " + day_literal("10-24", "09:30:00") +
                  ", 'call')",
              "sql insert into notes values (2, " + day_literal("10-25") + ", " + day_literal("10-25", "17:05:00") +
                  ", '')",
              "sql insert into notes values (3, " + day_literal("10-26") + ", " + day_literal("10-26", "08:00:00") +
                  ", NULL)",
              "sql insert into notes values (4, NULL, " + day_literal("10-27", "12:00:00") + ", 'wait')", "commit"});
        tm_hooks_install(true);
        tm_regenerate_update_sql(GetParam().regenerated ? 1 : 0);
        open_screen("");
        open_window(notes_form);
    }
    ~UpdateWhere() override { tm_regenerate_update_sql(0); }

    bool kdb() const { return GetParam().name == "Kdb"; }
    // A date as plain SQL writes it for this store. KDB reads a date only with its time; on SQLite, which keeps the
    // text it is given, a date alone is written as the run-time writes it.
    std::string day_literal(std::string_view month_day, std::string_view time = "") const {
        std::string date = "2026-" + std::string(month_day);
        if (kdb()) std::ranges::replace(date, '-', '/');
        if (kdb() && time.empty()) time = "00:00:00";
        return "'" + date + (time.empty() ? "" : " ") + std::string(time) + "'";
    }

    // The note's row as the form fetches it: "due|stamp|memo". Changes that were not saved are dropped.
    std::string fetched(int note) {
        EXPECT_EQ(sm_tm_command("force_close"), 0) << last_message();
        sm_i_putfield("note_no", 1, std::to_string(note).c_str());
        EXPECT_EQ(sm_tm_command("select"), 0) << last_message();
        return shown();
    }
    // The note's memo as the table holds it.
    std::string stored_memo(int note) {
        run("global kept_memo(20)");
        dbms({"alias kept_memo", "sql select memo from notes where note_no = " + std::to_string(note), "alias"});
        return values_of("kept_memo");
    }
    // A refused save leaves the transaction failed until the application clears it, as it does once it has said so.
    static void clear_failure() { sm_tm_iset(TM_STATUS, 0); }
    static std::string shown() { return values_of("due") + "|" + values_of("stamp") + "|" + values_of("memo"); }

    // Changes the fetched note and saves it; answers the save's result.
    int save(const char* due, const char* stamp, const char* memo) {
        sm_i_putfield("due", 1, due);
        sm_i_putfield("stamp", 1, stamp);
        sm_i_putfield("memo", 1, memo);
        messages.clear();
        return sm_tm_command("save");
    }
};

INSTANTIATE_TEST_SUITE_P(On, UpdateWhere,
                         testing::Values(Store{"Kdb", false}, Store{"Kdb", true}, Store{"Sqlite", false},
                                         Store{"Sqlite", true}, Store{"Postgres", false}, Store{"Postgres", true}),
                         [](const auto& row) { return row.param.name + (row.param.regenerated ? "Regenerated" : ""); });

TEST_P(UpdateWhere, RowsWrittenByPlainSqlAreSavedAgain) {
    const struct {
        int note;
        std::string before;
    } rows[] = {{1, "10/24/2026|10/24/2026 09:30:00|call"},
                {2, "10/25/2026|10/25/2026 17:05:00|"},
                {3, "10/26/2026|10/26/2026 08:00:00|"},
                {4, "|10/27/2026 12:00:00|wait"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.note);
        ASSERT_EQ(fetched(row.note), row.before);
        // NULL is found also where one declaration serves every row: such a row is declared for itself.
        ASSERT_EQ(save("11/02/2026", "11/02/2026 10:15:00", "called back"), 0) << last_message();
        EXPECT_EQ(sm_tm_inquire(TM_SAVE_COUNT), 1);
        EXPECT_EQ(fetched(row.note), "11/02/2026|11/02/2026 10:15:00|called back");
    }

    // SQLite compares the texts it keeps: a date written with a time of midnight is not the date alone that the
    // form binds, and its row is not found.
    if (GetParam().name != "Sqlite") return;
    dbms({"sql update notes set due = '2026-10-24 00:00:00', memo = 'call' where note_no = 1", "commit"});
    ASSERT_EQ(fetched(1), "10/24/2026|11/02/2026 10:15:00|call");
    EXPECT_EQ(save("11/03/2026", "11/03/2026 10:15:00", "called back"), -1);
    EXPECT_EQ(stored_memo(1), "call");
}

// A date field without a null edit that holds no date writes NULL: a row fetched without one saves its other
// changes, a date the user takes away is gone, and a new row may leave it out.
TEST_P(UpdateWhere, AnEmptyDateIsWrittenAsNoDate) {
    ASSERT_EQ(fetched(4), "|10/27/2026 12:00:00|wait");
    ASSERT_EQ(save("", "10/27/2026 12:00:00", "waited"), 0) << last_message();
    EXPECT_EQ(fetched(4), "|10/27/2026 12:00:00|waited");

    ASSERT_EQ(fetched(1), "10/24/2026|10/24/2026 09:30:00|call");
    ASSERT_EQ(save("", "", "call"), 0) << last_message();
    ASSERT_EQ(fetched(1), "||call");
    ASSERT_EQ(save("", "", "called"), 0) << last_message();
    EXPECT_EQ(fetched(1), "||called");

    ASSERT_EQ(sm_tm_command("force_close"), 0) << last_message();
    ASSERT_EQ(sm_tm_command("new"), 0) << last_message();
    sm_i_putfield("note_no", 1, "8");
    ASSERT_EQ(save("", "12/01/2026 08:00:00", "new"), 0) << last_message();
    EXPECT_EQ(fetched(8), "|12/01/2026 08:00:00|new");
}

TEST_P(UpdateWhere, RowsWrittenByTheRunTimeAreSavedAgainWithAnEmptyText) {
    ASSERT_EQ(sm_tm_command("new"), 0) << last_message();
    sm_i_putfield("note_no", 1, "7");
    ASSERT_EQ(save("12/01/2026", "12/01/2026 23:59:58", ""), 0) << last_message();
    ASSERT_EQ(fetched(7), "12/01/2026|12/01/2026 23:59:58|");

    // Changed to a text and back to none, each change fetched again and saved over.
    ASSERT_EQ(save("12/01/2026", "12/01/2026 23:59:58", "wrap"), 0) << last_message();
    ASSERT_EQ(fetched(7), "12/01/2026|12/01/2026 23:59:58|wrap");
    ASSERT_EQ(save("12/02/2026", "12/02/2026 00:00:00", ""), 0) << last_message();
    ASSERT_EQ(fetched(7), "12/02/2026|12/02/2026 00:00:00|");
    ASSERT_EQ(save("12/03/2026", "12/03/2026 06:00:00", "sent"), 0) << last_message();
    EXPECT_EQ(fetched(7), "12/03/2026|12/03/2026 06:00:00|sent");
}

TEST_P(UpdateWhere, ARowAnotherProgramChangedIsNotSavedOver) {
    const struct {
        int note;
        std::string change;
    } cases[] = {
        {1, "memo = 'phoned'"},
        {2, "memo = 'phoned'"},
        {3, "memo = 'phoned'"},
        {1, "due = " + day_literal("10-30")},
        {2, "stamp = " + day_literal("10-25", "17:06:00")},
        {4, "due = " + day_literal("10-30")},
    };
    for (const auto& [note, change] : cases) {
        SCOPED_TRACE(change + " in note " + std::to_string(note));
        const std::string before = fetched(note);
        dbms({"sql update notes set " + change + " where note_no = " + std::to_string(note), "commit"});
        EXPECT_NE(save("11/05/2026", "11/05/2026 10:00:00", "mine"), 0);
        clear_failure();
        EXPECT_NE(stored_memo(note), "mine");
    }
}

// A key whose image is empty is looked for as '' or NULL, when each row is declared again as where one declaration
// serves the rest, which declares the row for itself; where a table holds both, the save finds two rows and is refused
// rather than changing either.
TEST_P(UpdateWhere, AnEmptyKeyThatFindsTwoRowsIsNotSaved) {
    const std::string text = kdb() ? "char" : "varchar";
    dbms({"sql create table tags (code " + text + "(6), qty int)", "sql insert into tags values ('', 1)",
          "sql insert into tags values (NULL, 2)", "commit"});
    open_window(tags_form(), "tags");
    ASSERT_EQ(sm_tm_command("select"), 0) << last_message();
    ASSERT_EQ(values_of("code"), "");
    sm_i_putfield("qty", 1, "9");
    EXPECT_EQ(sm_tm_command("save"), -1) << last_message();
    clear_failure();
    run("global kept_qty[2]");
    dbms({"alias kept_qty", "sql select qty from tags order by qty", "alias"});
    EXPECT_EQ(values_of("kept_qty"), "1,2");
}

}  // namespace
}  // namespace kov::test
