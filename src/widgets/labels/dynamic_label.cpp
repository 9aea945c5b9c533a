// Fields that look like labels: a text, a picture, or whatever the application draws.
#include <utility>

#include <kov/properties.h>

#include "objects/presentation.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "runtime/text.h"
#include "widgets/fields/control.h"
#include "widgets/fields/placement.h"
#include "widgets/labels/label_window.h"
#include "widgets/labels/static_caption.h"

namespace kov {
namespace {

class DynamicLabel : public wc_control_rec {
public:
    bool prints_as_it_paints() const override { return true; }

    void describe(WindowSpec& spec) override {
        spec.class_name = "static";
        if (picture) return;
        spec.style = alignment(px_field_is_right_aligned(element())) | (px_screen_is_hidden(screen()) ? WS_BORDER : 0);
    }

    void attach(bool creating) override {
        if (!picture) return mw_control_text_refresh(*this, creating);
        const std::string& name = field->array->memo.inactive_picture;
        if (creating && !name.empty()) inactive_picture_ = mw_picture_load(name);
        show_state();
    }

    void release() override { mw_picture_detach_window(std::exchange(shown_, nullptr), window); }

    int set_text(const FieldText& change) override {
        if (window && scr_object_flag_item_set(field->field())) grow_to_fit();
        return wc_control_rec::set_text(change);
    }

    void set_caption(std::optional<int> mnemonic_offset) override {
        if (!picture) wc_control_rec::set_caption(mnemonic_offset);
    }

    void align(bool right) override {
        if (!window || picture) return;
        wc_window_change_style(window, GWL_STYLE, alignment(right), SS_TYPEMASK);
        set_caption(std::nullopt);
    }

    int show_default(bool) override {
        show_state();
        return px_ok;
    }

    void enable(bool enabled) override {
        wc_control_rec::enable(enabled);
        show_state();
    }

    std::optional<LRESULT> filter_message(const WindowMessage& event) override {
        if (!picture) return wc_static_caption_message(event);
        return shown_ ? wc_picture_message(event, *shown_) : std::nullopt;
    }

private:
    DWORD alignment(bool right) const {
        if (right) return SS_RIGHT;
        if (leading_integer(field->field().items.text(ItemCode::justification)) == PV_CENTER) return SS_CENTER;
        return field->array->label_lines > 1 ? SS_LEFT : SS_LEFTNOWORDWRAP;
    }

    void grow_to_fit() {
        const int width = wc_field_text_extent(*field, trim_trailing(px_field_text_copy(element())));
        const PixelSize now = wc_window_get_size(window);
        if (width > now.width) wc_window_set_size(window, {width, now.height});
    }

    void show_state() {
        picture_rec* wanted =
            inactive_picture_ && !px_field_is_active(element()) ? inactive_picture_.get() : picture.get();
        if (!window || wanted == shown_) return;
        mw_picture_detach_window(shown_, window);
        mw_picture_attach_window(shown_ = wanted, window);
        wc_window_repaint(window);
    }

    Picture inactive_picture_;
    picture_rec* shown_ = nullptr;
};

class DrawnLabel : public wc_control_rec {
public:
    void describe(WindowSpec& spec) override {
        spec.class_name = "static";
        spec.style = WS_DISABLED | SS_WHITERECT;
    }

    std::optional<LRESULT> filter_message(const WindowMessage& event) override {
        if (event.message != WM_PAINT) return std::nullopt;
        if (drawing_function) return drawing_function(window, WM_PAINT, 0, 0);
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
};

}  // namespace

void wc_install_dynamic_labels() {
    wc_register_class<DynamicLabel>(px_widget_kind::static_text);
    wc_register_class<DrawnLabel>(px_widget_kind::drawn_static_text);
}

}  // namespace kov
