#include "dm/dm_test.h"
#include "dm/driver_calls.h"
#include "dm/statements/runner.h"
#include "fields/colon_expansion.h"
#include "objects/application.h"
#include "runtime/platform_hook.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/setup.h"

namespace kov::test {
namespace {

using StatementTest = ConnectedDmTest;

TEST_F(StatementTest, Refusals) {
    dbms({"declare k cursor for select 1", "declare empty cursor"});
    dm_cap_set(DM_STMT_SAVE, 0);
    expect_codes({
        {"", DM_BAD_CMD},
        {"commitx", DM_BAD_CMD},
        {"close k", DM_BAD_CMD},
        {"declare k thing", DM_BAD_CMD},
        {"declare cursor", DM_NO_NAME},
        {"with cursor k", DM_BAD_CMD},
        {"with k commit", DM_KEYWORD},
        {"with engine none commit", DM_NODATABASE},
        {"with connection none commit", DM_BAD_ARGS},
        {"with cursor none commit", DM_NO_CURSOR},
        {"with cursor k sql select 1", DM_KEYWORD},
        {"with engine one rollback work k", DM_KEYWORD},
        {"rollback work none", DM_NO_CURSOR},
        {"save", DM_NOTSUPPORTED},
        {"logon x", DM_BAD_CMD},
        {"savepoint x", DM_BAD_CMD},
        {"autocommit maybe", DM_BAD_ARGS},
        {"autocommit off", DM_BAD_CMD},
        {"execute", DM_NO_CURSOR},
        {"execute k with a", DM_KEYWORD},
        {"execute empty", DM_BAD_CMD},
        {"next k", DM_END_OF_PROC},
        {"continue k", DM_BAD_CMD},
        {"set_buffer -1", DM_BAD_ARGS},
        {"set nonsense", DM_BAD_CMD},
        {"use", DM_BAD_ARGS},
        {"describe a char 0", DM_BAD_ARGS},
        {"describe a char 5, b", DM_BAD_ARGS},
        {"store file no/such/folder", SM_NOFILE},
        {"onerror maybe", DM_BAD_ARGS},
        {"onerror call missing", DM_BAD_ARGS},
        {"sql delete :missing", SM_FNUM},
    });
    application().flags.set(AppFlag::always_allow_autocommit);
    const ScopeExit restored([] { application().flags.clear(AppFlag::always_allow_autocommit); });
    EXPECT_EQ(code_of("autocommit off"), 0);
}

TEST_F(StatementTest, WordsReachTheDriver) {
    dbms({"declare k cursor for select 1"});
    const struct {
        const char* statement;
        dm_operation_code operation;
        const char* call;
    } cases[] = {
        {"Commit", DM_OP_COMMIT, "c/"},
        {"rollback work k", DM_OP_ROLLBACK, "c/k work"},
        {"begin work", DM_OP_BEGIN, "c/ work"},
        {"cancel k now", DM_OP_CANCEL, "c/k now"},
        {"cursor k flush all", DM_OP_FLUSH, "c/k all"},
        {"set_buffer 9 k", DM_OP_SET_BUFFER, "c/k 9"},
        {"blob_info a b", DM_OP_BLOB_INFO, "c/ a b"},
        {"browse x", DM_OP_BROWSE, "c/ x"},
        {"sql delete from t", DM_OP_EXECUTE_IMMEDIATE, "c/ delete from t"},
        {"run select 2", DM_OP_EXECUTE_IMMEDIATE, "c/ select 2"},
        {"sql Select 3", DM_OP_PREPARE, "c/ Select 3"},
        {"query drop t", DM_OP_PREPARE, "c/ drop t"},
        {"with cursor k exec rpc p", DM_OP_PREPARE, "c/k  p"},
    };
    for (const auto& [statement, operation, call] : cases) {
        dbms({statement});
        EXPECT_EQ(one.last(operation), call) << statement;
    }
    EXPECT_TRUE(dm_cursor_find("k")->has(DM_CURSOR_RPC));
    EXPECT_EQ(dm_all_named_cursors().size(), 1u);

    dbms({"buffer_default 50", "declare j cursor for select 4"});
    EXPECT_EQ(one.last(DM_OP_SET_BUFFER), "c/j 50");
}

TEST_F(StatementTest, APrefixLastsOneStatementUnlessItStandsAlone) {
    FakeDriver two("two");
    two.engine().quote_characters = "\"";
    two.engine().quote_character = '"';
    two.replaced[DM_OP_EXECUTE_IMMEDIATE] = [&] { return two.engine().row_count = 42, 0; };
    run("global who\nwho = \"O'Brien\"");

    dbms({"with engine two declare d connection", "with connection d sql insert :+who"});
    EXPECT_EQ(two.last(DM_OP_EXECUTE_IMMEDIATE), "d/ insert \"O'Brien\"");
    EXPECT_EQ(sm_n_intval("@dmrowcount"), 42);

    EXPECT_EQ(output_of("dbms with engine two sql update :+who\ncall note(@dmrowcount)\nsql update :+who\n"
                        "dbms engine two\ndbms commit\ncall note(dm_cursor_engine(''))"),
              "42 two");
    EXPECT_EQ(two.last(DM_OP_EXECUTE_IMMEDIATE), "d/ update \"O'Brien\"");
    EXPECT_EQ(one.last(DM_OP_EXECUTE_IMMEDIATE), "c/ update 'O''Brien'");
    EXPECT_EQ(two.count(DM_OP_COMMIT), 1);
}

TEST_F(StatementTest, ABadPrefixInKplIsReportedOnceAndRunsNothing) {
    EXPECT_EQ(run("dbms with engine none commit\ncall note(1)"), "");
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(run("dbms error_continue\ndbms with engine none commit\ncall note(@dmretcode)"),
              std::to_string(DM_NODATABASE));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(one.count(DM_OP_COMMIT), 0);
}

TEST_F(StatementTest, TheHookAnswersEachRequest) {
    const auto ask = [](int request, void* data = nullptr) {
        return dm_dbi_hook(static_cast<DbiRequest>(request), 0, data);
    };
    const std::pair<int, int> answers[] = {{7, 0},   {12, 0},  {18, 0},  {24, 0},  {13, -2},
                                           {27, -2}, {29, -2}, {25, -1}, {26, -1}, {28, -1}};
    for (const auto& [request, answer] : answers) EXPECT_EQ(ask(request), answer) << request;

    EXPECT_EQ(dm_install_dbi_hook(nullptr), 0);
    EXPECT_EQ(dbi_hook, dm_dbi_hook);

    static void* registered = nullptr;
    const ScopedValue bridge(
        dm_java_natives_hook, +[](void* registration) { return registered = registration, 3; });
    int registration = 0;
    EXPECT_EQ(ask(28, &registration), 3);
    EXPECT_EQ(registered, &registration);

    dm_set_conn_pool_size(2);
    EXPECT_EQ(ask(static_cast<int>(DbiRequest::shut_down)), 0);
    EXPECT_EQ(dm_set_conn_pool_size(-1), 0);
    EXPECT_FALSE(dm_is_engine(""));
    EXPECT_EQ(one.calls.back().operation, DM_OP_CLOSE_ENGINE);

    // Without an engine a value cannot be formatted, and that is reported like any statement's failure.
    const reference_rec reference{};
    SqlValueExpansion expansion{reference, "x", false, {}};
    messages.clear();
    EXPECT_EQ(ask(static_cast<int>(DbiRequest::expand_value), &expansion), -1);
    EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr(std::to_string(DM_NODATABASE))));
    EXPECT_EQ(sm_n_intval("@dmretcode"), DM_NODATABASE);
}

TEST_F(StatementTest, AModifiedStatementRunsAndIsReported) {
    const ScopedValue modifier(dm_modify_statement,
                               [](auto, auto, std::string_view statement, std::optional<std::string>& replacement) {
                                   if (statement == "commit") replacement = "rollback";
                                   return 0;
                               });
    one.fail(DM_OP_ROLLBACK);
    EXPECT_EQ(code_of("with engine one commit"), DM_ROLLBACK);
    EXPECT_THAT(last_message(), testing::HasSubstr("with engine one rollback"));
}

TEST_F(StatementTest, AutocommitIsKeptHereUnlessTheDriverSwitches) {
    dbms({"autocommit", "sql delete", "query delete"});
    EXPECT_EQ(one.count(DM_OP_COMMIT_STATEMENT), 2);
    one.replaced[DM_OP_EXECUTE_IMMEDIATE] = [] { return DM_DRIVER_NEEDS_CURSOR; };
    dbms({"sql delete"});
    EXPECT_EQ(one.count(DM_OP_EXECUTE), 2);
    EXPECT_EQ(one.count(DM_OP_COMMIT_STATEMENT), 3);

    one.engine().flags |= DM_ENGINE_OWN_AUTOCOMMIT;
    dbms({"autocommit off"});
    EXPECT_EQ(one.count(DM_OP_AUTOCOMMIT_OFF), 1);
}

TEST_F(StatementTest, TypeKeepsItsListAfterAMistake) {
    one.replaced[DM_OP_RESOLVE_TYPE] = [&] {
        const bool sized = one.calls.back().text != "INT";
        dm_parameters().value = sized ? 8 : 3;
        dm_parameters().index = sized ? 20 : 0;
        dm_parameters().length = sized ? 10 : 0;
        return 0;
    };
    dbms({"type a int, b 'long decimal'(12, 2)"});
    for (const char* bad : {"a", "a int(4)", "a dec(21)", "a dec(5, 6)", "a dec(20, 11)", "a dec(5", "a 'dec"}) {
        EXPECT_EQ(code_of(std::string("type ") + bad), DM_BAD_ARGS) << bad;
    }
    const dm_type_rec& second = *dm_cursor_find("")->types->next;
    EXPECT_EQ(std::tuple(std::string(second.name), second.code, second.length, second.scale),
              std::tuple("b", 8, 12, 2));
}

TEST_F(StatementTest, OnTwoCursorsTheDriverWritesTheSql) {
    dbms({"declare d connection for cursors 2", "connection d"});
    one.replaced[DM_OP_BROWSE] = one.replaced[DM_OP_UPDATE] = [&] {
        dm_parameters().text = allocate_text(one.calls.back().text + " t");
        dm_parameters().value = 1;
        return 0;
    };
    expect_codes({{"update delete", DM_BAD_ARGS}, {"browse select", 0}, {"update delete", 0}});
    EXPECT_EQ(one.last(DM_OP_PREPARE), "d/default_cursor1 select t");
    EXPECT_EQ(one.last(DM_OP_EXECUTE_IMMEDIATE), "d/default_cursor1 delete t");
    EXPECT_TRUE(dm_cursor_find("")->has(DM_CURSOR_HAS_RESULT));
}

TEST_F(StatementTest, PrintPassesOneArgument) {
    static std::string command;
    const ScopedValue hook(rt_platform_hook, [](PlatformRequest request, int, void* data) {
        if (request == PlatformRequest::run_command) command = static_cast<char*>(data);
        return 0;
    });
    set_string_option(SO_LPRINT, "lpr %s");
    expect_codes({{"print a.txt & del b", 0}, {"print a\" & del \"b", DM_BAD_ARGS}});
    EXPECT_EQ(command, "lpr \"a.txt & del b\"");
}

TEST_F(DmTest, CompatibilityMode) {
    enter_compatibility_mode();
    one.engine().auto_connect = 1;
    dbms({"start 3", "declare k cursor for select 1", "declare default_conn connection", "declare schema s"});
    EXPECT_EQ(dm_cursor_find("k")->shape.start_row, 3);
    EXPECT_EQ(one.last(DM_OP_EXECUTE_IMMEDIATE), "default_conn/ declare schema s");
    EXPECT_EQ(dm_dbms("logon x"), -1);
    EXPECT_THAT(messages, testing::IsEmpty());

    FakeDriver deputy("onedbi4");
    deputy.replaced[DM_OP_PREPARE] = [&] {
        dm_parameters().text = allocate_text(deputy.calls.back().text + " twice");
        dm_parameters().value = dm_parameters().index = 1;
        return 0;
    };
    one.engine().flags2 = DM_ENGINE_COMPATIBLE_CURSORS;
    dbms({"declare j cursor for select", "locklevel 2"});
    EXPECT_EQ(one.last(DM_OP_PREPARE), "default_conn/j select twice");
    EXPECT_EQ(deputy.last(DM_OP_SET), "/ locklevel 2");

    // A native error is shown as it comes, in place of the report; naming a variable for it lets the program go on.
    one.fail(DM_OP_COMMIT, 5, "no room");
    EXPECT_EQ(dm_dbms("commit"), -1);
    EXPECT_THAT(messages, testing::ElementsAre("commit", "no room"));
    run("global number, text");
    dbms({"error number text", "commit", "logoff"});
    EXPECT_THAT(messages, testing::IsEmpty());
    EXPECT_FALSE(dm_is_connection("default_conn"));
}

}  // namespace
}  // namespace kov::test
