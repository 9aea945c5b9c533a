// Whether a data source keeps its cursors over a commit, which decides the mode that a save leaves.
#include "dm/odbc/driver.h"
#include "dm_drivers/driver_test.h"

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

}  // namespace
}  // namespace kov::test
