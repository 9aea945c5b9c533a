// A generated SELECT and SAVE on SQLite through ODBC, beside the same statements sent to the database manager. The
// events are dispatched as a command's walk would dispatch them.
#include <benchmark/benchmark.h>

#include <kov/dm.h>
#include <kov/fields.h>
#include <kov/kpl.h>
#include <kov/tm.h>

#include "bench_session.h"
#include "dm/status/variables.h"
#include "objects/screen.h"
#include "runtime/format.h"
#include "support/screens.h"
#include "tm/before_images.h"
#include "tm/events.h"
#include "tm/notifications.h"
#include "tm/state.h"
#include "work_time.h"

namespace kov {
namespace {

constexpr int most_rows = 30'000;  // arrays hold at most 32,766 occurrences
constexpr const char* connection_string = "Driver=SQLite3;Database=rows.db";

std::string screen_source() {
    std::string source;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        source += format_text(
            "[[field]]\nname = \"%s\"\nline = 0\ncolumn = 0\nlength = 20\nmax_occurrences = %d\n"
            "column_name = \"%s\"\nuse_in_select = true\nuse_in_insert = true\nuse_in_update = true\n",
            name, most_rows, name);
    }
    return source +
           "[[table_view]]\nname = \"t\"\nmembers = [\"a\", \"b\", \"c\", \"d\", \"e\"]\ntable = \"t\"\n"
           "primary_key = [\"a\"]\nupdatable = true\n";
}

struct Source {
    Source() {
        bench::tm_bench_session();
        dm_dbms(
            format_text("with engine odbc declare rows connection with conn_string='%s'", connection_string).c_str());
        dm_dbms("with connection rows");
        dm_sql("create table t (a int, b int, c varchar(20), d varchar(20), e double)");
        dm_sql("create table saved (a int primary key, b int, c varchar(20), d varchar(20), e double)");
        dm_sql(format_text("insert into t with recursive n(i) as (select 1 union all select i + 1 from n where i < %d) "
                           "select i, i * 7, 'customer ' || i, 'a town', i / 4.0 from n",
                           most_rows)
                   .c_str());
        dm_dbms("commit");
    }

    // The screen and its transaction, made again when another case has put a screen of its own in their place.
    void use() {
        dm_dbms("with connection rows");
        if (!current_screen || current_screen->handle != screen) {
            if (tm_context_rec* const old = sm_tm_find_transaction("rows")) {
                tm_set_current(old);
                end_transaction();
            }
            screen = test::open_screen(screen_source()).handle;
            tm_set_current(sm_tm_get_transaction("rows"));
            sm_tm_get_model();
            sm_tm_set_mode(TM_UPDATE_MODE);
            sm_tm_curinfo_store(TM_TV_NAME_CREATE, "t", 0);
        }
        tm_set_current(sm_tm_find_transaction("rows"));
        sm_tm_iset(TM_OCC, 1);
    }

    ScreenHandle screen = no_screen_handle;
};

void open_source() {
    static Source source;
    source.use();
}

void generated_select(benchmark::State& state) {
    open_source();
    for (auto _ : state) {
        if (sm_tm_trans_model(TM_SELECT) != 0) state.SkipWithError("the select failed");
    }
    if (sm_tm_inquire(TM_OCC_COUNT) != most_rows) state.SkipWithError("rows are missing");
}

void declared_select(benchmark::State& state) {
    open_source();
    for (auto _ : state) {
        dm_dbms("declare k cursor for select a, b, c, d, e from t");
        dm_dbms("with cursor k execute");
    }
    if (sm_i_intval("a", most_rows) != most_rows) state.SkipWithError("rows are missing");
}

BENCHMARK(generated_select)->Name("select/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(declared_select)->Name("select/peer")->Unit(benchmark::kMillisecond);

int saved_rows() {
    static const bool declared = (sm_d_kplpublic("global saved_count", 0, "counts"), true);
    benchmark::DoNotOptimize(declared);
    dm_dbms("alias saved_count");
    dm_sql("select count(*) from saved");
    dm_dbms("alias");
    return sm_n_intval("saved_count");
}

// The occurrences emptied, as a new screen has them: the screen's notices would take the clearing for changes.
void empty_rows() {
    const bool tracking = tm_set_tracking(false);
    for (const char* name : {"a", "b", "c", "d", "e"}) sm_n_clear_array(name);
    tm_set_tracking(tracking);
}

// Times a save of the first n occurrences as a command's walk dispatches it: the save's opening event, the row's
// event for each occurrence, then its closing event.
void time_save(benchmark::State& state, int rows, int row_event) {
    bench::time_work(state, [&] {
        sm_tm_trans_model(TM_PRE_SAVE);
        for (int occurrence = 1; occurrence <= rows; ++occurrence) {
            sm_tm_iset(TM_OCC, occurrence);
            sm_tm_trans_model(row_event);
        }
        if (sm_tm_trans_model(TM_POST_SAVE) != 0) state.SkipWithError(tm_current()->message_text.c_str());
    });
}

// Saves the first n occurrences as new rows of the table "saved".
void generated_save(benchmark::State& state) {
    open_source();
    const int rows = static_cast<int>(state.range());
    for (auto _ : state) {
        tm_table_view_rec& record = *tv_current_record();
        dm_sql("delete from saved");
        dm_dbms("commit");
        // The rows are typed into empty occurrences: images of empty rows, then the values.
        empty_rows();
        sm_bi_initialize();
        record.table = "saved";
        for (int occurrence = 1; occurrence <= rows; ++occurrence) {
            save_bi(record, occurrence);
            for (const char* name : {"a", "b", "c", "d", "e"})
                sm_i_putfield(name, occurrence, std::to_string(occurrence).c_str());
            // As the screen's notice of a change does.
            bi_mark_changed(record, occurrence);
        }
        tm_current()->status = 0;
        time_save(state, rows, TM_INSERT);
    }
    if (saved_rows() != rows) state.SkipWithError("rows are missing");
}

void declared_save(benchmark::State& state) {
    open_source();
    const int rows = static_cast<int>(state.range());
    for (auto _ : state) {
        dm_sql("delete from saved");
        dm_dbms("commit");
        bench::time_work(state, [rows] {
            dm_dbms("declare s cursor for insert into saved (a, b, c, d, e) values (::a, ::b, ::c, ::d, ::e)");
            for (int occurrence = 1; occurrence <= rows; ++occurrence) {
                dm_dbms(format_text("with cursor s execute using a = a[%d], b = b[%d], c = c[%d], d = d[%d], e = e[%d]",
                                    occurrence, occurrence, occurrence, occurrence, occurrence)
                            .c_str());
            }
            dm_dbms("commit");
        });
    }
}

const bool save_declared = bench::timed_beside_peer("save", generated_save, declared_save, 1000, 10000);

// The table "saved" holds rows 1 to n, fetched into the first n occurrences with their images; then each row's town
// changes.
void fetch_and_change_saved_rows(tm_table_view_rec& record, int rows) {
    dm_sql("delete from saved");
    dm_sql(format_text("insert into saved select a, b, c, d, e from t where a <= %d", rows).c_str());
    dm_dbms("commit");
    empty_rows();
    const bool tracking = tm_set_tracking(false);
    dm_dbms("alias a, b, c, d, e");
    dm_sql("select a, b, c, d, e from saved order by a");
    dm_dbms("alias");
    tm_set_tracking(tracking);
    sm_bi_initialize();
    record.table = "saved";
    // As a SELECT keeps them: the images of the rows fetched.
    sm_tm_iset(TM_OCC, 1);
    sm_tm_iset(TM_OCC_COUNT, rows);
    sm_bi_copy();
    for (int occurrence = 1; occurrence <= rows; ++occurrence) sm_i_putfield("d", occurrence, "another town");
}

int changed_rows(int rows) {
    dm_dbms("alias saved_count");
    dm_sql(format_text("select count(*) from saved where d = 'another town' and a <= %d", rows).c_str());
    dm_dbms("alias");
    return sm_n_intval("saved_count");
}

// Saves n fetched rows whose town changed: one UPDATE declared, executed for each with its key's image.
void generated_update_save(benchmark::State& state) {
    open_source();
    saved_rows();
    const int rows = static_cast<int>(state.range());
    for (auto _ : state) {
        fetch_and_change_saved_rows(*tv_current_record(), rows);
        tm_current()->status = 0;
        time_save(state, rows, TM_UPDATE);
    }
    if (changed_rows(rows) != rows) state.SkipWithError("rows are missing");
}

// The same UPDATE, declared once and executed for each row by a KPL loop.
void kpl_update_save(benchmark::State& state) {
    open_source();
    saved_rows();
    static const bool loaded =
        (sm_d_kplpublic(
             "proc update_rows(n)\n"
             "    vars row\n"
             "    dbms declare u cursor for update saved set a = ::a, b = ::b, c = ::c, d = ::d, e = ::e \\\n"
             "        where a = ::k\n"
             "    for row = 1 while row <= n step 1\n"
             "        dbms with cursor u execute using a[:row], b[:row], c[:row], d[:row], e[:row], a[:row]\n"
             "    dbms commit\n"
             "    return 0\n",
             0, "updates"),
         true);
    benchmark::DoNotOptimize(loaded);
    const int rows = static_cast<int>(state.range());
    const std::string call = format_text("update_rows(%d)", rows);
    for (auto _ : state) {
        fetch_and_change_saved_rows(*tv_current_record(), rows);
        bench::time_work(state, [&call] { sm_kplcall(call.c_str()); });
    }
    if (changed_rows(rows) != rows) state.SkipWithError("rows are missing");
}

const bool save_updated_declared =
    bench::timed_beside_peer("save_updated", generated_update_save, kpl_update_save, 1000, 10000);

}  // namespace
}  // namespace kov
