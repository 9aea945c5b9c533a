// Keys typed ahead of a report's run, the mouse moved between them: while the run's progress window is up the keys
// wait, the moves are taken in their order, and once it has gone each key reaches the screen behind, where it counts
// itself. With the run begun, kovrun is held while n keys and n moves over the progress window join its queue: from
// kovrun let go to the last key counted.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include <kov/report.h>

#include "runtime/files.h"
#include "rw/output/metafile_pages.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/windows/desktop.h"
#include "support/windows/keys_ahead_of_a_run.h"
#include "support/windows/program.h"
#include "work_time.h"

namespace kov::test {
namespace {

constexpr int pages = 200;
constexpr int lines = 40;
constexpr int32_t line_twips = 240;

bool write_pages() {
    return write_metafile("pages.rwm", "8.5 x 11in", pages, lines, line_twips,
                          [](rw_device_rec* device, int page, int line, rw_page_spec& twips) {
                              rw_output_item item =
                                  page_text(0, "page " + std::to_string(page) + " line " + std::to_string(line),
                                            "Arial", line_twips);
                              rw_device_put_item(device, item, twips);
                          });
}

void keys_behind_a_run(benchmark::State& state) {
    const int keys = static_cast<int>(state.range());
    const ScratchDirectory directory;
    if (!write_pages()) return state.SkipWithError("no metafile");
    ScratchDirectory::write("ready", compile_screen(counting_keys_screen));
    // Every key came after the run's end, none was lost or counted twice.
    const std::string counted = "counted " + std::to_string(keys) + " after 0";
    for (auto _ : state) {
        const Program program("\"" + dist_dir() + "/kovrun.exe\" ready");
        const HWND frame = program.wait_for_window("kovframe");
        if (!frame || !wait_until([&] { return child_with_text(frame, "Ready") != nullptr; }))
            return state.SkipWithError("no window");
        press_key(VK_F4);
        HWND cancel = nullptr;
        if (!wait_until([&] { return (cancel = child_with_text(GetForegroundWindow(), "Cancel")) != nullptr; }))
            return state.SkipWithError("no progress window");
        const HWND progress = GetAncestor(cancel, GA_ROOT);
        std::optional<HeldThread> held(std::in_place, progress);
        if (!*held) return state.SkipWithError("kovrun's thread is not held");
        press_counting_keys_between_moves(progress, keys);
        bool all_counted = false;
        bench::time_work(state, [&] {
            held.reset();
            all_counted = wait_until([&] { return window_text(frame) == counted; });
        });
        if (!all_counted) return state.SkipWithError(("the frame reads \"" + window_text(frame) + "\"").c_str());
        const std::string played = read_file("played.txt").value_or("");
        if (played.find("page " + std::to_string(pages) + " line " + std::to_string(lines - 1)) == std::string::npos)
            return state.SkipWithError("the run stopped");
    }
}
const benchmark::internal::Benchmark* const keys_declared =
    bench::timed_at_sizes("keys_with_moves_behind_a_run", keys_behind_a_run, {100, 1000})->Iterations(3);

}  // namespace
}  // namespace kov::test
