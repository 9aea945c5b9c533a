// The time of a round's work alone, for cases whose every round needs set-up or clean-up of its own. Pausing the
// library's timers instead reads the process's CPU time at each pause and resume (a call into the Wine server under
// Wine), and at load those readings can outweigh small work. A case that times its rounds with time_work() is
// declared with UseManualTime(); its times are in the real-time column, and its CPU time includes the set-up.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace kov::bench {

template <class Work>
void time_work(benchmark::State& state, Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    std::forward<Work>(work)();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

using Case = void (*)(benchmark::State&);

// Declares `work`, timed by time_work(), as the case `name` in milliseconds at each of `sizes`.
inline benchmark::internal::Benchmark* timed_at_sizes(const std::string& name, Case work,
                                                      std::initializer_list<int64_t> sizes) {
    benchmark::internal::Benchmark* const declared =
        benchmark::RegisterBenchmark(name.c_str(), work)->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const int64_t size : sizes) declared->Arg(size);
    return declared;
}

// Declares `ours`, timed by time_work(), as the case `name` at both sizes, and at the larger beside `peer` as
// NAME/ours and NAME/peer, which scripts/bench sets side by side. Called as the program starts, as the library's own
// declarations are: `const bool declared = bench::timed_beside_peer(...);`. True.
inline bool timed_beside_peer(const std::string& name, Case ours, Case peer, int64_t smaller, int64_t larger) {
    timed_at_sizes(name, ours, {smaller, larger});
    timed_at_sizes(name + "/ours", ours, {larger});
    timed_at_sizes(name + "/peer", peer, {larger});
    return true;
}

}  // namespace kov::bench
