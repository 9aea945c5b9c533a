// Report output: lines of five fields through the pager and the text or CSV driver, beside a plain loop that writes
// the same page image with stdio; a metafile replayed to text beside the direct run; a run that appends to a small and
// to a large file, which costs what it adds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "kov/report.h"
#include "runtime/files.h"
#include "rw/drivers/driver.h"
#include "rw/errors/errors.h"
#include "rw/output/output_context.h"
#include "support/scratch_directory.h"
#include "work_time.h"

namespace kov {
namespace {

constexpr int page_lines = 66;
const char* const fields[] = {"10042", "Smith & Sons", "Oslo", "2026-12-29", "1,234.50"};
constexpr int columns[] = {0, 8, 30, 45, 60};

struct NoBands : rw_bandless_engine {
    std::string report_title(rw_run_ref) override { return "bench"; }
};

void run_report(std::string_view driver, std::string_view output, int lines, bool append = false) {
    static NoBands engine;
    rw_output_set_engine(&engine);
    rw_output_request request{.driver = std::string(driver),
                              .output = std::string(output),
                              .overwrite = append ? -1 : 1,
                              .append = append ? 1 : -1,
                              .nocancel = 1};
    rw_layout_parse(request.layout, -1, -1, "80 x " + std::to_string(page_lines), "0", "0", "0", "0");
    rw_output_rec* out = rw_output_open(nullptr, request);
    rw_output_enter_report(out, 1);
    for (int i = 0; i < lines; ++i) {
        for (int f = 0; f < 5; ++f) {
            auto item = std::make_unique<rw_output_item>();
            const std::string_view text = fields[f];
            item->flags = rw_item_flag::text;
            item->column = columns[f];
            item->x = columns[f] * 100;
            item->width = static_cast<int32_t>(text.size()) * 100;
            item->printed_width = static_cast<int32_t>(text.size());
            item->data = rw_text_data{.text = std::string(text)};
            rw_output_put_item(out, std::move(item));
        }
        rw_output_line(out, nullptr, 100);
    }
    rw_output_end_page(out, true);
    rw_output_enter_report(out, 0);
    rw_output_close(out);
}

// The same page image, written directly.
void plain_loop(const char* output, int lines, bool csv) {
    std::FILE* file = std::fopen(output, "wb");
    for (int i = 0; i < lines; ++i) {
        if (i > 0 && i % page_lines == 0 && !csv) std::fputc('\f', file);
        int column = 0;
        for (int f = 0; f < 5; ++f) {
            if (csv) {
                std::fprintf(file, f ? ",%s" : "%s", fields[f]);
                continue;
            }
            for (; column < columns[f]; ++column) std::fputc(' ', file);
            std::fputs(fields[f], file);
            column += static_cast<int>(std::string_view(fields[f]).size());
        }
        std::fputs("\r\n", file);
    }
    std::fclose(file);
}

void prepare() {
    static const bool ready = (rw_driver_list_init(), true);
    (void)ready;
    rw_error_reset();
}

void Text_ours(benchmark::State& state) {
    test::ScratchDirectory scratch;
    prepare();
    for (auto _ : state) run_report("text", "r.txt", static_cast<int>(state.range(0)));
}
void Text_peer(benchmark::State& state) {
    test::ScratchDirectory scratch;
    for (auto _ : state) plain_loop("r.txt", static_cast<int>(state.range(0)), false);
}
void Csv_ours(benchmark::State& state) {
    test::ScratchDirectory scratch;
    prepare();
    for (auto _ : state) run_report("csv", "r.csv", static_cast<int>(state.range(0)));
}
void Csv_peer(benchmark::State& state) {
    test::ScratchDirectory scratch;
    for (auto _ : state) plain_loop("r.csv", static_cast<int>(state.range(0)), true);
}
void Replay_ours(benchmark::State& state) {
    test::ScratchDirectory scratch;
    prepare();
    run_report("rwmetafile", "r.rwm", static_cast<int>(state.range(0)));
    for (auto _ : state) sm_rw_play_metafile("r.rwm driver=text output=r.txt overwrite nocancel");
}
void Replay_peer(benchmark::State& state) {
    test::ScratchDirectory scratch;
    prepare();
    for (auto _ : state) run_report("text", "r.txt", static_cast<int>(state.range(0)));
}

// A thousand lines added to a file of the size given in KiB, which is cut back to that size between rounds.
void Append(benchmark::State& state) {
    test::ScratchDirectory scratch;
    prepare();
    const auto size = static_cast<size_t>(state.range(0)) * 1024;
    replace_file("r.txt", std::string(size, 'x'));
    for (auto _ : state) {
        bench::time_work(state, [] { run_report("text", "r.txt", 1000, true); });
        std::filesystem::resize_file("r.txt", size);
    }
}

// The same beside as many other files in its folder as given: an append looks there for its file's records.
void Append_beside_files(benchmark::State& state) {
    test::ScratchDirectory scratch;
    prepare();
    for (int64_t i = 0; i < state.range(0); ++i) std::ofstream("other" + std::to_string(i) + ".txt") << 'x';
    replace_file("r.txt", "x");
    for (auto _ : state) {
        bench::time_work(state, [] { run_report("text", "r.txt", 1000, true); });
        std::filesystem::resize_file("r.txt", 1);
    }
}

}  // namespace
}  // namespace kov

BENCHMARK(kov::Text_ours)->Name("text/ours")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Text_peer)->Name("text/peer")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Text_ours)->Name("text")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Csv_ours)->Name("csv/ours")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Csv_peer)->Name("csv/peer")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Replay_ours)->Name("replay/ours")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Replay_peer)->Name("replay/peer")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Replay_ours)->Name("replay")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Append)
    ->Name("append_1000_lines_to_kib")
    ->Arg(1)
    ->Arg(65536)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Append_beside_files)
    ->Name("append_1000_lines_beside_files")
    ->Arg(0)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
