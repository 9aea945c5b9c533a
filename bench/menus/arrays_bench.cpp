// Appending must grow linearly with the rows and sorting as n log n; paging must cost the same at any size.
#include <benchmark/benchmark.h>

#include <string>

#include <kov/fields.h>
#include <kov/properties.h>
#include <kov/scroll.h>

#include "support/screens.h"
#include "support/session.h"
#include "work_time.h"

namespace kov::test {
namespace {

constexpr const char* source = R"(
    field = [
        {name = "a", line = 1, column = 1, length = 12, elements = 15, max_occurrences = "unlimited", sort_order = "PV_LEXICOGRAPHIC"},
        {name = "b", line = 1, column = 15, length = 12, elements = 15, max_occurrences = "unlimited"},
        {name = "c", line = 1, column = 29, length = 12, elements = 15, max_occurrences = "unlimited"},
        {name = "w", line = 17, column = 1, length = 60, elements = 5, max_occurrences = "unlimited", word_wrap = true},
    ]
    sync = [{members = ["a", "b", "c"]}])";

void append_rows(int64_t count) {
    for (int row = 1; row <= count; ++row) {
        const std::string text = std::to_string(static_cast<uint32_t>(row) * 2654435761u);
        for (const char* name : {"a", "b", "c"}) sm_i_putfield(name, row, text.c_str());
    }
}

void append_synchronised_rows(benchmark::State& state) {
    Session session;
    for (auto _ : state) {
        open_form(source);
        append_rows(state.range());
    }
}
BENCHMARK(append_synchronised_rows)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void sort_synchronised_rows(benchmark::State& state) {
    Session session;
    for (auto _ : state) {
        open_form(source);
        append_rows(state.range());
        bench::time_work(state, [] { sm_obj_sort(sm_prop_id("a"), 1); });
    }
}
BENCHMARK(sort_synchronised_rows)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

void page_synchronised_rows(benchmark::State& state) {
    Session session;
    open_form(source);
    append_rows(state.range());
    sm_n_ascroll("a", static_cast<int>(state.range() / 2));
    int distance = 15;
    for (auto _ : state) sm_n_rscroll("a", distance = -distance);
}
BENCHMARK(page_synchronised_rows)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void append_wrapped_text(benchmark::State& state) {
    Session session;
    for (auto _ : state) {
        open_form(source);
        for (int length = 0; length < state.range(); length = sm_n_ww_length("w")) {
            sm_n_ww_write("w", "One more sentence for a paragraph that never ends. ", length);
        }
    }
}
BENCHMARK(append_wrapped_text)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kov::test
