// What a transaction costs the screen beside the same screen without one: typing into fetched rows and inserting
// and deleting rows, the redraws of restyling fetched rows, and whether whole transactions leave memory or cursors
// behind.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include <kov/dm.h>
#include <kov/fields.h>
#include <kov/screens.h>
#include <kov/tm.h>

#include "bench_session.h"
#include "dm/cursor.h"
#include "dm/engine.h"
#include "runtime/format.h"
#include "support/screens.h"
#include "tm/before_images.h"
#include "tm/notifications.h"
#include "tm/state.h"
#include "tm/styles.h"
#include "tm/tree.h"
#include "work_time.h"

namespace kov {
namespace {

constexpr const char* members[] = {"a", "b", "c", "d", "e"};
constexpr int row_moves = 1000;

test::Session& session() { return bench::tm_bench_session(); }

// Five arrays that scroll together, the members of an updatable table view.
std::string rows_screen(int rows) {
    std::string source;
    for (const char* name : members) {
        source += format_text(
            "[[field]]\nname = \"%s\"\nline = 0\ncolumn = 0\nlength = 12\nmax_occurrences = %d\n"
            "column_name = \"%s\"\nuse_in_select = true\nuse_in_insert = true\nuse_in_update = true\n",
            name, rows, name);
    }
    return source +
           "[[sync]]\nmembers = [\"a\", \"b\", \"c\", \"d\", \"e\"]\n"
           "[[table_view]]\nname = \"t\"\nmembers = [\"a\", \"b\", \"c\", \"d\", \"e\"]\ntable = \"t\"\n"
           "primary_key = [\"a\"]\nupdatable = true\n";
}

void fill(int rows, const char* prefix) {
    for (int occurrence = 1; occurrence <= rows; ++occurrence) {
        for (const char* name : members) {
            sm_i_putfield(name, occurrence, format_text("%s%d", prefix, occurrence).c_str());
        }
    }
}

// The rows as a SELECT in update mode leaves them: fetched into the arrays, no change noted yet.
tm_table_view_rec& fetched_rows(int rows) {
    tm_set_current(sm_tm_get_transaction("typing t"));
    sm_tm_set_mode(TM_UPDATE_MODE);
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "t", 0);
    sm_bi_initialize();
    tm_table_view_rec& record = *tv_current_record();
    const bool tracking = tm_set_tracking(false);
    fill(rows, "r");
    tm_set_tracking(tracking);
    record.images.ranges = {{1, rows}};
    return record;
}

// Types a new value into every member of every row, then inserts and deletes rows in the middle.
void type_and_move(int rows) {
    fill(rows, "n");
    for (int move = 0; move < row_moves; ++move) {
        const int at = 1 + move * 7 % (rows / 2);
        sm_i_ioccur("a", at, 1);
        sm_i_doccur("a", at, 1);
    }
}

void typing(benchmark::State& state, bool transaction) {
    session();
    const int rows = static_cast<int>(state.range());
    double images = 0;
    for (auto _ : state) {
        test::open_screen(rows_screen(rows));
        if (transaction) fetched_rows(rows);
        bench::time_work(state, [rows] { type_and_move(rows); });
        if (transaction) {
            images = static_cast<double>(tv_current_record()->images.size());
            end_transaction();
        }
        // A window left open would lengthen the stack that later cases look their screens up in.
        sm_close_window();
    }
    if (transaction) state.SetLabel(format_text("%.0f images", images));
}

void typing_in_a_transaction(benchmark::State& state) { typing(state, true); }
void typing_without_one(benchmark::State& state) { typing(state, false); }

const bool typing_declared =
    bench::timed_beside_peer("typing", typing_in_a_transaction, typing_without_one, 1000, 10000);

// Update styles on fetched rows, as a SELECT gives them; the label gives the display notices per member widget.
void restyling_fetched_rows(benchmark::State& state) {
    session();
    const int rows = static_cast<int>(state.range());
    test::open_screen(rows_screen(rows));
    tm_table_view_rec& record = fetched_rows(rows);
    tm_save_field_looks();
    double notices = 0;
    for (auto _ : state) {
        session().notices.clear();
        tm_apply_tv_styles(TM_UPDATE_MODE, record.object, 0, 0);
        tm_apply_tv_styles(TM_UPDATE_OLD_OCC_MODE, record.object, 1, rows);
        notices = static_cast<double>(session().notices.size()) / std::size(members);
    }
    state.SetLabel(format_text("%.1f notices per widget", notices));
    end_transaction();
}

BENCHMARK(restyling_fetched_rows)->Name("restyling")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int open_cursors() {
    int count = static_cast<int>(dm_all_named_cursors().size());
    for (const Engine& engine : dm_engines()) count += engine.cursor_count;
    return count;
}

// The table of the cycles below, on KDB: whether it could be made.
bool cycle_database() {
    static const bool made = [] {
        if (!bench::kdb_database_made("bench", "bench") ||
            dm_dbms("sql create table t (a int, b char(12), c char(12), d char(12), e char(12))") != 0)
            return false;
        for (int row = 1; row <= 20; ++row) {
            dm_dbms(format_text("sql insert into t values (%d, 'b%d', 'c', 'd', 'e')", row, row).c_str());
        }
        return dm_dbms("commit") == 0;
    }();
    return made && dm_dbms("with connection bench") == 0;
}

// One whole transaction on the current screen; non-zero where a command failed.
int one_cycle(int n) {
    // What the stand-in display and message box keep is the harness's, not the transaction's.
    session().notices.clear();
    session().messages.clear();
    int failed = sm_tm_command("start t");
    failed |= sm_tm_command("select");
    sm_i_putfield("b", 1 + n % 20, format_text("v%d", n % 3).c_str());
    failed |= sm_tm_command("save");
    failed |= sm_tm_command("finish");
    return failed;
}

// Whole transactions on KDB: the label gives the heap and the cursors they leave behind, over all cycles. (Labels,
// not counters: cases that run interleaved report to one table, whose columns the first case's counters fix.)
void cycles(benchmark::State& state) {
    session();
    if (!cycle_database()) {
        state.SkipWithError("no database");
        return;
    }
    test::open_screen(rows_screen(50));
    const int cycles = static_cast<int>(state.range());
    for (int n = 0; n < 100; ++n) one_cycle(n);  // caches and pools reach their size
    const std::size_t heap = mallinfo2().uordblks;
    const int cursors = open_cursors();
    for (auto _ : state) {
        for (int n = 0; n < cycles; ++n) {
            if (one_cycle(n) != 0) {
                state.SkipWithError("a command failed");
                break;
            }
        }
    }
    const long long heap_growth = static_cast<long long>(mallinfo2().uordblks) - static_cast<long long>(heap);
    state.SetLabel(format_text("heap growth %lld bytes, cursor growth %d", heap_growth, open_cursors() - cursors));
}

BENCHMARK(cycles)
    ->Name("start_select_save_finish")
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A thousand of those cycles on a form over as many other windows as the case says: the transaction finds its form on
// the window stack again and again, whatever lies below it.
void cycles_over_windows(benchmark::State& state) {
    session();
    if (!cycle_database()) {
        state.SkipWithError("no database");
        return;
    }
    const int windows = static_cast<int>(state.range());
    for (int n = 0; n < windows; ++n)
        test::open_window("[[field]]\nname = \"f\"\nline = 0\ncolumn = 0\nlength = 4\n", "below");
    test::open_window(rows_screen(50), "rows");
    for (int n = 0; n < 100; ++n) one_cycle(n);
    for (auto _ : state) {
        for (int n = 0; n < 1000; ++n) {
            if (one_cycle(n) != 0) {
                state.SkipWithError("a command failed");
                break;
            }
        }
    }
    // The windows go, so that the stack of later cases is as it was.
    for (int n = 0; n <= windows; ++n) sm_close_window();
}

BENCHMARK(cycles_over_windows)
    ->Name("start_select_save_finish_over_windows")
    ->Arg(1)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kov
