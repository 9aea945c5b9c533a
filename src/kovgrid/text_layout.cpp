#include "kovgrid/text_layout.h"

#include <algorithm>

#include "kovgrid/cells.h"
#include "kovgrid/sizes.h"

namespace kov::grid {
namespace {

constexpr std::string_view spaces = " \t\v\f";
constexpr int no_column = -1;

int extent(HDC dc, std::string_view text) {
    SIZE size{};
    GetTextExtentPointA(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

struct Line {
    std::string_view text;
    int width = 0;
};

// As much of `text` as fits when it may end only where `next_end` says; empty when nothing does.
template <typename NextEnd>
Line longest_fitting(HDC dc, std::string_view text, int room, NextEnd next_end) {
    Line fitting;
    while (fitting.text.size() < text.size()) {
        const std::string_view longer = text.substr(0, next_end(fitting.text.size()));
        const int width = extent(dc, longer);
        if (width > room) break;
        fitting = {longer, width};
    }
    return fitting;
}

// Takes the next line off the text. It always advances, by one character at least.
Line take_line(HDC dc, std::string_view& text, std::optional<int> room) {
    const std::string_view paragraph = text.substr(0, text.find_first_of("\r\n"));
    Line line{paragraph, room ? 0 : extent(dc, paragraph)};
    size_t skipped = 0;
    if (room && !paragraph.empty()) {
        line = longest_fitting(dc, paragraph, *room, [&](size_t end) {
            return paragraph.find_first_of(spaces, paragraph.find_first_not_of(spaces, end));
        });
        skipped = !line.text.empty() && line.text.size() < paragraph.size();  // the space at which it breaks
        if (line.text.empty()) line = longest_fitting(dc, paragraph, *room, [](size_t end) { return end + 1; });
        if (line.text.empty()) line = {paragraph.substr(0, 1), extent(dc, paragraph.substr(0, 1))};
    }
    text.remove_prefix(line.text.size() + skipped);
    if (text.starts_with('\r')) text.remove_prefix(1);
    if (text.starts_with('\n')) text.remove_prefix(1);
    return line;
}

int line_start(const RECT& rect, int width, UINT format) {
    if (format & DT_RIGHT) return rect.right - width;
    return format & DT_CENTER ? rect.left + (width_of(rect) - width) / 2 : rect.left;
}

SIZE measure(const Grid& grid, kg_cell_point cell, const char* text, bool natural_width) {
    if (!grid.holds(cell)) return {};
    const kg_cell_rec contents = cell_at(grid, cell);
    // An empty cell is still one line high.
    const std::string measured = text ? text : contents.text.empty() && !natural_width ? "M" : contents.text;
    const WindowDc dc(grid.window);
    const HostDisplay display(grid, dc, cell);
    const Selected font(dc, display.font_or(contents.look->font()));
    const UINT format =
        format_of(*contents.look) | DT_EXTERNALLEADING | (contents.look->has(KG_ATTR_MULTILINE) ? 0 : DT_SINGLELINE);
    const RECT rect{0, 0, grid.columns.axis.size(cell.column), grid.rows.axis.size(cell.row)};
    const int mode = KG_DRAW_MEASURE_ONLY | KG_DRAW_PAST_BOTTOM | (natural_width ? KG_DRAW_NO_WRAP : 0);
    const SIZE size = draw_text(grid, dc, dc, measured, rect, format, mode);
    return {size.cx + 2 * contents.look->attr().margin, size.cy + 2 * grid.text_margin()};
}

}  // namespace

UINT format_of(const Look& look) {
    const UINT alignment = look.has(KG_ALIGN_RIGHT) ? DT_RIGHT : look.has(KG_ALIGN_CENTER) ? DT_CENTER : DT_LEFT;
    return DT_NOPREFIX | alignment | (look.has(KG_ATTR_WORD_WRAP) ? DT_WORDBREAK : 0) |
           (look.has(KG_ATTR_NO_CLIP) ? DT_NOCLIP : 0);
}

void draw_text_line(const Grid& grid, HDC dc, POINT point, UINT options, const RECT& clip, std::string_view text) {
    const kg_text_line_rec line{
        point.x, point.y, options, clip, text.empty() ? "" : text.data(), static_cast<int>(text.size())};
    grid.ask_host(KG_HOST_DRAW_TEXT, as_parameter(dc), as_parameter(&line));
}

SIZE draw_text(const Grid& grid, HDC dc, HDC measuring_dc, std::string_view text, const RECT& rect, UINT format,
               int mode) {
    if (is_empty(rect)) return {};
    const TEXTMETRICA metrics = text_metrics(measuring_dc);
    const int line_height = metrics.tmHeight + (format & DT_EXTERNALLEADING ? metrics.tmExternalLeading : 0);
    const UINT options = (format & DT_NOCLIP ? 0 : ETO_CLIPPED) | (GetBkMode(measuring_dc) == OPAQUE ? ETO_OPAQUE : 0);
    const std::optional<int> room = mode & KG_DRAW_NO_WRAP ? std::nullopt : std::optional(width_of(rect));

    SIZE size{room.value_or(0), 0};
    std::string_view rest = text;
    while (!rest.empty()) {
        const Line line = take_line(measuring_dc, rest, room);
        const LONG top = rect.top + size.cy;
        if (!(mode & KG_DRAW_MEASURE_ONLY)) {
            const RECT clip{rect.left, top, rect.right, top + metrics.tmHeight};
            draw_text_line(grid, dc, {line_start(rect, line.width, format), top}, options, clip, line.text);
        }
        size = {std::max<LONG>(size.cx, line.width), size.cy + line_height};
        if ((format & DT_SINGLELINE) || (!(mode & KG_DRAW_PAST_BOTTOM) && size.cy > height_of(rect))) break;
    }
    if (text.substr(0, text.size() - rest.size()).ends_with('\n')) size.cy += line_height;
    return size;
}

int text_height(const Grid& grid, kg_cell_point cell, const char* text) { return measure(grid, cell, text, false).cy; }
int text_width(const Grid& grid, kg_cell_point cell, const char* text) { return measure(grid, cell, text, true).cx; }

int row_text_height(const Grid& grid, int row, int skipped_column) {
    int height = 0;
    for (int column = 0; grid.holds({column, row}); ++column) {
        if (column != skipped_column) height = std::max(height, text_height(grid, {column, row}));
    }
    return height;
}

void fit_row(Grid& grid, int row) {
    if (!grid.has(KG_FIT_ROWS) || !grid.rows.axis.holds(row)) return;
    const int height = row_text_height(grid, row, no_column) + grid.line_height();
    if (reported_size(grid.rows.axis, row) != height) set_row_height(grid, row, height);
}

}  // namespace kov::grid

using namespace kov::grid;

int KGTBLDrawText(HWND window, HDC dc, HDC measuring_dc, const char* text, int length, RECT* rect, UINT format,
                  int mode, SIZE* size) try {
    SIZE used{};
    if (text && rect) {
        if (format & DT_CALCRECT) mode |= KG_DRAW_NO_WRAP | KG_DRAW_PAST_BOTTOM;
        const std::string_view whole =
            length < 0 ? std::string_view(text) : std::string_view(text, static_cast<size_t>(length));
        used = with_grid(window,
                         [&](Grid& grid) { return draw_text(grid, dc, measuring_dc, whole, *rect, format, mode); });
        if ((format & DT_CALCRECT) && !is_empty(*rect)) {
            rect->right = std::max(rect->right, rect->left + used.cx);
            rect->bottom = std::max(rect->bottom, rect->top + used.cy);
        }
    }
    if (size) *size = used;
    return used.cy;
} catch (...) {
    return {};
}

int KGTBLGetTextExtent(HWND window, int row, int column, const char* text, int* width, int* height) try {
    const SIZE size = with_grid(window, [&](Grid& grid) {
        return measure(grid, {column, row}, text, width != nullptr);
    });
    if (width) *width = size.cx;
    if (height) *height = size.cy;
    return size.cy;
} catch (...) {
    return {};
}

int KGTBLGetTextHeight(HWND window, int row, int column, const char* text) try {
    return with_grid(window, [&](Grid& grid) { return text_height(grid, {column, row}, text); });
} catch (...) {
    return {};
}

int KGTBLGetTextWidth(HWND window, int row, int column, const char* text) try {
    return with_grid(window, [&](Grid& grid) { return text_width(grid, {column, row}, text); });
} catch (...) {
    return {};
}

int KGTBLGetRowTextHeight(HWND window, int row, int skipped_column) try {
    return with_grid(window, [&](Grid& grid) { return row_text_height(grid, row, skipped_column); });
} catch (...) {
    return {};
}

int KGTBLGetColumnTextWidth(HWND window, int column, int skipped_row) try {
    return with_grid(window, [&](Grid& grid) {
        int width = 0;
        for (int row = 0; grid.holds({column, row}); ++row) {
            if (row != skipped_row) width = std::max(width, text_width(grid, {column, row}));
        }
        return width;
    });
} catch (...) {
    return {};
}

void KGTBLUpdateRowHeight(HWND window, int row) try {
    with_grid(window, [&](Grid& grid) { fit_row(grid, row); });
} catch (...) {
}
