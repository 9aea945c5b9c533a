#include "widgets/grid/member_control.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <kov/fields.h>
#include <kov/keys.h>

#include "fields/field_info.h"
#include "fields/reference.h"
#include "mswin/context.h"
#include "objects/application.h"
#include "px/fields/field_data.h"
#include "px/widgets/grid.h"
#include "runtime/memory.h"
#include "screen/input/input_state.h"
#include "screen/objects/protection.h"
#include "widgets/fields/subclass.h"
#include "widgets/fields/widget_hooks.h"
#include "widgets/grid/grid_view.h"
#include "widgets/text/text_control.h"

namespace kov {
namespace {

class CellSource : public TextOwner {
public:
    CellSource(px_field_rec& field, int row) : field_(field), row_(row) {}

    std::string read_line(int) override { return px_field_text_copy(field_.element(), row_); }
    std::string read_text(int, int) override { return {}; }
    int text_length() override { return 0; }

    void adjust_position(TextPosition& place) override {
        int occurrence = row_ - 1;
        px_text_skip_blanks(field_.element(), occurrence, place.character);
    }

private:
    px_field_rec& field_;
    int row_;
};

// The selection of the editor that the grid closed last, in the characters of its one line.
struct KeptSelection {
    const GridMemberControl* member = nullptr;
    int row = 0;
    int anchor = 0;
    int caret = 0;
    std::string text;
};

std::optional<KeptSelection>& kept_selection() { return immortal<std::optional<KeptSelection>, KeptSelection>(); }

// Kept for the member's cell on that row, whose text has not changed since.
const KeptSelection* kept_for(const GridMemberControl& member, int row) {
    const std::optional<KeptSelection>& kept = kept_selection();
    const bool holds =
        kept && kept->member == &member && kept->row == row && kept->text == px_field_text_copy(member.element(), row);
    return holds ? &*kept : nullptr;
}

}  // namespace

bool grid_keeps_old_widget_sizes() {
    return application().flags.has(
        {AppFlag::thv420_widget_size, AppFlag::thv426_widget_size, AppFlag::thv450_widget_size});
}

bool grid_view_is_users() { return inp_last_key == MOUS || inp_last_key == PX_KEY_SCROLL_FIELD; }

GridMemberControl* GridMemberControl::of(const px_field_rec* field) {
    return field && field->kind == px_widget_kind::grid_column ? window_data<GridMemberControl>(field) : nullptr;
}

GridView* GridMemberControl::view() const { return GridView::of(grid_window_); }

void GridMemberControl::open() {
    open_ = true;
    if (GridView* const grid = GridView::of(px_grid_rec_of_member(*field->array))) grid->update_members();
}

void GridMemberControl::close() {
    if (kept_selection() && kept_selection()->member == this) kept_selection().reset();
    open_ = false;
    if (GridView* const grid = view()) grid->forget_member(*this);
    grid_window_ = nullptr;
}

void GridMemberControl::attach(bool) {
    if (TextControl* const text = TextControl::of(window)) text->set_line_width(px_field_get_length(element()));
}

int GridMemberControl::resize(const FieldResize&) {
    GridView* const grid = view();
    if (!grid) return px_ok;
    const int column = grid->column_of(*this);
    grid->update_column_width(column);
    PostMessageA(grid->window, grid_column_refreshed, static_cast<WPARAM>(column), 0);
    return px_ok;
}

int GridMemberControl::show(bool) {
    const GridView* const grid = GridView::of(px_grid_rec_of_member(*field->array));
    if (grid) PostMessageA(grid->window, grid_members_changed, 0, 0);
    return grid ? px_ok : px_no_object;
}

int GridMemberControl::set_text(const FieldText& change) {
    TextControl* const text = change.occurrence == edited_row_ ? TextControl::of(window) : nullptr;
    const int first = std::max(change.first, 0);
    const int end = text ? std::min({change.last + 1, static_cast<int>(change.text.size()), text->line_length(0)}) : 0;
    if (first < end) {
        text->replace(text->position_of({0, first}), text->position_of({0, end}),
                      change.text.substr(first, end - first));
    } else if (!text) {
        invalidate_cell(change.occurrence);
    }
    return px_ok;
}

void GridMemberControl::invalidate_cell(int row) {
    const GridView* const grid = view();
    const int column = grid ? grid->column_of(*this) : -1;
    if (column >= 0) KGTBLInvalidateAndEraseCell(grid->window, row, column);
}

void GridMemberControl::align(bool) {
    if (window) KGTBLEndEdit(grid_window_, FALSE);
    refresh(0);
    if (const GridView* const grid = view()) {
        PostMessageA(grid->window, grid_column_refreshed, static_cast<WPARAM>(grid->column_of(*this)), 0);
    }
}

void GridMemberControl::refresh(int occurrence) {
    load_colors();
    TextControl* const text = TextControl::of(window);
    if (text && (occurrence == 0 || occurrence == edited_row_)) text->reload();
    if (occurrence != 0) return invalidate_cell(occurrence);
    const GridView* const grid = view();
    const int column = grid ? grid->column_of(*this) : -1;
    if (column >= 0) KGTBLInvalidateAndEraseColumn(grid->window, column);
}

// The rows that the grid's window has room for, which may be fewer than its members have elements.
int GridMemberControl::visible_range(FieldRange& range) const {
    if (!view()) return px_window_not_made;
    range.top = KGTBLGetTopRow(grid_window_) - 1;
    range.count = KGTBLGetVisibleRows(grid_window_);
    return px_ok;
}

int GridMemberControl::row_height() const { return view() ? KGTBLGetRowHeight(grid_window_, 1) : px_no_object; }

int GridMemberControl::keep_scroll() {
    if (!view()) return px_not_applicable;
    px_occ_set_scroll(*field, KGTBLGetTopRow(grid_window_) - 1, KGTBLGetVisibleRows(grid_window_));
    return px_ok;
}

HWND GridMemberControl::create_editor(GridView& grid, const kg_edit_place_rec& place) {
    const bool right = px_field_is_right_aligned(element());
    wc_text_create_rec settings{.owner = std::make_shared<CellSource>(*field, place.row),
                                .line_width = px_field_get_length(element()),
                                .cell_colors = [this] { return editor_colors(); }};
    const int shift = right ? 1 : 0;
    const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(element().field_number));
    window = CreateWindowExA(0, text_window_class, "", WS_CHILD | ES_AUTOHSCROLL | (right ? ES_RIGHT : 0),
                             place.x - shift, place.y, place.width + 1 + shift, place.height, grid.window, id,
                             mw_context().instance, &settings);
    if (!window) return nullptr;
    edited_row_ = place.row;
    grid.editing = this;
    return window;
}

void GridMemberControl::hook_editor() {
    wc_subclass_control(window, *this);
    TextControl* const text = TextControl::of(window);
    const KeptSelection* const kept = kept_for(*this, edited_row_);
    if (text && kept) {
        text->select(text->position_of({0, kept->anchor}), text->position_of({0, kept->caret}));
        text->place_caret();
    } else if (text && px_field_is_right_aligned(element())) {
        const int end = text->position_of({0, px_field_get_length(element())});
        text->select(end, end);
        text->place_caret();
    }
    kept_selection().reset();
    wc_hooks.tooltip_add(*this);
}

void GridMemberControl::keep_selection() {
    TextControl* const text = TextControl::of(window);
    if (!text || !text->has_selection()) {
        kept_selection().reset();
        return;
    }
    kept_selection() = KeptSelection{this, edited_row_, text->anchor().character, text->caret().character,
                                     px_field_text_copy(element(), edited_row_)};
}

void GridMemberControl::keep_selection_only_on(const wc_control_rec& control, int occurrence) {
    const std::optional<KeptSelection>& kept = kept_selection();
    if (kept && (kept->member != &control || kept->row != std::max(occurrence, 1))) kept_selection().reset();
}

void GridMemberControl::forget_kept_selection() { kept_selection().reset(); }

void GridMemberControl::unhook_editor() {
    keep_selection();
    wc_hooks.tooltip_remove(*this);
    mw_window_prop_remove(window, WindowProperty::record);
    mw_window_prop_remove(window, WindowProperty::previous_procedure);  // The grid restores the window's own.
    invalidate_cell(edited_row_);
    window = nullptr;
    edited_row_ = 0;
}

void GridMemberControl::edit(int row) {
    GridView* const grid = view();
    const int column = grid ? grid->column_of(*this) : -1;
    if (column < 1 || (window && row == edited_row_)) return;
    // A cell protected from entry shows the cursor's row but takes no editor.
    if (inp_field_protection(&screen(), field->field().number(), row, EPROTECT) != 0) return;
    KGTBLEndEdit(grid->window, FALSE);
    if (!grid_view_is_users()) KGTBLShowCell(grid->window, row, column);
    grid->align_visible_cells();  // It would close the editor later on.
    KGTBLStartEditRequest(grid->window, row, column, grid->cell_text(row, column).c_str());
}

bool GridMemberControl::get_selection(SelectionRequest& selection) const {
    if (window) {
        const bool selected = wc_control_rec::get_selection(selection);
        selection.start.line = selection.end.line = edited_row_ - 1;
        return selected;
    }
    // A key typed before the editor is back still types over the selection.
    const element_rec* const cursor = current_screen == &screen() ? current_screen->current_element : nullptr;
    const int row = cursor && cursor->field == &field->field() ? fld_occurrence_of_element(*cursor) : 0;
    const KeptSelection* const kept = row > 0 ? kept_for(*this, row) : nullptr;
    if (!kept) return false;
    selection.start = {row - 1, std::min(kept->anchor, kept->caret)};
    selection.end = {row - 1, std::max(kept->anchor, kept->caret)};
    return true;
}

void GridMemberControl::clear_selection() {
    if (kept_selection() && kept_selection()->member == this) kept_selection().reset();
    wc_control_rec::clear_selection();
}

HWND GridMemberControl::focus_window(CaretRequest& request) {
    GridView* const grid = view();
    const int column = grid ? grid->column_of(*this) : -1;
    if (column < 0) return nullptr;
    const HWND focused = GetFocus();
    if (focused && GetWindowThreadProcessId(focused, nullptr) != GetCurrentThreadId()) return nullptr;

    const int row = std::max(request.occurrence, 1);
    if (is_list()) {
        const int previous_column = KGTBLGetCurrentColumn(grid->window);
        KGTBLInvalidateCell(grid->window, KGTBLGetCurrentRow(grid->window), previous_column);
        KGTBLSetCurrentCell(grid->window, row, column);
        if (!grid_view_is_users() || column != previous_column) KGTBLShowCell(grid->window, row, column);
        invalidate_cell(row);
    } else {
        edit(row);
        // The press that brought the cursor here fell on the grid, so the editor has not placed its caret.
        if (mw_context().hover_window != window) request.flags.clear(CaretFlag::mouse_held);
    }
    grid->update_stripe();
    return window ? window : grid->window;
}

HWND GridMemberControl::place_cursor(const CaretRequest& request) {
    if (!window) DestroyCaret();
    return wc_control_rec::place_cursor(request);
}

GridMemberControl::CellColors GridMemberControl::cell_colors(int row) const {
    const std::optional<reference_rec> cell = ref_from_field(field->field(), row);
    const DisplayAttribute own = cell ? ref_fetch(*cell).own_attribute : 0;
    const DisplayAttribute changed = own != 0 ? own ^ element().file_attribute : 0;
    const px_color_rec& of_field = px_field_colors(*field);
    const auto color = [&](ColorSide side, DisplayAttribute bits) {
        return mw_color_resolve((changed & bits) != 0 ? px_attr_colors(own) : of_field, side, *form);
    };
    const CellColors standard;
    CellColors colors_of_cell{color(ColorSide::foreground, COLOR | HILIGHT).value_or(standard.text),
                              color(ColorSide::background, B_BACKATT).value_or(standard.background)};
    colors_of_cell.text_is_set = (changed & (COLOR | HILIGHT)) != 0 || of_field.flags.has(ColorFlag::own_foreground) ||
                                 colors_of_cell.text != standard.text;
    colors_of_cell.background_is_set = (changed & B_BACKATT) != 0 || of_field.flags.has(ColorFlag::own_background) ||
                                       colors_of_cell.background != standard.background;
    if (changed & REVERSE) {
        std::swap(colors_of_cell.text, colors_of_cell.background);
        std::swap(colors_of_cell.text_is_set, colors_of_cell.background_is_set);
    }
    return colors_of_cell;
}

ControlColors GridMemberControl::editor_colors() {
    const CellColors cell = cell_colors(edited_row_);
    editor_foreground_ = color_pair_rec(cell.text);
    editor_background_ = color_pair_rec(cell.background);
    return {editor_background_.solid_brush(), editor_background_.solid(), editor_foreground_.solid()};
}

}  // namespace kov
