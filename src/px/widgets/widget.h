// The interface's record of a box, line, grid, chart or tab control.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "objects/box.h"
#include "px/dispatch.h"
#include "px/geometry.h"
#include "px/layout/auto_resize.h"
#include "px/settings/colors.h"
#include "px/settings/memo.h"

namespace kov {

enum class PxSetting : std::uint8_t;

enum class GraphType {
    box = 0,
    horizontal_line = 1,
    vertical_line = 2,
    bar = 3,  // a box as wide as the form
    grid = 4,
    chart = 5,
    tab_control = 6,
};

enum class WidgetChange : std::uint32_t {
    colors = 0x1,
    style = 0x2,
    title = 0x4,
    title_place = 0x8,
    visibility = 0x10,
    title_look = 0x20,
    grid_rows = 0x40,
    grid_columns = 0x80,
    chart_data = 0x800,
    chart_redraw = 0x1000,
    grid_size = 0x2000,
    window_order = 0x4000,
};

struct px_widget_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::px_record;

    bool is_line() const { return type == GraphType::horizontal_line || type == GraphType::vertical_line; }
    int type_code() const { return static_cast<int>(type); }

    WindowDataSlot wdata;
    box_rec* widget = nullptr;
    px_form_rec* form = nullptr;
    px_widget_memo_rec memo;
    GraphType type = GraphType::box;
    LineStyle style = LineStyle::standard;
    std::optional<px_color_rec> colors;
    Flags<WidgetChange> changes;  // for PX_OP_WIDGET_REFRESH
    bool needs_drawing = false;   // of a chart

    PixelRect rect;   // a grid's size is 0 where the settings give none: its window decides
    PixelRect cells;  // the columns and lines that `rect` was made for
    PixelRect base;   // as the last layout left it
    std::optional<int> grid_row_height;
    RowsHeldBack rows_held_back;
};

inline px_widget_rec* px_widget_rec_of_object(const box_rec& box) { return attr_find<px_widget_rec>(box); }

GraphType px_graph_type(const box_rec& box);
// Hidden itself or by its tab card, on a screen that takes input.
bool px_widget_suppressed(const px_widget_rec& widget);

enum class TitlePlace { left, centre, right };
// Translated for output; empty when the box has none.
std::string px_graph_get_title(const box_rec& box);
TitlePlace px_graph_title_position(const box_rec& box);

// Has the change sent at the next synchronisation. px_no_object when the screen has no form, or it does not apply.
int px_widget_post_change(box_rec& box, WidgetChange change);
// Has the windows of the tab control that an object lies on put in order again.
void px_widget_card_changed(const object_rec& object);

// The row height of grids that give none; 9999 stands for none, and -1 only asks.
int px_grid_default_row_height(int height);

// For the form: with its window, at a synchronisation, and when it closes. Flushing answers whether any was made.
void px_form_create_widgets(px_form_rec& form);
bool px_form_flush_widgets(px_form_rec& form);
void px_form_apply_widgets(px_form_rec& form);
void px_form_destroy_widgets(px_form_rec& form, bool closing);

// For the notices.
int px_widget_queue(box_rec& box);
int px_widget_remove(bool again, box_rec& box);
void px_widget_apply_setting(px_widget_rec& widget, PxSetting setting);
// Takes the geometry from the settings again.
void px_widget_refresh_memo(px_widget_rec& widget);

}  // namespace kov
