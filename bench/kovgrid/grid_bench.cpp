// Painting and scrolling must not depend on the number of rows; appending and fitting them must grow with it.
#include <benchmark/benchmark.h>

#include "kovgrid/grid_host.h"

namespace kov::test {
namespace {

struct LongGrid : GridHost {
    explicit LongGrid(int64_t rows)
        : GridHost(KG_ROW_NUMBERS | KG_VERTICAL_BAR | KG_FIT_ROWS, 3, static_cast<int>(rows)) {
        records = false;
    }
};

void paint(benchmark::State& state) {
    const LongGrid host(state.range());
    KGTBLScrollToRow(host.grid, static_cast<int>(state.range()) / 2);
    for (auto _ : state) RedrawWindow(host.grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}
BENCHMARK(paint)->Arg(100)->Arg(100000)->UseRealTime();

void scroll(benchmark::State& state) {
    const LongGrid host(state.range());
    int step = 0;
    for (auto _ : state) {
        KGTBLScrollToRow(host.grid, static_cast<int>(state.range()) / 2 + ++step % 2);
        for (MSG notice; PeekMessageA(&notice, host.grid, KGM_SCROLLED, KGM_SCROLLED, PM_REMOVE);) {
        }
    }
}
BENCHMARK(scroll)->Arg(100)->Arg(100000)->UseRealTime();

void append_rows(benchmark::State& state) {
    for (auto _ : state) {
        const LongGrid host(0);
        for (int row = 0; row < state.range(); ++row) KGTBLInsertRowsAfter(host.grid, row, 1);
    }
}
BENCHMARK(append_rows)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

void fit_rows(benchmark::State& state) {
    for (auto _ : state) {
        const LongGrid host(state.range());
        for (int row = 1; row <= state.range(); ++row) KGTBLUpdateRowHeight(host.grid, row);
    }
}
BENCHMARK(fit_rows)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kov::test
