#include "widgets/graphs/shapes.h"

#include "menus/tabs/tab.h"
#include "mswin/context.h"
#include "mswin/gdi/text.h"
#include "mswin/screens/screen_window.h"
#include "px/fields/field.h"
#include "px/forms/form.h"
#include "widgets/graphs/graph.h"
#include "widgets/look_3d.h"

namespace kov {
namespace {

int pen_style(LineStyle style) {
    switch (style) {
        case LineStyle::dash:
        case LineStyle::double_dash: return PS_DASH;
        case LineStyle::dot: return PS_DOT;
        case LineStyle::dash_dot: return PS_DASHDOT;
        case LineStyle::dash_dot_dot: return PS_DASHDOTDOT;
        default: return PS_SOLID;
    }
}

// Selects a pen until the scope ends, which also undoes whatever else was set in the device context meanwhile. Without
// any colour it inverts what lies below, so that it shows on every background.
class [[nodiscard]] PenScope {
public:
    PenScope(HDC dc, int style, const color_pair_rec& color, const color_pair_rec& background)
        : dc_(dc), saved_(SaveDC(dc)), pen_(CreatePen(style, 0, color.exact())) {
        SelectObject(dc, pen_.get());
        SetROP2(dc, color || background ? R2_COPYPEN : R2_NOTMERGEPEN);
    }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;
    ~PenScope() { RestoreDC(dc_, saved_); }

private:
    HDC dc_;
    int saved_;
    GdiObject<HPEN> pen_;
};

class Line : public wc_graph_node {
public:
    int set_rect(PixelRect wanted) override {
        wanted.size[is_horizontal() ? Axis::vertical : Axis::horizontal] = 0;
        return wc_graph_node::set_rect(wanted);
    }

    void draw(HDC dc, const RECT& area) override {
        if (is_3d()) return draw_etched(dc, area);
        const PenScope pen(dc, pen_style(widget->style), foreground, background);
        SetBkMode(dc, TRANSPARENT);
        MoveToEx(dc, area.left, area.top, nullptr);
        LineTo(dc, area.right, area.bottom);
    }

private:
    bool is_horizontal() const { return widget->type == GraphType::horizontal_line; }

    // A line of shadow, and one of light below it or to its right.
    void draw_etched(HDC dc, RECT area) const {
        ++(is_horizontal() ? area.bottom : area.right);
        FillRect(dc, &area, wc3d_brush(Color3d::highlight));
        OffsetRect(&area, is_horizontal() ? 0 : -1, is_horizontal() ? -1 : 0);
        FillRect(dc, &area, wc3d_brush(Color3d::shadow));
    }
};

class Box : public wc_graph_node {
public:
    void get_geometry(WidgetGeometry& geometry) const override {
        wc_graph_node::get_geometry(geometry);
        if (widget->type == GraphType::box && !px_graph_get_title(box()).empty())
            geometry.leading_margins.height = font.metrics().height + (is_3d() ? 1 : 0);
    }

    void draw(HDC dc, const RECT& area) override {
        const std::string title = px_graph_get_title(box());
        RECT frame = area;
        if (!title.empty()) frame.top += font.metrics().height / 2;

        const PenScope pen(dc, is_3d() ? PS_NULL : pen_style(widget->style), foreground, background);
        // An inverting pen would invert the inside too.
        SelectObject(dc, foreground || background ? fill().exact_brush() : GetStockObject(NULL_BRUSH));
        SetBkColor(dc, fill().exact());
        if (is_3d()) InflateRect(&frame, -1, -1);
        // Without a pen the rectangle would end a pixel short.
        Rectangle(dc, frame.left, frame.top, frame.right + is_3d(), frame.bottom + is_3d());
        if (is_3d()) draw_3d_frame(dc, frame);
        if (!title.empty()) draw_title(dc, area, title);
    }

private:
    void draw_3d_frame(HDC dc, const RECT& frame) const {
        switch (widget->style) {
            case LineStyle::etched_out:
            case LineStyle::raised: wc3d_raised(dc, frame); break;
            case LineStyle::sunken: wc3d_sunken(dc, frame); break;
            default: wc3d_etched(dc, frame, Edges3d::all);
        }
    }

    UINT title_alignment() const {
        const TitlePlace place = px_graph_title_position(box());
        return place == TitlePlace::centre ? DT_CENTER : place == TitlePlace::right ? DT_RIGHT : DT_LEFT;
    }

    void draw_title(HDC dc, const RECT& area, const std::string& title) const {
        const FontMetrics metrics = font.metrics();
        RECT line{area.left + metrics.average_width, area.top, area.right - metrics.average_width,
                  std::min(area.top + metrics.height, area.bottom)};
        const auto mnemonic = scr_item_scan(box().items, ItemCode::mnemonic);
        SelectObject(dc, font.get());
        SetTextColor(dc, pen_color());
        SetBkMode(dc, OPAQUE);
        mw_draw_text(dc, mnemonic ? mw_label_mnemonic(title, mnemonic->byte(0)) : title, line,
                     DT_SINGLELINE | title_alignment() | (mnemonic ? 0 : DT_NOPREFIX));
    }
};

// The `wdata` of the box round a field.
struct FieldBox : WindowData {
    PixelRect rect;
};

void invalidate(const px_field_box_rec& box) {
    const FieldBox* data = window_data<FieldBox>(&box);
    const mw_screen_window_rec* window = mw_screen_window(box.owner->form);
    if (data && window) wc_invalidate_contents(*window, data->rect);
}

void destroy_field_box(px_field_box_rec& box) {
    invalidate(box);
    box.wdata.reset();
}

int move_field_box(const FieldBoxRect& request) {
    const px_field_box_rec* box = request.field->array->field_box.get();
    FieldBox* data = window_data<FieldBox>(box);
    if (!data) return px_no_object;
    if (data->rect == request.rect) return px_ok;
    invalidate(*box);
    data->rect = request.rect;
    invalidate(*box);
    return px_ok;
}

void draw_field_box(px_array_rec& array, HDC dc, const RECT& area) {
    const color_pair_rec color(mw_color_resolve(px_field_colors(array.first()), ColorSide::foreground, *array.form));
    const PenScope pen(dc, pen_style(array.field_box->style), color, {});
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    Rectangle(dc, area.left, area.top, area.right, area.bottom);
}

}  // namespace

bool wc_style_has_depth(LineStyle style) {
    using enum LineStyle;
    return style == standard || style == etched_in || style == etched_out || style == raised || style == sunken;
}

RECT wc_client_area(const mw_screen_window_rec& window, PixelRect contents) {
    RECT area{contents.origin.x, contents.origin.y, contents.end(Axis::horizontal), contents.end(Axis::vertical)};
    OffsetRect(&area, -window.scroll.x, -window.scroll.y);
    return area;
}

void wc_invalidate_contents(const mw_screen_window_rec& window, PixelRect contents) {
    if (!window.window || contents.size == PixelSize{}) return;
    constexpr int frame_reach = 2;
    RECT area = wc_client_area(window, contents);
    InflateRect(&area, frame_reach, frame_reach);
    // A tab control may be what shows the graph.
    RedrawWindow(window.window, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void wc_paint_field_boxes(const mw_screen_window_rec& window, const tab_card_rec* card, HDC dc) {
    for (const auto& field : window.form->screen->fields) {
        px_array_rec* array = px_array_of(*field);
        const FieldBox* box = array ? window_data<FieldBox>(array->field_box.get()) : nullptr;
        if (box && tab_get_card_of_widget(*field) == card && !px_field_window_suppressed(array->first()))
            draw_field_box(*array, dc, wc_client_area(window, box->rect));
    }
}

void wc_install_shapes() {
    wc_register_graph<Box>(GraphType::box);
    wc_register_graph<Box>(GraphType::bar);
    wc_register_graph<Line>(GraphType::horizontal_line);
    wc_register_graph<Line>(GraphType::vertical_line);
    HandlerTable& table = mw_handlers();
    table.on<[](px_field_box_rec& box) { box.wdata = std::make_unique<FieldBox>(); }>(PX_OP_FIELD_BOX_CREATE);
    table.on<destroy_field_box>(PX_OP_FIELD_BOX_FREE);
    table.on<move_field_box>(PX_OP_GRAPH_UPDATE);
}

}  // namespace kov
