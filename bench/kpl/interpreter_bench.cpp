#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <kov/fio.h>
#include <kov/kpl.h>

#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session.h"

namespace kov::test {
namespace {

constexpr int loop_sum = 9'999'980;

constexpr const char* kpl_procedures = R"(
proc loop
vars i, sum = 0
for i = 1 while i <= 5000000
    if i > 10
        sum = sum + 2
return sum

proc fibonacci(n)
if n < 2
    return n
return fibonacci(n - 1) + fibonacci(n - 2)
)";

constexpr const char* tcl_loop = R"(
proc loop {} {
    set sum 0
    for {set i 1} {$i <= 5000000} {incr i} {
        if {$i > 10} { set sum [expr {$sum + 2}] }
    }
    return $sum
}
exit [expr {[loop] != 9999980}]
)";

void kpl_call(benchmark::State& state, const char* call, int expected) {
    const Session session;
    sm_d_kplpublic(kpl_procedures, 0, "bench");
    for (auto _ : state) {
        if (sm_kplcall(call) != expected) state.SkipWithError("wrong result");
    }
}

[[maybe_unused]] void tcl(benchmark::State& state) {
    const ScratchDirectory directory;
    directory.write("loop.tcl", tcl_loop);
    for (auto _ : state) {
        if (std::system("tclsh loop.tcl") != 0) state.SkipWithError("tclsh failed");
    }
}

void file_to_array(benchmark::State& state) {
    const Session session;
    const ScratchDirectory directory;
    open_screen(
        "field = [{name = 'rows', line = 0, column = 0, length = 40, elements = 5, max_occurrences = 'unlimited'}]");
    std::string text;
    for (int line = 0; line < state.range(0); ++line) text += "line " + std::to_string(line) + '\n';
    directory.write("lines", text);
    for (auto _ : state) {
        if (sm_fio_f2a("lines", "rows") != 0) state.SkipWithError("not read");
    }
}

BENCHMARK_CAPTURE(kpl_call, loop, "loop", loop_sum)->Name("kpl_loop/ours")->UseRealTime();
#ifndef _WIN32
BENCHMARK(tcl)->Name("kpl_loop/peer")->UseRealTime();
#endif
BENCHMARK_CAPTURE(kpl_call, fibonacci, "fibonacci 25", 75025)->Name("kpl_recursion");
BENCHMARK(file_to_array)->Arg(5'000)->Arg(50'000);

}  // namespace
}  // namespace kov::test
