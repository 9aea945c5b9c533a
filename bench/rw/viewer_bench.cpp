// The report viewer on the character display: a run followed live in the viewer beside the same run written to a
// metafile file, and the last page of a long metafile shown beside its second page.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include <kov/dm.h>
#include <kov/keys.h>
#include <kov/report.h>

#include "dm/install.h"
#include "dm/kdb/driver.h"
#include "rw/metafile/metafile_reader.h"
#include "rw/report_tables.h"
#include "rw/startup.h"
#include "rw/viewer/viewer.h"
#include "rw/viewer/viewer_functions.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session.h"
#include "work_time.h"

namespace kov::test {
namespace {

const std::string report = R"toml(
[[field]]
name = "cname"
line = 0
column = 0
length = 8
[[field]]
name = "city"
line = 0
column = 10
length = 8
)toml" + row_area_report(R"toml(query = "select cname, city from customers"
print = [{area = "row"}]
)toml");

// Two rows to a page.
constexpr const char* small_pages = " lines=2 topmargin=0 bottommargin=0 nocancel";

// A session with a database of 2^n rows and the report over them.
struct Rows {
    explicit Rows(int doublings) {
        dm_dbi_init();
        session.emplace();
        dm_dbi_init_2();
        dm_init("kdb", kdbdrv_support, DM_DEFAULT_CASE, "");
        rw_init();
        for (const char* statement :
             {"engine kdb", "declare s connection with database='@system'", "sql create database shop",
              "close connection s", "declare c connection with database='shop'",
              "sql create table customers (cname char(8), city char(8))",
              "sql insert into customers values ('Anna', 'Rome')"}) {
            dm_dbms(statement);
        }
        for (int i = 0; i < doublings; ++i) dm_dbms("sql insert into customers select * from customers");
        define_report("bench", report);
    }
    ScratchDirectory scratch;
    std::optional<Session> session;
};

// 1,024 rows: 512 pages, shown as they are written while nobody touches the keyboard.
void Live_ours(benchmark::State& state) {
    Rows rows(10);
    for (auto _ : state) {
        bench::time_work(state, [&state] {
            if (sm_rw_runreport((std::string("bench view") + small_pages).c_str()) != 0) state.SkipWithError("failed");
        });
        if (rw_viewer_current().last_page != 512) state.SkipWithError("pages missing");
        sm_rw_view_menu("file_exit");
    }
}

void Live_peer(benchmark::State& state) {
    Rows rows(10);
    const std::string invocation = std::string("bench driver=rwmetafile output=r.rwm overwrite") + small_pages;
    for (auto _ : state) {
        bench::time_work(state, [&] {
            if (sm_rw_runreport(invocation.c_str()) != 0) state.SkipWithError("failed");
        });
    }
}

// 16,384 rows: 8,192 pages. Each round shows one of two neighbouring pages, so that every round draws one: the last
// two pages, beside the first two.
void show_pages(benchmark::State& state, bool at_end) {
    Rows rows(14);
    if (sm_rw_runreport((std::string("bench driver=rwmetafile output=r.rwm overwrite") + small_pages).c_str()) != 0)
        return state.SkipWithError("failed");
    if (rw_viewer_show_document("r.rwm", 0) != 0) return state.SkipWithError("no viewer");
    if (rw_viewer_current().last_page != 8192) return state.SkipWithError("pages missing");
    const char* const turns[2][2] = {{"view_nextpage", "view_firstpage"}, {"view_lastpage", "view_prevpage"}};
    int round = 0;
    for (auto _ : state) {
        sm_rw_view_menu(turns[at_end][round++ % 2]);
        sm_rw_view_update();
        // The refresh key the command left, which the screen's dialogue would read.
        while (sm_keyhit(0)) sm_getkey();
    }
    if (rw_viewer_current().shown_page != rw_viewer_current().current_page) state.SkipWithError("nothing shown");
    sm_rw_view_menu("file_exit");
}

void Last_page_ours(benchmark::State& state) { show_pages(state, true); }
void Second_page_peer(benchmark::State& state) { show_pages(state, false); }

}  // namespace
}  // namespace kov::test

BENCHMARK(kov::test::Live_ours)
    ->Name("live_view_512_pages/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(kov::test::Live_peer)
    ->Name("live_view_512_pages/peer")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(kov::test::Last_page_ours)->Name("last_of_8192_pages/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(kov::test::Second_page_peer)->Name("last_of_8192_pages/peer")->Unit(benchmark::kMicrosecond);
