// Printing on the test printer: 200 pages of a report's texts through the Windows printer driver, beside a plain
// program that draws the same texts in the same font straight into a printer's device context.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include <kov/report.h>

#include "rw/drivers/driver.h"
#include "rw/errors/errors.h"
#include "rw/output/device.h"
#include "rw/output/output_item.h"

namespace kov {
namespace {

constexpr const char* printer = "kovtest";
constexpr int pages = 200;
constexpr int lines = 40;
constexpr int columns[] = {0, 8, 30, 45, 60};
const char* const fields[] = {"10042", "Smith & Sons", "Oslo", "2026-12-29", "1,234.50"};
constexpr int char_width = 144;  // twips
constexpr int line_height = 240;
constexpr int font_height = 200;
constexpr int margin = 720;

rw_page_spec letter() {
    rw_page_spec layout;
    rw_layout_parse(layout, 0, -1, "8.5 x 11in", "0.5in", "0.5in", "0.5in", "0.5in");
    return layout;
}

void Print_ours(benchmark::State& state) {
    sm_rw_gui_init();
    rw_driver_list_init();
    for (auto _ : state) {
        rw_error_reset();
        rw_output_request request{.driver = "windows", .printer = printer, .layout = letter()};
        rw_device_rec* device = rw_device_open(nullptr, request);
        if (!device) return state.SkipWithError("no printer: run beside tests/rw_windows/with-printer.sh");
        rw_page_spec twips = request.layout;
        rw_layout_to_twips(twips, char_width, line_height);
        for (int page = 0; page < pages; ++page) {
            for (int line = 0; line < lines; ++line) {
                rw_device_set_position(device, line_height, (line + 1) * line_height, twips);
                for (int f = 0; f < 5; ++f) {
                    rw_output_item item;
                    item.flags = rw_item_flag::text;
                    item.x = columns[f] * 100;
                    item.width = static_cast<int32_t>(std::string_view(fields[f]).size()) * 100;
                    item.width_chars = item.printed_width = static_cast<int32_t>(std::string_view(fields[f]).size());
                    item.char_width = char_width;
                    item.line_height = line_height;
                    item.data = rw_text_data{.text = fields[f], .font = "Arial", .height = font_height};
                    rw_device_put_item(device, item, twips);
                }
                rw_device_operation(device, &twips, DriverOp::line_end);
            }
            rw_device_new_page(device);
        }
        bool failed = false;
        rw_device_close(device, &failed);
        if (failed) state.SkipWithError("the job failed");
    }
}

void Print_peer(benchmark::State& state) {
    for (auto _ : state) {
        HDC dc = CreateDCA("WINSPOOL", printer, nullptr, nullptr);
        if (!dc) return state.SkipWithError("no printer: run beside tests/rw_windows/with-printer.sh");
        const double scale_x = GetDeviceCaps(dc, LOGPIXELSX) / 1440.0;
        const double scale_y = GetDeviceCaps(dc, LOGPIXELSY) / 1440.0;
        DOCINFOA info{.cbSize = sizeof(DOCINFOA), .lpszDocName = "bench"};
        StartDocA(dc, &info);
        LOGFONTA description{};
        description.lfHeight = -static_cast<LONG>(font_height * scale_y + 0.5);
        std::strcpy(description.lfFaceName, "Arial");
        HFONT font = CreateFontIndirectA(&description);
        SetBkMode(dc, TRANSPARENT);
        for (int page = 0; page < pages; ++page) {
            StartPage(dc);
            const HGDIOBJ previous = SelectObject(dc, font);
            for (int line = 0; line < lines; ++line) {
                for (int f = 0; f < 5; ++f) {
                    const int x = static_cast<int>((margin + columns[f] * char_width) * scale_x);
                    const int y = static_cast<int>((margin + (line + 1) * line_height) * scale_y);
                    SIZE size{};
                    const int length = static_cast<int>(std::strlen(fields[f]));
                    GetTextExtentPoint32A(dc, fields[f], length, &size);
                    TextOutA(dc, x, y, fields[f], length);
                }
            }
            SelectObject(dc, previous);
            EndPage(dc);
        }
        EndDoc(dc);
        DeleteObject(font);
        DeleteDC(dc);
    }
}

}  // namespace
}  // namespace kov

BENCHMARK(kov::Print_ours)->Name("print_200_pages/ours")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(kov::Print_peer)->Name("print_200_pages/peer")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
