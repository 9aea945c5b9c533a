// The KPL interpreter beside its peers: Tcl, and Python 3 as a second one. Both sides time the same work: one call
// of procedures already loaded, with what the first call prepares (Tcl compiles a body as it first runs it; KPL fills
// a procedure's caches in its first call). A peer times the call inside its own process (Tcl with `time`), and a
// round here times sm_kplcall alone, the session started and the procedures loaded before; so neither side counts
// the start of a process, the loading or the printing of the result. scripts/bench keeps the best of the rounds,
// which it interleaves.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <kov/fio.h>
#include <kov/kpl.h>

#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session.h"

namespace kov::test {
namespace {

// The best of five rounds still varied by a fifth from run to run on a busy machine.
constexpr int rounds = 10;
constexpr int loop_sum = 9'999'980;
constexpr int fibonacci_25 = 75'025;

std::string program_path(const std::string& name) { return source_dir() + "/bench/kpl/programs/" + name; }

std::string read_program(const std::string& name) {
    std::ifstream file(program_path(name));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void kpl_call(benchmark::State& state, const char* call, int expected) {
    const Session session;
    sm_d_kplpublic(read_program("interpreter.kpl").c_str(), 0, "bench");
    for (auto _ : state) {
        if (sm_kplcall(call) != expected) state.SkipWithError("wrong result");
    }
}

// The peer prints the microseconds that its run took, and fails when its result is wrong.
[[maybe_unused]] void peer(benchmark::State& state, const char* interpreter, const char* program) {
    const std::string command = std::string(interpreter) + " " + program_path(program);
    for (auto _ : state) {
        FILE* output = popen(command.c_str(), "r");
        double microseconds = 0;
        const bool timed = output && std::fscanf(output, "%lf", &microseconds) == 1;
        if (output && pclose(output) != 0) microseconds = -1;
        if (!timed || microseconds < 0) {
            state.SkipWithError("the peer failed");
            break;
        }
        state.SetIterationTime(microseconds / 1e6);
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

BENCHMARK_CAPTURE(kpl_call, loop, "loop", loop_sum)
    ->Name("kpl_loop/ours")
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(rounds);
BENCHMARK_CAPTURE(kpl_call, fibonacci, "fibonacci 25", fibonacci_25)
    ->Name("kpl_recursion/ours")
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(rounds);
#ifndef _WIN32
BENCHMARK_CAPTURE(peer, tcl_loop, "tclsh", "loop.tcl")
    ->Name("kpl_loop/peer")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(rounds);
BENCHMARK_CAPTURE(peer, python_loop, "python3", "loop.py")
    ->Name("kpl_loop/peer/python")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(rounds);
BENCHMARK_CAPTURE(peer, tcl_recursion, "tclsh", "fib.tcl")
    ->Name("kpl_recursion/peer")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(rounds);
BENCHMARK_CAPTURE(peer, python_recursion, "python3", "fib.py")
    ->Name("kpl_recursion/peer/python")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(rounds);
#endif
BENCHMARK(file_to_array)->Arg(5'000)->Arg(50'000);

}  // namespace
}  // namespace kov::test
