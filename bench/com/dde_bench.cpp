// The forms in which occurrences travel: ten times the occurrences should cost at most ten times as much.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/dde_data.h"

namespace kov::test {
namespace {

std::vector<std::string> occurrences(int count) {
    std::vector<std::string> values;
    for (int index = 0; index < count; ++index) values.push_back("value " + std::to_string(index));
    return values;
}

// As the client reads data into a field's occurrences.
void incoming(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string data = dde_text_of(occurrences(count));
    for (auto _ : state) {
        DdeValueReader values(data, count);
        while (const std::optional<std::string_view> value = values.next()) benchmark::DoNotOptimize(value->data());
    }
}

// All the values at once: the list costs more than its length under Wine beyond some 4,000 values, as Wine's heap maps
// every block of 128 KB or more afresh.
void incoming_listed(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string data = dde_text_of(occurrences(count));
    for (auto _ : state) benchmark::DoNotOptimize(dde_split_values(data, count));
}

void as_text(benchmark::State& state) {
    const std::vector<std::string> values = occurrences(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(dde_text_of(values));
}

void as_table(benchmark::State& state) {
    const std::vector<std::string> values = occurrences(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(dde_xltable_of(values));
}

BENCHMARK(incoming)->Name("dde_incoming_values")->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Arg(100000);
BENCHMARK(incoming_listed)
    ->Name("dde_incoming_values_listed")
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000);
BENCHMARK(as_text)->Name("dde_cf_text")->Arg(1000)->Arg(10000);
BENCHMARK(as_table)->Name("dde_xltable")->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace kov::test
