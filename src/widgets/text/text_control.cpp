// The text control's lines and positions.
#include "widgets/text/text_control.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "mswin/context.h"
#include "mswin/gdi/gdi_cache.h"
#include "mswin/gdi/handles.h"
#include "mswin/gdi/text.h"
#include "mswin/monitors.h"
#include "objects/options.h"
#include "widgets/fields/placement.h"

namespace kov {
namespace {

constexpr int text_margin = 2;

}  // namespace

TextControl::TextControl(HWND window, const wc_text_create_rec& settings) : window_(window), settings_(settings) {
    settings_.line_width = std::max(settings_.line_width, 1);
    settings_.last_line = std::max(settings_.last_line, 0);
    measure_font();
}

void TextControl::measure_font() {
    const SelectedObject font(mw_context().display_ic, font_ ? font_ : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(mw_context().display_ic, &metrics);
    line_height_ = std::max<int>(metrics.tmHeight, 1);
    widest_ = std::max(font_ ? mw_font_char_metrics(font_).widest : static_cast<int>(metrics.tmMaxCharWidth), 1);

    if (mw_text_code_page() == 0) {
        GetCharWidthA(mw_context().display_ic, 0, UCHAR_MAX, characters_.widths.data());
        for (int& width : characters_.widths) width = std::max<int>(width - metrics.tmOverhang, 0);
    } else {
        for (int code = 0; code <= UCHAR_MAX; ++code) {
            const char character = static_cast<char>(code);
            characters_.widths[code] = mw_text_extent(mw_context().display_ic, {&character, 1}).cx - metrics.tmOverhang;
        }
    }
    characters_.tab = is_wrapped() ? std::max(option(WWTAB), 0) * characters_.widths[' '] : 0;
}

void TextControl::lay_out() {
    RECT area = client_rect(window_);
    if (area.right == 0) return;
    if (!settings_.cell_colors) {
        InflateRect(&area, -text_margin, -text_margin);
    } else if (is_right_aligned()) {
        area.right -= text_margin;
    }
    const bool multi_line = (wc_window_style(window_) & ES_MULTILINE) != 0;
    rows_ = multi_line ? std::max(height_of(area) / line_height_, 1) : 1;
    if (multi_line) area.bottom = area.top + rows_ * line_height_;
    text_rect_ = area;

    // The view and the selection stay with their text.
    const int top_position = is_wrapped() ? wrap_.start_of(std::min(top_, wrap_.last_line())) : 0;
    if (is_wrapped()) {
        settings_.line_width =
            std::max(width_of(area), 0) / std::max(characters_.widths['l'], 1) + std::max(option(WWTAB), 1);
        wrap_.note_all_changed();
        settle();
        top_ = wrap_.line_of(top_position);
    }
    offset_ = std::min(offset_, max_offset());
    reload();
    move_system_caret();
}

// Wraps what has changed since the last time.
void TextControl::settle() {
    if (!is_wrapped() || rows_ == 0 || !wrap_.is_stale()) return;
    if (!has_room()) {
        wrap_.hold_in_one_line(settings_.owner->text_length());
        anchor_ = std::min(anchor_, wrap_.length());
        caret_ = std::min(caret_, wrap_.length());
        top_ = 0;
        return update_scroll_bars();
    }
    const WrapTable::ChangedLines changed = wrap_.update(
        {&characters_, width_of(text_rect_), settings_.line_width},
        [&](int offset, int count) { return settings_.owner->read_text(offset, count); },
        settings_.owner->text_length());
    anchor_ = std::min(anchor_, wrap_.length());
    caret_ = std::min(caret_, wrap_.length());
    if (top_ > max_top()) return reload();
    read_rows(changed.first, changed.last);
    update_scroll_bars();
}

int TextControl::last_line() {
    settle();
    return is_wrapped() ? wrap_.last_line() : std::min(settings_.last_line, INT_MAX / (settings_.line_width + 2) - 1);
}

// Each line is followed by a position of its own, so that its end differs from the start of the next.
int TextControl::line_start(int line) {
    line = std::clamp(line, 0, last_line());
    return is_wrapped() ? wrap_.start_of(line) : line * (settings_.line_width + 1);
}

int TextControl::line_length(int line) {
    return is_wrapped() ? wrap_.length_of(std::clamp(line, 0, last_line())) : settings_.line_width;
}

int TextControl::line_of(int position) {
    const int last = last_line();
    return is_wrapped() ? wrap_.line_of(position) : std::clamp(position / (settings_.line_width + 1), 0, last);
}

int TextControl::position_of(TextPosition place) {
    return line_start(place.line) + std::clamp(place.character, 0, line_length(place.line));
}

TextPosition TextControl::place_of(int position) {
    const int line = line_of(position);
    return {line, std::clamp(position - line_start(line), 0, line_length(line))};
}

TextPosition TextControl::anchor() { return place_of(anchor_); }
TextPosition TextControl::caret() { return place_of(caret_); }

// The end of a wrapped line is the start of the next, so the last place on it lies before its last character.
int TextControl::column_at(int line, int x) {
    const int column = characters_.index_at(line_text(line), x);
    return is_wrapped() && line < last_line() ? std::min(column, std::max(line_length(line) - 1, 0)) : column;
}

int TextControl::move_by_lines(int position, int lines) {
    const TextPosition from = place_of(position);
    const int x = characters_.extent(line_text(from.line).substr(0, from.character));
    const int line = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{from.line} + lines, 0, last_line()));
    return line_start(line) + column_at(line, x);
}

std::string TextControl::read_line(int line) {
    if (line > last_line() || (is_wrapped() && !has_room())) return {};
    if (is_wrapped()) {
        std::string text = settings_.owner->read_text(wrap_.start_of(line), wrap_.length_of(line));
        text.erase(text.find_last_not_of(std::string_view("\n\r\0", 3)) + 1);
        return text;
    }
    std::string text = settings_.owner->read_line(line);
    text.resize(settings_.line_width, ' ');
    return text;
}

std::string TextControl::selected_text() {
    const TextPosition start = place_of(std::min(anchor_, caret_));
    const TextPosition end = place_of(std::max(anchor_, caret_));
    std::string text;
    for (int line = start.line; line <= end.line; ++line) {
        const std::string whole = line_text(line);
        const std::size_t from = line == start.line ? static_cast<std::size_t>(start.character) : 0;
        const std::size_t to = line == end.line ? static_cast<std::size_t>(end.character) : whole.size();
        if (line > start.line) text += '\n';
        if (from < whole.size()) text += whole.substr(from, std::min(to, whole.size()) - std::min(from, to));
    }
    return text;
}

std::string TextControl::line_text(int line) {
    settle();
    return line >= top_ && line - top_ < std::ssize(lines_) ? lines_[line - top_] : read_line(line);
}

// Reads those of the lines that are in view, and repaints the ones that have changed.
void TextControl::read_rows(int first, int last) {
    lines_.resize(rows_);
    for (int line = std::max(first, top_); line <= std::min(last, top_ + rows_ - 1); ++line) {
        std::string text = read_line(line);
        if (text != lines_[line - top_]) invalidate_lines(line, line);
        lines_[line - top_] = std::move(text);
    }
}

void TextControl::reload() { reload_from(top_); }

// The parent hears of a top line that moved, as it does of a scroll.
void TextControl::reload_from(int shown_top) {
    top_ = std::min(top_, max_top());
    read_rows(top_, INT_MAX);
    InvalidateRect(window_, nullptr, TRUE);
    update_scroll_bars();
    if (top_ != shown_top) notify_parent(EN_VSCROLL);
}

void TextControl::set_line_width(int width) {
    width = std::max(width, 1);
    if (is_wrapped() || width == settings_.line_width) return;
    settings_.line_width = width;
    anchor_ = caret_ = 0;
    lay_out();
}

void TextControl::select(int anchor, int caret) {
    const int end = position_of({last_line(), INT_MAX});
    anchor = std::clamp(anchor, 0, end);
    caret = std::clamp(caret, 0, end);
    if (anchor == anchor_ && caret == caret_) return;
    if (anchor == anchor_) {
        invalidate_lines(line_of(std::min(caret, caret_)), line_of(std::max(caret, caret_)));
    } else {
        invalidate_selection();
    }
    const bool extends = std::exchange(anchor_, anchor) == anchor;
    caret_ = caret;
    if (!extends) invalidate_selection();
}

void TextControl::replace(int start, int end, std::string_view text) {
    if (is_wrapped()) {
        // More edits may follow before the owner's text and ours agree, so nothing is measured yet.
        if (has_selection()) InvalidateRect(window_, nullptr, FALSE);
        wrap_.note_edit(start, end, static_cast<int>(text.size()));
        anchor_ = caret_ = start;
        PostMessageA(window_, text_place_caret, 0, 0);
        return;
    }
    const TextPosition from = place_of(start);
    const int row = from.line - top_;
    if (end - start == std::ssize(text) && from.character + std::ssize(text) <= settings_.line_width) {
        if (row >= 0 && row < std::ssize(lines_)) lines_[row].replace(from.character, text.size(), text);
        invalidate_lines(from.line, from.line);
    } else {
        read_rows(from.line, INT_MAX);
    }
    select(start, start);
}

void TextControl::insert_lines(int line, int count) {
    if (is_wrapped()) return;
    if (held_.depth == 0) select(caret_, caret_);
    settings_.last_line =
        static_cast<int>(std::clamp<std::int64_t>(std::int64_t{settings_.last_line} + count, 0, INT_MAX));
    const int shown_top = top_;
    // The view keeps its text when the change lies wholly above it.
    if (line < top_ && line - count - 1 < top_) top_ = std::max(top_ + count, 0);
    if (held_.depth > 0) {
        held_.pending = true;
    } else {
        reload_from(shown_top);
    }
}

void TextControl::begin_insertions() {
    if (held_.depth++ == 0) held_ = {1, top_, false};
}

void TextControl::end_insertions() {
    if (held_.depth == 0 || --held_.depth > 0 || !std::exchange(held_.pending, false)) return;
    select(caret_, caret_);
    reload_from(held_.shown_top);
}

}  // namespace kov
