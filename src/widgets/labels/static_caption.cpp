#include "widgets/labels/static_caption.h"

#include <windowsx.h>

#include <string>
#include <string_view>
#include <vector>

#include "mswin/gdi/handles.h"

namespace kov {
namespace {

DWORD style_of(HWND window) { return static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)); }

std::wstring caption_of(HWND window) {
    std::wstring caption(static_cast<size_t>(GetWindowTextLengthW(window)), L'\0');
    caption.resize(static_cast<size_t>(GetWindowTextW(window, caption.data(), static_cast<int>(caption.size()) + 1)));
    return caption;
}

// The caption as shown: "&&" is one ampersand, and a single one marks the next character, which is underlined.
struct ShownCaption {
    std::wstring text;
    std::optional<size_t> underlined;
};

ShownCaption without_marks(std::wstring_view caption) {
    ShownCaption shown;
    for (size_t at = 0; at < caption.size(); ++at) {
        if (caption[at] == L'&' && at + 1 < caption.size()) {
            ++at;
            if (caption[at] != L'&') shown.underlined = shown.text.size();
        }
        shown.text += caption[at];
    }
    return shown;
}

// Where a one-line caption of the measured width begins in a client area of the given width.
int caption_left(DWORD alignment, int width, int extent) {
    switch (alignment) {
        case SS_RIGHT: return width - extent;
        case SS_CENTER: return (width - extent) / 2;
        default: return 0;
    }
}

// Each character is put where the measured widths say, so that the caption ends where it was measured to end.
void draw_one_line(HDC dc, const RECT& client, DWORD alignment, const ShownCaption& caption) {
    const auto count = static_cast<int>(caption.text.size());
    if (count == 0) return;
    std::vector<int> ends(caption.text.size());
    SIZE extent{};
    GetTextExtentExPointW(dc, caption.text.data(), count, 0, nullptr, ends.data(), &extent);
    std::vector<int> advances(ends.size());
    for (size_t at = 0; at < ends.size(); ++at) advances[at] = ends[at] - (at == 0 ? 0 : ends[at - 1]);
    const int x = client.left + caption_left(alignment, client.right - client.left, extent.cx);
    ExtTextOutW(dc, x, 0, ETO_CLIPPED, &client, caption.text.data(), static_cast<UINT>(count), advances.data());
    if (!caption.underlined) return;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const size_t at = *caption.underlined;
    const RECT line{x + (at == 0 ? 0 : ends[at - 1]), metrics.tmAscent + 1, x + ends[at], metrics.tmAscent + 2};
    const GdiObject<HBRUSH> pen(CreateSolidBrush(GetTextColor(dc)));
    FillRect(dc, &line, pen.get());
}

// A caption with a line end or a tab, or one in a window with room for two lines that wraps words, is drawn as the
// control would draw it.
bool drawn_by_the_control(HWND window, HDC dc, DWORD alignment, std::wstring_view caption) {
    if (caption.find_first_of(L"\n\t") != caption.npos) return true;
    if (alignment == SS_LEFTNOWORDWRAP) return false;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT client;
    GetClientRect(window, &client);
    return client.bottom >= 2 * metrics.tmHeight;
}

UINT text_format(DWORD alignment) {
    switch (alignment) {
        case SS_RIGHT: return DT_RIGHT | DT_WORDBREAK;
        case SS_CENTER: return DT_CENTER | DT_WORDBREAK;
        default: return DT_LEFT;
    }
}

void draw_caption(HWND window, HDC dc, RECT client) {
    const std::wstring caption = caption_of(window);
    const DWORD alignment = style_of(window) & SS_TYPEMASK;
    const bool marks = (style_of(window) & SS_NOPREFIX) == 0;
    if (drawn_by_the_control(window, dc, alignment, caption)) {
        const UINT format = text_format(alignment) | DT_EXPANDTABS | (marks ? 0 : DT_NOPREFIX);
        DrawTextW(dc, caption.data(), static_cast<int>(caption.size()), &client, format);
    } else {
        draw_one_line(dc, client, alignment, marks ? without_marks(caption) : ShownCaption{caption, std::nullopt});
    }
}

// With the colours that the control itself would ask its parent for.
void paint(HWND window) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    if (!dc) return;
    RECT client;
    GetClientRect(window, &client);
    const SelectedObject font(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
    const HWND parent = GetParent(window);
    auto brush = reinterpret_cast<HBRUSH>(FORWARD_WM_CTLCOLORSTATIC(parent, dc, window, SendMessageA));
    if (!brush) brush = reinterpret_cast<HBRUSH>(FORWARD_WM_CTLCOLORSTATIC(parent, dc, window, DefWindowProcA));
    if (brush) FillRect(dc, &client, brush);
    if (!IsWindowEnabled(window)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    draw_caption(window, dc, client);
    EndPaint(window, &paint);
}

}  // namespace

std::optional<LRESULT> wc_static_caption_message(const WindowMessage& event) {
    const DWORD alignment = style_of(event.window) & SS_TYPEMASK;
    if (alignment != SS_LEFTNOWORDWRAP && alignment != SS_CENTER && alignment != SS_RIGHT) return std::nullopt;
    switch (event.message) {
        case WM_PAINT: paint(event.window); return 0;
        // The control would draw at once; the text is kept as any window keeps it, and drawn at the next paint.
        case WM_SETTEXT: {
            const LRESULT result = IsWindowUnicode(event.window)
                                       ? DefWindowProcW(event.window, event.message, event.wparam, event.lparam)
                                       : DefWindowProcA(event.window, event.message, event.wparam, event.lparam);
            InvalidateRect(event.window, nullptr, FALSE);
            return result;
        }
        case WM_ENABLE: InvalidateRect(event.window, nullptr, FALSE); return 0;
        default: return std::nullopt;
    }
}

}  // namespace kov
