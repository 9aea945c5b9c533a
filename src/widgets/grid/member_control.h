#pragma once

#include <kov/grid.h>

#include "widgets/fields/control.h"

namespace kov {

class GridView;

// A member of a grid. Its `window` is the in-cell editor, while that is open on one of its cells.
class GridMemberControl : public wc_control_rec {
public:
    // Null for a field of another kind.
    static GridMemberControl* of(const px_field_rec* field);

    ~GridMemberControl() override { GridMemberControl::close(); }

    bool is_open() const { return open_; }
    // The grid gives it a column; it then stays with that window even when the field has left the grid.
    void tie_to(HWND grid_window) { grid_window_ = grid_window; }
    // Null while it has no column in a window.
    GridView* view() const;
    // A list box has no editor: its cells are only selected.
    bool is_list() const { return field->field().widget_kind == WidgetKind::list_box; }

    // The grid's part in editing: it asks for the window, subclasses it, and says when it is about to destroy it.
    HWND create_editor(GridView& grid, const kg_edit_place_rec& place);
    void hook_editor();
    void unhook_editor();
    // Opens the editor on a row, unless it is open there.
    void edit(int row);
    // The grid closes its editor whenever the editor loses the focus, to another program as well, and the cursor's cell
    // then gets one again: that one shows what the closed one showed selected, while the caret has gone nowhere else
    // and the cell's text is as it was, and until then the cell answers for that selection. This is told where the
    // caret is about to go: a selection kept for any other cell is forgotten.
    static void keep_selection_only_on(const wc_control_rec& control, int occurrence);
    // A press of the mouse on a cell is a move of the cursor, which places the caret where it lands, as in any text: no
    // selection is kept for a cell any more.
    static void forget_kept_selection();
    int edited_row() const { return edited_row_; }

    // The occurrence's own, else the field's, else the system's. A colour is set when the occurrence or the field
    // names it, or when its display attribute gives another than the system's.
    struct CellColors {
        COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
        COLORREF background = GetSysColor(COLOR_WINDOW);
        bool text_is_set = false;
        bool background_is_set = false;
    };
    CellColors cell_colors(int row) const;
    void invalidate_cell(int row);

    void open() override;
    void close() override;
    void attach(bool creating) override;
    std::optional<PixelSize> size() const override { return std::nullopt; }
    std::optional<PixelPoint> position() const override { return std::nullopt; }
    int move(PixelPoint) override { return px_no_object; }
    int resize(const FieldResize&) override;
    int show(bool hidden) override;
    int set_text(const FieldText& change) override;
    void set_caption(std::optional<int>) override { refresh(0); }
    void set_mark(int occurrence, bool) override { invalidate_cell(occurrence); }
    void align(bool right) override;
    void refresh(int occurrence) override;
    void enable(bool) override {}
    int visible_range(FieldRange& range) const override;
    int row_height() const override;
    int keep_scroll() override;
    bool get_selection(SelectionRequest& selection) const override;
    void clear_selection() override;
    HWND focus_window(CaretRequest& request) override;
    HWND place_cursor(const CaretRequest& request) override;

private:
    ControlColors editor_colors();
    void keep_selection();

    color_pair_rec editor_foreground_;
    color_pair_rec editor_background_;
    bool open_ = false;
    int edited_row_ = 0;
    HWND grid_window_ = nullptr;
};

// Whether the user has just pointed or scrolled, so that the view is to stay where it is.
bool grid_view_is_users();

// Whether the application keeps the widget sizes of older releases, under which a grid fits its members.
bool grid_keeps_old_widget_sizes();

}  // namespace kov
