#include <windows.h>

#include <benchmark/benchmark.h>
#include <psapi.h>

#include <optional>

#include "runtime/files.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/windows/desktop.h"
#include "support/windows/program.h"

namespace kov::test {
namespace {

constexpr const char* first_screen = R"(
title = "Ready"
border = true
field = [{name = "round", type = "single_line_text", line = 1, column = 1, length = 20, text = "0"}]
kpl = '''
proc open_many
vars i
for i = 1 while i <= 1000 step 1
{
    call sm_r_window("other", 2, 2)
    flush
    call sm_close_window()
}
round = round + 1
@app()->title = "round " ## round
'''
[keys]
PF2 = "^open_many"
)";

constexpr const char* other_screen = R"(
title = "Other"
border = true
bg_color_name = "200/220/240"
point_size = 12
icon = "flag.ico"
wallpaper_pixmap = "flag.png"
label = [{line = 1, column = 1, text = "Name"}, {line = 3, column = 1, text = "", active_pixmap = "animated.gif"}]
field = [{type = "single_line_text", line = 1, column = 8, length = 20, elements = 5, text = ["a", "b"]}]
)";

// Writes the screens and their pictures into the current directory.
std::string kovrun_command() {
    for (const char* picture : {"flag.ico", "flag.png", "animated.gif"})
        ScratchDirectory::write(picture, read_file(source_dir() + "/tests/fuzz/seeds/picture/" + picture).value());
    ScratchDirectory::write("first", compile_screen(first_screen));
    ScratchDirectory::write("other", compile_screen(other_screen));
    return "\"" + dist_dir() + "/kovrun.exe\" first";
}

bool becomes_ready(const Program& program) {
    return wait_until([&] {
        HWND window = program.window();
        return window && (window_text(window) == "Ready" || child_with_text(window, "Ready"));
    });
}

void start(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        std::optional<Program> program(command);
        if (!becomes_ready(*program)) state.SkipWithError("no window");
        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
    }
}

void start_kovrun(benchmark::State& state) {
    const ScratchDirectory directory;
    start(state, kovrun_command());
}
void start_one_window(benchmark::State& state) { start(state, "\"" KOV_ONE_WINDOW "\""); }
BENCHMARK(start_kovrun)->Name("start_up/ours")->Iterations(20)->UseRealTime();
BENCHMARK(start_one_window)->Name("start_up/peer")->Iterations(20)->UseRealTime();

SIZE_T committed_bytes(const Program& program) {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(program.process(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

// The first round fills the caches; the second is timed, and must leave nothing behind.
void open_screens(benchmark::State& state) {
    constexpr SIZE_T heap_slack = 128 * 1024;
    const ScratchDirectory directory;
    const Program program(kovrun_command());
    const auto run_round = [&](std::string_view title) {
        press_key(VK_F2);
        while (window_text(program.window("kovframe")) != title && !program.exit_code()) Sleep(10);
    };
    if (!becomes_ready(program)) return state.SkipWithError("no window");
    run_round("round 1");
    const SIZE_T bytes = committed_bytes(program);
    const DWORD objects = GetGuiResources(program.process(), GR_GDIOBJECTS);

    for (auto _ : state) run_round("round 2");
    if (program.exit_code()) return state.SkipWithError("the program ended");
    if (committed_bytes(program) > bytes + heap_slack) state.SkipWithError("memory grew");
    if (GetGuiResources(program.process(), GR_GDIOBJECTS) > objects) state.SkipWithError("GDI objects were left");
}
BENCHMARK(open_screens)->Name("open_1000_screens")->Iterations(1)->UseRealTime();

// An idle program waits inside the window system. The time given is the processor time of one idle second.
void stay_idle(benchmark::State& state) {
    constexpr double ticks_per_second = 1e7;  // of 100 ns
    const ScratchDirectory directory;
    const Program program(kovrun_command());
    if (!becomes_ready(program)) return state.SkipWithError("no window");
    const auto processor_time = [&program] {
        FILETIME created{}, ended{}, kernel{}, user{};
        GetProcessTimes(program.process(), &created, &ended, &kernel, &user);
        const auto ticks = [](FILETIME time) {
            return ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart;
        };
        return ticks(kernel) + ticks(user);
    };

    for (auto _ : state) {
        const ULONGLONG before = processor_time();
        Sleep(1000);
        state.SetIterationTime(static_cast<double>(processor_time() - before) / ticks_per_second);
    }
}
BENCHMARK(stay_idle)->Name("idle_second")->Iterations(3)->UseManualTime();

}  // namespace
}  // namespace kov::test
