#include <optional>
#include <string>

#include "fields/field_info.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/grids/grid.h"
#include "menus/grids/grid_layout.h"
#include "menus/grids/grid_text.h"
#include "screen/display/drawing.h"
#include "screen/display/glyphs.h"
#include "screen/display/highlights.h"

namespace kov {
namespace {

// One line of a grid.
class GridPainter {
public:
    GridPainter(const LineCanvas& canvas, const box_rec& box)
        : canvas_(canvas),
          box_(box),
          grid_(*grid_get_record(box)),
          origin_(grid_data_origin(box)),
          glyphs_(box_glyphs(box.line_style)),
          frame_(frame_attribute(canvas, box.line_style, box.attribute)) {}

    void draw() const {
        draw_frame(canvas_, {box_.top, box_.left, box_.bottom, box_.right}, box_.line_style, box_.attribute, true);
        if (canvas_.line == box_.top) {
            draw_separators(glyphs_.junctions.top);
        } else if (canvas_.line == box_.bottom) {
            draw_separators(glyphs_.junctions.bottom);
            draw_horizontal_bar();
        } else if (canvas_.line >= origin_.line) {
            draw_row(canvas_.line - origin_.line);
        } else if (canvas_.line == box_.top + 1) {
            draw_titles();
        } else {
            draw_rule_under_titles();
        }
    }

private:
    struct Cell {
        std::string text;
        DisplayAttribute attribute = 0;
    };

    // Calls `visit` with the screen column of each character column and what the grid shows there.
    template <typename Visit>
    void for_each_column(Visit visit) const {
        int column = origin_.column;
        for (const GridColumn& shown : grid_.column_map) {
            if (column < box_.right && canvas_.shows(column)) visit(column, shown);
            ++column;
        }
    }

    int width_of(int member) const {
        return member == 0 ? grid_.row_title_width : grid_.members[static_cast<size_t>(member - 1)].width;
    }

    // Columns past the last member belong to no member, as the row numbers do.
    bool is_unused(int column, GridColumn shown) const {
        return shown.member == 0 && (grid_.row_title_width == 0 || column - origin_.column > grid_.row_title_width);
    }

    void draw_separators(char glyph) const {
        if (!grid_.column_separators) return;
        for_each_column([&](int column, GridColumn shown) {
            if (!is_unused(column, shown) && shown.offset == width_of(shown.member)) canvas_.put(column, glyph, frame_);
        });
    }

    // `cell_of` gives the cell of a member, or of the row numbers for 0.
    template <typename CellOf>
    void draw_cells(CellOf cell_of) const {
        std::optional<int> member;
        Cell cell;
        for_each_column([&](int column, GridColumn shown) {
            if (is_unused(column, shown) || shown.offset >= width_of(shown.member)) return;
            if (member != shown.member) cell = cell_of(*(member = shown.member));
            const auto offset = static_cast<size_t>(shown.offset);
            canvas_.put(column, offset < cell.text.size() ? cell.text[offset] : ' ', canvas_.mapped(cell.attribute));
        });
        draw_separators(glyphs_.frame.left);
    }

    void draw_titles() const {
        draw_cells([this](int member) {
            const int column = member == 0 ? 0 : grid_member_visible_position(*grid_get_member(box_, member));
            return Cell{grid_column_title_text(box_, column).value_or(""), box_.attribute};
        });
    }

    void draw_rule_under_titles() const {
        canvas_.fill(box_.left, box_.right, glyphs_.frame.top, frame_);
        canvas_.put(box_.left, glyphs_.junctions.left, frame_);
        canvas_.put(box_.right, glyphs_.junctions.right, frame_);
        draw_separators(glyphs_.junctions.cross);
    }

    void draw_row(int row) const {
        const field_rec* first = grid_get_member(box_, 1);
        if (!first || row >= first->element_count()) return;
        const int occurrence = fld_occurrence_of_element(first->elements[static_cast<size_t>(row)]);
        const bool striped = grid_.stripe_current_row && occurrence == grid_.current_row;

        draw_cells([&](int member) {
            return member == 0 ? row_number(occurrence, striped) : data_cell(member, row, striped);
        });
        if (grid_.vert_scroll_bar != 0 && first->scroll) {
            canvas_.put(box_.right, scroll_bar_piece(*first->scroll, row), frame_);
        }
    }

    Cell row_number(int occurrence, bool striped) const {
        return {grid_row_title_text(box_, occurrence).value_or(""),
                striped ? as_selected_text(box_.attribute) : box_.attribute};
    }

    Cell data_cell(int member, int row, bool striped) const {
        field_rec& field = *grid_get_member(box_, member);
        if (row >= field.element_count()) return {"", box_.attribute};
        element_rec& element = field.elements[static_cast<size_t>(row)];
        ElementLook look = element_look(element);
        const bool stands_out = striped && !element.bits.has(ElementBit::selected);
        return {std::move(look.text), stands_out ? as_selected_text(look.attribute) : look.attribute};
    }

    void draw_horizontal_bar() const {
        const GridScrollBar bar = grid_scroll_thumb(box_);
        if (grid_.hor_scroll_bar == 0 || bar.length < 2) return;
        const BarGlyphs glyphs = bar_glyphs(Axis::horizontal);
        for (int cell = 0; cell < bar.length; ++cell) {
            canvas_.put(bar.column + cell, bar_piece(glyphs, cell, bar.length, cell == bar.thumb), frame_);
        }
    }

    const LineCanvas& canvas_;
    const box_rec& box_;
    const grid_rec& grid_;
    const GridPoint origin_;
    const BoxGlyphs glyphs_;
    const DisplayAttribute frame_;
};

}  // namespace

void draw_grid(const LineCanvas& canvas, const box_rec& grid) {
    if (canvas.line >= grid.top && canvas.line <= grid.bottom) GridPainter(canvas, grid).draw();
}

}  // namespace kov
