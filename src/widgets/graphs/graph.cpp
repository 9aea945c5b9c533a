// The life of a graph's record, and its opcodes.
#include "widgets/graphs/graph.h"

#include <map>

#include "menus/tabs/tab.h"
#include "mswin/context.h"
#include "mswin/gdi/fonts.h"
#include "mswin/screens/screen_window.h"
#include "mswin/shell_hooks.h"
#include "px/forms/form.h"
#include "px/widgets/chart.h"
#include "runtime/memory.h"
#include "widgets/graphs/shapes.h"

namespace kov {
namespace {

using GraphTable = std::map<GraphType, GraphFactory>;

void load_colors(wc_graph_node& node) {
    const px_color_rec& colors = px_widget_colors(*node.widget);
    std::optional<COLORREF> pen = mw_color_resolve(colors, ColorSide::foreground, *node.form);
    if (!pen && colors.flags.has(ColorFlag::special_foreground)) pen = GetSysColor(COLOR_WINDOWFRAME);
    node.foreground = color_pair_rec(pen);
    if (!node.widget->is_line())
        node.background = color_pair_rec(mw_color_resolve(colors, ColorSide::background, *node.form));
}

int create(px_widget_rec& widget) {
    if (!mw_screen_window(widget.form)) return px_failed;
    const GraphFactory factory = immortal<GraphTable>()[widget.type];
    std::unique_ptr<wc_graph_node> node = factory ? factory() : std::make_unique<wc_graph_node>();
    node->widget = &widget;
    node->form = widget.form;
    node->font = mw_object_font(widget);
    load_colors(*node);
    widget.wdata = std::move(node);
    return px_ok;
}

void destroy(int form_is_closing, px_widget_rec& widget) {
    wc_graph_node* node = wc_graph_of(&widget);
    if (!node) return;
    if (!form_is_closing) node->invalidate();
    node->close();
    widget.wdata.reset();
}

int open(px_widget_rec& widget) {
    wc_graph_node* node = wc_graph_of(&widget);
    return node ? node->open() : px_no_object;
}

int line_thickness(LineThickness& request) {
    const wc_graph_node* node = wc_graph_of(request.widget);
    if (!node) return px_no_object;
    request.thickness = !request.widget->is_line() ? 0 : node->is_3d() ? 2 : 1;
    return px_ok;
}

int set_rect(WidgetGeometry& request) {
    wc_graph_node* node = wc_graph_of(request.widget);
    return node ? node->set_rect(request.rect) : px_no_object;
}

int get_geometry(WidgetGeometry& request) {
    const wc_graph_node* node = wc_graph_of(request.widget);
    if (node) node->get_geometry(request);
    return node ? px_ok : px_no_object;
}

int refresh(px_widget_rec& widget) {
    wc_graph_node* node = wc_graph_of(&widget);
    if (!node) return px_no_object;
    if (widget.changes.has(WidgetChange::colors)) load_colors(*node);
    node->apply_changes(widget.changes);
    if (widget.changes.has(WidgetChange::window_order)) px_send(PX_OP_FORM_ORDER_WIDGETS, 0, widget.form->screen);
    return px_ok;
}

void mark_charts(screen_rec& screen) {
    for (const auto& box : screen.boxes) {
        px_widget_rec* widget = px_widget_rec_of_object(*box);
        if (widget && widget->type == GraphType::chart) px_chart_mark_redraw(*widget);
    }
}

std::array<std::uint16_t, 3> wide_components(COLORREF value) {
    const COLORREF color = mw_color_to_palette(value);
    return {MAKEWORD(0, red_of(color)), MAKEWORD(0, green_of(color)), MAKEWORD(0, blue_of(color))};
}

int report_colors(GraphColorRequest& request) {
    const box_rec* box = object_cast<box_rec>(request.object);
    if (!box) return px_not_applicable;
    wc_graph_node* node = wc_graph_of(*box);
    if (!node) return px_no_object;
    load_colors(*node);
    request.foreground = wide_components(node->pen_color());
    request.background = wide_components(node->fill().exact());
    return px_ok;
}

}  // namespace

wc_graph_node::~wc_graph_node() {
    if (!window || wc_graph_of(window) != this) return;
    mw_tooltip_remove_window(*this);
    mw_window_prop_remove(window, WindowProperty::record);
    DestroyWindow(window);
}

mw_screen_window_rec& wc_graph_node::screen_window() const { return *mw_screen_window(form); }

bool wc_graph_node::is_3d() const {
    return wc_style_has_depth(widget->style) && screen_window().has(ScreenWindowFlag::three_d);
}

COLORREF wc_graph_node::pen_color() const { return foreground.exact(); }

const color_pair_rec& wc_graph_node::fill() const { return background ? background : screen_window().background; }

void wc_graph_node::invalidate() const { wc_invalidate_contents(screen_window(), rect); }

int wc_graph_node::open() {
    invalidate();
    return px_ok;
}

int wc_graph_node::set_rect(PixelRect wanted) {
    if (wanted == rect) return px_ok;
    invalidate();
    rect = wanted;
    invalidate();
    const RECT area = wc_client_area(screen_window(), rect);
    if (window) MoveWindow(window, area.left, area.top, rect.size.width, rect.size.height, TRUE);
    return px_ok;
}

void wc_graph_node::get_geometry(WidgetGeometry& geometry) const {
    const int frame = widget->is_line() ? 0 : is_3d() ? 2 : 1;
    geometry.rect = rect;
    geometry.leading_margins = geometry.trailing_margins = {frame, frame};
}

void wc_graph_node::apply_changes(Flags<WidgetChange> changes) {
    using enum WidgetChange;
    if (changes.has({colors, style, title, title_place, visibility, title_look})) invalidate();
    if (window && changes.has(visibility)) ShowWindow(window, px_widget_suppressed(*widget) ? SW_HIDE : SW_SHOW);
}

TooltipTarget wc_graph_node::tooltip_target(HWND, POINT) const { return {&box()}; }

wc_graph_node* wc_graph_of(HWND window) {
    mw_window_rec* record = mw_window_identify(window);
    return record && record->widget ? static_cast<wc_graph_node*>(record) : nullptr;
}

void wc_register_graph(GraphType type, GraphFactory factory) { immortal<GraphTable>()[type] = factory; }

void wc_paint_graphs(mw_screen_window_rec& screen_window, const tab_card_rec* card, HDC dc) {
    const screen_rec& screen = *screen_window.form->screen;
    for (const auto& box : screen.boxes) {
        wc_graph_node* node = wc_graph_of(*box);
        if (node && tab_get_card_of_widget(*box) == card && !px_widget_suppressed(*node->widget))
            node->draw(dc, wc_client_area(screen_window, node->rect));
    }
    wc_paint_field_boxes(screen_window, card, dc);
}

void wc_install_graphs() {
    HandlerTable& table = mw_handlers();
    table.on<create>(PX_OP_WIDGET_CREATE);
    table.on<open>(PX_OP_WIDGET_OPEN);
    table.on<destroy>(PX_OP_WIDGET_CLOSE);
    table.on<line_thickness>(PX_OP_LINE_THICKNESS);
    table.on<set_rect>(PX_OP_WIDGET_SET_RECT);
    table.on<refresh>(PX_OP_WIDGET_REFRESH);
    table.on<get_geometry>(PX_OP_WIDGET_GET_RECT);
    table.on<mark_charts>(PX_OP_SCREEN_CHARTS_DIRTY);
    table.on<report_colors>(Opcode<GraphColorRequest>{PX_OP_GRAPH_COLORS.code});
    mw_hooks.paint_graphs = [](mw_screen_window_rec& window, HDC dc) { wc_paint_graphs(window, nullptr, dc); };
    wc_install_shapes();
}

}  // namespace kov
