// A report over KDB: an SQL Detail with a group, a total and a history, to the text driver, beside a KPL procedure
// that reads the same rows with the same statements and writes the same lines with the KPL file functions.
#include <benchmark/benchmark.h>

#include <string>

#include <kov/dm.h>
#include <kov/kpl.h>
#include <kov/report.h>

#include "dm/install.h"
#include "dm/kdb/driver.h"
#include "runtime/files.h"
#include "rw/startup.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session.h"

namespace kov::test {
namespace {

constexpr const char* report = R"toml(
[[field]]
name = "city"
line = 0
column = 0
length = 8
[[field]]
name = "cname"
line = 0
column = 10
length = 8
[[field]]
name = "credit"
line = 0
column = 20
length = 10
amount_format = "0.00"
[[field]]
name = "seen"
line = 0
column = 32
length = 8
max_occurrences = 10
report_value = "PV_RW_HISTORY"
value_source = "cname"
initialize_in = "r"
update_in = "rows"
[[box]]
type = "area"
name = "row"
line = 1
[[field]]
name = "sum"
line = 2
column = 20
length = 14
amount_format = "0.00"
report_value = "PV_RW_TOTAL"
value_source = "credit"
initialize_in = "r"
update_in = "rows"
[[box]]
type = "area"
name = "end"
line = 3
[[report]]
name = "r"
[[report.format]]
[[report.format.detail]]
name = "rows"
query = "select city, cname, credit from customers"
print = [{area = "row"}]
[[report.format.detail.group]]
break_on = "city"
one_detail_footer = false
[[report.format.detail]]
instance = true
print = [{area = "end"}]
)toml";

constexpr const char* procedure = R"(
global city, cname, credit
proc lines()
    vars f = sm_fio_open("k.txt", "w")
    dbms declare k cursor for select city, cname, credit from customers
    dbms with cursor k execute
    while @dmrowcount > 0
    {
        call sm_fio_puts(city ## "  " ## cname ## "  " ## credit, f)
        dbms with cursor k continue
    }
    dbms close cursor k
    call sm_fio_close(f)
    return 0
)";

// A session with a database of 2^n rows.
struct Shop {
    explicit Shop(int doublings) {
        dm_dbi_init();
        session.emplace();
        dm_dbi_init_2();
        dm_init("kdb", kdbdrv_support, DM_DEFAULT_CASE, "");
        rw_init();
        for (const char* statement :
             {"engine kdb", "declare s connection with database='@system'", "sql create database shop",
              "close connection s", "declare c connection with database='shop'",
              "sql create table customers (city char(8), cname char(8), credit double)",
              "sql insert into customers values ('Rome', 'Anna', 12.5)"}) {
            dm_dbms(statement);
        }
        for (int i = 0; i < doublings; ++i) dm_dbms("sql insert into customers select * from customers");
        define_report("bench", report);
        sm_d_kplpublic(procedure, 0, "bench_kpl");
        sm_kplcall("lines()");
    }
    ScratchDirectory scratch;
    std::optional<Session> session;
};

int doublings_for(int64_t rows) {
    int doublings = 0;
    while ((int64_t{1} << doublings) < rows) ++doublings;
    return doublings;
}

void Report_ours(benchmark::State& state) {
    Shop shop(doublings_for(state.range(0)));
    for (auto _ : state) {
        if (sm_rw_runreport("bench driver=text output=r.txt overwrite nocancel") != 0) state.SkipWithError("failed");
    }
}

void Report_peer(benchmark::State& state) {
    Shop shop(doublings_for(state.range(0)));
    for (auto _ : state) sm_kplcall("lines()");
    if (read_file("k.txt").value_or("").size() < static_cast<size_t>(state.range(0)) * 20) {
        state.SkipWithError("the procedure wrote too little");
    }
}

}  // namespace
}  // namespace kov::test

BENCHMARK(kov::test::Report_ours)->Name("report/ours")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::test::Report_peer)->Name("report/peer")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::test::Report_ours)->Name("report")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
