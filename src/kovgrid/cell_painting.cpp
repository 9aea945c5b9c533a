// How one cell is painted.
#include "kovgrid/canvas.h"
#include "kovgrid/cells.h"
#include "kovgrid/text_layout.h"

namespace kov::grid {
namespace {

constexpr std::string_view tick = "\xFC";
constexpr const char* tick_face = "Wingdings";

enum class CellStyle { data, flat_label, button_label };

UINT right_to_left_options(const Grid& grid) {
    static UINT options = 0;
    if (options == 0) options = static_cast<UINT>(grid.ask_host(KG_HOST_RIGHT_TO_LEFT_OPTIONS));
    return options;
}

// The background and the text of a cell, as its look and the host have them.
class Contents {
public:
    Contents(Canvas& canvas, kg_cell_point cell)
        : canvas_(canvas),
          grid_(canvas.grid),
          dc_(canvas.dc),
          cell_(cell),
          own_(cell_at(grid_, cell)),
          attr_(own_.look->attr()),
          display_(own_.text.empty() ? HostDisplay(grid_, dc_, cell, own_.text) : HostDisplay(grid_, dc_, cell)) {
        if (!host_colors()) return;
        attr_.text_color = display_.record->text_color;
        attr_.background_color = display_.record->background_color;
    }

    bool wants_dotted_frame() const { return host_colors() && display_.record->dotted_frame; }

    // Text keeps clear of the right part given, where a sort arrow goes.
    void paint(const RECT& rect, int kept_clear = 0) {
        const bool on_white = canvas_.has(KG_PRINT_WHITE_CELLS);
        SetTextColor(dc_, canvas_.has(KG_PRINT_BLACK_TEXT) ? black : attr_.text_color);
        SetBkColor(dc_, on_white ? default_background : attr_.background_color);
        FillRect(dc_, &rect, on_white ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)) : brush());

        RECT room = shrunk(rect, canvas_.x.to_output(attr_.margin), canvas_.y.to_output(grid_.text_margin()));
        room.bottom += grid_.line_height();  // reaching onto the line, which is drawn after the text
        room.right -= kept_clear;
        start_kept_ = kept_clear > 0;
        if (is_empty(room)) return;
        const HFONT own_font = canvas_.font_for(own_.look);
        const Selected font(dc_, canvas_.printing ? own_font : display_.font_or(own_font));
        if (own_.look->has(KG_ATTR_MULTILINE)) {
            SetTextAlign(dc_, TA_LEFT | TA_TOP);
            SetBkMode(dc_, TRANSPARENT);
            draw_text(grid_, dc_, dc_, own_.text, room, format_of(*own_.look), 0);
        } else {
            paint_one_line(room);
        }
    }

private:
    bool host_colors() const { return display_.record && cell_.row != 0 && cell_.column != 0; }
    bool has_box_bit(kg_check_box bit) const { return display_.record && (display_.record->check_box & bit); }

    HBRUSH brush() const {
        if (!host_colors()) return own_.look->brush();
        return display_.record->brush ? display_.record->brush : GetSysColorBrush(COLOR_WINDOW);
    }

    UINT vertical_alignment() const { return own_.look->has(KG_ATTR_FROM_TOP) ? TA_TOP : TA_BOTTOM; }

    UINT horizontal_alignment() const {
        const DWORD alignment = attr_.flags & KG_ALIGN_MASK;
        if (alignment == KG_ALIGN_CENTER) return TA_CENTER;
        return (alignment != KG_ALIGN_LEFT) != own_.look->has(KG_ATTR_RIGHT_TO_LEFT) ? TA_RIGHT : TA_LEFT;
    }

    bool is_covered_by_editor(const RECT& room) const {
        const HWND editor = grid_.edit.window;
        if (canvas_.printing || !editor || !IsWindowVisible(editor)) return false;
        const RECT covered = to_window(client_rect(editor), editor, grid_.window);
        const RECT inside = intersection(covered, room);
        return EqualRect(&inside, &covered);
    }

    void paint_one_line(RECT room) {
        const int line_height = text_metrics(dc_).tmHeight;
        const bool has_box = has_box_bit(KG_CHECK_BOX) && (cell_.row > 0 || !has_box_bit(KG_NO_BOX_IN_ROW_0));
        const int box_size = has_box ? paint_box(room, line_height) : 0;
        if (has_box) room.left += 1 + attr_.margin + box_size;

        const int gap = half_of(height_of(room) - line_height) - grid_.line_height();
        const LONG y = vertical_alignment() == TA_TOP ? room.top + gap : room.bottom - gap;
        const UINT options =
            (own_.look->has(KG_ATTR_NO_CLIP) ? 0 : ETO_CLIPPED) |
            (own_.look->has(KG_ATTR_RIGHT_TO_LEFT) && !own_.text.empty() ? right_to_left_options(grid_) : 0);
        if (!own_.text.empty() && !is_covered_by_editor(room)) {
            UINT alignment = horizontal_alignment();
            // Beside a sort arrow, centred text that cannot fit shows its start.
            if (alignment == TA_CENTER && start_kept_ && extent_of(own_.text) > width_of(room) - 2) alignment = TA_LEFT;
            const LONG x = alignment == TA_CENTER  ? (room.left + room.right) / 2
                           : alignment == TA_RIGHT ? room.right - 2
                                                   : room.left + 1;
            SetTextAlign(dc_, alignment | vertical_alignment());
            // Cells that are printed white must not get grey behind their text.
            SetBkMode(dc_, attr_.background_color == default_background && !canvas_.has(KG_PRINT_WHITE_CELLS)
                               ? OPAQUE
                               : TRANSPARENT);
            draw_text_line(grid_, dc_, {x, y}, options, room, own_.text);
        }
        if (has_box && has_box_bit(KG_CHECKED)) paint_tick(room, box_size, y, options);
    }

    int extent_of(const std::string& text) const {
        SIZE size{};
        GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

    // Answers the box's size.
    int paint_box(const RECT& room, int line_height) const {
        const int height = height_of(room) - grid_.text_margin();
        const int gap = half_of(height - line_height);
        const int size = height - 2 * gap;
        Rectangle(dc_, room.left + 1, room.top + gap + 1, room.left + size - 1, room.top + gap + size - 1);
        return size;
    }

    void paint_tick(RECT room, int box_size, LONG y, UINT options) const {
        kg_attr_rec symbols = attr_;
        symbols.face_name = tick_face;
        symbols.size = box_size * tenth_points_per_inch / canvas_.units_per_inch;
        const Owned<HFONT> font = make_font(symbols, canvas_.units_per_inch);
        const Selected selected(dc_, font.get());
        SetTextColor(dc_, black);
        SetBkMode(dc_, TRANSPARENT);
        SetTextAlign(dc_, vertical_alignment());
        room.left -= box_size + 2;
        draw_text_line(grid_, dc_, {room.left + 2, y}, options, room, tick);
    }

    Canvas& canvas_;
    const Grid& grid_;
    HDC dc_;
    kg_cell_point cell_;
    kg_cell_rec own_;
    kg_attr_rec attr_;
    HostDisplay display_;
    bool start_kept_ = false;
};

void paint_grid_lines(const Canvas& canvas, kg_cell_point cell, const RECT& rect, bool dotted_frame) {
    const auto [left, top, right, bottom] = rect;
    if (const HPEN pen = canvas.horizontal_pen.get()) {
        draw_lines(canvas.dc, pen, {{left, bottom - 1}, {right, bottom - 1}});
        if (cell.row == 0) draw_lines(canvas.dc, pen, {{left, top}, {right, top}});
    }
    if (const HPEN pen = canvas.vertical_pen.get()) {
        draw_lines(canvas.dc, pen, {{right - 1, top}, {right - 1, bottom}});
        if (cell.column == 0) draw_lines(canvas.dc, pen, {{left, top}, {left, bottom}});
    }
    if (dotted_frame && canvas.dotted_pen) {
        draw_lines(canvas.dc, canvas.dotted_pen.get(),
                   {{left, top}, {right - 2, top}, {right - 2, bottom - 2}, {left, bottom - 2}, {left, top}});
    }
}

// A dark frame, with light along the inside of its top and left.
void paint_label_frame(const Canvas& canvas, const RECT& rect, HPEN dark, HPEN light) {
    const auto [left, top, right, bottom] = rect;
    const int line = canvas.line_width;
    draw_frame(canvas.dc, dark, {left - line, top - line, right, bottom});
    draw_lines(canvas.dc, light, {{left, bottom - 2 * line}, {left, top}, {right - line, top}});
}

// A heading's sort arrow stands this far from the cell's right edge, in line widths; its text keeps clear of it.
constexpr int sort_arrow_from_the_right = 14;

void paint_sort_arrow(const Canvas& canvas, const RECT& rect, bool points_up) {
    constexpr int arrow_height = 7;
    const Clipped clipped(canvas.dc, rect);
    const LONG x = rect.right - sort_arrow_from_the_right * canvas.line_width;
    const LONG top = rect.top + (height_of(rect) - arrow_height) / 2, bottom = top + arrow_height - 1;
    const LONG middle = x + 4, right = x + 7;
    if (points_up) {
        draw_lines(canvas.dc, canvas.highlight_pen.get(), {{middle, top}, {right, bottom}, {x, bottom}});
        draw_lines(canvas.dc, canvas.shadow_pen.get(), {{x, bottom}, {middle, top - 1}});
    } else {
        draw_lines(canvas.dc, canvas.highlight_pen.get(), {{middle, bottom}, {right, top}});
        draw_lines(canvas.dc, canvas.shadow_pen.get(), {{right, top}, {x, top}, {middle, bottom + 1}});
    }
}

bool shows_sort_arrow(const Canvas& canvas, kg_cell_point cell) {
    return cell.row == 0 && !canvas.grid.ask_host(KG_HOST_SORT_ARROW_HIDDEN, 0, cell.column);
}

void paint_button(const Canvas& canvas, kg_cell_point cell, const RECT& rect) {
    const HPEN shadow = canvas.shadow_pen.get();
    paint_label_frame(canvas, rect, shadow, canvas.highlight_pen.get());
    if (shows_sort_arrow(canvas, cell)) {
        paint_sort_arrow(canvas, rect, canvas.grid.ask_host(KG_HOST_SORT_ARROW_UP, 0, cell.column) != 0);
    }
    const auto [left, top, right, bottom] = rect;
    const int line = canvas.line_width;
    draw_lines(canvas.dc, shadow,
               {{left + line, bottom - 2 * line}, {right - 2 * line, bottom - 2 * line}, {right - 2 * line, top}});
    draw_lines(canvas.dc, shadow, {{left, bottom - line}, {right, bottom - line}});
    draw_lines(canvas.dc, shadow, {{right - line, top}, {right - line, bottom - line}});
}

CellStyle style_of(const Canvas& canvas, kg_cell_point cell) {
    const Grid& grid = canvas.grid;
    if (grid.is_data(cell)) return CellStyle::data;
    const DWORD buttons = (cell.column < grid.columns.labels ? KG_ROW_BUTTONS : 0) |
                          (cell.row < grid.rows.labels ? KG_COLUMN_BUTTONS : 0);
    const bool is_button = grid.has(buttons) || cell == kg_cell_point{0, 0};
    if (is_button && !canvas.has(KG_PRINT_FLAT_BUTTONS)) return CellStyle::button_label;
    return canvas.has(KG_PRINT_LABELS_AS_DATA) ? CellStyle::data : CellStyle::flat_label;
}

}  // namespace

void paint_cell(Canvas& canvas, kg_cell_point cell, const RECT& rect) {
    const Grid& grid = canvas.grid;
    if (grid.has(KG_RIGHT_TO_LEFT) && cell.column >= grid.columns.labels && !grid.column_host_pointers[cell.column])
        return;
    Contents contents(canvas, cell);
    const CellStyle style = style_of(canvas, cell);
    contents.paint(rect, style == CellStyle::button_label && shows_sort_arrow(canvas, cell)
                             ? sort_arrow_from_the_right * canvas.line_width
                             : 0);
    switch (style) {
        case CellStyle::data:
            if (!canvas.has(KG_PRINT_NO_LINES)) paint_grid_lines(canvas, cell, rect, contents.wants_dotted_frame());
            break;
        case CellStyle::flat_label:
            paint_label_frame(canvas, rect, canvas.black_pen.get(), canvas.light_pen.get());
            break;
        case CellStyle::button_label: paint_button(canvas, cell, rect); break;
    }
}

}  // namespace kov::grid
