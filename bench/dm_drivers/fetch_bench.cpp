// Fetching rows of five columns into arrays, beside a bare ODBC loop with bound columns on the same SQLite file; and a
// commit, beside the bare call.
#include <benchmark/benchmark.h>

#include <kov/dm.h>
#include <kov/fields.h>
#include <kov/kpl.h>

#include "dm/install.h"
#include "dm/odbc/api.h"
#include "dm/odbc/driver.h"
#include "runtime/format.h"
#include "support/scratch_directory.h"
#include "support/session.h"

namespace kov {
namespace {

constexpr int most_rows = 100'000;
constexpr int column_count = 5;
constexpr const char* connection_string = "Driver=SQLite3;Database=rows.db";

struct Source {
    Source() {
        dm_dbi_init_2();
        dm_init(odbc_engine_name, odb_support, DM_DEFAULT_CASE, "");
        dm_dbms(format_text("declare c connection with conn_string='%s'", connection_string).c_str());
        dm_sql("create table t (a int, b int, c varchar(20), d varchar(20), e double)");
        dm_sql(format_text("insert into t with recursive n(i) as (select 1 union all select i + 1 from n where i < %d) "
                           "select i, i * 7, 'customer ' || i, 'a town', i / 4.0 from n",
                           most_rows)
                   .c_str());
        dm_dbms("commit");
    }

    test::Session session;
    test::ScratchDirectory directory;
};

void open_source() {
    static const bool started = (dm_dbi_init(), true);
    static const Source source;
    benchmark::DoNotOptimize(started);
}

// The peers' own connection to the file, through the driver manager's calls alone.
struct BareConnection {
    BareConnection() {
        using namespace odbc;
        environment.allocate(SQL_NULL_HANDLE);
        SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, sql_number(SQL_OV_ODBC3), 0);
        connection.allocate(environment);
        SQLDriverConnect(connection, nullptr, sql_text(connection_string), SQL_NTS, nullptr, 0, nullptr,
                         SQL_DRIVER_NOPROMPT);
    }
    BareConnection(const BareConnection&) = delete;
    BareConnection& operator=(const BareConnection&) = delete;
    ~BareConnection() { SQLDisconnect(connection); }

    odbc::EnvironmentHandle environment;
    odbc::ConnectionHandle connection;
};

std::string query(const benchmark::State& state) { return format_text("select * from t limit %d", state.range()); }

void into_arrays(benchmark::State& state) {
    open_source();
    std::string arrays;
    for (const char* const name : {"a", "b", "c", "d", "e"})
        arrays += format_text("global %s[%d](20)\n", name, state.range());
    sm_kplunload("arrays");
    sm_d_kplpublic(arrays.c_str(), 0, "arrays");
    for (auto _ : state) dm_sql(query(state).c_str());
    if (sm_i_intval("a", static_cast<int>(state.range())) != state.range()) state.SkipWithError("rows are missing");
}

void bare_loop(benchmark::State& state) {
    using namespace odbc;
    open_source();
    const BareConnection bare;
    for (auto _ : state) {
        StatementHandle statement;
        statement.allocate(bare.connection);
        SQLExecDirect(statement, sql_text(query(state)), SQL_NTS);
        char values[column_count][24];
        SQLLEN lengths[column_count];
        for (SQLUSMALLINT i = 0; i < column_count; ++i)
            SQLBindCol(statement, i + 1, SQL_C_CHAR, values[i], sizeof values[i], &lengths[i]);
        int rows = 0;
        while (succeeded(SQLFetch(statement))) ++rows;
        if (rows != state.range()) state.SkipWithError("rows are missing");
    }
}

BENCHMARK(into_arrays)->Name("odbc_fetch_rows")->Arg(most_rows / 10)->Arg(most_rows)->Unit(benchmark::kMillisecond);

void ours(benchmark::State& state) { into_arrays(state); }
BENCHMARK(ours)->Name("odbc_fetch/ours")->Arg(most_rows)->Unit(benchmark::kMillisecond);
BENCHMARK(bare_loop)->Name("odbc_fetch/peer")->Arg(most_rows)->Unit(benchmark::kMillisecond);

// A commit with nothing to write, so that what it costs beside the driver's own commit shows: it first asks the driver
// whether the connection has ended.
void commit(benchmark::State& state) {
    open_source();
    for (auto _ : state) {
        if (dm_dbms("commit") != 0) state.SkipWithError("the commit failed");
    }
}

void bare_commit(benchmark::State& state) {
    using namespace odbc;
    open_source();
    const BareConnection bare;
    SQLSetConnectAttr(bare.connection, SQL_ATTR_AUTOCOMMIT, sql_number(SQL_AUTOCOMMIT_OFF), 0);
    for (auto _ : state) {
        if (!succeeded(SQLEndTran(SQL_HANDLE_DBC, bare.connection, SQL_COMMIT)))
            state.SkipWithError("the commit failed");
    }
}

BENCHMARK(commit)->Name("odbc_commit/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(bare_commit)->Name("odbc_commit/peer")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kov
