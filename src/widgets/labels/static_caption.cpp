#include "widgets/labels/static_caption.h"

#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "mswin/gdi/handles.h"
#include "mswin/gdi/text.h"
#include "runtime/memory.h"

namespace kov {
namespace {

constexpr uint32_t white_pixel = 0x00FFFFFF;
// Drawn after a caption to find where the face's drawing of the caption ends: one upright stroke, inked within its own
// advance.
constexpr wchar_t next_letter = L'|';

DWORD style_of(HWND window) { return static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)); }

std::wstring caption_of(HWND window) {
    std::wstring caption(static_cast<size_t>(GetWindowTextLengthW(window)), L'\0');
    caption.resize(static_cast<size_t>(GetWindowTextW(window, caption.data(), static_cast<int>(caption.size()) + 1)));
    return caption;
}

// Where a one-line caption that shows `width` columns of ink begins in a client area of the given width.
int caption_left(DWORD alignment, int room, int width) {
    switch (alignment) {
        case SS_RIGHT: return room - width;
        case SS_CENTER: return (room - width) / 2;
        default: return 0;
    }
}

UINT one_line_format(bool marks) { return DT_LEFT | DT_SINGLELINE | DT_NOCLIP | (marks ? 0 : DT_NOPREFIX); }

// Drawn as the control draws it, by the face's own advances, so that each word shows as the face shapes it.
void draw_one_line(HDC dc, const RECT& client, DWORD alignment, std::wstring_view caption, bool marks) {
    const HFONT font = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
    const int width = wc_caption_drawn_width(font, caption, marks);
    RECT at = client;
    at.left += caption_left(alignment, client.right - client.left, width);
    DrawTextW(dc, caption.data(), static_cast<int>(caption.size()), &at, one_line_format(marks));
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
        draw_one_line(dc, client, alignment, caption, marks);
    }
}

// With the colours that the control itself would ask its parent for.
void draw(HWND window, HDC dc) {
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
}

void paint(HWND window) {
    PAINTSTRUCT paint;
    if (const HDC dc = BeginPaint(window, &paint)) draw(window, dc);
    EndPaint(window, &paint);
}

// A white sheet on which one line is drawn as the control draws it, to see which columns the drawing inks.
class InkSheet {
public:
    InkSheet(HFONT font, std::wstring_view caption) : dc_(CreateCompatibleDC(nullptr)), font_(dc_.get(), font) {
        SIZE extent{};
        GetTextExtentPoint32W(dc_.get(), caption.data(), static_cast<int>(caption.size()), &extent);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc_.get(), &metrics);
        // Room on both sides for letters that reach beyond their advances, and for one more letter.
        origin_ = metrics.tmHeight;
        width_ = extent.cx + 3 * origin_;
        height_ = std::max<int>(extent.cy, metrics.tmHeight);
        BITMAPINFO format{};
        format.bmiHeader = {.biSize = sizeof format.bmiHeader,
                            .biWidth = width_,
                            .biHeight = -height_,
                            .biPlanes = 1,
                            .biBitCount = 32,
                            .biCompression = BI_RGB};
        void* bits = nullptr;
        bitmap_.reset(CreateDIBSection(dc_.get(), &format, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (bits) pixels_ = {static_cast<uint32_t*>(bits), static_cast<size_t>(width_) * height_};
        SelectObject(dc_.get(), bitmap_.get());
        SetTextColor(dc_.get(), RGB(0, 0, 0));
        SetBkMode(dc_.get(), TRANSPARENT);
    }

    int origin() const { return origin_; }

    // For each column, whether the text drawn from the origin inks it.
    std::vector<bool> draw(std::wstring_view text, bool marks) const {
        std::vector<bool> inked(static_cast<size_t>(width_));
        if (pixels_.empty()) return inked;
        std::ranges::fill(pixels_, white_pixel);
        RECT at{origin_, 0, width_, height_};
        DrawTextW(dc_.get(), text.data(), static_cast<int>(text.size()), &at, one_line_format(marks));
        GdiFlush();
        for (size_t at_pixel = 0; at_pixel < pixels_.size(); ++at_pixel) {
            if (pixels_[at_pixel] != white_pixel) inked[at_pixel % static_cast<size_t>(width_)] = true;
        }
        return inked;
    }

    std::optional<int> last_inked(const std::vector<bool>& inked) const {
        for (int column = width_ - 1; column >= 0; --column) {
            if (inked[static_cast<size_t>(column)]) return column;
        }
        return std::nullopt;
    }

    std::optional<int> first_inked(const std::vector<bool>& inked, int from) const {
        for (int column = from; column < width_; ++column) {
            if (inked[static_cast<size_t>(column)]) return column;
        }
        return std::nullopt;
    }

private:
    Bitmap bitmap_;  // deleted once the sheet's context no longer holds it
    OwnedDc dc_;
    SelectedObject font_;
    std::span<uint32_t> pixels_;
    int origin_ = 0;
    int width_ = 0;
    int height_ = 0;
};

// What the face's drawing of a caption reaches, found on a sheet.
int drawn_width_on_sheet(HFONT font, std::wstring_view caption, bool marks) {
    const InkSheet sheet(font, caption);
    const std::optional<int> last = sheet.last_inked(sheet.draw(caption, marks));
    if (!last) return 0;
    // A letter put after the caption starts where the face's drawing of the caption ends, its own bearing beyond.
    const std::wstring followed = std::wstring(caption) + next_letter;
    const std::optional<int> next = sheet.first_inked(sheet.draw(followed, marks), *last + 1);
    const std::optional<int> next_alone = sheet.first_inked(sheet.draw(std::wstring_view(&next_letter, 1), false), 0);
    const int advance = next && next_alone ? *next - *next_alone : 0;
    return std::max(*last + 1 - sheet.origin(), advance);
}

// The widths found for each face and caption: a form lays out its labels and paints them again and again, and each
// finding costs several drawings. Captions that change as the application runs could fill it, so it starts again
// once full.
class DrawnWidths {
public:
    int width(HFONT font, std::wstring_view caption, bool marks) {
        LOGFONTW face{};
        if (GetObjectW(font, sizeof face, &face) != sizeof face) return drawn_width_on_sheet(font, caption, marks);
        Key key = key_of(face, caption, marks);
        if (const auto found = widths_.find(key); found != widths_.end()) return found->second;
        if (widths_.size() >= most_kept) widths_.clear();
        const int width = drawn_width_on_sheet(font, caption, marks);
        widths_.emplace(std::move(key), width);
        return width;
    }

private:
    static constexpr size_t most_kept = 4096;
    using Key = std::tuple<LONG, LONG, LONG, LONG, LONG, std::array<BYTE, 8>, std::wstring, bool, std::wstring>;

    static Key key_of(const LOGFONTW& face, std::wstring_view caption, bool marks) {
        return {face.lfHeight,
                face.lfWidth,
                face.lfEscapement,
                face.lfOrientation,
                face.lfWeight,
                {face.lfItalic, face.lfUnderline, face.lfStrikeOut, face.lfCharSet, face.lfOutPrecision,
                 face.lfClipPrecision, face.lfQuality, face.lfPitchAndFamily},
                std::wstring(face.lfFaceName, wcsnlen(face.lfFaceName, LF_FACESIZE)),
                marks,
                std::wstring(caption)};
    }

    std::map<Key, int> widths_;
};

}  // namespace

int wc_caption_drawn_width(HFONT font, std::wstring_view caption, bool marks) {
    if (caption.empty()) return 0;
    // Without an ampersand, the marks change nothing: the layout's measure and the paint find the caption once.
    return immortal<DrawnWidths>().width(font, caption, marks && caption.find(L'&') != caption.npos);
}

int wc_text_label_width(HFONT font, std::string_view text, int measured) {
    if (text.find_first_of("\n\t") != text.npos) return measured;
    const UINT code_page = mw_text_code_page();
    return std::max(
        measured, wc_caption_drawn_width(font, mw_multibyte_to_wide(code_page == 0 ? CP_ACP : code_page, text), false));
}

std::optional<LRESULT> wc_static_caption_message(const WindowMessage& event) {
    const DWORD alignment = style_of(event.window) & SS_TYPEMASK;
    if (alignment != SS_LEFTNOWORDWRAP && alignment != SS_CENTER && alignment != SS_RIGHT) return std::nullopt;
    switch (event.message) {
        case WM_PAINT: paint(event.window); return 0;
        case WM_PRINTCLIENT: draw(event.window, reinterpret_cast<HDC>(event.wparam)); return 0;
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
