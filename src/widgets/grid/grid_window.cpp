#include "widgets/grid/grid_window.h"

#include <algorithm>

#include "fields/field_info.h"
#include "mswin/context.h"
#include "mswin/monitors.h"
#include "mswin/screens/screen_window.h"
#include "objects/application.h"
#include "px/fields/caret.h"
#include "px/forms/form.h"
#include "px/widgets/grid.h"
#include "runtime/boundary.h"
#include "widgets/fields/placement.h"
#include "widgets/fields/subclass.h"
#include "widgets/fields/widget_hooks.h"
#include "widgets/grid/character_fit.h"
#include "widgets/grid/grid_mouse.h"
#include "widgets/grid/grid_procedure.h"
#include "widgets/grid/member_control.h"

namespace kov {
namespace {

// Until the rows and columns have been measured.
constexpr int first_pixels_per_character = 15;
constexpr int first_height = 40;

PixelSize first_size(const GridView& view, const grid_rec& grid) {
    const PixelSize stored = view.widget->rect.size;
    return {stored.width != 0 ? stored.width : grid.width * first_pixels_per_character,
            stored.height != 0 ? stored.height : first_height};
}

kg_create_rec create_block(GridView& view, const grid_rec& grid) {
    const auto flag = [](bool on, DWORD bit) { return on ? bit : 0; };
    return {
        .host_callback = rt_guarded<GridView::host_callback, 0>,  // the grid is another module
        .host_data = &view,
        .style_flags =
            KG_RESIZE_COLUMNS | KG_EDIT | KG_SHOW_SELECTION | KG_SELECT_COLUMNS | KG_FIT_ROWS | KG_ROW_BUTTONS |
            KG_COLUMN_BUTTONS | flag(grid.row_separators || grid.column_separators, KG_GRID_LINES) |
            flag(grid.hor_scroll_bar != 0, KG_HORIZONTAL_BAR) | flag(grid.vert_scroll_bar != 0, KG_VERTICAL_BAR) |
            flag(grid.row_titles == RowTitles::numbers, KG_ROW_NUMBERS) |
            flag(grid.column_titles == ColumnTitles::numbers, KG_COLUMN_NUMBERS) |
            flag(grid.column_titles == ColumnTitles::letters, KG_COLUMN_LETTERS),
        .style_flags_ex = flag(grid.row_separators, KG_EX_HORIZONTAL_LINES) |
                          flag(grid.column_separators, KG_EX_VERTICAL_LINES) |
                          flag(app_flag(AppFlag::kov70_grid_rowsep_in_cell), KG_EX_LINES_INSIDE),
        .columns = std::max(grid_visible_count(view.box()), 1),
        .rows = std::max(px_grid_get_rows_field(*view.widget), 1),
        .vertical_margin = view.widget->grid_row_height.value_or(KG_DEFAULT_MARGIN),
    };
}

int insert_or_delete_rows(int count, const GridRows& request) {
    GridView* const grid = GridView::of(request.grid);
    if (!grid) return px_no_object;
    if (count > 0) grid->insert_rows(request.first, count);
    if (count < 0) grid->delete_rows(request.first, -count);
    return px_ok;
}

int scroll_to_row(int top, px_widget_rec& widget) {
    const GridView* const grid = GridView::of(&widget);
    if (grid) KGTBLScrollToRow(grid->window, top + 1);
    return grid ? px_ok : px_no_object;
}

GridMemberControl* member_of(const element_rec* element) {
    return element ? GridMemberControl::of(px_field_rec_of_field(&element->field->first())) : nullptr;
}

// The grid closes its editor whenever it changes or loses the focus; the cursor's cell then gets it back.
void resume_editing(screen_rec& screen) {
    if (px_screen_is_hidden(screen)) return;
    for (const auto& box : screen.boxes) {
        if (GridView* const grid = GridView::of(px_widget_rec_of_object(*box))) grid->update_stripe();
    }
    GridMemberControl* const member = member_of(screen.current_element);
    const GridView* const grid = member ? member->view() : nullptr;
    if (!grid || member->is_list() || grid->editing || KGTBLIsMoveResizing(grid->window)) return;
    if (GetCapture() == grid->window || !mw_program_in_front()) return;

    const int row = fld_occurrence_of_element(*screen.current_element);
    const int top = KGTBLGetTopRow(grid->window);
    if (row < top || row >= top + KGTBLGetVisibleRows(grid->window)) return;
    if (!KGTBLTestColumnFullyVisible(grid->window, grid->column_of(*member))) return;
    member->edit(row);
    if (grid->editing) px_caret_request_update();
}

// In the form's contents, like every rectangle of the interface.
int cursor_cell_rect(FieldRect& request) {
    const GridMemberControl* const member = GridMemberControl::of(request.field);
    const GridView* const grid = member ? member->view() : nullptr;
    const element_rec* const cursor = grid ? grid->screen().current_element : nullptr;
    const mw_screen_window_rec* const form = cursor ? mw_screen_window(member->form) : nullptr;
    if (!form) return px_not_applicable;

    RECT cell{};
    KGTBLGetCellRect(grid->window, fld_occurrence_of_element(*cursor), grid->column_of(*member), &cell);
    const RECT client = client_rect(grid->window);
    IntersectRect(&cell, &cell, &client);
    MapWindowPoints(grid->window, form->window, reinterpret_cast<POINT*>(&cell), 2);
    request.rect = {{cell.left + form->scroll.x, cell.top + form->scroll.y}, {width_of(cell), height_of(cell)}};
    return px_ok;
}

int invalidate_title(px_field_rec& field) {
    GridMemberControl* const member = GridMemberControl::of(&field);
    if (member) member->invalidate_cell(0);
    return member ? px_ok : px_no_object;
}

bool cancel_capture() {
    const HWND holder = GetCapture();
    if (!GridView::of(holder)) return false;
    wc_grid_cancel_tracking(holder);
    return true;
}

void end_editing_elsewhere(const wc_control_rec& next, int occurrence) {
    const HWND focused = GetFocus();
    if (focused && focused != next.text_window() && GridView::of(GetParent(focused))) {
        KGTBLEndEdit(GetParent(focused), FALSE);
    }
    GridMemberControl::keep_selection_only_on(next, occurrence);
}

void update_grid_colors(mw_screen_window_rec& form) {
    for (HWND child = GetWindow(form.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GridView* const grid = GridView::of(child)) grid->update_colors();
    }
}

// An application's own dispatch, in front of ours, hears of the new window; ours answers 0.
constexpr Opcode<wc_graph_node> grid_window_created{0xc00f};

}  // namespace

int GridView::open() {
    if (!grid_get_record(box())) return px_no_object;
    kg_create_rec block = create_block(*this, settings());
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL | WS_HSCROLL;
    const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(grid_window_id));
    const PixelSize size = first_size(*this, settings());
    window = CreateWindowExA(0, KG_CLASS_NAME, "", style, 0, 0, size.width, size.height, screen_window().window, id,
                             mw_context().instance, &block);
    if (!window) return px_no_object;
    had_every_member_ = false;
    wc_subclass_window(window, *this, wc_grid_subclass_proc);
    px_send(grid_window_created, 0, *this);
    rect.origin = widget->rect.origin;
    wc_window_move(window, rect.origin);

    update_columns();
    fit_window();
    update_colors();
    update_stripe();
    show_first_shown_row();
    if (!on_hidden_screen()) wc_hooks.tooltip_add(*this);
    if (!px_widget_suppressed(*widget)) ShowWindow(window, SW_SHOW);
    return px_ok;
}

void GridView::show_first_shown_row() {
    if (const field_rec* const first = grid_get_member(box(), 1)) {
        KGTBLScrollToRow(window, fld_occurrence_of_element(first->first()));
    }
}

void GridView::close() {
    if (!window) return;
    KGTBLEndEdit(window, FALSE);
    wc_hooks.tooltip_remove(*this);
    DestroyWindow(window);
    window = nullptr;
}

// An extent of 0 stays as the grid has measured it.
int GridView::set_rect(PixelRect wanted) {
    rect.origin = wanted.origin;
    if (!window) return px_ok;
    wc_window_move(window, rect.origin);
    set_size({wanted.size.width != 0 ? wanted.size.width : rect.size.width,
              wanted.size.height != 0 ? wanted.size.height : rect.size.height});
    return px_ok;
}

void GridView::get_geometry(WidgetGeometry& geometry) const {
    wc_graph_node::get_geometry(geometry);
    geometry.grid_row_height = KGTBLGetRowHeight(window, 1);
}

void GridView::apply_changes(Flags<WidgetChange> changes) {
    wc_graph_node::apply_changes(changes);
    if (!window) return;
    if (changes.has(WidgetChange::colors)) update_colors();
    if (changes.has(WidgetChange::grid_columns)) update_fixed_columns();
    if (changes.has({WidgetChange::grid_rows, WidgetChange::grid_size})) update_row_count();
    if (changes.has(WidgetChange::grid_rows)) set_size({rect.size.width, wanted_height()});
    if (changes.has(WidgetChange::grid_size)) fit_window();
    // Rows that went may have scrolled the screen's rows to keep the cursor's, which a window still of the old height
    // could not show.
    if (changes.has({WidgetChange::grid_rows, WidgetChange::grid_size})) show_first_shown_row();
}

TooltipTarget GridView::tooltip_target(HWND, POINT point) const {
    kg_cell_point cell{};
    const GridMemberControl* const control =
        KGTBLGetCellUnderPoint(window, point.x, point.y, &cell) ? member(cell.column) : nullptr;
    if (!control || cell.row == 0) return {&box()};
    RECT area{};
    KGTBLGetCellRect(window, cell.row, cell.column, &area);
    return {&control->field->field(), cell.row, area};
}

void wc_install_grids() {
    wc_register_graph<GridView>(GraphType::grid);
    wc_register_class<GridMemberControl>(px_widget_kind::grid_column);
    HandlerTable& table = mw_handlers();
    table.on<insert_or_delete_rows>(PX_OP_GRID_ROWS);
    table.on<scroll_to_row>(PX_OP_GRID_SCROLL_TO);
    table.on<resume_editing>(PX_OP_GRID_START_EDIT);
    table.on<cursor_cell_rect>(PX_OP_GRID_CELL_RECT);
    table.on<invalidate_title>(PX_OP_GRID_TITLE);
    table.on<wc_size_to_chars>(PX_OP_SIZE_TO_CHARS);

    mw_hooks.grid_cancel_capture = cancel_capture;
    mw_hooks.grid_is_editing = [](HWND grid) { return KGTBLInEdit(grid) != 0; };
    mw_hooks.grid_click_completed = wc_grid_click_completed;
    mw_hooks.grid_current_row = [](HWND grid) { return KGTBLGetCurrentRow(grid); };
    mw_hooks.grid_refresh_editor = update_grid_colors;
    wc_hooks.grid_focus_moves = end_editing_elsewhere;
}

}  // namespace kov
