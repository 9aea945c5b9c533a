// A label's caption is measured by drawing it where the form lays it out and again at each paint: a label must
// repaint at about the cost of drawing its caption, not of a hidden drawing each time.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "widgets/labels/static_caption.h"

namespace kov {
namespace {

HFONT label_font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// A form never shown before: each of its labels measured for the layout, without marks, then painted with them.
void first_show_of_labels(benchmark::State& state) {
    int64_t form = 0;
    for (auto _ : state) {
        ++form;
        for (int64_t label = 0; label < state.range(); ++label) {
            const std::wstring caption = L"Customer " + std::to_wstring(form) + L" " + std::to_wstring(label);
            benchmark::DoNotOptimize(wc_caption_drawn_width(label_font(), caption, false));
            benchmark::DoNotOptimize(wc_caption_drawn_width(label_font(), caption, true));
        }
    }
}
BENCHMARK(first_show_of_labels)->Arg(50)->Unit(benchmark::kMillisecond);

// A label painted again, as when the window in front of it moves away.
void label_repaint(benchmark::State& state) {
    const std::wstring caption = L"&Customer name";
    for (auto _ : state) benchmark::DoNotOptimize(wc_caption_drawn_width(label_font(), caption, true));
}
BENCHMARK(label_repaint);

// What any paint of a label costs: its caption drawn once.
void label_drawing(benchmark::State& state) {
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 200, 20);
    const HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    const HGDIOBJ old_font = SelectObject(dc, label_font());
    const std::wstring caption = L"&Customer name";
    RECT room{0, 0, 200, 20};
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawTextW(dc, caption.data(), static_cast<int>(caption.size()), &room, DT_SINGLELINE));
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
BENCHMARK(label_drawing);

}  // namespace
}  // namespace kov
