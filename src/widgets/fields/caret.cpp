#include "widgets/fields/caret.h"

#include <algorithm>

#include "mswin/context.h"
#include "mswin/gdi/handles.h"
#include "mswin/gdi/palette.h"
#include "mswin/gdi/text.h"
#include "mswin/monitors.h"
#include "mswin/screens/screen_window.h"
#include "pictures/color_model.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "runtime/memory.h"
#include "runtime/text.h"
#include "widgets/fields/control.h"
#include "widgets/fields/widget_hooks.h"

namespace kov {
namespace {

struct CaretBitmap {
    Bitmap bitmap;
};

bool has_class(HWND window, std::string_view name) {
    char buffer[32] = {};
    GetClassNameA(window, buffer, sizeof buffer);
    return equals_caseless(buffer, name);
}

bool is_ours(HWND window) { return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }

// Reds and blues look darker than their lightness says.
bool looks_dark(COLORREF color) {
    constexpr int dark = 90, dim = 128, reddish = 30, bluish = 210;
    const auto hsl = mw_rgb_to_hsl(color);
    return hsl.lightness < dark || (hsl.lightness < dim && (hsl.hue < reddish || hsl.hue > bluish));
}

Bitmap caret_bitmap(const color_pair_rec& background, PixelSize size) {
    Bitmap bitmap(CreateCompatibleBitmap(mw_context().display_ic, size.width, size.height));
    const OwnedDc dc(CreateCompatibleDC(mw_context().display_ic));
    if (!bitmap || !dc) return nullptr;
    const SelectedPalette palette(dc.get());
    const SelectedObject target(dc.get(), bitmap.get());
    const RECT all{0, 0, size.width, size.height};
    FillRect(dc.get(), &all, background.solid_brush());
    if (looks_dark(mw_color_to_palette(background.solid()))) PatBlt(dc.get(), 0, 0, size.width, size.height, DSTINVERT);
    return bitmap;
}

bool take_focus(const wc_control_rec& control, HWND window) {
    const HWND focused = GetFocus();
    if (focused == window) return true;
    if (focused && !is_ours(focused)) return false;
    if (focused && control.holds_focus(focused)) return true;

    // A combo box that loses the focus fakes a release of the button, which must not end the user's press.
    ShellContext& context = mw_context();
    const bool hide_press = focused && has_class(focused, "ComboBox") && context.has(ShellFlag::mouse_held);
    if (hide_press) context.clear(ShellFlag::mouse_held);
    SetFocus(window);
    if (hide_press) context.set(ShellFlag::mouse_held);
    return true;
}

// In overtype mode the caret covers the character that will be replaced.
int caret_width(const wc_control_rec& control, const CaretRequest& request) {
    if (request.flags.has(CaretFlag::insert_mode) || control.has_selection()) return GetSystemMetrics(SM_CXBORDER);
    const element_rec& element = request.field->element();
    const std::string text = px_field_is_wordwrap(element) ? px_field_value_text(element, request.wrap_offset, 1)
                                                           : px_field_text_copy(element, request.occurrence);
    const std::size_t column = px_field_is_wordwrap(element) ? 0 : request.column;
    const char character = column < text.size() && !is_control(text[column]) ? text[column] : ' ';
    return mw_text_extent(mw_context().display_ic, {&character, 1}, {control.font.get()}).cx;
}

int move_caret(const CaretRequest& wanted) {
    CaretRequest request = wanted;
    wc_control_rec* control = wc_control_of(request.field);
    if (!control) return px_failed;
    if (px_screen_is_hidden(control->screen())) {
        DestroyCaret();
        return px_failed;
    }
    // While another program is in front, the keyboard is its own: taking it would make this program's window active
    // again behind that one. The program's return places the caret anew.
    if (!mw_program_in_front()) return px_failed;
    wc_hooks.grid_focus_moves(*control, request.occurrence);
    const HWND window = control->focus_window(request);
    if (!window || !take_focus(*control, window)) return px_failed;

    const HWND caret_window = control->place_cursor(request);
    if (!caret_window || !request.flags.has(CaretFlag::shown)) return px_ok;
    POINT position{};
    GetCaretPos(&position);
    wc_caret_make(control, caret_window, {caret_width(*control, request), control->font.metrics().height});
    SetCaretPos(position.x, position.y);
    ShowCaret(caret_window);
    return px_ok;
}

int get_caret_rect(FieldRect& request) {
    const wc_control_rec* control = wc_control_of(request.field);
    const mw_screen_window_rec* form = control ? mw_screen_window(control->form) : nullptr;
    if (!form || !control->text_window()) return px_no_object;
    const RECT rect = control->caret_rect();
    POINT corner{rect.left, rect.top};
    MapWindowPoints(control->text_window(), form->window, &corner, 1);
    request.rect = {{corner.x + form->scroll.x, corner.y + form->scroll.y}, {width_of(rect), height_of(rect)}};
    return px_ok;
}

// A hosted control keeps its own caret.
void show_caret(int shown) {
    if (shown) return;
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetCurrentThreadId(), &thread);
    for (HWND window = thread.hwndCaret; window; window = GetParent(window)) {
        if (has_class(window, "ThalvenActiveX")) return;
    }
    DestroyCaret();
}

}  // namespace

void wc_caret_make(const wc_control_rec* control, HWND window, PixelSize size) {
    Bitmap& bitmap = immortal<CaretBitmap>().bitmap;
    if (bitmap) DestroyCaret();
    const bool colored = mw_palette_in_use() && control && control->colors.background;
    bitmap = colored ? caret_bitmap(control->colors.background, size) : nullptr;
    CreateCaret(window, bitmap.get(), size.width, size.height);
}

void wc_install_caret() {
    mw_handlers().on<get_caret_rect>(PX_OP_CARET_PLACE);
    mw_handlers().on<show_caret>(PX_OP_CARET_SHOW);
    mw_handlers().on<move_caret>(PX_OP_CARET_MOVE);
}

}  // namespace kov
