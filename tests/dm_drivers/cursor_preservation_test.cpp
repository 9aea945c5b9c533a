// Whether a data source keeps its cursors over a commit, which decides the mode that a save leaves.
#include "dm/odbc/driver.h"
#include "dm_drivers/driver_test.h"
#include "runtime/scope_guard.h"

namespace kov::test {
namespace {

TEST_F(DriverTest, PostgresKeepsCursorsUnlessItReadsThroughDeclaredOnes) {
    dbms({"declare keeps connection " + postgres_login, "connection keeps"});
    EXPECT_EQ(dm_odb_preserves_cursor(), 1);
    dbms({"declare ends connection with datasource='postgres_fetch', user='tester', password='se;cret'",
          "connection ends"});
    EXPECT_EQ(dm_odb_preserves_cursor(), 0);
    dbms({"declare lite connection " + sqlite_login, "connection lite"});
    EXPECT_EQ(dm_odb_preserves_cursor(), 1);
}

int routine_in_front(int operation) { return odb_support(operation); }

// The driver answers for the engine that it was started for, also behind a routine put in front of its own and under
// another name, and for no connection of another engine's. Before, it knew its engine by the routine alone.
TEST_F(DriverTest, TheDriverKnowsItsEngineByTheRecordItWasStartedFor) {
    dbms({"declare lite connection " + sqlite_login, "connection lite"});
    {
        const ScopedValue in_front(dm_current_engine->routine, routine_in_front);
        EXPECT_EQ(dm_odb_preserves_cursor(), 1);
        dbms({"begin"});
        EXPECT_TRUE(dm_odb_in_transaction());
        dbms({"rollback"});
    }
    dbms({"engine kdb", "declare k connection with database='@system'"});
    EXPECT_EQ(dm_odb_preserves_cursor(), 0);
    EXPECT_FALSE(dm_odb_cursors_have_connections(dm_current_engine->current_connection));

    ASSERT_EQ(dm_reset(odbc_engine_name), 0);
    ASSERT_EQ(dm_init("sources", odb_support, DM_DEFAULT_CASE, ""), 0);
    dbms({"engine sources", "declare lite connection " + sqlite_login, "connection lite"});
    EXPECT_EQ(dm_odb_preserves_cursor(), 1);
}

}  // namespace
}  // namespace kov::test
