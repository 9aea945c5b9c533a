// Generated outer joins on the real engines.
#include "dm_drivers/driver_test.h"

namespace kov::test {
namespace {

class OuterJoins : public DriverTest, public testing::WithParamInterface<std::string> {
protected:
    OuterJoins() {
        if (is_kdb()) {
            dbms({"engine kdb", "declare s connection with database='@system'", "sql create database shop",
                  "close connection s", "declare c connection with database='shop'"});
        } else {
            dbms({"declare c connection " + (GetParam() == "Sqlite" ? sqlite_login : postgres_login)});
        }
        dbms({"sql create table a (k int, x char(4))", "sql create table b (k int, y char(4))",
              "sql insert into a values (1, 'a1')", "sql insert into a values (2, 'a2')",
              "sql insert into b values (2, 'b2')", "sql insert into b values (3, 'b3')", "commit"});
    }

    bool is_kdb() const { return GetParam() == "Kdb"; }

    // Ten times the rows of the join, plus those with a row of b: left 21, right 22, full 32.
    std::string rows_of(const std::string& kind) {
        return ask("select count(*) * 10 + count(b.k) from ::{outerjoin a a " + kind + " outer join b b on a.k = b.k}");
    }
};

INSTANTIATE_TEST_SUITE_P(On, OuterJoins, testing::Values("Kdb", "Sqlite", "Postgres"),
                         [](const auto& row) { return row.param; });

TEST_P(OuterJoins, EachKindRunsWhereTheDataSourceHasIt) {
    if (is_kdb()) {
        EXPECT_EQ(dm_dbms("query select count(*) from ::{outerjoin a a left outer join b b on a.k = b.k}"), -1);
        EXPECT_EQ(dm_var_get_int(DmVariable::return_code), DM_TM_OJ_UNSUPPORTED);
        return;
    }
    EXPECT_EQ(rows_of("left"), "21");
    // The SQLite driver reports left joins alone, so a right join is written mirrored there.
    EXPECT_EQ(rows_of("right"), "22");
    if (GetParam() == "Postgres") {
        EXPECT_EQ(rows_of("full"), "32");
    } else {
        EXPECT_EQ(dm_dbms("query select count(*) from ::{outerjoin a a full outer join b b on a.k = b.k}"), -1);
        EXPECT_EQ(dm_var_get_int(DmVariable::return_code), DM_TM_OJ_UNSUPPORTED);
    }
    EXPECT_EQ(dm_dbms("query select count(*) from ::{outerjoin a a left outer join b b on a.k = 'x'}"), -1);
    EXPECT_EQ(dm_var_get_int(DmVariable::return_code), DM_OUTER_JOIN_SYNTAX);
}

}  // namespace
}  // namespace kov::test
