// How the text control scrolls, and keeps its caret in view.
#include <algorithm>
#include <climits>
#include <utility>

#include "mswin/monitors.h"
#include "widgets/fields/caret.h"
#include "widgets/fields/control.h"
#include "widgets/fields/placement.h"
#include "widgets/text/text_control.h"

namespace kov {
namespace {

constexpr int max_lines_per_notch = 3;

void set_bar(HWND window, int bar, int range, int page, int position) {
    const SCROLLINFO info{sizeof info,
                          SIF_DISABLENOSCROLL | SIF_PAGE | SIF_RANGE | SIF_POS,
                          0,
                          range,
                          static_cast<UINT>(std::max(page, 1)),
                          position,
                          0};
    SetScrollInfo(window, bar, &info, TRUE);
}

// The message itself has only 16 bits for it.
int thumb_position(HWND window, int bar) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    GetScrollInfo(window, bar, &info);
    return info.nTrackPos;
}

}  // namespace

void TextControl::notify_parent(WORD code) const {
    SendMessageA(GetParent(window_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window_), code),
                 reinterpret_cast<LPARAM>(window_));
}

int TextControl::max_top() { return std::max(last_line() - std::max(rows_, 1) + 1, 0); }

int TextControl::max_offset() const {
    return is_wrapped() ? 0 : std::max(settings_.line_width * widest_ - width_of(text_rect_), 0);
}

void TextControl::update_scroll_bars() {
    const DWORD style = wc_window_style(window_);
    if (style & WS_VSCROLL) set_bar(window_, SB_VERT, last_line(), rows_, top_);
    if (style & WS_HSCROLL) {
        const int page = width_of(text_rect_);
        set_bar(window_, SB_HORZ, max_offset() + page - 1, page, is_right_aligned() ? max_offset() - offset_ : offset_);
    }
}

void TextControl::scroll_to(int top, int offset) {
    top = std::clamp(top, 0, max_top());
    offset = std::clamp(offset, 0, max_offset());
    const bool vertical = std::exchange(top_, top) != top;
    const bool horizontal = std::exchange(offset_, offset) != offset;
    if (!vertical && !horizontal) return;
    if (vertical) read_rows(top_, INT_MAX);
    InvalidateRect(window_, &text_rect_, FALSE);
    update_scroll_bars();
    move_system_caret();
    if (vertical) notify_parent(EN_VSCROLL);
    if (horizontal) notify_parent(EN_HSCROLL);
}

void TextControl::scroll_lines(int count) {
    if (GetCapture() == window_) return;
    scroll_to(static_cast<int>(std::clamp<std::int64_t>(std::int64_t{top_} + count, 0, INT_MAX)), offset_);
}

void TextControl::on_vertical_scroll(int code) {
    const int page = std::max(rows_ - 1, 1);
    switch (code) {
        case SB_LINEUP: return scroll_to(top_ - 1, offset_);
        case SB_LINEDOWN: return scroll_to(top_ + 1, offset_);
        case SB_PAGEUP: return scroll_to(top_ - page, offset_);
        case SB_PAGEDOWN: return scroll_to(top_ + page, offset_);
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: return scroll_to(thumb_position(window_, SB_VERT), offset_);
        case SB_TOP: return scroll_to(0, offset_);
        case SB_BOTTOM: return scroll_to(max_top(), offset_);
        default: keep_offset_ = true;
    }
}

void TextControl::on_horizontal_scroll(int code) {
    // From the left, whichever side the text is aligned to.
    const auto mirrored = [&](int pixels) { return is_right_aligned() ? max_offset() - pixels : pixels; };
    const auto move_to = [&](int pixels) { scroll_to(top_, mirrored(pixels)); };
    const int now = mirrored(offset_);
    const int page = std::max(width_of(text_rect_) - widest_, widest_);
    switch (code) {
        case SB_LINELEFT: return move_to(now - widest_);
        case SB_LINERIGHT: return move_to(now + widest_);
        case SB_PAGELEFT: return move_to(now - page);
        case SB_PAGERIGHT: return move_to(now + page);
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: return move_to(thumb_position(window_, SB_HORZ));
        case SB_LEFT: return move_to(0);
        case SB_RIGHT: return move_to(max_offset());
        default: keep_offset_ = true;
    }
}

void TextControl::on_wheel(int delta) {
    const int step = std::clamp(rows_ - 1, 1, max_lines_per_notch);
    scroll_to(top_ - delta / WHEEL_DELTA * step, offset_);
}

std::pair<int, int> TextControl::edge_columns(int line) {
    const std::string text = line_text(line);
    return {characters_.index_at(text, text_rect_.left - line_origin(text)),
            characters_.index_at(text, text_rect_.right - line_origin(text))};
}

void TextControl::place_caret() {
    if (rows_ == 0) return;
    const TextPosition place = caret();
    if (const int top = std::clamp(top_, place.line - rows_ + 1, place.line); top != top_) {
        scroll_to(top, offset_);
        if (!is_wrapped()) settings_.owner->followed_caret(top_);
    }
    if (!std::exchange(keep_offset_, false) && !is_wrapped()) {
        // The character after the caret is kept in view too, and as much room before it.
        const std::string text = line_text(place.line);
        const int x = x_of(text, place.character);
        const bool inside = place.character > 0 && place.character < std::ssize(text);
        const int room = std::min(inside ? characters_.advance(text[place.character], 0) : 0, width_of(text_rect_) / 2);
        const int shift = std::min<int>(x - room - text_rect_.left, 0) + std::max<int>(x + room - text_rect_.right, 0);
        scroll_to(top_, offset_ + (is_right_aligned() ? -shift : shift));
    }
    move_system_caret();
}

void TextControl::move_system_caret() {
    const TextPosition place = caret();
    const int row = place.line - top_;
    // One that has been scrolled out of view is parked above the window.
    const int y = row >= 0 && row < rows_ ? text_rect_.top + row * line_height_ : -2 * line_height_;
    const int x = x_of(line_text(place.line), place.character);
    caret_point_ = {is_wrapped() ? std::min<int>(x, text_rect_.right) : x, y};
    // The caret stands in the pixel before its character, between two letters: a letter that begins at the edge of
    // its cell, as a D's stem does, would hide a caret one pixel wide in its own stroke.
    if (focused_) SetCaretPos(std::max<int>(caret_point_.x - 1, 0), caret_point_.y);
}

void TextControl::on_focus(bool focused) {
    focused_ = focused;
    if (focused) {
        wc_caret_make(wc_control_of(window_), window_, {2 * GetSystemMetrics(SM_CXBORDER), line_height_});
        move_system_caret();
        ShowCaret(window_);
    } else {
        DestroyCaret();
    }
    redraw_frame();
}

// Only a themed frame shows the focus. The text looks the same either way: marked for painting again, it would paint
// a second time, and only after whatever keys were typed ahead, since painting waits for the input to be dealt with.
void TextControl::redraw_frame() {
    RECT outer = window_rect(window_);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&outer), 2);
    const RECT inner = client_rect(window_);
    const RECT strips[] = {{outer.left, outer.top, outer.right, inner.top},
                           {outer.left, inner.bottom, outer.right, outer.bottom},
                           {outer.left, inner.top, inner.left, inner.bottom},
                           {inner.right, inner.top, outer.right, inner.bottom}};
    for (const RECT& strip : strips) {
        if (!IsRectEmpty(&strip)) RedrawWindow(window_, &strip, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASENOW);
    }
}

}  // namespace kov
