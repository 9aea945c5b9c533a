#include "kovgrid/selection.h"

#include <algorithm>

#include "kovgrid/editor.h"
#include "kovgrid/geometry.h"
#include "kovgrid/scrolling.h"

namespace kov::grid {
namespace {

// How far inside its frame the current range, and the current cell, is inverted.
constexpr int frame_inset = 2;

void combine(HRGN region, const RECT& rect, int mode) {
    if (is_empty(rect)) return;
    const Owned<HRGN> other(CreateRectRgnIndirect(&rect));
    CombineRgn(region, region, other.get(), mode);
}

// What scrolls must not show among the fixed cells, nor the other way round.
RECT kept_to_its_part(const Grid& grid, const kg_cell_range& range, RECT clip) {
    const RECT scrolling = scroll_area(grid);
    if (grid.columns.scrolls(range.left)) clip.left = scrolling.left;
    if (grid.rows.scrolls(range.top)) clip.top = scrolling.top;
    if (!grid.columns.scrolls(range.right)) clip.right = scrolling.left - 1;
    if (!grid.rows.scrolls(range.bottom)) clip.bottom = scrolling.top - 1;
    return clip;
}

// A range that begins among the fixed cells keeps them, however far its end is scrolled away.
RECT shown_box(const Grid& grid, const kg_cell_range& range) {
    RECT box = range_rect(grid, range);
    if (!grid.columns.scrolls(range.left) && grid.columns.scrolls(range.right))
        box.right = std::max<LONG>(box.right, grid.columns.scroll_start());
    if (!grid.rows.scrolls(range.top) && grid.rows.scrolls(range.bottom))
        box.bottom = std::max<LONG>(box.bottom, grid.rows.scroll_start());
    return box;
}

RECT inverted_area(const Grid& grid, const kg_cell_range& range, int inset) {
    const RECT page = page_rect(grid);
    const RECT last = cell_rect(grid, grid.last_cell());
    const RECT clip{range.left == 0 ? 0 : page.left, range.top == 0 ? 0 : page.top,
                    std::min(last.right, page.right + 1), std::min(last.bottom, page.bottom + 1)};
    RECT area = intersection(shrunk(shown_box(grid, range), inset, inset), kept_to_its_part(grid, range, clip));
    if (is_empty(area)) return {};
    if (range.left == 0) area.left = 0;
    if (range.top == 0) area.top = 0;
    // The grid lines after the range stay as they are.
    return {area.left, area.top, area.right - 1, area.bottom - 1};
}

void add_frame(const Grid& grid, HRGN region, const kg_cell_range& range) {
    const RECT box = shown_box(grid, range);
    const RECT clip = kept_to_its_part(grid, range, page_rect(grid));
    for (const RECT& bar : {RECT{box.left - 2, box.top - 1, box.left + 1, box.bottom + 1},
                            RECT{box.right - 2, box.top - 1, box.right + 1, box.bottom + 1},
                            RECT{box.left - 1, box.top - 2, box.right + 1, box.top + 1},
                            RECT{box.left - 1, box.bottom - 2, box.right + 1, box.bottom + 1}}) {
        combine(region, to_client(grid, intersection(bar, clip)), RGN_OR);
    }
}

void cut_out_current_cell(const Grid& grid, HRGN region) {
    const RECT inside = shrunk(cell_rect(grid, grid.current), frame_inset, frame_inset);
    const RECT clip = kept_to_its_part(grid, range_of(grid.current), page_rect(grid));
    combine(region, to_client(grid, intersection(inside, clip)), RGN_DIFF);
}

kg_cell_range range_to_corner(const Grid& grid, kg_cell_point corner) {
    const kg_cell_range& range = grid.selections.back();
    const kg_cell_point anchor{is_whole_rows(grid, range) ? 0 : grid.current.column,
                               is_whole_columns(grid, range) ? 0 : grid.current.row};
    corner = grid.clamp(corner);
    return {std::min(anchor.column, corner.column), std::min(anchor.row, corner.row),
            std::max(anchor.column, corner.column), std::max(anchor.row, corner.row)};
}

bool is_selection_index(const Grid& grid, int index) { return index >= 1 && index <= std::ssize(grid.selections); }

void change_range(Grid& grid, int index, kg_cell_range range) {
    const SelectionChange change(grid);
    if (!is_selection_index(grid, index)) return;
    grid.selections[index - 1] = range;
    grid.post(KGM_SELECTION_CHANGED);
}

void select_for_host(HWND window, const kg_cell_range* range, const kg_cell_point* current, Selecting how) {
    if (!range) return;
    with_grid(window, [&](Grid& grid) {
        const kg_cell_point corner{std::max(range->left, grid.columns.labels), std::max(range->top, grid.rows.labels)};
        select(grid, *range, current ? *current : corner, how);
    });
}

}  // namespace

Owned<HRGN> selection_region(const Grid& grid) {
    Owned<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    if (!grid.has(KG_SHOW_SELECTION) || grid.selections.empty()) return region;
    const bool framed = grid.send(KGM_PLAIN_SELECTION) == 0;
    if (!grid.edit.window) {
        for (const kg_cell_range& range : grid.selections) {
            const int inset = framed && &range == &grid.selections.back() ? frame_inset : 0;
            combine(region.get(), to_client(grid, inverted_area(grid, range, inset)), RGN_OR);
        }
        if (framed) cut_out_current_cell(grid, region.get());
    }
    if (framed && !grid.selections.empty()) add_frame(grid, region.get(), grid.selections.back());
    return region;
}

SelectionChange::~SelectionChange() {
    if (CombineRgn(before_.get(), before_.get(), selection_region(grid_).get(), RGN_XOR) > NULLREGION) {
        InvertRgn(WindowDc(grid_.window), before_.get());
    }
}

void select(Grid& grid, kg_cell_range range, kg_cell_point current, Selecting how) {
    current = grid.clamp(current);
    if (current != grid.current) grid.post(KGM_CURRENT_CELL_CHANGED);
    const SelectionChange change(grid);
    if (how == Selecting::instead) grid.selections.clear();
    if (grid.selections.size() < KG_MAX_SELECTIONS) {
        grid.selections.push_back(range);
        grid.post(KGM_SELECTION_CHANGED);
    }
    grid.current = current;
}

void change_current_range(Grid& grid, const kg_cell_range& range) {
    change_range(grid, static_cast<int>(grid.selections.size()), range);
}

void set_selection_corner(Grid& grid, kg_cell_point corner) {
    if (!grid.selections.empty()) change_current_range(grid, range_to_corner(grid, corner));
}

void clear_selection(Grid& grid) {
    const SelectionChange change(grid);
    grid.selections.clear();
    grid.post(KGM_SELECTION_CHANGED);
}

void set_current_cell(Grid& grid, kg_cell_point cell) {
    end_edit(grid, false);
    invalidate_cell(grid, grid.current);
    if (cell == grid.current) return;
    grid.current = grid.clamp(cell);
    invalidate_cell(grid, grid.current);
    grid.post(KGM_CURRENT_CELL_CHANGED);
}

}  // namespace kov::grid

using namespace kov::grid;

void KGTBLSetSelection(HWND window, const kg_cell_range* range) try {
    select_for_host(window, range, nullptr, Selecting::instead);
} catch (...) {
}
void KGTBLAddSelection(HWND window, const kg_cell_range* range) try {
    select_for_host(window, range, nullptr, Selecting::as_well);
} catch (...) {
}
void KGTBLSetSelectionOrg(HWND window, const kg_cell_range* range, const kg_cell_point* current) try {
    select_for_host(window, range, current, Selecting::instead);
} catch (...) {
}
void KGTBLAddSelectionOrg(HWND window, const kg_cell_range* range, const kg_cell_point* current) try {
    select_for_host(window, range, current, Selecting::as_well);
} catch (...) {
}

void KGTBLChangeSelection(HWND window, const kg_cell_range* range, int index) try {
    if (range) with_grid(window, [&](Grid& grid) { change_range(grid, index, *range); });
} catch (...) {
}

void KGTBLSetSelectionCorner(HWND window, int column, int row) try {
    with_grid(window, [&](Grid& grid) { set_selection_corner(grid, {column, row}); });
} catch (...) {
}

void KGTBLSetSelectionCornerPrim(HWND window, int column, int row) try {
    with_grid(window, [&](Grid& grid) {
        if (!grid.selections.empty()) grid.selections.back() = range_to_corner(grid, {column, row});
    });
} catch (...) {
}

void KGTBLClearSelection(HWND window) try { with_grid(window, clear_selection); } catch (...) {
}

int KGTBLGetSelectionSize(HWND window) try {
    return with_grid(window, [](Grid& grid) { return static_cast<int>(grid.selections.size()); });
} catch (...) {
    return {};
}

int KGTBLGetSelection(HWND window, kg_cell_range* range, int index) try {
    return with_grid(window, [&](Grid& grid) {
        if (!range || !is_selection_index(grid, index)) return false;
        *range = grid.selections[index - 1];
        return true;
    });
} catch (...) {
    return {};
}

void KGTBLDelSelection(HWND window, int index) try {
    with_grid(window, [&](Grid& grid) {
        if (is_selection_index(grid, index)) grid.selections.erase(grid.selections.begin() + index - 1);
    });
} catch (...) {
}

HRGN KGTBLGetSelectionRegion(HWND window) try { return with_grid(window, selection_region).release(); } catch (...) {
    return {};
}

int KGTBLGetCurrentRow(HWND window) try {
    return with_grid(window, [](Grid& grid) { return grid.current.row; });
} catch (...) {
    return {};
}
int KGTBLGetCurrentColumn(HWND window) try {
    return with_grid(window, [](Grid& grid) { return grid.current.column; });
} catch (...) {
    return {};
}

void KGTBLSetCurrentCell(HWND window, int row, int column) try {
    with_grid(window, [&](Grid& grid) { set_current_cell(grid, {column, row}); });
} catch (...) {
}

void KGTBLSetFocusToCell(HWND window, int row, int column) try {
    with_grid(window, [&](Grid& grid) {
        const kg_cell_point cell = grid.clamp({column, row});
        set_current_cell(grid, cell);
        const kg_cell_range range = range_of(cell);
        KGTBLSetSelection(window, &range);
        show_cell(grid, cell);
    });
} catch (...) {
}
