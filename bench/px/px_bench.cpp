#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/presentation.h>

#include "px/fields/editing.h"
#include "px/forms/form.h"
#include "px/forms/sync.h"
#include "px/input/queue.h"
#include "px/layout/solver.h"
#include "runtime/format.h"
#include "support/presentation/grid_form.h"
#include "support/presentation/recording_windows.h"
#include "support/screens.h"

namespace kov::test {
namespace {

PresentationSession& session() {
    static PresentationSession* const running = new PresentationSession;
    return *running;
}

// Pairs of a label and a field, five to a line.
void open_widgets(std::int64_t count) {
    std::string source;
    for (int pair = 0; pair < count / 2; ++pair) {
        source += format_text("[[label]]\nline = %d\ncolumn = %d\ntext = 'Name'\n", pair / 5, pair % 5 * 16);
        source += format_text("[[field]]\nline = %d\ncolumn = %d\nlength = 10\n", pair / 5, pair % 5 * 16 + 5);
    }
    session();
    open_form(source, format_text("widgets%d", count));
    px_sync();
}

void layout(benchmark::State& state) {
    open_widgets(state.range());
    for (auto _ : state) {
        sm_adjust_area();
        px_sync();
        session().sent.clear();
    }
}
BENCHMARK(layout)->Name("px_layout")->Arg(50)->Arg(500)->Arg(2000);

// The solver alone, on the same shape of form after every item shrank (a smaller font): the gaps close, or keep
// what they were.
void layout_shrunk(benchmark::State& state, bool keeps_gaps) {
    constexpr int cell = 8, pair_columns = 16, label_cells = 4, field_cells = 10, line_height = 20, shrunk_by = 3;
    std::vector<px_layout_item_rec> form;
    for (int pair = 0; pair < state.range() / 2; ++pair) {
        const int line = pair / 5, column = pair % 5 * pair_columns;
        for (const auto& [start, cells] : {std::pair(column, label_cells), std::pair(column + 5, field_cells)}) {
            form.push_back({.axes = {{start * cell, cells * cell, 0, cells * cell - shrunk_by},
                                     {line * line_height, line_height, 0, line_height - shrunk_by}}});
        }
    }
    const LayoutRules rules{
        .old_cell = 1, .new_cell = 1, .min_space = 2, .extent = 5 * pair_columns * cell, .keeps_gaps = keeps_gaps};
    for (auto _ : state) {
        std::vector items = form;
        benchmark::DoNotOptimize(px_layout_solve(items, {rules, rules}));
    }
}
BENCHMARK_CAPTURE(layout_shrunk, closing, false)->Name("px_layout_shrunk")->Arg(500)->Arg(2000)->Arg(5000);
BENCHMARK_CAPTURE(layout_shrunk, keeping, true)->Name("px_layout_shrunk_keeping_gaps")->Arg(500)->Arg(2000)->Arg(5000);

// The solver alone, after the user made the window wider: a list down the left of a form of label and field pairs,
// ten to a line, grew, and pushes every pair away, which keep their gaps.
void layout_grown_keeping_gaps(benchmark::State& state) {
    constexpr int cell = 8, pair_columns = 16, label_cells = 4, field_cells = 10, line_height = 20, grown_by = 40;
    constexpr int list_width = 20 * cell, pairs_to_a_line = 10;
    const int lines = static_cast<int>(state.range()) / 2 / pairs_to_a_line;
    std::vector<px_layout_item_rec> form{
        {.axes = {{0, list_width, 0, list_width + grown_by}, {0, lines * line_height, 0, lines * line_height}}}};
    for (int pair = 0; pair < state.range() / 2; ++pair) {
        const int line = pair / pairs_to_a_line,
                  column = list_width + cell + pair % pairs_to_a_line * pair_columns * cell;
        for (const auto& [start, cells] : {std::pair(column, label_cells), std::pair(column + 5 * cell, field_cells)}) {
            form.push_back(
                {.axes = {{start, cells * cell, 0, cells * cell}, {line * line_height, line_height, 0, line_height}}});
        }
    }
    const LayoutRules rules{.old_cell = 1,
                            .new_cell = 1,
                            .min_space = 2,
                            .extent = list_width + cell + pairs_to_a_line * pair_columns * cell,
                            .keeps_gaps = true};
    for (auto _ : state) {
        std::vector items = form;
        benchmark::DoNotOptimize(px_layout_solve(items, {rules, rules}));
    }
}
BENCHMARK(layout_grown_keeping_gaps)->Name("px_layout_grown_keeping_gaps")->Arg(2000)->Arg(10000);

// The same for a grid of fields, fifty to a line, all of which grew a little wider and higher: each pushes every
// field beyond it on both axes. In the second case the fields are anchored in turn at their leading edge, their
// centre and their trailing edge, so that they grew towards both sides.
void layout_all_grown_keeping_gaps(benchmark::State& state, bool mixed_anchors) {
    constexpr int columns = 50, width = 24, height = 16, column_width = 30, line_height = 20;
    std::vector<px_layout_item_rec> form;
    for (int index = 0; index < state.range(); ++index) {
        const int line = index / columns, column = index % columns, anchor = mixed_anchors ? index % 3 : 0;
        form.push_back({.axes = {{column * column_width, width, 0, width + 3, anchor},
                                 {line * line_height, height, 0, height + 2, anchor}}});
    }
    const LayoutRules rules{
        .old_cell = 1, .new_cell = 1, .min_space = 2, .extent = columns * column_width, .keeps_gaps = true};
    for (auto _ : state) {
        std::vector items = form;
        benchmark::DoNotOptimize(px_layout_solve(items, {rules, rules}));
    }
}
BENCHMARK_CAPTURE(layout_all_grown_keeping_gaps, leading, false)
    ->Name("px_layout_all_grown_keeping_gaps")
    ->Arg(2000)
    ->Arg(10000);
BENCHMARK_CAPTURE(layout_all_grown_keeping_gaps, mixed, true)
    ->Name("px_layout_all_grown_mixed_anchors_keeping_gaps")
    ->Arg(2000)
    ->Arg(10000);

// The same after the user has dragged the window's edge, with a list that follows it.
void layout_after_resize(benchmark::State& state) {
    std::string source =
        "[[field]]\nname = 'list'\ntype = 'list_box'\nline = 0\ncolumn = 0\nlength = 20\n"
        "elements = 3\nauto_horiz_resize = true\n";
    for (int pair = 0; pair < state.range() / 2; ++pair) {
        source += format_text("[[label]]\nline = %d\ncolumn = %d\ntext = 'Name'\n", pair / 5 + 4, pair % 5 * 16);
        source += format_text("[[field]]\nline = %d\ncolumn = %d\nlength = 10\n", pair / 5 + 4, pair % 5 * 16 + 5);
    }
    session();
    open_form(source, format_text("resized%d", state.range()));
    px_sync();
    px_form_rec& form = *px_form_of_object(current_screen);
    int growth = 1;
    for (auto _ : state) {
        test::RecordingWindows::form_window().rect.size.width += growth;
        growth = -growth;
        px_form_resized(form);
        px_sync();
        session().sent.clear();
    }
}
BENCHMARK(layout_after_resize)->Name("px_layout_after_resize")->Arg(50)->Arg(500);

void idle(benchmark::State& state) {
    open_widgets(state.range());
    for (auto _ : state) {
        px_sync();
        session().sent.clear();
    }
}
BENCHMARK(idle)->Name("px_idle_sync")->Arg(50)->Arg(500);

void fill_list(benchmark::State& state) {
    session();
    for (auto _ : state) {
        open_form(
            "field = [{name = 'list', type = 'list_box', length = 9, elements = 9, max_occurrences = 'unlimited'}]");
        px_sync();
        for (int row = 1; row <= state.range(); ++row) sm_i_putfield("list", row, "some text");
        px_sync();
        session().sent.clear();
    }
}
BENCHMARK(fill_list)->Name("px_fill_list_box")->Arg(1000)->Arg(10000);

void fill_grid(benchmark::State& state) {
    session();
    for (auto _ : state) {
        open_form(unlimited_grid_form);
        px_sync();
        for (int row = 1; row <= state.range(); ++row) {
            sm_i_putfield("code", row, "c");
            sm_i_putfield("city", row, "some town");
        }
        px_sync();
        session().sent.clear();
    }
}
BENCHMARK(fill_grid)->Name("px_fill_grid")->Arg(1000)->Arg(10000);

// A paste of many lines into a list: its keys are read without a synchronisation between them.
void paste(benchmark::State& state) {
    PresentationSession& windows = session();
    std::string lines;
    for (int row = 0; row < state.range(); ++row) lines += "row\n";
    double synchronisations = 0;
    for (auto _ : state) {
        open_form(
            "field = [{name = 'list', type = 'single_line_text', length = 9, elements = 9, "
            "max_occurrences = 'unlimited'}]");
        px_sync();
        windows.clipboard = lines;
        windows.sent.clear();
        px_edit_paste(current_screen->field(1)->first(), PasteSource::clipboard);
        windows.user.push_back([] { px_inq_put(PF12); });
        sm_input(IN_AUTO);
        synchronisations += windows.times_sent(PX_OP_TOOLBAR_SYNC);
    }
    // A label, not a counter: the CSV report takes only counters that its first case has.
    state.SetLabel(std::to_string(synchronisations / static_cast<double>(state.iterations())) + " synchronisations");
}
BENCHMARK(paste)->Name("px_paste_lines")->Arg(100)->Arg(1000);

}  // namespace
}  // namespace kov::test
