// Finding an object or a property must cost the same on a small screen and on a large one.
#include <benchmark/benchmark.h>

#include <kov/properties.h>

#include "runtime/format.h"
#include "support/screens.h"
#include "support/session.h"

namespace kov::test {
namespace {

// A screen of that many one-character fields, the last of them named by the answer.
std::string open_fields(int count) {
    std::string source;
    for (int number = 0; number < count; ++number) {
        source += format_text("[[field]]\nname = 'f%d'\nline = %d\ncolumn = %d\nlength = 1\nmemo9 = 'Y'\n", number,
                              number / 50, number % 50 * 2);
    }
    open_screen(source);
    return format_text("f%d", count - 1);
}

void read_memo_by_names(benchmark::State& state) {
    const Session session;
    const std::string last = open_fields(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(sm_prop_get_str(sm_prop_id_widget(0, last.c_str()), sm_prop_name_to_id("memo9")));
    }
}
BENCHMARK(read_memo_by_names)->Arg(10)->Arg(2000);

// As KPL names an object: by a reference text.
void read_length_by_reference(benchmark::State& state) {
    const Session session;
    const std::string last = open_fields(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(sm_prop_get_int(sm_prop_id(last.c_str()), PR_LENGTH));
}
BENCHMARK(read_length_by_reference)->Arg(10)->Arg(2000);

void read_length_by_field_number(benchmark::State& state) {
    const Session session;
    open_fields(static_cast<int>(state.range(0)));
    const int last = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(sm_prop_get_int(sm_prop_id_widget_num(0, last), PR_LENGTH));
}
BENCHMARK(read_length_by_field_number)->Arg(10)->Arg(2000);

}  // namespace
}  // namespace kov::test
