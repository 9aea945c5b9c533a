// The test tool's agent reading a row of a grid in the installed program, timed by the tests' stand-in library around
// its own calls: ten times the columns should cost at most ten times as much (10 vs 100).
#include <windows.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kov/grid.h>

#include "runtime/files.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/windows/desktop.h"
#include "support/windows/program.h"

namespace kov::test {
namespace {

constexpr int calls_per_round = 200;
constexpr int row = 2;
constexpr double microseconds_per_second = 1e6;
constexpr std::string_view elapsed = "elapsed ";

// A grid of that many one-character columns over five filled rows.
std::string grid_screen(int columns) {
    std::string source = "title = 'Grid'\nlines = 12\ncolumns = 78\nkpl = '''\nvars i\nfor i = 1 while i <= 5\n{\n";
    std::string members;
    for (int column = 0; column < columns; ++column) {
        const std::string name = "c" + std::to_string(column);
        source += "    " + name + "[i] = i\n";
        members += (column ? ", \"" : "\"") + name + "\"";
    }
    source += "}\n'''\n";
    for (int column = 0; column < columns; ++column) {
        source += "[[field]]\nname = 'c" + std::to_string(column) +
                  "'\ntype = 'single_line_text'\nlength = 1\nmax_occurrences = 20\n";
    }
    return source + "[[box]]\ntype = 'grid'\nline = 1\ncolumn = 1\nlines = 6\ncolumns = 70\nmax_occurrences = 20\n" +
           "members = [" + members + "]\n";
}

std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    std::ifstream file("assist.log");
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// kovrun.exe with the agent option and the stand-in, showing the grid.
class GridProgram {
public:
    explicit GridProgram(int columns) {
        directory_.write("assist.dll", read_file(KOV_ASSIST_FULL).value());
        directory_.write("grid", compile_screen(grid_screen(columns)));
        const std::string ini = std::filesystem::absolute("bench.ini").string();
        directory_.write(ini, "[Corvane Options]\nFrameTitle=bench\nQAP=yes\n");
        program_.emplace("\"" + dist_dir() + "/kovrun.exe\" -ini \"" + ini + "\" grid");
        HWND frame = program_->wait_for_window("kovframe");
        HWND form = nullptr;
        const bool shown = wait_until([&] {
            form = frame ? child_with_text(frame, "Grid") : nullptr;
            return form && !child_windows(form, KG_CLASS_NAME).empty();
        });
        if (shown) grid_ = child_windows(form, KG_CLASS_NAME).front();
    }

    // The seconds that one call took, over a round of calls; nothing when the round did not finish.
    std::optional<double> time_row_text() const {
        const std::vector<std::string> lines = run("repeat " + std::to_string(calls_per_round) + " " + row_call());
        for (const std::string& line : lines) {
            if (line.starts_with(elapsed)) {
                return std::stod(line.substr(elapsed.size())) / microseconds_per_second / calls_per_round;
            }
        }
        return std::nullopt;
    }

    // How many cells one call answers.
    int row_length() const {
        const std::vector<std::string> lines = run(row_call());
        return static_cast<int>(
            std::ranges::count_if(lines, [](const std::string& l) { return l.starts_with("string "); }));
    }

    bool ready() const { return grid_ != nullptr; }

private:
    std::string row_call() const {
        char window[32];
        std::snprintf(window, sizeof window, "%llx",
                      static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(grid_)));
        return "CustomWin get_row_text " + std::string(window) + " " + std::to_string(row);
    }

    // The lines that a batch of one call added to the stand-in's log; none when it did not finish.
    static std::vector<std::string> run(const std::string& call) {
        const std::size_t before = log_lines().size();
        std::ofstream("assist.calls.new") << call << '\n';
        std::filesystem::rename("assist.calls.new", "assist.calls");
        std::vector<std::string> lines;
        const bool done = wait_until([&] {
            lines = log_lines();
            return lines.size() > before && lines.back() == "batch end";
        });
        if (!done) return {};
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
        return lines;
    }

    ScratchDirectory directory_;
    std::optional<Program> program_;
    HWND grid_ = nullptr;
};

void row_text(benchmark::State& state) {
    const GridProgram program(static_cast<int>(state.range(0)));
    if (!program.ready()) return state.SkipWithError("the grid did not show");
    if (program.row_length() != state.range(0)) return state.SkipWithError("the row lacks cells");
    for (auto _ : state) {
        const std::optional<double> seconds = program.time_row_text();
        if (!seconds) return state.SkipWithError("the agent did not answer");
        state.SetIterationTime(*seconds);
    }
}
BENCHMARK(row_text)->Name("agent_get_row_text")->Arg(10)->Arg(100)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace kov::test
