// Report documents: a metafile of pages with text, a picture on every page and a graph on every tenth, replayed to
// PDF beside a plain program that writes the same pages straight through the PDF library, and replayed to
// PostScript and HTML beside the same replay to text. Also the picture readers beside the window layer's decoders
// on the same files, and what a missing picture costs each row that names it.
#include <benchmark/benchmark.h>
#include <hpdf.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "kov/report.h"
#include "objects/color_map.h"
#include "pictures/decoders.h"
#include "runtime/files.h"
#include "rw/drivers/driver.h"
#include "rw/drivers/pdf_driver.h"
#include "rw/errors/errors.h"
#include "rw/output/output_context.h"
#include "rw/output/output_items.h"
#include "rw/pictures/pictures.h"
#include "support/paths.h"
#include "support/scratch_directory.h"
#include "support/temporary_folder.h"

namespace kov {
namespace {

constexpr int page_lines = 40;
constexpr int picture_width = 64;
constexpr int picture_height = 48;
constexpr int graph_width = 144;  // pixels: 10 cells of 144 twips, one pixel for 10 twips
constexpr int graph_height = 96;
const char* const fields[] = {"10042", "Smith & Sons", "Oslo", "2026-12-29", "1,234.50"};
constexpr int columns[] = {0, 8, 30, 45, 60};

struct NoBands : rw_bandless_engine {
    std::string report_title(rw_run_ref) override { return "bench"; }
};

rw_picture_rec gradient(int width, int height) {
    rw_picture_rec picture;
    picture.width = width;
    picture.height = height;
    picture.bits = 24;
    picture.row_bytes = width * 3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) picture.rows.append({char(x * 255 / width), char(y * 255 / height), char(128)});
    }
    return picture;
}

// What the chart services would write: a picture of the graph, its EPS, its image map.
const std::string& graph_bmp() {
    static const std::string bytes = [] {
        rw_picture_rec picture = gradient(graph_width, graph_height);
        rw_picture_entry entry{"graph", &picture};
        const std::string file = rw_temp_name("bmp");
        rw_picture_bmp(entry, file);
        std::string read = read_file(file).value_or("");
        remove_file(file);
        return read;
    }();
    return bytes;
}

// As a chart library writes its files: plainly, not replacing them safely.
bool write_plain(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

void install_chart_services() {
    rw_chart_hook.export_image = [](const std::string&, int, int, bool, const std::string& out) {
        return write_plain(out, graph_bmp()) ? 0 : 1;
    };
    rw_chart_hook.export_file = [](const std::string&, std::string_view, const std::string& out) {
        return write_plain(out,
                           "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 150 862 2400 2438\n%%Creator: chart\n"
                           "%%EndComments\n%%BeginProlog\n%%EndProlog\n"
                           "150 862 moveto 2400 2438 lineto stroke\nshowpage\n")
                   ? 0
                   : 1;
    };
    rw_chart_hook.export_image_map = [](const std::string&, const std::string& out, int, int, bool) {
        const bool map = write_plain(std::string(out.substr(0, out.size() - 3)) + "map", "<map></map>\n");
        return map && write_plain(out, graph_bmp()) ? 0 : 1;
    };
}

// A case's folder, and its temporary folder, in memory where the host keeps a file system there. The replays make and
// delete some three hundred files a round: on a disk whose file system gives no new file the place of one deleted in
// the minutes before, and looks past each such place for every file it makes, they would pay for the files that an
// earlier case, or any other program, deleted lately.
class CaseFolder {
public:
    CaseFolder() : in_memory_(memory_folder()), scratch_() {}

private:
    static std::optional<test::TemporaryFolder> memory_folder() {
#ifndef _WIN32
        constexpr const char* shared_memory = "/dev/shm";
        std::error_code unknown;
        if (std::filesystem::is_directory(shared_memory, unknown))
            return std::optional<test::TemporaryFolder>(std::in_place, shared_memory);
#endif
        return std::nullopt;
    }

    std::optional<test::TemporaryFolder> in_memory_;
    test::ScratchDirectory scratch_;
};

void prepare() {
    static const bool ready = [] {
        rw_driver_list_init();
#ifndef _WIN32
        rw_pdf_library = test::dist_dir() + "/ThvPDF32.dll";
#endif
        install_chart_services();
        // The installation's font mapping, without which PDF finds no font.
        clr_load_color_map(test::dist_dir() + "/config/colormap.bin");
        return true;
    }();
    (void)ready;
    rw_error_reset();
}

rw_item_ptr text(int column, std::string_view value) {
    auto item = std::make_unique<rw_output_item>();
    item->flags = rw_item_flag::text;
    item->column = column;
    item->x = column * 100;
    item->width = static_cast<int32_t>(value.size()) * 100;
    item->height = 100;
    item->printed_width = static_cast<int32_t>(value.size());
    item->data = rw_text_data{.text = std::string(value)};
    return item;
}

void make_metafile(int pages) {
    static NoBands engine;
    rw_output_set_engine(&engine);
    rw_output_request request{.driver = "rwmetafile", .output = "r.rwm", .overwrite = 1, .nocancel = 1};
    rw_layout_parse(request.layout, -1, -1, "8.5 x 11 in", "", "", "", "");
    rw_output_rec* out = rw_output_open(nullptr, request);
    rw_output_enter_report(out, 1);
    const auto picture = std::make_shared<rw_picture_rec>(gradient(picture_width, picture_height));
    for (int page = 0; page < pages; ++page) {
        for (int line = 0; line < page_lines; ++line) {
            for (int f = 0; f < 5; ++f) rw_output_put_item(out, text(columns[f], fields[f]));
            rw_output_line(out, nullptr, 100);
        }
        rw_output_put_item(out, test::picture_item(0, 8, 4, "logo.bmp", picture));
        if (page % 10 == 0) {
            replace_file("chart.v", "saved chart");
            auto graph = std::make_unique<rw_output_item>();
            graph->flags = rw_item_flag::graph;
            graph->x = 1000;
            graph->width = 1000;
            graph->height = 400;
            graph->printed_width = 10;
            graph->data = rw_file_data{.chart = rw_temp_file("chart.v")};
            rw_output_put_item(out, std::move(graph));
        }
        rw_output_line(out, nullptr, 400);
        rw_output_end_page(out, false);
    }
    rw_output_end_page(out, true);
    rw_output_enter_report(out, 0);
    rw_output_close(out);
}

void replay(benchmark::State& state, std::string_view driver, std::string_view output) {
    const CaseFolder folder;
    prepare();
    make_metafile(static_cast<int>(state.range(0)));
    const std::string invocation =
        "r.rwm driver=" + std::string(driver) + " output=" + std::string(output) + " overwrite nocancel";
    for (auto _ : state) {
        if (sm_rw_play_metafile(invocation.c_str()) != 0) state.SkipWithError("the replay failed");
    }
}

void Pdf_ours(benchmark::State& state) { replay(state, "pdf", "r.pdf"); }
void PostScript_ours(benchmark::State& state) { replay(state, "postscript", "r.ps"); }
void Html_ours(benchmark::State& state) { replay(state, "html", "r.html"); }
void Text_peer(benchmark::State& state) { replay(state, "text", "r.txt"); }

// The same pages, written by a program of its own with the PDF library: the fonts and the picture made once, each
// graph decoded and made anew.
void write_plain_pdf(int pages) {
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    HPDF_Font font = HPDF_GetFont(pdf, "Courier", "CP1252");
    const rw_picture_rec picture = gradient(picture_width, picture_height);
    HPDF_Image image = HPDF_LoadRawImageFromMem(pdf, reinterpret_cast<const HPDF_BYTE*>(picture.rows.data()),
                                                picture_width, picture_height, HPDF_CS_DEVICE_RGB, 8);
    for (int page = 0; page < pages; ++page) {
        HPDF_Page p = HPDF_AddPage(pdf);
        HPDF_Page_SetWidth(p, 594);
        HPDF_Page_SetHeight(p, 792);
        HPDF_Page_SetFontAndSize(p, font, 12);
        for (int line = 0; line < page_lines; ++line) {
            for (int f = 0; f < 5; ++f) {
                HPDF_Page_BeginText(p);
                HPDF_Page_TextOut(p, 18 + columns[f] * 7.2f, 774 - 12.0f * (line + 1), fields[f]);
                HPDF_Page_EndText(p);
            }
        }
        HPDF_Page_DrawImage(p, image, 18, 774 - 12.0f * page_lines - 48, 57.6f, 48);
        if (page % 10 == 0) {
            write_plain("graph.bmp", graph_bmp());
            rw_picture_rec graph;
            rw_image_load("graph.bmp", graph);
            rw_picture_expand(graph);
            HPDF_Image made = HPDF_LoadRawImageFromMem(pdf, reinterpret_cast<const HPDF_BYTE*>(graph.rows.data()),
                                                       graph.width, graph.height, HPDF_CS_DEVICE_RGB, 8);
            HPDF_Page_DrawImage(p, made, 90, 774 - 12.0f * page_lines - 48, 72, 48);
        }
    }
    HPDF_SaveToFile(pdf, "peer.pdf");
    HPDF_Free(pdf);
}

void Pdf_peer(benchmark::State& state) {
    const CaseFolder folder;
    prepare();
    for (auto _ : state) write_plain_pdf(static_cast<int>(state.range(0)));
}

#ifndef _WIN32
// Picture files of each kind, made by ImageMagick.
void make_pictures() {
    const std::string base = "convert -size 320x240 gradient:red-blue ";
    for (const char* target : {"BMP3:p.bmp", "p.gif", "p.png", "p.jpg"}) std::system((base + target).c_str());
}

// Both decoders take the file's bytes.
template <typename Decode>
void read_picture(benchmark::State& state, const char* file, Decode decode) {
    test::ScratchDirectory scratch;
    make_pictures();
    const std::string bytes = read_file(file).value_or("");
    for (auto _ : state) {
        if (!decode(bytes)) state.SkipWithError("the picture could not be read");
    }
}

#define READERS(kind, ours, peer)                                                               \
    void Read_##kind##_ours(benchmark::State& state) { read_picture(state, "p." #kind, ours); } \
    void Read_##kind##_peer(benchmark::State& state) { read_picture(state, "p." #kind, peer); } \
    BENCHMARK(Read_##kind##_ours)->Name("read_" #kind "/ours")->Unit(benchmark::kMicrosecond);  \
    BENCHMARK(Read_##kind##_peer)->Name("read_" #kind "/peer")->Unit(benchmark::kMicrosecond);
READERS(bmp, rw_bmp_decode, mw_load_bmp)
READERS(gif, rw_gif_decode, mw_load_gif)
READERS(png, rw_png_decode, mw_load_png)
READERS(jpg, rw_jpeg_decode, mw_load_jpeg)
#undef READERS
#endif

// A picture that is not there is looked for again at every load: one load a row.
void Missing_picture(benchmark::State& state) {
    test::ScratchDirectory scratch;
    rw_picture_cache cache;
    for (auto _ : state) benchmark::DoNotOptimize(cache.load("missing.png", true));
}

}  // namespace
}  // namespace kov

BENCHMARK(kov::Pdf_ours)->Name("pdf_replay/ours")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Pdf_peer)->Name("pdf_replay/peer")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Pdf_ours)->Name("pdf_replay")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::PostScript_ours)->Name("postscript_replay/ours")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Text_peer)->Name("postscript_replay/peer")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::PostScript_ours)->Name("postscript_replay")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Html_ours)->Name("html_replay/ours")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Text_peer)->Name("html_replay/peer")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Html_ours)->Name("html_replay")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(kov::Missing_picture)->Name("missing_picture_row")->Unit(benchmark::kMicrosecond);
