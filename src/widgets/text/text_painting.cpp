// How the text control draws.
#include <windows.h>

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>

#include "mswin/context.h"
#include "mswin/gdi/handles.h"
#include "mswin/gdi/palette.h"
#include "mswin/gdi/text.h"
#include "mswin/monitors.h"
#include "widgets/fields/placement.h"
#include "widgets/text/text_control.h"

namespace kov {

bool TextControl::is_right_aligned() const { return (wc_window_style(window_) & ES_RIGHT) != 0; }

int TextControl::line_origin(std::string_view text) const {
    return is_right_aligned() ? text_rect_.right + offset_ - characters_.extent(text) : text_rect_.left - offset_;
}

int TextControl::x_of(std::string_view text, int column) const {
    return line_origin(text) + characters_.extent(text.substr(0, column));
}

RECT TextControl::band_of(int first_row, int last_row) const {
    return {text_rect_.left, text_rect_.top + first_row * line_height_, text_rect_.right,
            last_row == rows_ - 1 ? text_rect_.bottom : text_rect_.top + (last_row + 1) * line_height_};
}

void TextControl::invalidate_lines(int first, int last) {
    first = std::max(first, top_) - top_;
    last = std::min(last, top_ + rows_ - 1) - top_;
    if (first > last) return;
    const RECT band = band_of(first, last);
    InvalidateRect(window_, &band, FALSE);
}

void TextControl::invalidate_selection() {
    if (has_selection()) invalidate_lines(line_of(std::min(anchor_, caret_)), line_of(std::max(anchor_, caret_)));
}

ControlColors TextControl::select_colors(HDC dc) {
    if (settings_.cell_colors) {
        mw_palette_select(dc);
        return settings_.cell_colors();
    }
    const LRESULT brush = SendMessageA(GetParent(window_), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(window_));
    return {reinterpret_cast<HBRUSH>(brush), GetBkColor(dc), GetTextColor(dc)};
}

// Each character is put where our own widths say, so that the caret and the text cannot disagree.
void TextControl::draw_text(HDC dc, int row, const RECT& area) const {
    std::string text = lines_[row];
    const int origin = line_origin(text);
    std::vector<int> advances;
    int x = 0;
    for (char& character : text) {
        x += advances.emplace_back(characters_.advance(character, x));
        if (character == '\t') character = ' ';
    }
    const int y = text_rect_.top + row * line_height_;
    constexpr UINT options = ETO_OPAQUE | ETO_CLIPPED;
    const std::wstring wide =
        mw_text_code_page() != 0 ? mw_multibyte_to_wide(mw_text_code_page(), text) : std::wstring();
    if (wide.size() == text.size()) {
        ExtTextOutW(dc, origin, y, options, &area, wide.data(), static_cast<UINT>(wide.size()), advances.data());
    } else {
        ExtTextOutA(dc, origin, y, options, &area, text.data(), static_cast<UINT>(text.size()), advances.data());
    }
}

void TextControl::paint_row(HDC dc, int row, const ControlColors& colors) {
    const RECT band = band_of(row, row);
    if (!RectVisible(dc, &band)) return;
    SetTextColor(dc, colors.text);
    SetBkColor(dc, colors.background);
    draw_text(dc, row, band);

    const int line = top_ + row;
    const TextPosition start = std::min(anchor(), caret());
    const TextPosition end = std::max(anchor(), caret());
    if (start == end || line < start.line || line > end.line) return;
    const std::string& text = lines_[row];
    const int left = x_of(text, line == start.line ? start.character : 0);
    const int right = x_of(text, line == end.line ? end.character : static_cast<int>(text.size()));
    const RECT span{std::max<LONG>(left, band.left), band.top, std::min<LONG>(right, band.right),
                    std::min<LONG>(band.top + line_height_, band.bottom)};
    if (span.left >= span.right) return;
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    draw_text(dc, row, span);
}

void TextControl::paint() {
    settle();
    PAINTSTRUCT paint;
    if (!BeginPaint(window_, &paint)) return;
    mw_paint_per_monitor(paint, [&](HDC dc, const RECT&) { paint_rows(dc); });
    EndPaint(window_, &paint);
}

void TextControl::print(HDC dc) {
    settle();
    paint_rows(dc);
}

void TextControl::paint_rows(HDC dc) {
    const SelectedObject font(dc, font_);
    const ControlColors colors = select_colors(dc);
    for (int row = 0; row < std::ssize(lines_); ++row) paint_row(dc, row, colors);
}

// Only the margins: the lines paint their own background, and so do not flicker.
void TextControl::erase(HDC dc) {
    const SavedDc saved(dc);
    const ControlColors colors = select_colors(dc);
    const RECT all = client_rect(window_);
    if (!lines_.empty()) ExcludeClipRect(dc, text_rect_.left, text_rect_.top, text_rect_.right, text_rect_.bottom);
    SetBkColor(dc, colors.background);
    mw_fill_rect_bkcolor(dc, all);
}

bool TextControl::paint_themed_frame(WPARAM region) {
    if (settings_.cell_colors || settings_.three_d || !mw_context().has(ShellFlag::visual_styles)) return false;
    const HTHEME theme = OpenThemeData(window_, L"Edit");
    if (!theme) return false;
    DefWindowProcA(window_, WM_NCPAINT, region, 0);

    const RECT outer = window_rect(window_);
    POINT inner{};
    ClientToScreen(window_, &inner);
    const int border = inner.x - outer.left;
    const RECT frame{0, 0, width_of(outer), height_of(outer)};
    const int state = !IsWindowEnabled(window_) ? EPSN_DISABLED : focused_ ? EPSN_FOCUSED : EPSN_NORMAL;
    if (const HDC dc = GetWindowDC(window_)) {
        ExcludeClipRect(dc, border, border, frame.right - border, frame.bottom - border);
        DrawThemeBackground(theme, dc, EP_EDITBORDER_NOSCROLL, state, &frame, nullptr);
        ReleaseDC(window_, dc);
    }
    CloseThemeData(theme);
    return true;
}

}  // namespace kov
