// The form names and web representations of fields, on screens of 10 to 2,000 fields: the cost of one answer should
// not grow with the screen.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <kov/properties.h>
#include <kov/screens.h>
#include <kov/web.h>

#include "bench_session.h"
#include "java/web/web_properties.h"
#include "objects/screen.h"
#include "support/screens.h"

namespace kov::test {
namespace {

std::string screen_of(int fields) {
    std::string source = "lines = 200\ncolumns = 200\n";
    for (int i = 0; i < fields; ++i) {
        source += "[[field]]\nname = 'f" + std::to_string(i) +
                  "'\ntype = 'single_line_text'\nline = " + std::to_string(i / 10) +
                  "\ncolumn = " + std::to_string(i % 10 * 12) + "\nlength = 10\n";
    }
    return source;
}

// A window over whatever the other cases left open, closed again at the end of the case.
struct WebScreen {
    explicit WebScreen(int fields) {
        bench_session();
        web_props_register();
        open_screen(screen_of(fields));
        last = sm_prop_id(("f" + std::to_string(fields - 1)).c_str());
    }
    WebScreen(const WebScreen&) = delete;
    WebScreen& operator=(const WebScreen&) = delete;
    ~WebScreen() { sm_close_window(); }
    int last = 0;
};

void html_name(benchmark::State& state) {
    const WebScreen screen(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(sm_prop_get_str(screen.last, PR_HTML_NAME));
}
BENCHMARK(html_name)->Name("html_name")->Arg(10)->Arg(2000);

void rep_type(benchmark::State& state) {
    const WebScreen screen(static_cast<int>(state.range(0)));
    const element_rec& element = static_cast<field_rec*>(obj_from_id(screen.last))->first();
    for (auto _ : state) benchmark::DoNotOptimize(web_rep_type(element));
}
BENCHMARK(rep_type)->Name("web_rep_type")->Arg(10)->Arg(2000);

}  // namespace
}  // namespace kov::test
