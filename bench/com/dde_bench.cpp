// The forms in which occurrences travel: ten times the occurrences should cost at most ten times as much.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "com/dde_data.h"

namespace kov::test {
namespace {

std::vector<std::string> occurrences(int count) {
    std::vector<std::string> values;
    for (int index = 0; index < count; ++index) values.push_back("value " + std::to_string(index));
    return values;
}

void incoming(benchmark::State& state) {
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

BENCHMARK(incoming)->Name("dde_incoming_values")->Arg(1000)->Arg(10000);
BENCHMARK(as_text)->Name("dde_cf_text")->Arg(1000)->Arg(10000);
BENCHMARK(as_table)->Name("dde_xltable")->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace kov::test
