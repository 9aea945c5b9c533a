// Neither lookup may cost more in a large collection than in a small one.
#include <benchmark/benchmark.h>

#include "runtime/messages.h"
#include "runtime/qz/libraries.h"
#include "runtime/qz/library_file.h"

namespace kov {
namespace {

void open_member(benchmark::State& state) {
    std::vector<MemberFile> members;
    for (int i = 0; i < state.range(); ++i)
        members.push_back({format_text("screen%d", i), FileKind::screen, std::string(2000, 'x')});
    const std::string path = create_temporary_file().value();
    replace_file(path, library_image(members));
    sm_l_open(path.c_str());
    size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lib_find_member(members[next++ % members.size()].name, FileKind::screen));
    sm_l_close_all();
    remove_file(path);
}
BENCHMARK(open_member)->Arg(50)->Arg(5000);

void find_message(benchmark::State& state) {
    const auto count = static_cast<int>(state.range());
    for (int number = 0; number < count; ++number) sm_msg_set(number, "text");
    int next = 0;
    for (auto _ : state) benchmark::DoNotOptimize(sm_msg_get(next = (next + 1) % count));
}
BENCHMARK(find_message)->Arg(50)->Arg(5000);

}  // namespace
}  // namespace kov
