// Opening and saving a screen should cost the same for each widget, however many there are.
#include <benchmark/benchmark.h>

#include <kov/screens.h>

#include "runtime/format.h"
#include "runtime/qz/stream.h"
#include "screen/file/screen_writer.h"
#include "screen/windows/window_open.h"
#include "support/screens.h"
#include "support/session.h"

namespace kov {
namespace {

// Named fields in groups of two and named labels, half and half, all on one tab card.
std::string screen_of(int widgets) {
    constexpr int per_line = 10;
    std::string source = R"(
        [[box]]
        type = "tab_control"
        lines = 110
        columns = 210
        members = ["card"]
        [[field]]
        name = "card"
        type = "tab_card"
    )";
    for (int index = 0; index < widgets / 2; ++index) {
        const int line = 1 + index / per_line;
        const int column = 1 + index % per_line * 20;
        source += format_text("[[label]]\nname = 'l%d'\nline = %d\ncolumn = %d\ntext = 'Label'\ncard = 'card'\n", index,
                              line, column);
        source += format_text("[[field]]\nname = 'f%d'\nline = %d\ncolumn = %d\ntext = 'data'\ncard = 'card'\n", index,
                              line, column + 8);
        if (index % 2 == 1) source += format_text("[[group]]\nmembers = ['f%d', 'f%d']\n", index - 1, index);
    }
    return test::compile_screen(source);
}

void open_and_close_screen(benchmark::State& state) {
    const test::Session session;
    const std::string file = screen_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        win_open_image(file, "screen", as_base_form);
        sm_close_screen();
    }
}
BENCHMARK(open_and_close_screen)->Arg(100)->Arg(2000);

void save_screen(benchmark::State& state) {
    const test::Session session;
    win_open_image(screen_of(static_cast<int>(state.range(0))), "screen", as_base_form);
    for (auto _ : state) scr_write_screen_file(*current_screen, *qz_mem_create());
}
BENCHMARK(save_screen)->Arg(100)->Arg(2000);

}  // namespace
}  // namespace kov
