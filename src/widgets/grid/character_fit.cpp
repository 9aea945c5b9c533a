#include "widgets/grid/character_fit.h"

#include <algorithm>
#include <string>

#include "mswin/context.h"
#include "mswin/gdi/fonts.h"
#include "mswin/gdi/handles.h"
#include "mswin/gdi/text.h"
#include "objects/application.h"
#include "objects/label.h"
#include "px/fields/field_data.h"
#include "px/widgets/label.h"
#include "runtime/text.h"
#include "widgets/fields/control.h"
#include "widgets/grid/grid_view.h"

namespace kov {
namespace {

using enum px_widget_kind;

// A text that is longer than the width holds of average characters is measured.
int wc_chars_fitting(std::string_view text, int width, const Font& font) {
    text = trim(text);
    int count = width / std::max(font.metrics().average_width, 1);
    if (count < static_cast<int>(text.size())) {
        while (text.size() > 1 && mw_text_extent(mw_display_ic(), text, {font.get()}).cx > width) text.remove_suffix(1);
        count = static_cast<int>(text.size());
    }
    return std::max(count, 1);
}

int room_beside_mark(int width, int character_width) {
    constexpr int gap = 5;
    constexpr double old_scale = 1.1;
    const int mark = mw_context().control_metrics.check_box_width;
    if (mark >= width) return 1;
    const bool old_size = application().flags.has({AppFlag::thv420_widget_size, AppFlag::thv426_widget_size});
    return old_size ? static_cast<int>(width / old_scale - mark) : width - mark - character_width / 2 - gap;
}

// What is left of a window for its characters. The height is 0 where rows make no sense.
PixelSize inner_size(const wc_control_rec& control, PixelSize size) {
    const px_field_rec& field = *control.field;
    const ControlMetrics& metrics = mw_context().control_metrics;
    const int character = control.font.metrics().average_width;
    const int arrow = GetSystemMetrics(SM_CXVSCROLL);
    const int sunken = control.has_3d_form() ? 2 : 0;
    const PixelSize edges{metrics.left_margin + sunken, metrics.right_margin + sunken};
    const PixelSize bars{px_widget_has_scrollbar(field, Axis::vertical) ? arrow : 0,
                         px_widget_has_scrollbar(field, Axis::horizontal) ? GetSystemMetrics(SM_CYHSCROLL) : 0};
    switch (field.kind) {
        case list_box: return {size.width - bars.width, size.height - bars.height};
        case multiline_text: return {size.width - edges.width - bars.width, size.height - edges.height - bars.height};
        case single_line_text: return {size.width - edges.width - bars.width, 0};
        case option_menu: return {size.width - metrics.left_margin - arrow, 0};
        case combo_box: return {size.width - metrics.left_margin - arrow - character, 0};
        case drawn_button: return {size.width - 2 * character, 0};
        default: return size;
    }
}

void fit_field(const wc_control_rec& control, CharacterFit& fit) {
    const FontMetrics metrics = control.font.metrics();
    const auto fit_caption = [&](int width) {
        fit.columns = wc_chars_fitting(px_field_text_copy(control.element()), width, control.font);
    };
    switch (control.field->kind) {
        case slider: return;
        case check_box:
        case radio_button: return fit_caption(room_beside_mark(fit.size.width, metrics.average_width));
        case static_text: return fit_caption(fit.size.width);
        case push_button:
        case toggle_button: return fit_caption(fit.size.width - 2 * metrics.average_width);
        default: break;
    }
    const PixelSize inner = inner_size(control, fit.size);
    if (inner.height != 0) fit.rows = std::max(inner.height / std::max(metrics.height, 1), 1);
    fit.columns = inner.width < metrics.widest ? 1 : inner.width / std::max(metrics.average_width, 1);
}

}  // namespace

void wc_size_to_chars(CharacterFit& fit) {
    if (const wc_control_rec* const control = wc_control_of(fit.field)) fit_field(*control, fit);
    if (fit.label) fit.columns = wc_chars_fitting(fit.label->label->text, fit.size.width, mw_object_font(*fit.label));
    if (GridView* const grid = GridView::of(fit.widget)) {
        fit.rows = grid->rows_fitting(fit.size.height);
        fit.columns = grid->columns_fitting(fit.size.width);
    }
}

}  // namespace kov
