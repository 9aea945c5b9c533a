#include "kovgrid/cells.h"

#include <algorithm>

#include "kovgrid/editor.h"
#include "kovgrid/geometry.h"
#include "kovgrid/text_layout.h"

namespace kov::grid {
namespace {

constexpr std::string_view line_end = "\r\n";

std::string text_of(const char* text) { return text ? text : ""; }

std::string letters_of(int index) {
    constexpr int letter_count = 26;
    std::string letters;
    for (; index > 0; index = (index - 1) / letter_count)
        letters.insert(0, 1, static_cast<char>('A' + (index - 1) % letter_count));
    return letters;
}

std::string generated_label(const Grid& grid, int index, kg_style numbers, kg_style letters) {
    if (grid.has(letters)) return letters_of(index);
    return grid.has(numbers) ? std::to_string(index) : std::string();
}

void copy_out(std::string_view text, char* buffer, int size) {
    if (buffer && size > 0) buffer[text.copy(buffer, static_cast<size_t>(size) - 1)] = '\0';
}

void store_text(Grid& grid, kg_cell_point cell, std::string text) {
    if (grid.holds(cell)) grid.cells.store(cell.row, cell.column, {std::move(text), cell_at(grid, cell).look});
}

void set_text(Grid& grid, kg_cell_point cell, std::string text, bool redraw) {
    if (!grid.holds(cell)) return;
    end_edit(grid, false);
    store_text(grid, cell, std::move(text));
    if (redraw) invalidate_cell(grid, cell);
}

// A label cell keeps the label that it shows now.
void store_look(Grid& grid, kg_cell_point cell, const SharedLook& look) {
    if (grid.holds(cell)) grid.cells.store(cell.row, cell.column, {cell_at(grid, cell).text, look});
}

void set_attr(Grid& grid, kg_cell_point cell, const kg_attr_rec& attr) {
    if (!grid.holds(cell)) return;
    const SharedLook look = grid.attr_pool.intern(attr);
    end_edit(grid, false);
    invalidate_cell(grid, cell);
    store_look(grid, cell, look);
    invalidate_cell(grid, cell);
}

// Visits the part of the range that lies in the grid, from `first` on.
template <typename Visit>
void change_range(Grid& grid, kg_cell_range range, kg_cell_point first, Visit visit) {
    end_edit(grid, false);
    const kg_cell_point last = grid.last_cell();
    for (int row = std::max(range.top, first.row); row <= std::min(range.bottom, last.row); ++row) {
        for (int column = std::max(range.left, first.column); column <= std::min(range.right, last.column); ++column) {
            visit(kg_cell_point{column, row});
        }
    }
    grid.invalidate();
}

kg_cell_point first_data_cell(const Grid& grid) { return {grid.columns.labels, grid.rows.labels}; }

void set_range_attr(Grid& grid, const kg_cell_range& range, const SharedLook& look) {
    change_range(grid, range, first_data_cell(grid), [&](kg_cell_point cell) { store_look(grid, cell, look); });
}

// An attribute from the host may point into a look that the change frees, so the change works from a copy.
class Modification {
public:
    Modification(const kg_attr_rec& source, int parts, DWORD flag_mask)
        : source_(source), parts_(parts), flag_mask_(flag_mask) {
        if (parts & KG_PART_FACE) source_.face_name = (face_name_ = text_of(source.face_name)).c_str();
        if ((parts & KG_PART_JOIN) && (source.flags & KG_ATTR_JOINED) && source.join)
            source_.join = &(join_ = *source.join);
    }
    Modification(const Modification&) = delete;
    Modification& operator=(const Modification&) = delete;

    kg_attr_rec applied_to(const Look& look) const {
        kg_attr_rec attr = look.attr();
        KGTBLModifyAttrStruct(&attr, &source_, parts_, flag_mask_);
        return attr;
    }

private:
    kg_attr_rec source_;
    int parts_;
    DWORD flag_mask_;
    std::string face_name_;
    kg_cell_range join_{};
};

void modify_range(Grid& grid, const kg_cell_range& range, const Modification& modification) {
    SharedLook before, after;
    change_range(grid, range, first_data_cell(grid), [&](kg_cell_point cell) {
        if (SharedLook look = cell_at(grid, cell).look; look != before) {
            before = std::move(look);
            after = grid.attr_pool.intern(modification.applied_to(*before));
        }
        store_look(grid, cell, after);
    });
}

void set_row_text(Grid& grid, int row, const std::string& text, char separator, char line_break) {
    size_t position = 0;
    for (int column = grid.columns.labels; column <= grid.columns.axis.last() && position < text.size(); ++column) {
        std::string piece;
        for (; position < text.size() && text[position] != separator; ++position) {
            piece += text[position] == line_break ? line_end : std::string_view(&text[position], 1);
        }
        ++position;
        set_text(grid, {column, row}, std::move(piece), true);
    }
    fit_row(grid, row);
}

std::string row_text(const Grid& grid, int row, char separator, char line_break) {
    std::string all;
    if (!grid.rows.axis.holds(row)) return all;
    for (int column = grid.columns.labels; column <= grid.columns.axis.last(); ++column) {
        std::string text = cell_at(grid, {column, row}).text;
        for (size_t at = 0; (at = text.find(line_end, at)) != std::string::npos; ++at)
            text.replace(at, line_end.size(), 1, line_break);
        all += text + separator;
    }
    return all;
}

int set_join(HWND window, const kg_cell_range* range, bool joined) {
    const kg_attr_rec source{.flags = joined ? KG_ATTR_JOINED : 0, .join = joined ? range : nullptr};
    KGTBLModifyRectAttr(window, range, &source, KG_PART_FLAGS | KG_PART_JOIN, KG_ATTR_JOINED);
    return 0;
}

}  // namespace

kg_cell_rec cell_at(const Grid& grid, kg_cell_point cell) {
    if (!grid.holds(cell)) return {{}, grid.cell_look};
    if (const kg_cell_rec* const stored = grid.cells.find(cell.row, cell.column)) return *stored;
    if (grid.is_data(cell)) return {{}, grid.cell_look};
    std::string label;
    if (cell.row >= grid.rows.labels) {
        label = generated_label(grid, cell.row - grid.rows.labels + 1, KG_ROW_NUMBERS, KG_ROW_LETTERS);
    } else if (cell.column >= grid.columns.labels) {
        label = generated_label(grid, cell.column - grid.columns.labels + 1, KG_COLUMN_NUMBERS, KG_COLUMN_LETTERS);
    }
    return {label, grid.label_look};
}

void set_text_and_fit(Grid& grid, kg_cell_point cell, const char* text) {
    set_text(grid, cell, text_of(text), true);
    if (grid.holds(cell)) fit_row(grid, cell.row);
}

void set_default_look(Grid& grid, Look& look, const kg_attr_rec& attr) {
    end_edit(grid, false);
    grid.attr_pool.replace(look, attr);
    grid.invalidate();
}

HostDisplay::HostDisplay(const Grid& grid, HDC dc, kg_cell_point cell) {
    take(grid.ask_host(KG_HOST_CELL_DISPLAY, as_parameter(dc), KG_PACK_CELL(cell.row, cell.column)));
}

HostDisplay::HostDisplay(const Grid& grid, HDC dc, kg_cell_point cell, std::string& text) {
    kg_cell_text_rec request{cell.row, cell.column, nullptr};
    take(grid.ask_host(KG_HOST_CELL_CONTENTS, as_parameter(dc), as_parameter(&request)));
    text = text_of(request.text);
}

void HostDisplay::take(LRESULT answer) {
    if (!answer) return;
    record = *reinterpret_cast<const kg_cell_display_rec*>(answer);
    if (record->delete_brush) brush_.reset(record->brush);
}

}  // namespace kov::grid

using namespace kov::grid;

char* KGTBLIndexAsNumber(int index, char* buffer) try {
    const std::string number = std::to_string(index);
    copy_out(number, buffer, static_cast<int>(number.size()) + 1);
    return buffer;
} catch (...) {
    return {};
}

char* KGTBLIndexAsAlpha(int index, char* buffer, int size) try {
    if (!buffer || size <= 0) return buffer;
    const std::string letters = letters_of(index);
    const int length = std::min(static_cast<int>(letters.size()), size - 1);
    char* const first = buffer + size - 1 - length;
    copy_out(std::string_view(letters).substr(letters.size() - static_cast<size_t>(length)), first, length + 1);
    return first;
} catch (...) {
    return {};
}

void KGTBLSetTextPrimRedraw(HWND window, int row, int column, const char* text, int redraw) try {
    with_grid(window, [&](Grid& grid) { set_text(grid, {column, row}, text_of(text), redraw != 0); });
} catch (...) {
}

void KGTBLSetTextPrim(HWND window, int row, int column, const char* text) try {
    KGTBLSetTextPrimRedraw(window, row, column, text, TRUE);
} catch (...) {
}

void KGTBLSetText(HWND window, int row, int column, const char* text) try {
    with_grid(window, [&](Grid& grid) { set_text_and_fit(grid, {column, row}, text); });
} catch (...) {
}

int KGTBLGetTextLength(HWND window, int row, int column) try {
    return with_grid(window, [&](Grid& grid) { return static_cast<int>(cell_at(grid, {column, row}).text.size()); });
} catch (...) {
    return {};
}

void KGTBLGetText(HWND window, int row, int column, char* buffer, int size) try {
    copy_out(with_grid(window, [&](Grid& grid) { return cell_at(grid, {column, row}).text; }), buffer, size);
} catch (...) {
}

void KGTBLSetRectText(HWND window, const kg_cell_range* range, const char* text) try {
    if (!range) return;
    with_grid(window, [&](Grid& grid) {
        change_range(grid, *range, {0, 0},
                     [&grid, copy = text_of(text)](kg_cell_point cell) { store_text(grid, cell, copy); });
    });
} catch (...) {
}

void KGTBLSetRowText(HWND window, int row, const char* text, char separator, char line_break) try {
    with_grid(window, [&](Grid& grid) { set_row_text(grid, row, text_of(text), separator, line_break); });
} catch (...) {
}

int KGTBLGetRowTextLength(HWND window, int row) try {
    return with_grid(window, [&](Grid& grid) {
        int length = 0;
        for (int column = 1; grid.holds({column, row}); ++column)
            length += static_cast<int>(cell_at(grid, {column, row}).text.size()) + 1;
        return length;
    });
} catch (...) {
    return {};
}

void KGTBLGetRowText(HWND window, int row, char* buffer, int size, char separator, char line_break) try {
    copy_out(with_grid(window, [&](Grid& grid) { return row_text(grid, row, separator, line_break); }), buffer, size);
} catch (...) {
}

void KGTBLSetAttr(HWND window, int row, int column, const kg_attr_rec* attr) try {
    if (attr) with_grid(window, [&](Grid& grid) { set_attr(grid, {column, row}, *attr); });
} catch (...) {
}

void KGTBLGetAttr(HWND window, int row, int column, kg_attr_rec* attr) try {
    if (attr) *attr = with_grid(window, [&](Grid& grid) { return cell_at(grid, {column, row}).look->attr(); });
} catch (...) {
}

void KGTBLModifyAttr(HWND window, int row, int column, const kg_attr_rec* source, int parts, DWORD flag_mask) try {
    kg_attr_rec attr{};
    KGTBLGetAttr(window, row, column, &attr);
    KGTBLModifyAttrStruct(&attr, source, parts, flag_mask);
    KGTBLSetAttr(window, row, column, &attr);
} catch (...) {
}

void KGTBLSetRectAttr(HWND window, const kg_cell_range* range, const kg_attr_rec* attr) try {
    if (range && attr)
        with_grid(window, [&](Grid& grid) { set_range_attr(grid, *range, grid.attr_pool.intern(*attr)); });
} catch (...) {
}

void KGTBLModifyRectAttr(HWND window, const kg_cell_range* range, const kg_attr_rec* source, int parts,
                         DWORD flag_mask) try {
    if (range && source)
        with_grid(window, [&](Grid& grid) { modify_range(grid, *range, {*source, parts, flag_mask}); });
} catch (...) {
}

void KGTBLSetSelAttr(HWND window, const kg_attr_rec* attr) try {
    if (!attr) return;
    with_grid(window, [&](Grid& grid) {
        const SharedLook look = grid.attr_pool.intern(*attr);
        for (const kg_cell_range& range : std::vector(grid.selections)) set_range_attr(grid, range, look);
    });
} catch (...) {
}

void KGTBLModifySelAttr(HWND window, const kg_attr_rec* source, int parts, DWORD flag_mask) try {
    if (!source) return;
    with_grid(window, [&](Grid& grid) {
        const Modification modification(*source, parts, flag_mask);
        for (const kg_cell_range& range : std::vector(grid.selections)) modify_range(grid, range, modification);
    });
} catch (...) {
}

void KGTBLSetTextLimit(HWND window, int row, int column, int limit) try {
    const kg_attr_rec source{.flags = KG_ATTR_TEXT_LIMIT, .text_limit = static_cast<WORD>(limit)};
    KGTBLModifyAttr(window, row, column, &source, KG_PART_TEXT_LIMIT, 0);
} catch (...) {
}

int KGTBLGetTextLimit(HWND window, int row, int column) try {
    kg_attr_rec attr{};
    KGTBLGetAttr(window, row, column, &attr);
    return attr.flags & KG_ATTR_TEXT_LIMIT ? attr.text_limit : 0;
} catch (...) {
    return {};
}

int KGTBLAddJoin(HWND window, const kg_cell_range* range) try { return set_join(window, range, true); } catch (...) {
    return {};
}
int KGTBLRemoveJoin(HWND window, const kg_cell_range* range) try {
    return set_join(window, range, false);
} catch (...) {
    return {};
}

void KGTBLSetCellAttr(HWND window, const kg_attr_rec* attr) try {
    if (attr) with_grid(window, [&](Grid& grid) { set_default_look(grid, *grid.cell_look, *attr); });
} catch (...) {
}
void KGTBLSetLabelAttr(HWND window, const kg_attr_rec* attr) try {
    if (attr) with_grid(window, [&](Grid& grid) { set_default_look(grid, *grid.label_look, *attr); });
} catch (...) {
}
void KGTBLGetCellAttr(HWND window, kg_attr_rec* attr) try {
    if (attr) *attr = with_grid(window, [](Grid& grid) { return grid.cell_look->attr(); });
} catch (...) {
}
void KGTBLGetLabelAttr(HWND window, kg_attr_rec* attr) try {
    if (attr) *attr = with_grid(window, [](Grid& grid) { return grid.label_look->attr(); });
} catch (...) {
}

void KGTBLClear(HWND window) try {
    with_grid(window, [](Grid& grid) {
        end_edit(grid, false);
        grid.cells = {};
        grid.invalidate();
    });
} catch (...) {
}
