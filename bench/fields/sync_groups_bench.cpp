// Tying arrays together, as every SELECT does with the columns of its server views, must grow with the arrays: the
// first time, when the group is made, and every time after, when they are in it already; and so must closing them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fields/sync_groups.h"
#include "objects/groups.h"
#include "objects/screen.h"
#include "support/screens.h"
#include "support/session.h"
#include "work_time.h"

namespace kov::test {
namespace {

constexpr int arrays_a_line = 20;
constexpr int array_width = 4;

std::string arrays_screen(int64_t count) {
    std::string source = "lines = " + std::to_string(count / arrays_a_line + 2) +
                         "\ncolumns = " + std::to_string(arrays_a_line * array_width) + "\nfield = [\n";
    for (int n = 0; n < count; ++n) {
        source += "{name = \"a" + std::to_string(n) + "\", line = " + std::to_string(n / arrays_a_line) +
                  ", column = " + std::to_string(n % arrays_a_line * array_width) +
                  ", length = 3, max_occurrences = 50},\n";
    }
    return source + "]\n";
}

// The arrays in the order of their numbers, as a table view lists its columns.
std::vector<field_rec*> arrays_of(const screen_rec& screen) {
    std::vector<field_rec*> arrays;
    for (const auto& field : screen.fields) arrays.push_back(field.get());
    std::ranges::sort(arrays, {}, &field_rec::number);
    return arrays;
}

void tie(const std::vector<field_rec*>& arrays, benchmark::State& state) {
    for (field_rec* array : arrays) {
        if (sync_group_add(*array) != 0) return state.SkipWithError("an array was refused");
    }
    ldb_copy_all(0);
}

void tie_arrays(benchmark::State& state) {
    const Session session;
    for (auto _ : state) {
        const std::vector<field_rec*> arrays = arrays_of(open_form(arrays_screen(state.range())));
        bench::time_work(state, [&] { tie(arrays, state); });
    }
    if (state.range() > 1 && fld_sync_group_of(field_named("a0")) != fld_sync_group_of(field_named("a1")))
        state.SkipWithError("the arrays are not tied");
}
BENCHMARK(tie_arrays)->Arg(160)->Arg(1600)->UseManualTime()->Unit(benchmark::kMillisecond);

void tie_arrays_again(benchmark::State& state) {
    const Session session;
    const std::vector<field_rec*> arrays = arrays_of(open_form(arrays_screen(state.range())));
    tie(arrays, state);
    for (auto _ : state) tie(arrays, state);
    if (current_screen->sync_groups.size() != 1) state.SkipWithError("a group was made again");
}
BENCHMARK(tie_arrays_again)->Arg(160)->Arg(1600)->Unit(benchmark::kMillisecond);

// Two groups become one: the arrays of the second leave it one at a time to join the first, as when a table view
// selects over columns that another view has tied already.
void merge_tied_groups(benchmark::State& state) {
    const Session session;
    for (auto _ : state) {
        const std::vector<field_rec*> arrays = arrays_of(open_form(arrays_screen(state.range())));
        const auto half = arrays.begin() + std::ssize(arrays) / 2;
        tie({arrays.begin(), half}, state);
        tie({half, arrays.end()}, state);
        bench::time_work(state, [&] { tie(arrays, state); });
    }
    if (current_screen->sync_groups.front()->members.size() != static_cast<size_t>(state.range()))
        state.SkipWithError("the groups did not become one");
}
BENCHMARK(merge_tied_groups)->Arg(160)->Arg(1600)->Arg(4800)->UseManualTime()->Unit(benchmark::kMillisecond);

// Closing a screen releases its groups: the time is that of a small form taking the place of the tied arrays' one.
void close_tied_arrays(benchmark::State& state) {
    const Session session;
    const std::string small_form = arrays_screen(1);
    for (auto _ : state) {
        tie(arrays_of(open_form(arrays_screen(state.range()))), state);
        bench::time_work(state, [&] { open_form(small_form); });
    }
}
BENCHMARK(close_tied_arrays)->Arg(160)->Arg(1600)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kov::test
