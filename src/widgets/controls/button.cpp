// Push, toggle, check and radio buttons. Only check boxes and radio buttons without a picture are drawn by Windows.
#include <utility>

#include "mswin/context.h"
#include "mswin/gdi/handles.h"
#include "mswin/gdi/text.h"
#include "mswin/monitors.h"
#include "mswin/shell_hooks.h"
#include "objects/application.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "widgets/controls/button_face.h"
#include "widgets/controls/controls.h"
#include "widgets/fields/control.h"
#include "widgets/fields/placement.h"

namespace kov {
namespace {

using enum px_widget_kind;

constexpr int picture_inset = 3;          // from the edge of the button to its picture
constexpr int theme_content_overlap = 1;  // the theme's content area lies this far inside its border

// Old screens leave no room for the frame of the default button: it grows by that frame instead.
bool frame_lies_outside() { return app_flag(AppFlag::thv420_widget_size); }

RECT inflated(RECT rect, int by) {
    InflateRect(&rect, by, by);
    return rect;
}

RECT shifted_if(bool pressed, RECT rect) {
    if (pressed) OffsetRect(&rect, 1, 1);
    return rect;
}

std::wstring caption_of(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)), L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()) + 1)));
    text.erase(text.find_last_not_of(L' ') + 1);
    return text.erase(0, text.find_first_not_of(L' '));
}

class wc_button_rec : public wc_control_rec {
public:
    // An owner-drawn one draws on the device context that printing hands it. One that the application draws on paints
    // again, in case the application draws on the display alone.
    bool prints_as_it_paints() const override { return !drawing_function; }

    void describe(WindowSpec& spec) override {
        spec.class_name = "button";
        spec.style = BS_OWNERDRAW;
        if (is_owner_drawn()) return;
        spec.style = field->kind == check_box ? BS_CHECKBOX : BS_RADIOBUTTON;
        if (px_screen_is_hidden(screen())) spec.style |= WS_BORDER;
    }

    void attach(bool creating) override {
        mw_control_text_refresh(*this, creating);
        if (!creating) return;
        is_default_ = px_field_is_default(element());
        load_pictures();
        set_mark(0, px_field_is_selected(element(), 0));
    }

    void release() override { show_picture(nullptr); }

    PixelSize natural_size(int columns, int, const FontMetrics& metrics) override {
        const PixelSize inner = picture ? size_for_pictures() : size_for_text(columns, metrics);
        const int default_frame = frame_lies_outside() && !px_field_is_default(element()) ? 0 : 2;
        return {inner.width + default_frame, inner.height + default_frame};
    }

    void set_mark(int, bool selected) override {
        if (!window || is_push_button()) return;
        if (!is_owner_drawn()) {
            SendMessageA(window, BM_SETCHECK, selected ? BST_CHECKED : BST_UNCHECKED, 0);
        } else if (std::exchange(checked_, selected) != selected) {
            InvalidateRect(window, nullptr, TRUE);
        }
    }

    int show_default(bool is_default) override {
        if (!is_push_button()) return px_no_object;
        if (!window || std::exchange(is_default_, is_default) == is_default) return px_ok;
        if (frame_lies_outside()) {
            RECT area = inflated(window_rect(window), is_default ? 1 : -1);
            MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&area), 2);
            MoveWindow(window, area.left, area.top, width_of(area), height_of(area), TRUE);
        }
        InvalidateRect(window, nullptr, TRUE);
        return px_ok;
    }

    void enable(bool enabled) override {
        wc_control_rec::enable(enabled);
        if (window) InvalidateRect(window, nullptr, TRUE);
    }

    void draw(const DRAWITEMSTRUCT& item) {
        // A released button may be about to become checked: its look is settled once the click has been dealt with.
        if (!is_push_button() && item.itemAction == ODA_SELECT && (item.itemState & ODS_SELECTED) == 0) {
            InvalidateRect(window, nullptr, FALSE);
            return;
        }
        const SelectedPalette palette(item.hDC);
        const SavedDc saved(item.hDC);
        if ((item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0) {
            draw_face(item);
            focus_drawn_ = false;
        }
        update_focus_frame(item.hDC, (item.itemState & ODS_FOCUS) != 0);
    }

private:
    bool is_push_button() const { return field->kind == push_button || field->kind == drawn_button; }
    bool is_owner_drawn() const { return picture || is_push_button() || field->kind == toggle_button; }

    void load_pictures() {
        if (!picture || std::exchange(pictures_loaded_, true)) return;
        const px_widget_memo_rec& memo = field->array->memo;
        if (!memo.armed_picture.empty()) armed_ = mw_picture_load(memo.armed_picture);
        if (!memo.inactive_picture.empty()) inactive_ = mw_picture_load(memo.inactive_picture);
    }

    PixelSize size_for_pictures() {
        constexpr int frame = 4;
        load_pictures();
        PixelSize size;
        for (const picture_rec* one : {picture.get(), armed_.get(), inactive_.get()}) {
            const SIZE extent = one ? mw_picture_get_size(*one) : SIZE{};
            size = {std::max<int>(size.width, extent.cx + frame), std::max<int>(size.height, extent.cy + frame)};
        }
        return size;
    }

    PixelSize size_for_text(int columns, const FontMetrics& metrics) const {
        const int width = std::max(columns * metrics.average_width, wc_field_text_extent(*field));
        const int lines = std::max(field->array->label_lines, 1);
        return {width + 2 * metrics.average_width, lines * metrics.height + metrics.height / 2};
    }

    bool is_down(const DRAWITEMSTRUCT& item) const { return (item.itemState & ODS_SELECTED) != 0 || checked_; }
    bool is_disabled(const DRAWITEMSTRUCT& item) const {
        return (item.itemState & ODS_DISABLED) != 0 || !px_field_is_active(element());
    }

    // A hidden screen is being printed: it shows neither the pointer nor a press.
    ButtonState themed_state(const DRAWITEMSTRUCT& item) const {
        const bool shown = !px_screen_is_hidden(screen());
        const bool disabled = is_disabled(item);
        const bool pressed = shown && is_down(item);
        POINT pointer{};
        return {.is_default = is_default_,
                .disabled = disabled,
                .pressed = pressed,
                .hot = shown && !pressed && !disabled && GetCursorPos(&pointer) && WindowFromPoint(pointer) == window};
    }

    ButtonState classic_state(const DRAWITEMSTRUCT& item) const {
        const bool disabled = is_disabled(item);
        return {.is_default = is_default_, .disabled = disabled, .pressed = !disabled && is_down(item)};
    }

    picture_rec* picture_for(ButtonState state) const {
        const Picture& special = state.disabled ? inactive_ : armed_;
        return (state.disabled || state.pressed) && special ? special.get() : picture.get();
    }

    void show_picture(picture_rec* wanted) {
        if (wanted == shown_) return;
        mw_picture_detach_window(shown_, window);
        mw_picture_attach_window(shown_ = wanted, window);
    }

    void draw_face(const DRAWITEMSTRUCT& item) {
        const HDC dc = item.hDC;
        const bool styled = is_push_button() && mw_context().has(ShellFlag::visual_styles);
        const ButtonState state = styled ? themed_state(item) : classic_state(item);
        const bool sunk = state.pressed && !state.disabled;
        const ButtonColors shades(colors.background);
        const RECT area = inflated(item.rcItem, frame_lies_outside() && !is_default_ ? 1 : 0);

        const std::optional<RECT> themed =
            styled ? wc_draw_themed_button(window, dc, area, state, shades.face) : std::nullopt;
        if (!themed) {
            SetBkColor(dc, shades.face);
            mw_fill_rect_bkcolor(dc, area);
        }
        // A themed picture keeps clear of the theme's border.
        const RECT picture_area =
            themed ? inflated(*themed, theme_content_overlap - picture_inset) : inflated(area, -picture_inset);
        show_picture(picture_for(state));
        if (shown_) mw_picture_draw(dc, window, shifted_if(sunk, picture_area), *shown_);
        if (drawing_function) draw_by_application(item, themed.value_or(shifted_if(sunk, inflated(item.rcItem, -2))));
        if (!themed) draw_frame(item, area, sunk, shades);

        focus_rect_ = themed ? inflated(item.rcItem, -3) : shown_ ? RECT{} : inflated(item.rcItem, -2);
        if (shown_ || field->kind == drawn_button) return;
        const RECT text = draw_caption(dc, shifted_if(sunk, inflated(item.rcItem, -2)), state.disabled);
        if (!themed) focus_rect_ = text;
    }

    void draw_frame(const DRAWITEMSTRUCT& item, const RECT& area, bool sunk, const ButtonColors& shades) const {
        wc_draw_classic_frame(item.hDC, area, sunk, shades);
        if (is_default_) FrameRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }

    void draw_by_application(DRAWITEMSTRUCT item, const RECT& content) const {
        item.rcItem = content;
        drawing_function(GetParent(window), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    }

    RECT draw_caption(HDC dc, const RECT& area, bool disabled) const {
        const SelectedObject selected(dc, font.get());
        SetTextColor(dc, colors.foreground ? colors.foreground.solid() : GetSysColor(COLOR_BTNTEXT));
        SetBkMode(dc, TRANSPARENT);
        return wc_draw_button_caption(dc, area, caption_of(window), disabled);
    }

    // Drawing the frame a second time takes it away.
    void update_focus_frame(HDC dc, bool has_focus) {
        if (std::exchange(focus_drawn_, has_focus) == has_focus) return;
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &focus_rect_);
    }

    Picture armed_;
    Picture inactive_;
    picture_rec* shown_ = nullptr;  // whose animation runs in the window
    RECT focus_rect_{};
    bool pictures_loaded_ = false;
    bool focus_drawn_ = false;
    bool is_default_ = false;
    bool checked_ = false;
};

void draw_button(const DRAWITEMSTRUCT& item) {
    auto* button = dynamic_cast<wc_button_rec*>(wc_control_of(item.hwndItem));
    if (button && button->object()) button->draw(item);
}

}  // namespace

void wc_install_buttons() {
    for (const px_widget_kind kind : {push_button, toggle_button, check_box, radio_button, drawn_button})
        wc_register_class<wc_button_rec>(kind);
    mw_hooks.draw_button = draw_button;
}

}  // namespace kov
