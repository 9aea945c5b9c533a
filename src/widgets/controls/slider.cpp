// Scale fields.
#include <algorithm>

#include "mswin/context.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "screen/objects/scale.h"
#include "widgets/controls/controls.h"
#include "widgets/controls/slider_window.h"
#include "widgets/fields/control.h"
#include "widgets/fields/subclass.h"

namespace kov {
namespace {

class Slider : public wc_control_rec {
public:
    bool prints_as_it_paints() const override { return true; }  // its text and its bar too

    void describe(WindowSpec& spec) override {
        spec.class_name = slider_window_class;
        if (const std::optional<SliderScale> wanted = scale()) spec.parameter = std::make_shared<SliderScale>(*wanted);
    }

    void attach(bool creating) override {
        if (creating) {
            wc_subclass_control(text_window(), *this);
            enable(true);
        } else if (const std::optional<SliderScale> wanted = scale()) {
            wc_slider_set_scale(window, *wanted);
        }
        mw_control_text_refresh(*this, creating);
    }

    void enable(bool enabled) override {
        const bool locked = element().bits.protection().has(Protection::tab) && !px_screen_is_hidden(screen());
        wc_control_rec::enable(enabled && !locked);
    }

    // A hidden screen keeps its sliders as they are.
    int show_default(bool) override {
        if (!px_screen_is_hidden(screen())) enable(true);
        return px_ok;
    }

    HWND text_window() const override { return GetDlgItem(window, slider_edit_id); }
    bool holds_focus(HWND focused) const override { return focused == text_window(); }

    HWND place_cursor(const CaretRequest& request) override {
        SendMessageA(text_window(), EM_SETSEL, static_cast<WPARAM>(request.column), request.column);
        return nullptr;
    }

private:
    std::optional<SliderScale> scale() const {
        constexpr double default_high = 100;
        field_rec& record = field->field();
        const double low = px_scale_get_low(record);
        const double high = px_scale_get_high(record);
        const int precision = scr_widget_scale_precision(record);
        const bool horizontal = record.widget_kind != WidgetKind::vertical_scale;
        if (low == high) return SliderScale::make(0, default_high, precision, horizontal);
        return SliderScale::make(std::min(low, high), std::max(low, high), precision, horizontal);
    }
};

}  // namespace

void wc_install_sliders() {
    wc_register_class<Slider>(px_widget_kind::slider);
    mw_at_stage(ShellStage::register_classes, [] { wc_slider_register_class(mw_context().instance); });
}

}  // namespace kov
