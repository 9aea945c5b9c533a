// Reading a table view's tree in order, and keeping before images of many rows while rows are inserted before them.
#include <benchmark/benchmark.h>

#include <string>

#include <kov/properties.h>
#include <kov/tm.h>

#include "bench_session.h"
#include "objects/groups.h"
#include "objects/ids.h"
#include "support/screens.h"
#include "tm/before_images.h"
#include "tm/state.h"
#include "tm/tree.h"

namespace kov {
namespace {

void start_once() { bench::tm_bench_session(); }

// A root with `children` table views on server links, each holding one field.
std::string wide_tree(int children) {
    std::string toml = "[[table_view]]\nname = \"root\"\n";
    for (int child = 0; child < children; ++child) {
        const std::string name = "c" + std::to_string(child);
        const std::string at =
            "line = " + std::to_string(child / 100) + "\ncolumn = " + std::to_string(child % 100 * 2);
        toml += "[[field]]\nname = \"" + name + "_l\"\ntype = \"link\"\n" + at +
                "\nlength = 1\nparent = \"root\"\nchild = \"" + name + "\"\nlink_type = \"PV_LNK_SERVER\"\n" +
                "[[table_view]]\nname = \"" + name + "\"\n";
    }
    return toml;
}

void tv_below_in_order(benchmark::State& state) {
    start_once();
    const int children = static_cast<int>(state.range());
    test::open_screen(wide_tree(children));
    tm_set_current(sm_tm_get_transaction("t root"));
    sm_tm_curinfo_store(TM_TV_NAME_CREATE, "root", 0);
    const int root = obj_id_of(*tv_object_find("root"));
    for (auto _ : state) {
        for (int n = 1; n <= children + 1; ++n) benchmark::DoNotOptimize(sm_prop_get_m_int(root, PR_TV_BELOW, n));
    }
    state.SetItemsProcessed(state.iterations() * (children + 1));
    end_transaction();
}

void images_under_inserts(benchmark::State& state) {
    start_once();
    test::open_screen("[[table_view]]\nname = \"rows\"\n");
    tm_set_current(sm_tm_get_transaction("t rows"));
    tm_table_view_rec& record = *get_tv("rows");
    const int rows = static_cast<int>(state.range());
    for (auto _ : state) {
        record.images.clear();
        for (int row = 1; row <= rows; ++row) record.images.add({BI_UPDATED, row, {"k"}, {"v"}});
        for (int insert = 0; insert < 1000; ++insert) bi_rows_inserted(record, 1 + insert % rows, 1);
    }
    end_transaction();
}

BENCHMARK(tv_below_in_order)->Name("tv_below_in_order")->Arg(100)->Arg(1000);
BENCHMARK(images_under_inserts)->Name("images_under_inserts")->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace kov
