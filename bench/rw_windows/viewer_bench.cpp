// The report viewer under the window system: a page of 2,000 texts shown in the viewer, beside a screen of 2,000
// labels at the same places opened as a window, each in kovrun from the key to the last text shown.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <kov/report.h>

#include "rw/output/metafile_pages.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/windows/desktop.h"
#include "support/windows/program.h"
#include "work_time.h"

namespace kov::test {
namespace {

constexpr int lines = 80;
constexpr int per_line = 25;
constexpr int spacing = 6;  // columns from one text to the next
constexpr int32_t line_twips = 240;
constexpr const char* last_text = "t1999";

std::string text_at(int line, int column) {
    char text[8];
    std::snprintf(text, sizeof text, "t%04d", line * per_line + column);
    return text;
}

// One page of the texts, as a report run would have written it.
bool write_page(const std::string& path) {
    return write_metafile(
        path, "16 x 14in", 1, lines, line_twips, [](rw_device_rec* device, int, int line, rw_page_spec& twips) {
            for (int column = 0; column < per_line; ++column) {
                rw_output_item item = page_text(column * spacing, text_at(line, column), "Arial", line_twips);
                rw_device_put_item(device, item, twips);
            }
        });
}

std::string labels_screen() {
    std::string toml = "title = \"Labels\"\nborder = true\nlines = " + std::to_string(lines + 2) +
                       "\ncolumns = " + std::to_string(per_line * spacing + 2) + "\n";
    for (int line = 0; line < lines; ++line)
        for (int column = 0; column < per_line; ++column)
            toml += "[[label]]\nline = " + std::to_string(line) + "\ncolumn = " + std::to_string(column * spacing) +
                    "\ntext = \"" + text_at(line, column) + "\"\n";
    return toml;
}

constexpr const char* first_screen = R"(
title = "Ready"
border = true
field = [{name = "f", type = "single_line_text", line = 1, column = 1, length = 20}]
[keys]
PF2 = '^sm_rw_play_metafile("page.rwm view")'
PF3 = "&&labels"
)";

// From the key to the last text shown, then closed again outside the time.
void show(benchmark::State& state, int key) {
    const ScratchDirectory directory;
    if (!write_page("page.rwm")) return state.SkipWithError("no metafile");
    ScratchDirectory::write("labels", compile_screen(labels_screen()));
    ScratchDirectory::write("first", compile_screen(first_screen));
    const Program program("\"" + dist_dir() + "/kovrun.exe\" first");
    const HWND frame = program.wait_for_window("kovframe");
    if (!frame || !wait_until([&] { return child_with_text(frame, "Ready") != nullptr; }))
        return state.SkipWithError("no window");
    // The viewer's window stands beside the frame, in front.
    const auto shown = [&] {
        return child_with_text(frame, last_text) || child_with_text(GetForegroundWindow(), last_text);
    };
    for (auto _ : state) {
        bool texts_shown = false;
        bench::time_work(state, [&] {
            press_key(key);
            texts_shown = wait_until(shown);
        });
        if (!texts_shown) return state.SkipWithError("the texts did not show");
        press_key(VK_ESCAPE);
        if (!wait_until([&] { return !shown(); })) return state.SkipWithError("the window stayed");
    }
}

void Page_ours(benchmark::State& state) { show(state, VK_F2); }
void Labels_peer(benchmark::State& state) { show(state, VK_F3); }

}  // namespace
}  // namespace kov::test

BENCHMARK(kov::test::Page_ours)
    ->Name("page_of_2000_texts/ours")
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(kov::test::Labels_peer)
    ->Name("page_of_2000_texts/peer")
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
