// From characters and other units to pixels. Stored screens depend on every term of these formulas.
#include <algorithm>
#include <cmath>

#include "mswin/context.h"
#include "mswin/gdi/fonts.h"
#include "mswin/gdi/handles.h"
#include "mswin/gdi/text.h"
#include "objects/application.h"
#include "px/fields/field_data.h"
#include "px/settings/units.h"
#include "runtime/text.h"
#include "widgets/fields/control.h"
#include "widgets/labels/label_window.h"

namespace kov {
namespace {

using enum px_widget_kind;
using enum AppFlag;

constexpr double millimetres_per_inch = 25.4;
constexpr PixelSize check_box_padding{5, 4};

bool any_flag(Flags<AppFlag> flags) { return application().flags.has(flags); }
const ControlMetrics& margins() { return mw_context().control_metrics; }
int tenth_more(int pixels) { return static_cast<int>(pixels * 1.1); }

// What the formulas work from.
struct Cells {
    wc_control_rec& control;
    int rows;
    int columns;
    FontMetrics font;

    int width() const { return wc_cells_width(columns, font); }
    int height() const { return rows * font.height; }
    bool has_bar(Axis axis) const { return px_widget_has_scrollbar(*control.field, axis); }
};

int text_height(const Cells& cells) {
    const SelectedObject font(mw_context().display_ic, cells.control.font.get());
    TEXTMETRICA metrics{};
    GetTextMetricsA(mw_context().display_ic, &metrics);
    return cells.rows * metrics.tmHeight;
}

PixelSize caption_size(const Cells& cells, bool has_mark) {
    const PixelSize text{std::max(cells.width(), wc_field_text_extent(*cells.control.field)), cells.height()};
    if (!has_mark) return text;
    const int mark = margins().check_box_width;
    if (any_flag({thv420_widget_size, thv426_widget_size}))
        return {text.width + tenth_more(mark), tenth_more(text.height)};
    return {text.width + cells.font.average_width / 2 + mark + check_box_padding.width,
            text.height + check_box_padding.height};
}

PixelSize list_box_size(const Cells& cells) {
    const int edge = cells.control.has_3d_form() ? 6 : 2;
    PixelSize size{cells.width() + 2 * GetSystemMetrics(SM_CXBORDER) + edge,
                   text_height(cells) + 2 * GetSystemMetrics(SM_CYBORDER) + edge};
    if (cells.has_bar(Axis::vertical)) size.width += GetSystemMetrics(SM_CXVSCROLL);
    if (cells.has_bar(Axis::horizontal)) size.height += GetSystemMetrics(SM_CYHSCROLL);

    const bool old_size = any_flag({kov6_adj_lb_width, kov70_adj_lb_width, kov70_w16_lb_height, kov70_w32_lb_height,
                                    kov4_big_listbox, thv420_widget_size});
    size.width += app_flag(kov6_adj_lb_width) ? -2 : app_flag(kov70_adj_lb_width) ? -4 : old_size ? 0 : 2;
    size.height += app_flag(kov70_w32_lb_height) ? -4 : app_flag(kov70_w16_lb_height) ? -6 : old_size ? 0 : -2;
    return size;
}

// A slider is a text with a bar and a half along its axis.
PixelSize text_size(const Cells& cells, std::optional<Axis> slider_axis) {
    PixelSize size{cells.width() + margins().left_margin, text_height(cells) + margins().right_margin};
    if (cells.control.has_3d_form() && !app_flag(thv420_widget_size)) {
        size.width += 2;
        (app_flag(thv426_widget_size) ? size.width : size.height) += 2;
    }
    const int bar_width = GetSystemMetrics(SM_CXVSCROLL);
    if (slider_axis == Axis::vertical) {
        size.width += bar_width + bar_width / 2;
    } else if (cells.has_bar(Axis::vertical)) {
        size.width += bar_width - 2;
    }
    const int bar_height = GetSystemMetrics(SM_CYHSCROLL);
    if (slider_axis == Axis::horizontal) {
        size.height += bar_height + bar_height / 2;
    } else if (cells.has_bar(Axis::horizontal)) {
        size.height += bar_height;
        (app_flag(thv420_widget_size) ? size.width : size.height) -= 2;
    }
    return size;
}

PixelSize slider_size(Cells cells) {
    cells.rows = std::max(cells.rows, 1);
    if (cells.columns == 0) cells.columns = px_field_get_length(cells.control.element());
    const bool vertical = cells.control.field->field().widget_kind == WidgetKind::vertical_scale;
    return text_size(cells, vertical ? Axis::vertical : Axis::horizontal);
}

PixelSize size_for(px_widget_kind kind, const Cells& cells) {
    wc_control_rec& control = cells.control;
    switch (kind) {
        case check_box:
        case radio_button:
        case static_text:
            if (!control.picture) return caption_size(cells, kind != static_text);
            break;
        case list_box: return list_box_size(cells);
        case multiline_text:
        case single_line_text: return text_size(cells, std::nullopt);
        case slider: return slider_size(cells);
        // The height of a drop-down is its window's to choose.
        case option_menu:
        case combo_box:
            return {GetSystemMetrics(SM_CXVSCROLL) + cells.width() + margins().left_margin +
                        (kind == combo_box ? cells.font.average_width : 0),
                    cells.rows};
        case activex: return {cells.width() + 2, 3 * cells.font.height + 2};
        default: break;
    }
    return control.natural_size(cells.columns, cells.rows, cells.font);
}

int default_size(int kind, FieldCells& request) {
    wc_control_rec* control = wc_control_of(request.field);
    if (!control) control = &wc_control_create(*request.field);
    const PixelSize size =
        size_for(static_cast<px_widget_kind>(kind), {*control, request.rows, request.columns, control->font.metrics()});
    request.size = {std::min(size.width, max_pixels), std::min(size.height, max_pixels)};
    return px_ok;
}

PixelSize size_of_text(const wc_control_rec& control) {
    const FontMetrics font = control.font.metrics();
    const int width = wc_field_text_extent(*control.field, trim_trailing(px_field_text_copy(control.element())));
    const int mark = margins().check_box_width;
    switch (control.field->kind) {
        case check_box:
        case radio_button:
            if (app_flag(thv420_widget_size)) return {tenth_more(width + mark), tenth_more(font.height)};
            return {width + mark + font.average_width / 2 + check_box_padding.width,
                    font.height + check_box_padding.height};
        case push_button:
        case toggle_button:
        case drawn_button: return {width + 2 * font.average_width, font.height + font.height / 2};
        case combo_box: return {width + margins().left_margin + GetSystemMetrics(SM_CXVSCROLL), font.height};
        default: return {width, font.height};
    }
}

int text_extent(TextExtent& request) {
    const wc_control_rec* control = wc_control_of(request.field);
    if (request.field ? !control || control->picture : !request.label) return px_no_object;
    const PixelSize size = control ? size_of_text(*control) : wc_label_text_size(*request.label);
    for (const Axis axis : both_axes) {
        if (request.size[axis] == 0) request.size[axis] = size[axis];
    }
    return px_ok;
}

std::optional<double> pixels_per_unit(const UnitConversion& request, bool vertical) {
    if (request.measure.unit == Unit::characters) {
        if (!request.array && !request.label && !request.form) return std::nullopt;
        const FontMetrics font = request.array   ? mw_font_metrics(*request.array)
                                 : request.label ? mw_font_metrics(*request.label)
                                                 : mw_font_metrics(*request.form);
        return vertical ? font.height : font.average_width;
    }
    const double per_inch = GetDeviceCaps(mw_context().display_ic, vertical ? LOGPIXELSY : LOGPIXELSX);
    if (request.measure.unit == Unit::inches) return per_inch;
    if (request.measure.unit == Unit::millimetres) return per_inch / millimetres_per_inch;
    return std::nullopt;
}

int units_to_pixels(int axis, UnitConversion& request) {
    const std::optional<double> factor = pixels_per_unit(request, static_cast<Axis>(axis) == Axis::vertical);
    if (!factor) return px_no_object;
    request.pixels =
        static_cast<int>(std::lround(std::clamp<double>(request.measure.value * *factor, -max_pixels, max_pixels)));
    return px_ok;
}

}  // namespace

int wc_field_text_extent(const px_field_rec& field, std::optional<std::string_view> text) {
    const Font font = mw_object_font(field);
    const auto width_of = [&](std::string_view line) -> int {
        return mw_text_extent(mw_context().display_ic, line, {font.get()}).cx;
    };
    const std::string shown = px_field_text_copy(field.element());
    const std::size_t length = std::max<std::size_t>(field.field().length, 1);
    if (field.array->label_lines == 0) return width_of(text.value_or(std::string_view(shown).substr(0, length)));

    int widest = 0;
    for (std::size_t start = 0; start < shown.size(); start += length) {
        const std::string_view line = std::string_view(shown).substr(start, length);
        widest = std::max(
            widest, width_of(px_field_is_right_aligned(field.element()) ? rt_skip_blanks(line) : trim_trailing(line)));
    }
    return widest;
}

void wc_install_sizing() {
    mw_handlers().on<default_size>(PX_OP_FIELD_DEFAULT_SIZE);
    mw_handlers().on<text_extent>(PX_OP_TEXT_EXTENT);
    mw_handlers().on<units_to_pixels>(PX_OP_UNITS_TO_PIXELS);
}

}  // namespace kov
