#include <benchmark/benchmark.h>

#include <kov/fields.h>

#include "support/screens.h"
#include "support/session.h"

namespace kov::test {
namespace {

// Reaching an occurrence must cost the same wherever it lies.
void fill_and_read_by_name(benchmark::State& state) {
    const Session session;
    open_form(
        R"(field = [{name = "a", line = 0, column = 0, length = 20, elements = 10, max_occurrences = "unlimited"}])");
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int occurrence = 1; occurrence <= count; ++occurrence)
            sm_i_putfield("a", occurrence, "a row of the array");
        for (int occurrence = 1; occurrence <= count; ++occurrence)
            benchmark::DoNotOptimize(sm_i_fptr("a", occurrence));
        sm_n_clear_array("a");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(fill_and_read_by_name)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kov::test
