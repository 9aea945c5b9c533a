#include <benchmark/benchmark.h>

#include <string>

#include <kov/cursor.h>
#include <kov/keys.h>

#include "support/screens.h"
#include "support/session.h"

namespace kov::test {
namespace {

void open_fields(int count) {
    constexpr int per_line = 10;
    std::string source;
    for (int index = 0; index < count; ++index) {
        source += "[[field]]\nlength = 6\nline = " + std::to_string(index / per_line) +
                  "\ncolumn = " + std::to_string(index % per_line * 8) + "\n";
    }
    open_screen(source);
}

// Keys that are typed ahead, so that nothing is painted between them.
void run_keys(benchmark::State& state, Session& session, int count, std::initializer_list<int> keys) {
    for (auto _ : state) {
        for (int index = 0; index < count; ++index) session.terminal.press(keys);
        session.terminal.press(PF1);
        sm_input(IN_AUTO);
        session.notices.clear();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void tab_through_screen(benchmark::State& state) {
    Session session;
    open_fields(static_cast<int>(state.range(0)));
    run_keys(state, session, static_cast<int>(state.range(0)), {TAB});
}
BENCHMARK(tab_through_screen)->Arg(100)->Arg(2000);

// The same with the display brought up to date after each key, as when the user tabs at leisure. The rate of keys
// should not fall as the screen grows.
void tab_and_show(benchmark::State& state, Session::Display display) {
    Session session(display);
    open_fields(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (int index = 0; index < state.range(0); ++index) session.terminal.press(TAB).then([] {});
        session.terminal.press(PF1);
        sm_input(IN_AUTO);
        session.notices.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void tab_and_paint(benchmark::State& state) { tab_and_show(state, Session::Display::characters); }
BENCHMARK(tab_and_paint)->Arg(100)->Arg(2000);

void tab_and_notify(benchmark::State& state) { tab_and_show(state, Session::Display::notices); }
BENCHMARK(tab_and_notify)->Arg(100)->Arg(2000);

void type_on_screen(benchmark::State& state) {
    Session session(Session::Display::notices);
    open_fields(static_cast<int>(state.range(0)));
    run_keys(state, session, 1000, {'x', BKSP});
}
BENCHMARK(type_on_screen)->Arg(10)->Arg(2000);

void paste_wrapped_text(benchmark::State& state) {
    Session session(Session::Display::notices);
    for (auto _ : state) {
        open_form(
            "field = [{type = 'multiline_text', line = 0, column = 0, length = 60, elements = 10, "
            "max_occurrences = 'unlimited', word_wrap = true}]");
        for (int typed = 0; typed < state.range(0); typed += 5) session.terminal.type("word ");
        session.terminal.press(PF1);
        sm_input(IN_AUTO);
        session.notices.clear();
    }
}
BENCHMARK(paste_wrapped_text)->Arg(10000)->Arg(100000);

}  // namespace
}  // namespace kov::test
