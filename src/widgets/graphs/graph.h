// The Windows side of a box, line, grid, chart or tab control. Boxes and lines are painted onto the screen's window;
// the other types derive a record that owns a window.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "mswin/gdi/colors.h"
#include "mswin/window_records.h"
#include "px/opcodes.h"
#include "px/widgets/widget.h"
#include "widgets/tooltips/tooltips.h"

namespace kov {

struct mw_screen_window_rec;
struct tab_card_rec;

// Lives from PX_OP_WIDGET_CREATE to PX_OP_WIDGET_CLOSE. Results are those of the opcodes.
struct wc_graph_node : mw_window_rec {
    // Takes `window` off the tooltip control and destroys it, if it is still there.
    ~wc_graph_node() override;

    box_rec& box() const { return *widget->widget; }
    mw_screen_window_rec& screen_window() const;
    bool is_3d() const;
    COLORREF pen_color() const;
    // Its own, else the screen's.
    const color_pair_rec& fill() const;
    // Has its part of the screen's window painted again.
    void invalidate() const;

    // Makes the window, if the type has one.
    virtual int open();
    // Before the record goes.
    virtual void close() {}
    // By default moves `window` too.
    virtual int set_rect(PixelRect wanted);
    // By default `rect`, with the margins of a frame.
    virtual void get_geometry(WidgetGeometry& geometry) const;
    // Colours have been taken anew by then. By default repaints, and shows or hides `window`.
    virtual void apply_changes(Flags<WidgetChange> changes);
    // While the screen's window or a tab control is painted. `area` is `rect` less the scroll position.
    virtual void draw(HDC, const RECT& /*area*/) {}
    // What lies at a point of the client area of one of its windows. By default the widget itself.
    virtual TooltipTarget tooltip_target(HWND tool, POINT point) const;

    PixelRect rect;             // in the form's contents
    color_pair_rec foreground;  // these two are empty where the widget has no colour of its own
    color_pair_rec background;
    Font font;
};

inline wc_graph_node* wc_graph_of(const px_widget_rec* widget) { return window_data<wc_graph_node>(widget); }
inline wc_graph_node* wc_graph_of(const box_rec& box) { return wc_graph_of(px_widget_rec_of_object(box)); }
// Null for a window that is no widget's.
wc_graph_node* wc_graph_of(HWND window);

// A type without a row gets the base record, which shows nothing.
using GraphFactory = std::unique_ptr<wc_graph_node> (*)();
void wc_register_graph(GraphType type, GraphFactory factory);
template <typename Graph>
void wc_register_graph(GraphType type) {
    wc_register_graph(type, []() -> std::unique_ptr<wc_graph_node> { return std::make_unique<Graph>(); });
}

// Draws the graphs and field boxes that lie on a card or, for null, on none. The device context has the coordinates of
// the screen window's client area.
void wc_paint_graphs(mw_screen_window_rec& screen_window, const tab_card_rec* card, HDC dc);

// The data of PX_OP_GRAPH_COLORS. The answers are red, green and blue with 16 bits each.
struct GraphColorRequest {
    const object_rec* object = nullptr;
    std::array<std::uint16_t, 3> foreground{};
    std::array<std::uint16_t, 3> background{};
};

void wc_install_graphs();

}  // namespace kov
