#include "dm/status/outcome.h"

#include <kov/dialogue.h>
#include <kov/keys.h>
#include <kov/menus.h>

#include "dm/data/blobs.h"
#include "dm/dm_test.h"
#include "dm/driver_calls.h"
#include "dm/libraries/services.h"
#include "dm/password_mask.h"
#include "dm/status/bound_variables.h"
#include "dm/status/diagnostics.h"
#include "dm/status/handlers.h"
#include "kpl/trace/trace_hook.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using OutcomeTest = ConnectedDmTest;

TEST_F(OutcomeTest, TheReport) {
    one.replaced[DM_OP_COMMIT] = [&] {
        copy_text(one.engine().error.sqlstate, "42S02");
        one.note_error(942, "The table or view that the statement names does not exist\n");
        one.note_error(-7, "second");
        return DM_DRIVER_FAILED;
    };
    EXPECT_EQ(dm_dbms("commit"), -1);
    EXPECT_EQ(last_message(),
              "Error executing statement%N%Ncommit%N%NReported by engine one%N%N"
              "Error Number:   Sqlstate:   Error Message:%N"
              "         942      42S02    The table or view that the statement%N"
              "                           names does not exist%N"
              "          -7      42S02    second%N");
    EXPECT_EQ(output_of("call note(@dmretcode)\ncall note(@dmengerrcode[2])\ncall note(@dmengsqlstate)"),
              "53262 -7 42S02");

    // The next statement's report has nothing of this one's, even when it fails in its prefix.
    EXPECT_EQ(dm_dbms("with nothing"), -1);
    EXPECT_EQ(last_message(),
              "Error executing statement%N%Nwith nothing%N%NReported by database interface, engine one%N%N"
              "Error Number:         53260%N%NError Message: " +
                  std::string(sm_msg_get(DM_KEYWORD)));

    messages.clear();
    dbms({"error_continue", "commit"});
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(OutcomeTest, BoundVariables) {
    run("global numbers[2], texts[2], code, text, rows, serial, flags[8], many[50], n");
    dbms({"error numbers texts", "retvar code text", "count rows", "serial serial", "warn flags"});
    one.engine().flags |= DM_ENGINE_WARNING_FLAGS;
    one.replaced[DM_OP_COMMIT] = [&] {
        Engine& engine = one.engine();
        engine.row_count = 3;
        engine.serial = 99;
        engine.warning.code = 5;
        dm_engine_note(DM_NOTE_WARNING);
        one.note_error(1, "first");
        one.note_error(2, "second");
        engine.error.detail = 17;
        one.note_error(942, "third");
        return DM_DRIVER_FAILED;
    };
    EXPECT_EQ(dm_dbms("commit"), -1);
    EXPECT_THAT(messages, IsEmpty()) << "RETVAR takes the place of the report";
    EXPECT_EQ(values_of("numbers") + " " + values_of("texts"), "000942:000017,2 third,second");
    EXPECT_EQ(values_of("code") + " " + values_of("rows") + " " + values_of("serial"), "53262 3 99");
    EXPECT_EQ(values_of("flags") + " " + values_of("@dmengwarncode"), "W,,W W,,W");

    one.results = {FakeDriver::numbers("n", 0)};
    dbms({"sql select n"});
    EXPECT_EQ(values_of("numbers") + " " + values_of("code"), "100,0 53256");
    EXPECT_EQ(values_of("texts"), sm_msg_get(DM_NO_MORE_ROWS));

    dbms({"error many"});
    EXPECT_EQ(one.engine().error_occurrences, 20);
    dbms({"error unknown"});
    EXPECT_EQ(one.engine().error_occurrences, 1);
}

TEST_F(OutcomeTest, HandlersRunStatementsWithoutDisturbingTheirOwn) {
    FakeDriver two("two");
    dbms({"engine two declare d connection", "engine two declare k cursor for delete"});
    run(R"(
proc before(statement, engine, kind)
    call note(engine ## kind)
    dbms with connection c sql insert into log
proc after(statement, engine, kind)
    call note(kind ## '=' ## @dmrowcount)
    return 0
proc failed(statement, engine, kind)
    call note(@dmengerrmsg[1])
    dbms rollback
    return 7
)");
    dbms({"onentry kpl before", "with cursor k execute"});
    EXPECT_EQ(notes, "two0");
    EXPECT_EQ(two.last(DM_OP_EXECUTE), "d/k");
    EXPECT_EQ(one.count(DM_OP_EXECUTE_IMMEDIATE), 1);
    EXPECT_EQ(sm_n_intval("@dmrowcount"), 0);
    EXPECT_STREQ(dm_cursor_engine(""), "one");

    dbms({"onentry", "onerror kpl failed"});
    notes.clear();
    two.fail(DM_OP_EXECUTE, 1, "broken");
    two.fail(DM_OP_ROLLBACK);
    EXPECT_EQ(dm_dbms("execute k"), -1) << "the handler's own failure ends it, and is reported";
    EXPECT_EQ(notes, "broken");
    EXPECT_THAT(messages, ElementsAre(HasSubstr("%Nrollback%N")));
    two.replaced.erase(DM_OP_ROLLBACK);
    EXPECT_EQ(dm_dbms("execute k"), 7);

    // An exit handler's result replaces the error's.
    dbms({"onerror stop", "onexit kpl after"});
    messages.clear();
    notes.clear();
    dbms({"execute k", "sql delete"});
    EXPECT_EQ(notes, "1=0 1=1");
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(OutcomeTest, AnEntryHandlerMayCloseWhatTheStatementWasToUse) {
    run("proc before\ndbms close_all_connections");
    dbms({"declare k cursor for delete", "onentry kpl before"});
    EXPECT_EQ(code_of("with cursor k execute"), DM_NOCONNECTION);
}

TEST_F(OutcomeTest, TheStatementStaysOneArgumentOfTheHandler) {
    run("global x\nx = 'expanded'\nproc show(statement, engine, kind)\ncall note(statement)\ncall note(kind)");
    dbms({"onexit kpl show"});
    notes.clear();
    dm_dbms_noexp("sql a\\` :x \\:x b\\");
    EXPECT_EQ(notes, "sql a\\` :x \\:x b\\ 1");
    notes.clear();
    dm_sql_noexp((std::string(254, 'x') + "``").c_str());
    EXPECT_EQ(notes, std::string(254, 'x') + " 1");

    static std::string received;
    install_functions(HookKind::control, {hook_row(
                                             "native", +[](const char* text) { return received = text, 5; })});
    EXPECT_EQ(dm_dbms("onexit call native"), 5);
    EXPECT_EQ(received, "native `onexit call native` \"one\" 1");
}

TEST_F(OutcomeTest, ContinueOnEntryOrExitCallsTheFunctionStoredBefore) {
    static std::string received;
    install_functions(HookKind::control, {hook_row(
                                             "native", +[](const char* text) { return received = text, 5; })});
    EXPECT_EQ(dm_statement_entry(), 1) << "no entry handler";
    dbms({"onentry continue"});
    EXPECT_EQ(dm_statement_entry(), 0) << "no function has been stored";

    dbms({"onentry call native", "onentry continue"});
    EXPECT_EQ(dm_statement_entry(), 5);
    received.clear();
    dbms({"commit"});
    EXPECT_EQ(received, " `commit` \"one\" 0");
    dbms({"onentry stop"});
    EXPECT_EQ(dm_dbms("onexit call native"), 5);
    EXPECT_EQ(dm_dbms("onexit continue"), 5);
    EXPECT_EQ(received, " `onexit continue` \"one\" 1");
}

TEST_F(OutcomeTest, TheEventFunctionHearsOfEachStatement) {
    install_kpl_functions({kpl_function(
        "heard(s,s,s,i)", +[](const char* name, const char*, const char* sql, int time) {
            note(format_text("%s|%s|%d", name, sql, time).c_str());
        })});
    EXPECT_EQ(dm_set_onevent("missing"), -1);
    EXPECT_EQ(dm_set_onevent("heard"), 0);
    one.replaced[DM_OP_EXECUTE] = [&] { return terminal.now += 30, 0; };
    dbms({"declare k cursor for delete", "with cursor k execute", "engine one"});
    EXPECT_EQ(notes, "DECLARE CURSOR||0 EXECUTE|delete|30 ENGINE||0");
}

TEST_F(OutcomeTest, TheTracePromptShowsStatementsUntilItIsAnsweredForAll) {
    dm_set_transaction_trace(true);
    std::string shown;
    terminal
        .then([&] {
            for (int line = 0; line < 24; ++line) shown += terminal.line(line);
        })
        .press({TAB, NL});
    dbms({"declare d connection for password tiger", "commit"});
    EXPECT_THAT(shown, testing::AllOf(HasSubstr("Transaction Trace"), HasSubstr("password *****")));
    EXPECT_EQ(terminal.keys_missed(), 0);
}

// The run-time's own questions of the database reach nothing of the application's: no handler, CONTINUE, event
// function or trace prompt runs for them, and the variables that the status statements bound keep what the
// application's statements left. They nest, and once they end, all of it is the application's again.
TEST_F(OutcomeTest, TheRuntimesOwnQuestionsReachNothingOfTheApplications) {
    install_kpl_functions({kpl_function(
        "heard(s,s,s,i)", +[](const char* name, const char*, const char*, int) { note(name); })});
    ASSERT_EQ(dm_set_onevent("heard"), 0);
    run("global code, rows\nproc handled(statement, engine, kind)\ncall note(kind)\nreturn 0");
    dbms({"error_continue", "retvar code", "count rows", "onentry kpl handled", "onexit kpl handled"});
    const ScopeExit forget([this] { dbms({"onentry", "onexit", "onerror", "retvar", "count"}); });
    one.fail(DM_OP_COMMIT);
    for (const char* const bound : {"code", "rows"}) sm_n_putfield(bound, "mine");
    dm_set_transaction_trace(true);
    notes.clear();
    {
        const OwnQuestions own;
        { const OwnQuestions nested; }
        EXPECT_EQ(dm_dbms("commit"), -1);
    }
    EXPECT_EQ(notes, "");
    EXPECT_EQ(values_of("code") + " " + values_of("rows"), "mine mine");
    EXPECT_EQ(terminal.keys_missed(), 0) << "no trace prompt";

    dm_set_transaction_trace(false);
    EXPECT_EQ(dm_dbms("commit"), 0);
    EXPECT_EQ(notes, "0 1 COMMIT");
    EXPECT_EQ(values_of("code"), std::to_string(DM_COMMIT));
}

TEST_F(OutcomeTest, APasswordIsShownNowhere) {
    run("proc show(statement)\ncall note(statement)\ncall note(dm_getdbitext())");
    dbms({"onentry kpl show"});
    const ScopedValue tracer(trace_hook, [](int event_class, int, const void* text, int) {
        if (event_class == static_cast<int>(TraceClass::database)) note(static_cast<const char*>(text));
        return 0;
    });
    one.fail(DM_OP_CONNECT);
    dm_dbms("declare d connection for password 'tiger1' conn_string 'PWD=tiger2'");
    EXPECT_THAT(last_message(), HasSubstr("for password '******' conn_string 'PWD=******'%N"));
    EXPECT_THAT(notes, testing::AllOf(HasSubstr("******"), testing::Not(HasSubstr("tiger"))));
}

// Whatever runs out of memory inside a statement, the statement fails with its report, once, and the caller goes on.
TEST_F(OutcomeTest, RunningOutOfMemoryFailsTheStatement) {
    one.replaced[DM_OP_COMMIT] = []() -> int { throw std::bad_alloc(); };
    messages.clear();
    EXPECT_EQ(dm_dbms("commit"), -1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(last_message(), testing::AllOf(HasSubstr("commit"), HasSubstr(sm_msg_get(SM_MALLOC))));
    EXPECT_EQ(output_of("call note(@dmretcode)"), "32769");

    EXPECT_EQ(run("dbms commit\ncall note(\"not reached\")"), "");
    EXPECT_EQ(messages.size(), 1u);
    one.replaced.erase(DM_OP_COMMIT);
    EXPECT_EQ(dm_dbms("commit"), 0);
}

// A driver calls the run-time's services from its own code, through which no exception may pass: a service that
// runs out of memory answers the driver, which goes on.
TEST_F(OutcomeTest, AServiceThatRunsOutOfMemoryAnswersTheDriver) {
    one.engine().blob_area_size = 8;
    one.replaced[DM_OP_BLOB_CREATE_OCCURRENCE] = []() -> int { throw std::bad_alloc(); };
    std::optional<int> answer;
    one.replaced[DM_OP_BLOB_DECLARE] = [&] {
        dm_blob_current_rec()->filter = [](int) { return 0; };
        answer = dm_driver_services().blob_create_occurrence(1);
        return 0;
    };
    messages.clear();
    EXPECT_EQ(dm_blob_statement("pictures[2] to files img"), 0);
    EXPECT_EQ(answer, SM_MALLOC);
    EXPECT_THAT(messages, ElementsAre(HasSubstr(sm_msg_get(SM_MALLOC))));
}

TEST_F(OutcomeTest, TraceEventsFollowTheStatement) {
    static std::vector<std::pair<int, std::string>> events;
    events.clear();
    const ScopedValue tracer(trace_hook, [](int event_class, int event, const void* text, int) {
        if (event_class == static_cast<int>(TraceClass::database))
            events.emplace_back(event, text_view(static_cast<const char*>(text)));
        return 0;
    });
    using Events = std::vector<std::pair<int, std::string>>;

    one.replaced[DM_OP_COMMIT] = [] { return -7; };
    EXPECT_EQ(dm_dbms("commit"), -1);
    EXPECT_EQ(events, (Events{{1, "commit"}, {2, ""}, {3, "commit"}}));

    // A text that cannot be expanded is no statement: it is reported, and never traced.
    events.clear();
    EXPECT_EQ(dm_dbms("commit :(unclosed"), -1);
    EXPECT_EQ(dm_sql("select :(unclosed"), -1);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_THAT(last_message(), HasSubstr(":(unclosed"));
}

// A host may stop the screen manager and start it again in one process.
TEST_F(OutcomeTest, AShutDownForgetsTheHandlersAndVariablesOfTheApplication) {
    run("global code, rows");
    dbms({"error_continue", "retvar code", "count rows", "onentry kpl before"});
    sm_jresetcrt();
    EXPECT_FALSE(dm_continues_on_errors());
    EXPECT_FALSE(dm_run_handler(StatementHandler::entry));
    EXPECT_FALSE(dm_bound_variables().return_code.is_bound());
    EXPECT_FALSE(dm_bound_variables().row_count.is_bound());
    sm_mncrinit6();
    sm_jinitcrt("");
}

TEST(PasswordMask, HidesTheWholeValueAndLittleElse) {
    const std::pair<std::string, std::string> cases[] = {
        {"with user=u, Password = s3cr, database=d", "with user=u, Password = ****, database=d"},
        {"with user=u,password=\"a, b\",server=s", "with user=u,password=\"****\",server=s"},
        {"for password a,b;c user o'brien", "for password ***** user o'brien"},
        {"for user 'password x' password 'a\\'b' x", "for user 'password x' password '****' x"},
        {"for password 'a'b c' user u", "for password '*'***********"},
        {"for password 'open end", "for password *********"},
        {"for conn_string 'UID=u; pwd = a b;X=1'", "for conn_string 'UID=u; pwd = ***;X=1'"},
        {"for conn_string 'PWD={a;}}b};Password=c'", "for conn_string 'PWD=*******;Password=*'"},
        {"for conn_string UID=u;PWD=a,b;X=1 user u", "for conn_string UID=u;PWD=***;X=1 user u"},
    };
    const std::string head = "with engine e declare c connection ";
    for (const auto& [options, masked] : cases) EXPECT_EQ(dm_mask_passwords(head + options), head + masked);
    EXPECT_EQ(dm_mask_passwords("sql select password from users"), "sql select password from users");
}

}  // namespace
}  // namespace kov::test
