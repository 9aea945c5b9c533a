// What the grid window asks of its host.
#include <cstdint>
#include <utility>

#include "fields/field_info.h"
#include "fields/text_edits.h"
#include "menus/grids/grid_text.h"
#include "mswin/gdi/cursors.h"
#include "mswin/gdi/text.h"
#include "mswin/input/mouse.h"
#include "mswin/monitors.h"
#include "mswin/screens/screen_window.h"
#include "objects/properties.h"
#include "px/fields/field_data.h"
#include "px/setup.h"
#include "widgets/grid/grid_view.h"
#include "widgets/grid/member_control.h"

namespace kov {
namespace {

template <typename Record>
Record& record_at(std::uintptr_t parameter) {
    return *reinterpret_cast<Record*>(parameter);
}

LRESULT as_result(const void* pointer) { return reinterpret_cast<LRESULT>(pointer); }

int member_property(const GridMemberControl& control, int property) {
    return prop_fetch_int({obj_id_of(control.field->field()), property});
}

void paint(const kg_paint_rec& job, HWND grid) {
    mw_paint_per_monitor(job.request, [&](HDC dc, const RECT& area) { job.paint(nullptr, dc, &area, grid); });
}

void draw_line(HDC dc, const kg_text_line_rec& line) {
    mw_text_out(dc, {line.x, line.y}, {line.text, static_cast<std::size_t>(line.length)}, line.options, &line.clip);
}

void set_cursor(const px_form_rec* form) {
    const mw_screen_window_rec* const window = mw_screen_window(form);
    if (!mw_cursor_override() && window) SetCursor(window->cursor ? window->cursor : LoadCursorA(nullptr, IDC_ARROW));
}

}  // namespace

std::string GridView::cell_text(int row, int column) const {
    const GridMemberControl* const control = member(column);
    std::string text;
    if (control && row > 0) {
        if (row <= px_field_occ_in_use(control->field->field())) text = px_field_text_copy(control->element(), row);
    } else if (row > 0 ? column == 0 : column > 0 && control) {
        text = fld_translate_chars(grid_get_cell_value(box(), row, column).value_or(""));
    }
    if (column != 0) return text;
    // A label of blanks keeps one, so that it is not taken for a missing label.
    const std::string_view trimmed = mw_text_trim(text, Trim::trailing);
    return std::string(trimmed.empty() ? std::string_view(text).substr(0, 1) : trimmed);
}

// A list has no editor to show where the cursor is.
bool GridView::frames_cell(const GridMemberControl& control, int row, int column) const {
    const element_rec* const cursor = screen().current_element;
    if (on_hidden_screen() || !control.is_list() || !cursor || cursor->field != &control.field->field()) return false;
    const bool is_current_cell = row == KGTBLGetCurrentRow(window) && column == KGTBLGetCurrentColumn(window);
    return row == fld_occurrence_of_element(*cursor) && GetFocus() == window &&
           (GetCapture() != window || is_current_cell);
}

const kg_cell_display_rec* GridView::cell_display(int row, int column) {
    if (row == 0 && column == 0) return nullptr;
    if (row == 0 || column == 0) {
        // A title or a row label is in its member's font when the grid names none.
        const GridMemberControl* const titled = widget->memo.font.empty() ? member(column) : nullptr;
        answered_display_ = {.font = (titled ? titled->font : font).get()};
        return &answered_display_;
    }

    const GridMemberControl* const control = member(column);
    const bool exists = control && row <= px_field_occ_in_use(control->field->field());
    const GridMemberControl::CellColors colors = control ? control->cell_colors(row) : GridMemberControl::CellColors();
    COLORREF text = colors.text;
    COLORREF background = colors.background;
    // A highlighted cell swaps its colours; the system's highlight stands in for each that is not set.
    if (exists && !on_hidden_screen() && (row == striped_row_ || px_field_is_selected(control->element(), row))) {
        text = colors.background_is_set ? colors.background : GetSysColor(COLOR_HIGHLIGHTTEXT);
        background = colors.text_is_set ? colors.text : GetSysColor(COLOR_HIGHLIGHT);
    }
    cell_foreground_ = color_pair_rec(text);
    cell_background_ = color_pair_rec(background);
    answered_display_ = {.text_color = cell_foreground_.solid(),
                         .background_color = cell_background_.solid(),
                         .font = (control ? control->font : font).get(),
                         .brush = cell_background_.solid_brush(),
                         .dotted_frame = control && frames_cell(*control, row, column)};
    return &answered_display_;
}

LRESULT GridView::host_callback(void* grid, int code, WPARAM wparam, LPARAM lparam) {
    if (code == KG_HOST_PAINT) paint(record_at<kg_paint_rec>(wparam), reinterpret_cast<HWND>(lparam));
    GridView* const view = static_cast<GridView*>(grid);
    if (!view->window) return 0;

    const auto text_of = [&](int row, int column) {
        view->answered_text_ = view->cell_text(row, column);
        return view->answered_text_.empty() ? nullptr : view->answered_text_.c_str();
    };
    const auto display_of = [&](int row, int column) {
        if (wparam != 0) mw_palette_select(reinterpret_cast<HDC>(wparam));
        return as_result(view->cell_display(row, column));
    };
    const auto column_member = [&] { return view->member(static_cast<int>(lparam)); };
    switch (code) {
        case KG_HOST_CELL_TEXT: return as_result(text_of(KG_PACKED_ROW(lparam), KG_PACKED_COLUMN(lparam)));
        case KG_HOST_CELL_DISPLAY: return display_of(KG_PACKED_ROW(lparam), KG_PACKED_COLUMN(lparam));
        case KG_HOST_CELL_CONTENTS: {
            auto& cell = record_at<kg_cell_text_rec>(lparam);
            cell.text = text_of(cell.row, cell.column);
            return display_of(cell.row, cell.column);
        }
        case KG_HOST_CREATE_EDITOR: {
            const auto& place = record_at<kg_edit_place_rec>(lparam);
            GridMemberControl* const control = view->member(place.column);
            return control && !control->is_list() ? as_result(control->create_editor(*view, place)) : 0;
        }
        case KG_HOST_DRAG_OUTSIDE: return view->on_hidden_screen();
        case KG_HOST_COLUMNS_MOVABLE: return view->settings().column_move_resize;
        case KG_HOST_KEEP_SCROLL: return grid_view_is_users();
        case KG_HOST_SORT_ARROW_UP:
            return column_member() && member_property(*column_member(), PR_COLUMN_ARROW_DIRECTION) == 1;
        case KG_HOST_SORT_ARROW_HIDDEN:
            return !column_member() || member_property(*column_member(), PR_COLUMN_ARROW_HIDDEN) != 0;
        case KG_HOST_FILL_EDITOR:
            mw_window_set_text(reinterpret_cast<HWND>(wparam), &record_at<const char>(lparam));
            break;
        case KG_HOST_DRAW_TEXT: draw_line(reinterpret_cast<HDC>(wparam), record_at<kg_text_line_rec>(lparam)); break;
        case KG_HOST_SET_CURSOR: set_cursor(view->form); break;
        case KG_HOST_RIGHT_CLICK_OUTSIDE: mw_screen_popup_request(view->form); break;
        default: break;
    }
    return 0;
}

}  // namespace kov
