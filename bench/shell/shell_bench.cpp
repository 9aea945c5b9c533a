#include <windows.h>

#include <benchmark/benchmark.h>
#include <psapi.h>
#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <string>

#include <kov/grid.h>

#include "runtime/files.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/windows/desktop.h"
#include "support/windows/program.h"
#include "work_time.h"

namespace kov::test {
namespace {

constexpr const char* first_screen = R"toml(
title = "Ready"
border = true
field = [{name = "round", type = "single_line_text", line = 1, column = 1, length = 20, text = "0"}]
kpl = '''
proc open_and_close(name, count)
vars i
for i = 1 while i <= count step 1
{
    call sm_r_window(name, 2, 2)
    flush
    call sm_close_window()
}
round = round + 1
@app()->title = "round " ## round
'''
[keys]
PF2 = "^open_and_close('other', 1000)"
PF3 = "^open_and_close('crowded', 200)"
)toml";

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

// A screen of many controls: 24 labels, 24 text fields and 4 push buttons.
std::string crowded_screen() {
    std::string labels, fields;
    for (int line = 1; line <= 12; ++line) {
        for (const int column : {1, 30}) {
            const std::string row = "line = " + std::to_string(line) + ", column = ";
            labels +=
                "{" + row + std::to_string(column) + ", text = 'Label " + std::to_string(line * 100 + column) + "'},";
            fields += "{type = 'single_line_text', " + row + std::to_string(column + 8) + ", length = 16, text = 'v'},";
        }
    }
    std::string buttons;
    for (int column = 1; column <= 4; ++column)
        buttons += "{type = 'push_button', line = 14, column = " + std::to_string(column * 12) + ", text = 'Do'},";
    return "title = 'Crowded'\nborder = true\nlines = 15\ncolumns = 60\nbg_color_name = '200/220/240'\n"
           "label = [" +
           labels + "]\nfield = [" + fields + buttons + "]\n";
}

// Writes the screens and their pictures into the current directory.
std::string kovrun_command() {
    for (const char* picture : {"flag.ico", "flag.png", "animated.gif"})
        ScratchDirectory::write(picture, read_file(source_dir() + "/tests/fuzz/seeds/picture/" + picture).value());
    ScratchDirectory::write("first", compile_screen(first_screen));
    ScratchDirectory::write("other", compile_screen(other_screen));
    ScratchDirectory::write("crowded", compile_screen(crowded_screen()));
    return "\"" + dist_dir() + "/kovrun.exe\" first";
}

std::string gallery_command() {
    ScratchDirectory::write("flag.png", read_file(source_dir() + "/tests/fuzz/seeds/picture/flag.png").value());
    ScratchDirectory::write("gallery", compile_screen(read_file(source_dir() + "/tests/widgets/gallery.toml").value()));
    return "\"" + dist_dir() + "/kovrun.exe\" gallery";
}

bool becomes_ready(const Program& program) {
    return wait_until([&] {
        HWND window = program.window();
        return window && (window_text(window) == "Ready" || child_with_text(window, "Ready"));
    });
}

void start(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        std::optional<Program> program;
        bool ready = false;
        bench::time_work(state, [&] {
            program.emplace(command);
            ready = becomes_ready(*program);
        });
        if (!ready) state.SkipWithError("no window");
        program.reset();
    }
}

void start_kovrun(benchmark::State& state) {
    const ScratchDirectory directory;
    start(state, kovrun_command());
}
void start_one_window(benchmark::State& state) { start(state, "\"" KOV_ONE_WINDOW "\""); }
BENCHMARK(start_kovrun)->Name("start_up/ours")->Iterations(20)->UseManualTime();
BENCHMARK(start_one_window)->Name("start_up/peer")->Iterations(20)->UseManualTime();

// The frame maximised and restored again, from each system command to the frame at its new size with what it drew for
// that size on the display: kovrun's frame shows a picture of itself over its place until then, and the time ends once
// that cover has gone. Beside it a plain window of the window system's own, once it answers after each change. Each
// round must come back to the place it left, and kovrun's frame must have been covered.
bool is_covered() { return FindWindowA("kovcover", nullptr) != nullptr; }

void maximise_and_restore(benchmark::State& state, const Program& program, HWND window, bool covered) {
    RECT before{};
    GetWindowRect(window, &before);
    bool cover_seen = false;
    const auto changed = [&](WPARAM command, bool zoomed) {
        PostMessageA(window, WM_SYSCOMMAND, command, 0);
        return wait_until([&] {
            const bool cover = is_covered();
            cover_seen = cover_seen || cover;
            return IsZoomed(window) == zoomed && !(covered && cover) && answers(window);
        });
    };
    for (auto _ : state) {
        bool shown = false;
        bench::time_work(state, [&] { shown = changed(SC_MAXIMIZE, true) && changed(SC_RESTORE, false); });
        RECT after{};
        GetWindowRect(window, &after);
        if (!shown || !EqualRect(&before, &after)) return state.SkipWithError("the window did not come back");
    }
    if (program.exit_code()) return state.SkipWithError("the program ended");
    if (covered && !cover_seen) state.SkipWithError("the frame was not covered");
}

void maximise_kovrun(benchmark::State& state) {
    const ScratchDirectory directory;
    const Program program(kovrun_command());
    if (!becomes_ready(program)) return state.SkipWithError("no window");
    maximise_and_restore(state, program, program.window("kovframe"), true);
}
void maximise_one_window(benchmark::State& state) {
    const Program program("\"" KOV_ONE_WINDOW "\"");
    if (!becomes_ready(program)) return state.SkipWithError("no window");
    maximise_and_restore(state, program, program.window(), false);
}
BENCHMARK(maximise_kovrun)->Name("frame_maximised_and_restored/ours")->Iterations(10)->UseManualTime();
BENCHMARK(maximise_one_window)->Name("frame_maximised_and_restored/peer")->Iterations(10)->UseManualTime();

// The processor time the program has taken, in ticks of 100 ns.
ULONGLONG processor_ticks(const Program& program) {
    FILETIME created{}, ended{}, kernel{}, user{};
    GetProcessTimes(program.process(), &created, &ended, &kernel, &user);
    const auto ticks = [](FILETIME time) { return ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart; };
    return ticks(kernel) + ticks(user);
}

SIZE_T committed_bytes(const Program& program) {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(program.process(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

// The first round fills the caches; the second is timed, and must leave no GDI object behind. The memory it grew is
// told; a round of the small screen must not grow it.
void open_screens(benchmark::State& state, int key) {
    constexpr SIZE_T heap_slack = 128 * 1024;
    const ScratchDirectory directory;
    const Program program(kovrun_command());
    const auto run_round = [&](std::string_view title) {
        press_key(key);
        while (window_text(program.window("kovframe")) != title && !program.exit_code()) Sleep(10);
    };
    if (!becomes_ready(program)) return state.SkipWithError("no window");
    run_round("round 1");
    const SIZE_T bytes = committed_bytes(program);
    const DWORD objects = GetGuiResources(program.process(), GR_GDIOBJECTS);

    for (auto _ : state) run_round("round 2");
    if (program.exit_code()) return state.SkipWithError("the program ended");
    const SIZE_T grown = committed_bytes(program) - std::min(bytes, committed_bytes(program));
    state.counters["grown_kib"] = static_cast<double>(grown) / 1024;
    if (key == VK_F2 && grown > heap_slack) state.SkipWithError("memory grew");
    if (GetGuiResources(program.process(), GR_GDIOBJECTS) > objects) state.SkipWithError("GDI objects were left");
}
BENCHMARK_CAPTURE(open_screens, few, VK_F2)->Name("open_1000_screens")->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(open_screens, crowded, VK_F3)->Name("open_200_crowded_screens")->Iterations(1)->UseRealTime();

// An idle program waits inside the window system, and paints nothing. The time given is the processor time of one idle
// second, with a screen of one field and with one of every kind of widget.
void stay_idle(benchmark::State& state, const std::string& first_title) {
    constexpr double ticks_per_second = 1e7;  // of 100 ns
    const ScratchDirectory directory;
    const Program program(first_title == "Ready" ? kovrun_command() : gallery_command());
    const bool ready = wait_until([&] {
        HWND window = program.window("kovframe");
        return window && child_with_text(window, first_title);
    });
    if (!ready) return state.SkipWithError("no window");
    const auto processor_time = [&program] { return processor_ticks(program); };

    for (auto _ : state) {
        const ULONGLONG before = processor_time();
        Sleep(1000);
        state.SetIterationTime(static_cast<double>(processor_time() - before) / ticks_per_second);
    }
}
BENCHMARK_CAPTURE(stay_idle, one_field, std::string("Ready"))->Name("idle_second")->Iterations(3)->UseManualTime();
BENCHMARK_CAPTURE(stay_idle, gallery, std::string("Gallery"))
    ->Name("idle_second/every_widget")
    ->Iterations(3)
    ->UseManualTime();

// F2 fills a list box, F3 a grid, with the number of rows given.
std::string rows_screen(int64_t rows) {
    return R"(
title = "Rows"
border = true
lines = 16
columns = 60
kpl = '''
proc fill_list
vars i
for i = 1 while i <= )" +
           std::to_string(rows) + R"( step 1
    listed[i] = i
@app()->title = "filled"
proc fill_grid
vars i
for i = 1 while i <= )" +
           std::to_string(rows) + R"( step 1
    part[i] = "part " ## i
@app()->title = "filled"
proc fill_text
vars i
for i = 1 while i <= )" +
           std::to_string(rows) + R"( step 1
    notes[i] = "line " ## i
@app()->title = "filled"
'''
[keys]
PF2 = "^fill_list"
PF3 = "^fill_grid"
PF4 = "^fill_text"
PF5 = "&&unshown_list"
PF6 = "&&unshown_text"

[[field]]
name = "notes"
type = "multiline_text"
line = 10
column = 1
length = 16
elements = 4
max_occurrences = "unlimited"

[[field]]
name = "listed"
type = "list_box"
line = 1
column = 1
length = 10
elements = 8
max_occurrences = "unlimited"

[[field]]
name = "part"
type = "single_line_text"
length = 12
max_occurrences = "unlimited"
column_title = "Part"

[[box]]
type = "grid"
line = 1
column = 20
lines = 12
max_occurrences = "unlimited"
members = ["part"]
column_titles = "PV_PER_COLUMN"
row_titles = "PV_AUTO_NUMBER"
)";
}

// A window whose entry function fills a list box or a multi-line text before the window is first shown.
std::string unshown_screen(int64_t rows, bool text) {
    const std::string field = text ? "notes" : "listed";
    return R"(
title = "Unshown"
border = true
lines = 10
columns = 30
entry_function = "fill"
kpl = '''
proc fill
vars i
for i = 1 while i <= )" +
           std::to_string(rows) + R"( step 1
    )" + field +
           R"([i] = "line " ## i
'''

[[field]]
name = ")" +
           field +
           R"("
type = ")" +
           (text ? "multiline_text" : "list_box") +
           R"("
line = 1
column = 1
length = 16
elements = 6
max_occurrences = "unlimited"
)";
}

struct RowsProgram {
    explicit RowsProgram(int64_t rows) : program(rows_command(rows)) {
        frame = program.wait_for_window("kovframe");
        if (frame && !wait_until([&] { return child_with_text(frame, "Rows"); })) frame = nullptr;
    }
    static std::string rows_command(int64_t rows) {
        ScratchDirectory::write("rows", compile_screen(rows_screen(rows)));
        ScratchDirectory::write("unshown_list", compile_screen(unshown_screen(rows, false)));
        ScratchDirectory::write("unshown_text", compile_screen(unshown_screen(rows, true)));
        return "\"" + dist_dir() + "/kovrun.exe\" rows";
    }
    bool fill(int key) const {
        press_key(key);
        return wait_until([&] { return window_text(frame) == "filled"; });
    }

    const ScratchDirectory directory;
    const Program program;
    HWND frame = nullptr;
};

// Filling grows with the number of items: the time is that of the whole fill, from the key to the last item.
void fill_list_box(benchmark::State& state) {
    std::optional<RowsProgram> rows;
    for (auto _ : state) {
        rows.reset();
        rows.emplace(state.range());
        if (!rows->frame) return state.SkipWithError("no window");
        const HWND list = child_windows(rows->frame, "ListBox").at(0);
        const char* error = nullptr;
        bench::time_work(state, [&] {
            if (!rows->fill(VK_F2))
                error = "not filled";
            else if (!wait_until([&] { return ListBox_GetCount(list) == state.range(); }))
                error = "items missing";
        });
        if (error) return state.SkipWithError(error);
    }
}
BENCHMARK(fill_list_box)->Name("list_box_fill")->Arg(10000)->Arg(50000)->Iterations(2)->UseManualTime();

// The items of a window of all occurrences that shows them, once they are there. Its class is that of a list box,
// else that of the multi-line text.
int shown_items(HWND window, bool text) {
    const std::vector<HWND> controls = child_windows(window, text ? "ThalvenMultitext" : "ListBox");
    if (controls.empty()) return -1;
    return static_cast<int>(SendMessageA(controls.front(), text ? EM_GETLINECOUNT : LB_GETCOUNT, 0, 0));
}

// From the key to the count's last item shown, in a shown window or in one that its entry function fills first; what
// went wrong, if anything did.
const char* fill_and_show(const RowsProgram& rows, HWND main, int64_t count, bool text, bool shown) {
    if (shown) {
        if (!rows.fill(VK_F4 + (text ? 0 : -2))) return "not filled";
        return wait_until([&] { return shown_items(main, text) >= count; }) ? nullptr : "items missing";
    }
    press_key(text ? VK_F6 : VK_F5);
    HWND window = nullptr;
    const auto filled = [&] {
        window = window ? window : child_with_text(rows.frame, "Unshown");
        return window && shown_items(window, text) >= count;
    };
    return wait_until(filled) ? nullptr : "items missing";
}

void fill_occurrences(benchmark::State& state, bool text, bool shown) {
    std::optional<RowsProgram> rows;
    for (auto _ : state) {
        rows.reset();
        rows.emplace(state.range());
        if (!rows->frame) return state.SkipWithError("no window");
        const HWND main = child_with_text(rows->frame, "Rows");
        const char* error = nullptr;
        bench::time_work(state, [&] { error = fill_and_show(*rows, main, state.range(), text, shown); });
        if (error) return state.SkipWithError(error);
    }
}
BENCHMARK_CAPTURE(fill_occurrences, list_shown, false, true)
    ->Name("occurrences_fill/list_box/shown")
    ->Arg(10000)
    ->Arg(20000)
    ->Iterations(2)
    ->UseManualTime();
BENCHMARK_CAPTURE(fill_occurrences, list_unshown, false, false)
    ->Name("occurrences_fill/list_box/before_shown")
    ->Arg(10000)
    ->Arg(20000)
    ->Iterations(2)
    ->UseManualTime();
BENCHMARK_CAPTURE(fill_occurrences, text_shown, true, true)
    ->Name("occurrences_fill/multiline_text/shown")
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(fill_occurrences, text_unshown, true, false)
    ->Name("occurrences_fill/multiline_text/before_shown")
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime();

// Painting a grid costs what its visible cells cost, however many rows it has.
void paint_grid(benchmark::State& state) {
    const RowsProgram rows(state.range());
    if (!rows.frame || !rows.fill(VK_F3)) return state.SkipWithError("no window");
    const HWND grid = child_windows(rows.frame, KG_CLASS_NAME).at(0);
    // Far down, where a walk over the rows would take longest.
    SendMessageA(grid, WM_VSCROLL, SB_BOTTOM, 0);
    for (auto _ : state) RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}
BENCHMARK(paint_grid)->Name("grid_paint")->Arg(100)->Arg(100000)->UseRealTime();

}  // namespace
}  // namespace kov::test
