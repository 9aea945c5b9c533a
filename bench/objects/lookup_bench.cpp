// Finding an object or a property must cost the same on a small screen and on a large one.
#include <benchmark/benchmark.h>

#include <kov/properties.h>

#include "runtime/format.h"
#include "support/screens.h"
#include "support/session.h"

namespace kov::test {
namespace {

void read_memo_by_names(benchmark::State& state) {
    const Session session;
    std::string source;
    for (int number = 0; number < state.range(0); ++number) {
        source += format_text("[[field]]\nname = 'f%d'\nline = %d\ncolumn = %d\nlength = 1\nmemo9 = 'Y'\n", number,
                              number / 50, number % 50 * 2);
    }
    open_screen(source);
    const std::string last = format_text("f%d", state.range(0) - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(sm_prop_get_str(sm_prop_id_widget(0, last.c_str()), sm_prop_name_to_id("memo9")));
    }
}
BENCHMARK(read_memo_by_names)->Arg(10)->Arg(2000);

}  // namespace
}  // namespace kov::test
