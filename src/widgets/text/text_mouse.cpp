// How the left button selects in the text control.
#include <windows.h>

#include <windowsx.h>

#include <algorithm>

#include "widgets/text/text_control.h"

namespace kov {

bool TextControl::accepts_mouse(UINT message, WPARAM keys) {
    const bool modified = (keys & (MK_SHIFT | MK_CONTROL)) != 0;
    if (message == WM_LBUTTONDOWN) {
        if (!modified) SetCapture(window_);
        return !modified;
    }
    const bool captured = GetCapture() == window_;
    if (message == WM_LBUTTONUP && captured) ReleaseCapture();
    if (message == WM_LBUTTONDBLCLK ? modified : !captured) return false;
    return !GetFocus() || GetFocus() == window_;
}

// A point beyond an edge gives the line or the column just out of view there. Below the last line of a wrapped text
// lies its end, as the rows there belong to no line; below the rows, the bottom row counts.
TextPosition TextControl::hit_test(POINT point) {
    const int row = point.y < text_rect_.top ? -1 : std::min<int>((point.y - text_rect_.top) / line_height_, rows_);
    if (is_wrapped() && top_ + std::min(row, rows_ - 1) > last_line()) return {last_line(), line_length(last_line())};
    const int line = std::clamp(top_ + row, 0, last_line());
    const int reach = is_wrapped() ? 0 : widest_;
    const int x =
        std::clamp<int>(point.x, text_rect_.left - reach, std::max<int>(text_rect_.right + reach, text_rect_.left));
    // Right of a wrapped line lies the start of the next, after the blank or the part of a word cut at the edge that
    // ends it; but before a line feed that ends it, which the line's text leaves out.
    const std::string text = line_text(line);
    return {line, characters_.index_at(text, x - line_origin(text))};
}

void TextControl::select_word(TextPosition place) {
    const std::string text = line_text(place.line);
    const std::size_t at = std::min<std::size_t>(place.character, text.size());
    const std::size_t start = at == 0 ? 0 : text.rfind(' ', at - 1) + 1;
    const std::size_t end = std::min(text.find(' ', at), text.size());
    select(position_of({place.line, static_cast<int>(start)}), position_of({place.line, static_cast<int>(end)}));
}

void TextControl::on_mouse(UINT message, WPARAM keys, LPARAM point) {
    if (rows_ == 0 || !accepts_mouse(message, keys)) return;
    const TextPosition hit = hit_test({GET_X_LPARAM(point), GET_Y_LPARAM(point)});
    TextPosition place = hit;
    if (!is_wrapped()) settings_.owner->adjust_position(place);

    if (message == WM_LBUTTONDBLCLK && place == hit) {
        select_word(place);
    } else if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        select(position_of(place), position_of(place));
    } else {
        select(anchor_, position_of(place));
    }
    const std::pair view{top_, offset_};
    place_caret();
    UpdateWindow(window_);

    // Scrolling goes on for as long as the pointer stays outside. Looking at the queue takes in messages that other
    // programs send, which may close the screen and this control with it: only the window's handle is used after.
    const HWND window = window_;
    MSG waiting;
    if (message == WM_MOUSEMOVE && view != std::pair{top_, offset_} &&
        !PeekMessageA(&waiting, window, WM_MOUSEMOVE, WM_MOUSEWHEEL, PM_NOREMOVE)) {
        PostMessageA(window, message, keys, point);
    }
}

}  // namespace kov
