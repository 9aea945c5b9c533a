#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <kov/grid.h>

#include "menus/grids/grid.h"
#include "objects/screen.h"
#include "widgets/graphs/graph.h"

namespace kov {

class GridMemberControl;

// Posted to a grid. They carry no record, since any may be gone by the time that they arrive.
inline constexpr UINT grid_members_changed = WM_USER + 50;
inline constexpr UINT grid_width_changed = WM_USER + 51;  // lParam: by how many pixels
// Sent to the grid when a column has been set up anew, for an application's subclass; the grid answers 0.
inline constexpr UINT grid_column_refreshed = WM_USER + 309;  // wParam: the column

// What a column is wider than its characters.
inline constexpr int grid_column_padding = 5;

// A grid is shown in a window of the class KOVGRID, which asks for every cell as it paints it. Row n is occurrence n
// and column n the n-th visible member; row 0 and column 0 hold the titles.
class GridView : public wc_graph_node {
public:
    // Null when the window is no grid's, or the widget is no grid with a window.
    static GridView* of(HWND window);
    static GridView* of(const px_widget_rec* widget);

    // ---- grid_window.cpp

    bool prints_as_it_paints() const override { return true; }
    int open() override;
    void close() override;
    int set_rect(PixelRect wanted) override;
    void get_geometry(WidgetGeometry& geometry) const override;
    void apply_changes(Flags<WidgetChange> changes) override;
    TooltipTarget tooltip_target(HWND tool, POINT point) const override;

    // ---- grid_view.cpp: keeping the window in step with the grid

    screen_rec& screen() const { return *box().owner; }
    const grid_rec& settings() const { return *grid_get_record(box()); }
    bool on_hidden_screen() const;

    int rows() const { return KGTBLGetRows(window); }
    int columns() const { return KGTBLGetColumns(window); }
    // Null for a column without a member.
    GridMemberControl* member(int column) const;
    // -1 for a member that has no column.
    int column_of(const GridMemberControl& control) const;

    // Gives every visible member its column, and drops the others.
    void update_columns();
    // The same, after which a member that has come into the grid is shown: the grid scrolls to its title when it lies
    // past the columns that there were, is fitted again when its size follows its members or it has not yet had all of
    // them, and tells the tooltips.
    void update_members();
    void update_column_width(int column);
    // The columns left of the scrolling ones: the titles' and the frozen ones.
    void update_fixed_columns();
    void forget_member(const GridMemberControl& control);
    void update_row_count();
    // Scrolls to the first occurrence that the grid's rows show on the screen.
    void show_first_shown_row();
    void insert_rows(int first, int count);
    void delete_rows(int first, int count);
    void update_colors();
    void update_stripe();
    // Only the cells in view get their alignment, so that a long grid costs no more than a short one.
    void align_visible_cells();

    // ---- grid_sizing.cpp

    // Makes all rows as high as their text, and answers that height.
    int update_row_height();
    void fit_window();
    int rows_fitting(int height);
    int columns_fitting(int width) const;
    // The room to the right of the last column.
    int free_width() const;
    // Shares pixels out among the columns, or takes them away when negative.
    void stretch_columns(int pixels);

    // ---- grid_host.cpp

    static LRESULT host_callback(void* grid, int code, WPARAM wparam, LPARAM lparam);
    // Empty for a cell without a text.
    std::string cell_text(int row, int column) const;

    GridMemberControl* editing = nullptr;

private:
    // Column n's member, from column 0 on.
    std::vector<const GridMemberControl*> members_by_column() const;
    int character_width(int column) const;
    int natural_width() const;
    int wanted_height();
    void set_size(PixelSize size);
    void fit_selection_rows();
    const kg_cell_display_rec* cell_display(int row, int column);
    bool frames_cell(const GridMemberControl& control, int row, int column) const;

    // The window is made before its members' own. Until each of them has come, it takes the width that they give it,
    // as if they had all been there when it was made.
    bool had_every_member_ = false;
    int striped_row_ = 0;  // as it is painted, which follows the grid's current row by way of `update_stripe`
    // What the host callback answered last.
    std::string answered_text_;
    kg_cell_display_rec answered_display_{};
    color_pair_rec cell_foreground_;
    color_pair_rec cell_background_;
};

}  // namespace kov
