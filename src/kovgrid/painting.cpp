// Which cells are painted where, on the window and on printed pages.
#include <algorithm>

#include "kovgrid/canvas.h"
#include "kovgrid/geometry.h"
#include "kovgrid/selection.h"

namespace kov::grid {
namespace {

// The range that a cell is painted over, when it is joined.
std::optional<kg_cell_range> join_at(const Grid& grid, kg_cell_point cell) {
    const kg_cell_rec* const stored = grid.cells.find(cell.row, cell.column);
    const kg_cell_range* const join = stored ? stored->look->attr().join : nullptr;
    // Insertions and removals may have carried the cell out of its join.
    if (!join || cell.column < join->left || cell.column > join->right || cell.row < join->top ||
        cell.row > join->bottom)
        return std::nullopt;
    const kg_cell_point first = grid.clamp({join->left, join->top}), last = grid.clamp({join->right, join->bottom});
    return kg_cell_range{first.column, first.row, last.column, last.row};
}

// `area` is a part of the layout in which all cells are scrolled by `scroll`.
void paint_area(Canvas& canvas, const RECT& area, POINT scroll) {
    if (is_empty(area)) return;
    const Grid& grid = canvas.grid;
    const Clipped clipped(canvas.dc, canvas.place(area));
    const auto cell_at_output = [&](int x, int y) {
        return kg_cell_point{grid.columns.axis.index_at(canvas.x.to_pixels(x + scroll.x)),
                             grid.rows.axis.index_at(canvas.y.to_pixels(y + scroll.y))};
    };
    const kg_cell_point first = cell_at_output(area.left, area.top),
                        last = cell_at_output(area.right - 1, area.bottom - 1);

    std::vector<kg_cell_point> painted_joins;
    for (int row = first.row; row <= last.row; ++row) {
        for (int column = first.column; column <= last.column; ++column) {
            const std::optional<kg_cell_range> join = join_at(grid, {column, row});
            const kg_cell_range range = join.value_or(range_of({column, row}));
            const kg_cell_point cell{range.left, range.top};
            if (join && std::ranges::find(painted_joins, cell) != painted_joins.end()) continue;
            if (join) painted_joins.push_back(cell);
            const RECT start = content_rect(grid, cell), end = content_rect(grid, {range.right, range.bottom});
            const RECT rect =
                moved(canvas.scaled({start.left, start.top, end.right, end.bottom}), -scroll.x, -scroll.y);
            if (!is_empty(rect)) paint_cell(canvas, cell, canvas.place(rect));
        }
    }
}

void paint_outside(const Canvas& canvas, const RECT& clip) {
    const Grid& grid = canvas.grid;
    const RECT data = canvas.scaled(
        {grid.columns.data_start(), grid.rows.data_start(), grid.columns.axis.total(), grid.rows.axis.total()});
    const LONG right = data.right - canvas.scroll.x, bottom = data.bottom - canvas.scroll.y;
    const auto fill = [&](const RECT& rect, HBRUSH brush) {
        const RECT shown = canvas.place(intersection(rect, clip));
        if (!is_empty(shown)) FillRect(canvas.dc, &shown, brush);
    };
    const Owned<HBRUSH> outside(CreateSolidBrush(grid.outside_color));
    fill({clip.left, bottom, clip.right, clip.bottom}, outside.get());
    fill({right, clip.top, clip.right, bottom}, outside.get());

    // The lines that close the data.
    const auto ink = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    fill({data.left, bottom - 1, right - 1, bottom}, ink);
    if (grid.column_host_pointers[1]) fill({right - 1, data.top, right, bottom}, ink);
}

bool paint_window(Grid& grid, HDC dc, const RECT& clip) {
    // Painting would spoil the inverted lines of the drag.
    if (grid.tracking.moves_columns()) {
        ValidateRect(grid.window, nullptr);
        grid.tracking.paint_missed = true;
        return false;
    }
    Canvas canvas(grid, dc);
    paint_grid(canvas, clip);
    const Clipped clipped(dc, clip);
    InvertRgn(dc, selection_region(grid).get());
    return true;
}

// One direction of a page: the fixed part, and from `first` on as many as fit, but at least one.
struct PageSpan {
    int last;
    int size;
    int scroll;
};

PageSpan lay_out_page(const Direction& direction, Scale scale, int first, int count, int room) {
    const Axis& axis = direction.axis;
    const int fixed_size = scale.to_output(direction.scroll_start());
    first = std::clamp(first, direction.fixed, std::max(count, direction.fixed));
    const int scroll = scale.to_output(axis.start(first)) - fixed_size;
    const auto size_up_to = [&](int index) { return scale.to_output(axis.end(index)) - scroll; };
    int last = first;
    while (last < count && size_up_to(last + 1) <= room) ++last;
    return {last, std::min(size_up_to(last), room), scroll};
}

void paginate(const Grid& grid, kg_print_job_rec& job) {
    const PageSpan across = lay_out_page(grid.columns, horizontal_scale(job.dc), job.first_column,
                                         grid.columns.axis.last(), width_of(job.area));
    const PageSpan down =
        lay_out_page(grid.rows, vertical_scale(job.dc), job.first_row, grid.reported_rows(), height_of(job.area));
    job.last_column = across.last;
    job.last_row = down.last;
    job.scroll_x = across.scroll;
    job.scroll_y = down.scroll;
    job.page_rect = {job.area.left, job.area.top, job.area.left + across.size, job.area.top + down.size};
}

void rewind(kg_print_job_rec& job) {
    job.page_number = job.first_row = job.first_column = 0;
    job.last_row = job.last_column = -1;
}

// Pages run across a band of rows, then on to the next band.
int paginate_to(const Grid& grid, kg_print_job_rec& job, int page) {
    if (page < job.page_number) rewind(job);
    for (; job.page_number < page; ++job.page_number) {
        const bool band_is_done = job.last_column >= grid.columns.axis.last();
        if (band_is_done && job.last_row >= grid.reported_rows()) return job.page_number;
        if (band_is_done) job.first_row = job.last_row + 1;
        job.first_column = band_is_done ? 0 : job.last_column + 1;
        paginate(grid, job);
    }
    return 1;
}

}  // namespace

void paint_grid(Canvas& canvas, const RECT& clip) {
    const RECT all = canvas.unplace(clip);
    const RECT scrolling = canvas.scaled({canvas.grid.columns.scroll_start(), canvas.grid.rows.scroll_start(), 0, 0});
    const LONG x = scrolling.left, y = scrolling.top;
    const POINT scroll = canvas.scroll;
    paint_area(canvas, intersection(all, {all.left, all.top, x, y}), {0, 0});
    paint_area(canvas, intersection(all, {x, all.top, all.right, y}), {scroll.x, 0});
    paint_area(canvas, intersection(all, {all.left, y, x, all.bottom}), {0, scroll.y});
    paint_area(canvas, intersection(all, {x, y, all.right, all.bottom}), scroll);
    if (!canvas.has(KG_PRINT_NO_OUTSIDE)) paint_outside(canvas, all);
}

}  // namespace kov::grid

using namespace kov::grid;

int KGTBLPaint(HWND window, HDC dc, const RECT* clip) try {
    return with_grid(window, [&](Grid& grid) { return paint_window(grid, dc, clip ? *clip : client_rect(window)); });
} catch (...) {
    return {};
}

void KGTBLInitPrintJob(kg_print_job_rec* job, HWND window, HDC dc, const RECT* area, DWORD flags) try {
    if (!job) return;
    *job = {.grid = window, .dc = dc, .flags = flags, .area = area ? *area : RECT{}};
    rewind(*job);
} catch (...) {
}

void KGTBLPaginate(kg_print_job_rec* job) try {
    if (job) with_grid(job->grid, [&](Grid& grid) { paginate(grid, *job); });
} catch (...) {
}

int KGTBLPaginateTo(kg_print_job_rec* job, int page) try {
    return job ? with_grid(job->grid, [&](Grid& grid) { return paginate_to(grid, *job, page); }) : 0;
} catch (...) {
    return {};
}

void KGTBLPrintPage(kg_print_job_rec* job) try {
    if (!job) return;
    with_grid(job->grid, [&](Grid& grid) {
        Canvas canvas(grid, *job);
        paint_grid(canvas, job->page_rect);
        if (!canvas.has(KG_PRINT_NO_FRAME)) draw_frame(canvas.dc, canvas.black_pen.get(), job->page_rect);
    });
} catch (...) {
}
