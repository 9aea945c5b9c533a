#include "widgets/controls/slider_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <memory>

#include "mswin/boundary.h"
#include "mswin/gdi/handles.h"
#include "mswin/gdi/text.h"
#include "mswin/monitors.h"
#include "runtime/boundary.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "widgets/record_window.h"

namespace kov {
namespace {

constexpr int tick_intervals = 10;

// A trackbar keeps a picture of itself, which it only draws again when it hears that colours have changed.
LRESULT CALLBACK bar_procedure(HWND bar, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id, DWORD_PTR) try {
    return mw_within_boundary([&]() -> LRESULT {
        if (message == WM_PAINT || message == WM_PRINTCLIENT) DefSubclassProc(bar, WM_SYSCOLORCHANGE, 0, 0);
        if (message == WM_NCDESTROY) RemoveWindowSubclass(bar, bar_procedure, id);
        return DefSubclassProc(bar, message, wparam, lparam);
    });
}
KOV_BOUNDARY(0)

class wc_slider_rec {
public:
    wc_slider_rec(HWND window, const SliderScale& scale) : window_(window), scale_(scale) {}

    static wc_slider_rec* of(HWND window) { return reinterpret_cast<wc_slider_rec*>(GetWindowLongPtrA(window, 0)); }

    bool create_children() {
        edit_ = create_child("EDIT", ES_AUTOHSCROLL, slider_edit_id);
        bar_ = create_child(TRACKBAR_CLASSA, TBS_AUTOTICKS | (scale_.is_horizontal() ? 0 : TBS_VERT), slider_bar_id);
        if (!edit_ || !bar_) return false;
        SetWindowSubclass(bar_, bar_procedure, 0, 0);
        set_scale(scale_);
        return true;
    }

    // The bounds and precision are kept as given, so that a range is only taken once all three fit together.
    void set_parameter(WPARAM which, LPARAM value) {
        switch (which) {
            case slider_precision: precision_ = static_cast<int>(value); break;
            case slider_low_bound: low_ = *reinterpret_cast<const float*>(value); break;
            case slider_high_bound: high_ = *reinterpret_cast<const float*>(value); break;
            default: return;
        }
        if (const std::optional<SliderScale> scale = SliderScale::make(low_, high_, precision_, scale_.is_horizontal()))
            set_scale(*scale);
    }

    void set_scale(const SliderScale& scale) {
        scale_ = scale;
        low_ = scale.low();
        high_ = scale.high();
        precision_ = scale.precision();
        const int page = std::max((scale.maximum() - scale.minimum()) / tick_intervals, 1);
        SendMessageA(bar_, TBM_SETTICFREQ, static_cast<WPARAM>(page), 0);
        SendMessageA(bar_, TBM_SETRANGEMIN, FALSE, scale.minimum());
        SendMessageA(bar_, TBM_SETRANGEMAX, FALSE, scale.maximum());
        SendMessageA(bar_, TBM_SETTICFREQ, static_cast<WPARAM>(page), 0);
        SendMessageA(bar_, TBM_SETPAGESIZE, 0, page);
        follow_text();
        lay_out();
    }

    std::optional<LRESULT> handle(UINT message, WPARAM wparam, LPARAM lparam) {
        switch (message) {
            case WM_SIZE: lay_out(); return 0;
            case slider_lay_out: return lay_out(static_cast<int>(wparam));
            case slider_edit_height: return height_of(window_rect(edit_));
            case slider_lay_out_again: lay_out(); return 0;
            case slider_edit_window: return reinterpret_cast<LRESULT>(edit_);
            case slider_set_parameter: set_parameter(wparam, lparam); return 0;
            case WM_ENABLE:
                for (const HWND child : {edit_, bar_}) EnableWindow(child, wparam != 0);
                return 0;
            case WM_SETFOCUS: SetFocus(edit_); return 0;
            case WM_ERASEBKGND: erase(reinterpret_cast<HDC>(wparam)); return TRUE;
            case WM_SETFONT:
                SendMessageA(edit_, message, wparam, lparam);
                lay_out();
                return 0;
            case WM_SETTEXT:
            case WM_GETTEXT:
            case WM_GETTEXTLENGTH:
            case WM_GETFONT: return SendMessageA(edit_, message, wparam, lparam);
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORSTATIC: return reinterpret_cast<LRESULT>(parent_brush(reinterpret_cast<HDC>(wparam)));
            case WM_COMMAND:
                if (wparam == MAKEWPARAM(slider_edit_id, EN_CHANGE) && !writing_) follow_text();
                return 0;
            case WM_HSCROLL:
            case WM_VSCROLL:
                follow_bar(LOWORD(wparam) == TB_ENDTRACK);
                // Whatever the bar's direction, the parent hears of it as a horizontal scroll of the slider's bar.
                FORWARD_WM_HSCROLL(GetParent(window_), reinterpret_cast<HWND>(lparam), LOWORD(wparam),
                                   static_cast<short>(HIWORD(wparam)), SendMessageA);
                return 0;
            default: return std::nullopt;
        }
    }

private:
    HWND create_child(const char* class_name, DWORD style, INT_PTR id) const {
        return CreateWindowExA(0, class_name, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                               reinterpret_cast<HMENU>(id), GetWindowInstance(window_), nullptr);
    }

    HBRUSH parent_brush(HDC dc) const { return FORWARD_WM_CTLCOLOREDIT(GetParent(window_), dc, window_, SendMessageA); }

    void erase(HDC dc) const {
        const RECT area = client_rect(window_);
        FillRect(dc, &area, parent_brush(dc));
    }

    void write_text() {
        const ScopedValue writing(writing_, true);
        SetWindowTextA(edit_, scale_.text_at(static_cast<int>(SendMessageA(bar_, TBM_GETPOS, 0, 0))).c_str());
    }

    void follow_text() {
        char text[32] = "";
        GetWindowTextA(edit_, text, sizeof text);
        SendMessageA(bar_, TBM_SETPOS, TRUE, scale_.position_of(text));
        if (trim(text).empty()) write_text();
    }

    // The bar has moved itself by now. A drag is only reported when it ends.
    void follow_bar(bool ended) {
        if (!ended) write_text();
        if (!ended && GetFocus() == bar_) return;
        if (!ended) SetFocus(window_);
        FORWARD_WM_COMMAND(GetParent(window_), GetDlgCtrlID(window_), window_,
                           ended ? slider_scroll_ended : slider_moved_without_focus, SendMessageA);
    }

    SIZE edit_size() const {
        const std::string digits(static_cast<size_t>(scale_.text_width()), '0');
        const SIZE text = mw_text_extent(WindowDc(edit_), digits, {GetWindowFont(edit_)});
        const auto margins = static_cast<DWORD>(SendMessageA(edit_, EM_GETMARGINS, 0, 0));
        return {text.cx + 2 * GetSystemMetrics(SM_CXBORDER) + LOWORD(margins) + HIWORD(margins), text.cy};
    }

    // Answers the edit box's height.
    int lay_out(std::optional<int> edit_height = std::nullopt) const {
        const RECT area = client_rect(window_);
        const SIZE wanted = edit_size();
        const int width = std::min(wanted.cx, area.right);
        const int height = std::clamp(edit_height.value_or(wanted.cy), 0, static_cast<int>(area.bottom));
        const POINT centre = centred_in(area, width, height);
        if (scale_.is_horizontal()) {
            MoveWindow(edit_, centre.x, 0, width, height, FALSE);
            MoveWindow(bar_, 0, height - 1, area.right, area.bottom - height + 1, FALSE);
        } else {
            MoveWindow(edit_, 0, centre.y, width, height, FALSE);
            MoveWindow(bar_, width - 1, 0, area.right - width + 1, area.bottom, FALSE);
        }
        InvalidateRect(window_, nullptr, TRUE);
        return height;
    }

    HWND window_;
    HWND edit_ = nullptr;
    HWND bar_ = nullptr;
    SliderScale scale_;
    bool writing_ = false;  // the text is being made to follow the bar
    double low_ = scale_.low();
    double high_ = scale_.high();
    int precision_ = scale_.precision();
};

LRESULT CALLBACK slider_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    const auto create = [window](const CREATESTRUCTA& request) -> std::unique_ptr<wc_slider_rec> {
        const auto* scale = static_cast<const SliderScale*>(request.lpCreateParams);
        if (!scale) return nullptr;
        auto slider = std::make_unique<wc_slider_rec>(window, *scale);
        return slider->create_children() ? std::move(slider) : nullptr;
    };
    return mw_within_boundary(
        [&] { return wc_record_window_message<wc_slider_rec>(window, message, wparam, lparam, create); },
        message == WM_CREATE ? -1 : 0);
}
KOV_BOUNDARY(0)

}  // namespace

void wc_slider_register_class(HINSTANCE instance) {
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    const WNDCLASSA description{.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                .lpfnWndProc = slider_procedure,
                                .cbWndExtra = sizeof(void*),
                                .hInstance = instance,
                                .hCursor = LoadCursor(nullptr, IDC_ARROW),
                                .lpszClassName = slider_window_class};
    RegisterClassA(&description);
}

void wc_slider_set_scale(HWND slider, const SliderScale& scale) {
    if (wc_slider_rec* record = wc_slider_rec::of(slider)) record->set_scale(scale);
}

}  // namespace kov
