// A keystroke in a word-wrapped text must cost the same in a short text as in a long one; wrapping it all grows with
// its length.
#include <benchmark/benchmark.h>

#include <string>

#include "widgets/text/wrap_table.h"

namespace kov {
namespace {

constexpr std::string_view paragraph = "some words that make a paragraph of a few lines on the screen\n";
constexpr int width = 20;

struct LongText {
    explicit LongText(int64_t size) {
        while (static_cast<int64_t>(text.size()) < size) text += paragraph;
        characters.widths.fill(1);
        wrap();
    }

    void wrap() {
        const auto read = [&](int offset, int count) { return text.substr(offset, count); };
        table.update({&characters, width, width + 4}, read, static_cast<int>(text.size()));
    }

    std::string text;
    CharacterWidths characters;
    WrapTable table;
};

void keystroke(benchmark::State& state) {
    LongText long_text(state.range());
    const int middle = static_cast<int>(long_text.text.size() / 2);
    bool typed = false;
    for (auto _ : state) {
        // Typing a character and taking it back again keeps the text as it was.
        if (!typed) long_text.text.insert(middle, 1, 'x');
        if (typed) long_text.text.erase(middle, 1);
        long_text.table.note_edit(middle, typed ? middle + 1 : middle, typed ? 0 : 1);
        long_text.wrap();
        typed = !typed;
        benchmark::DoNotOptimize(long_text.table.last_line());
    }
}
BENCHMARK(keystroke)->Arg(64 << 10)->Arg(1 << 20);

void wrap_all(benchmark::State& state) {
    LongText long_text(state.range());
    for (auto _ : state) {
        long_text.table.note_all_changed();
        long_text.wrap();
    }
}
BENCHMARK(wrap_all)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kov
