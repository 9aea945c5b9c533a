// The time of a round's work alone, for cases whose every round needs set-up or clean-up of its own. Pausing the
// library's timers instead reads the process's CPU time at each pause and resume (a call into the Wine server under
// Wine), and at load those readings can outweigh small work. A case that times its rounds with time_work() is
// declared with UseManualTime(); its times are in the real-time column, and its CPU time includes the set-up.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

namespace kov::bench {

template <class Work>
void time_work(benchmark::State& state, Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    std::forward<Work>(work)();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace kov::bench
