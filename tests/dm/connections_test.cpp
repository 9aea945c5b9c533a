#include "dm/connection_options.h"
#include "dm/dm_test.h"
#include "dm/transactions.h"
#include "runtime/scope_guard.h"
#include "screen/windows/extension_hooks.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using ConnectionTest = DmTest;

TEST_F(ConnectionTest, BothFormsOfOptions) {
    std::vector<std::string> credentials;
    one.replaced[DM_OP_CONNECT] = [&] {
        credentials.assign(one.engine().arguments, one.engine().arguments + one.engine().argument_count);
        return 0;
    };
    run("global secret\nsecret = 'a,b'");
    dbms({"DECLARE CONNECTION c1 WITH DATABASE='a b', USER=u1 , PASSWORD = secret, SERVER=db.example, TIMEOUT=5"});
    EXPECT_THAT(credentials, ElementsAre("u1", "a,b"));
    EXPECT_EQ(one.last(DM_OP_SELECT_DATABASE), "c1/ a b");
    EXPECT_EQ(one.last(DM_OP_SELECT_SERVER), "c1/ db.example");
    EXPECT_EQ(dm_connection_find("c1")->timeout, 5);
    EXPECT_EQ(dm_connection_option_value(*dm_connection_find("c1"), "PASSWORD"), nullptr);

    dbms({"declare c2 connection for database user.db secure password 'it\\'s' conn_string \"A=1;B=2\""});
    const Connection& second = *dm_connection_find("c2");
    EXPECT_THAT(credentials, ElementsAre("", "it's"));
    EXPECT_STREQ(second.database, "user.db");
    EXPECT_TRUE(second.has(DM_CONNECTION_SECURE));
    EXPECT_STREQ(dm_connection_engine_option_value(second, "CONN_STRING"), "A=1;B=2");
    EXPECT_STREQ(dm_cursor_connection(""), "c1") << "the first is the default";
}

TEST_F(ConnectionTest, AFailedDeclarationLeavesNothing) {
    dbms({"declare c connection"});
    one.engine().option_mask &= ~(1 << DM_OPTION_SERVER);
    expect_codes({
        {"declare d connection as x", DM_KEYWORD},
        {"declare d connection with database d1", DM_BAD_ARGS},
        {"declare d connection with user=a database=b", DM_BAD_ARGS},
        {"declare d connection for colour red", DM_BAD_ARGS},
        {"declare d connection for server s", DM_BAD_ARGS},
        {"declare d connection for cursors 3", DM_BAD_ARGS},
        {"declare d connection for secure maybe", DM_BAD_ARGS},
        {"declare d connection for secure secure", DM_BAD_ARGS},
        {"declare d connection for user 'open", DM_BAD_ARGS},
        {"declare c connection", DM_ALREADY_ON},
        {"declare connection", DM_NO_NAME},
        {"close connection d", DM_BAD_ARGS},
    });

    dm_set_conn_pool_size(1);
    one.fail(DM_OP_SELECT_DATABASE);
    bool told = false;
    one.replaced[DM_OP_DISCONNECT] = [&] { return told = dm_closing_failed_connection(), 0; };
    EXPECT_EQ(code_of("declare d connection"), DM_ABORTED);
    EXPECT_TRUE(told);
    one.fail(DM_OP_CONNECT);
    EXPECT_EQ(code_of("declare d connection"), DM_LOGON_DENIED);
    one.engine().flags &= ~DM_ENGINE_MANY_CONNECTED;
    EXPECT_EQ(code_of("declare d connection"), DM_ALREADY_ON);

    EXPECT_EQ(dm_connections(one.engine()).size(), 1);
    EXPECT_EQ(one.engine().cursor_count, 1);
    EXPECT_STREQ(dm_current_connection()->name, "c");
}

TEST_F(ConnectionTest, ClosingCompletesAndReportsAFailedDisconnect) {
    static std::vector<DatabaseEvent> events;
    events.clear();
    database_hook = [](DatabaseEvent event, int, int, int, const void*) { return events.push_back(event), 0; };
    const ScopeExit unhook([] { database_hook = nullptr; });
    dbms({"declare c connection", "declare k cursor for select 1"});
    one.fail(DM_OP_DISCONNECT);
    expect_codes({{"close connection", DM_ABORTED}, {"commit", DM_NOCONNECTION}});
    EXPECT_FALSE(dm_is_connection("c"));
    EXPECT_FALSE(dm_is_cursor("k"));
    EXPECT_THAT(events, ElementsAre(DatabaseEvent::connected, DatabaseEvent::disconnected));
}

// A closed connection is current no more: a statement without a prefix then runs on the default connection; where the
// default was the one closed, on none, until a statement names another.
TEST_F(ConnectionTest, AfterAClosePlainStatementsRunOnTheDefaultConnection) {
    dbms({"declare c connection", "declare d connection", "close connection d", "commit"});
    EXPECT_EQ(one.last(DM_OP_COMMIT), "c/");
    dbms({"declare e connection", "connection e", "close connection e"});
    expect_codes({{"commit", DM_NOCONNECTION}, {"connection c", 0}, {"commit", 0}});
    EXPECT_EQ(one.count(DM_OP_COMMIT), 2);
}

TEST_F(ConnectionTest, APooledConnectionIsOutOfReachUntilItIsReused) {
    EXPECT_EQ(dm_set_conn_pool_size(1), 1);
    dbms({"declare c1 connection for user u", "close connection c1"});
    EXPECT_EQ(one.last(DM_OP_POOL_CONNECTION), "c1/");
    EXPECT_FALSE(dm_is_connection(one.engine().connections->name));
    expect_codes({{"commit", DM_NOCONNECTION}, {"close connection", DM_BAD_ARGS}, {"close_all_connections", 0}});

    dbms({"declare c2 connection for user u", "commit"});
    EXPECT_EQ(one.count(DM_OP_CONNECT), 1);
    EXPECT_EQ(one.last(DM_OP_COMMIT), "c2/");

    // Other options, or another database since, take a new connection; the oldest makes room in the pool.
    dbms({"use elsewhere", "close connection c2", "declare c3 connection for user u"});
    EXPECT_EQ(one.count(DM_OP_DISCONNECT), 0);
    dbms({"close connection c3", "declare c4 connection for user v"});
    EXPECT_EQ(one.count(DM_OP_CONNECT), 3);
    EXPECT_THAT(one.last(DM_OP_DISCONNECT), testing::EndsWith("_c2/"));

    dm_set_conn_pool_size(0);
    EXPECT_THAT(one.last(DM_OP_DISCONNECT), testing::EndsWith("_c3/"));
    dm_set_conn_pool_size(1);
    one.fail(DM_OP_POOL_CONNECTION);
    EXPECT_EQ(code_of("close connection c4"), DM_ABORTED);
    EXPECT_TRUE(dm_connections(one.engine()).empty());
}

TEST_F(ConnectionTest, CursorsAreNumberedLimitedAndOwned) {
    one.engine().named_cursor_limit = 2;
    dbms({"declare c connection", "declare k cursor for select 1", "declare d connection"});
    EXPECT_STREQ(dm_connection_find("d")->default_cursor->name, "default_cursor2");
    expect_codes({
        {"declare more cursor for select 1", DM_MANY_CURSORS},
        {"with connection d declare k cursor for select 2", DM_BAD_ARGS},
        {"declare k cursor as select 1", DM_KEYWORD},
        {"with cursor k close cursor k", DM_BAD_ARGS},
        {"close cursor other", DM_NO_CURSOR},
    });
    EXPECT_EQ(dm_cursor_find("k")->statement, "select 1");
    EXPECT_TRUE(dm_cursor_consistent("k"));
    dbms({"connection d"});
    EXPECT_FALSE(dm_cursor_consistent("k"));

    dbms({"close cursor k", "declare cursor more for select 3"});
    EXPECT_EQ(dm_cursor_find("more")->number, 1);
    one.fail(DM_OP_PREPARE);
    EXPECT_EQ(code_of("declare more cursor for nonsense"), DM_PARSE_ERROR);
    EXPECT_FALSE(dm_is_cursor("more"));
    EXPECT_EQ(one.last(DM_OP_CLOSE_CURSOR), "d/more");
}

TEST_F(ConnectionTest, NamedTransactions) {
    static constexpr dm_keyword options[] = {{"READ_ONLY", 0}, {"WAIT", 3}};
    FakeDriver two("two");
    two.engine().transaction_option_table = options;
    two.engine().transaction_option_count = 2;
    dbms({"declare c connection", "engine two declare d connection",
          "engine two declare t transaction for read_only wait 5", "engine two declare u transaction", "begin t",
          "commit u", "save t", "prepare_commit t", "rollback t"});
    for (const auto operation : {DM_OP_BEGIN_NAMED, DM_OP_COMMIT_NAMED, DM_OP_SAVE_NAMED, DM_OP_ROLLBACK_NAMED}) {
        EXPECT_EQ(two.count(operation), 1) << operation;
    }
    EXPECT_STREQ(two.engine().transaction_in_effect->options[3], "5");
    EXPECT_STREQ(dm_cursor_engine(""), "one");
    dbms({"commit t"});
    EXPECT_EQ(two.engine().transaction_in_effect, nullptr);

    two.replaced[DM_OP_CLOSE_TRANSACTION] = [&] {
        return *two.engine().current_transaction->name == 'u' ? DM_DRIVER_FAILED : 0;
    };
    expect_codes({
        {"declare t transaction", DM_BAD_ARGS},
        {"engine two declare v transaction for speed", DM_BAD_ARGS},
        {"transaction v", DM_NO_TRANSACTION},
        {"close connection d", DM_TRAN_PEND},
        {"engine two close_all_transactions", DM_ABORTED},
        {"close transaction t", DM_NO_TRANSACTION},
        {"transaction u", 0},
    });
}

}  // namespace
}  // namespace kov::test
