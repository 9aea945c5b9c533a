// A window's own parts: interior, border, title, text labels and scroll marks.
#include <algorithm>
#include <string>

#include <kov/display_attributes.h>
#include <kov/options.h>

#include "menus/tabs/tab.h"
#include "objects/options.h"
#include "screen/cursor/current_field.h"
#include "screen/display/drawing.h"
#include "screen/display/glyphs.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

constexpr std::string_view system_menu_box = "[=]";

enum ScrollMarkStyle { proportional_marks = 1, end_marks = 2 };

bool has_border(const screen_rec& window) { return window.style.has(ScreenStyle::border); }

// In a window smaller than its screen the border runs along the window's edges, except over the cursor.
int line_to_draw(const screen_rec& window, int visible_line) {
    if (!has_border(window) || visible_line == window.cursor_line) return visible_line;
    if (visible_line == window.first_visible_line) return 0;
    return visible_line == window.last_visible_line ? window.lines - 1 : visible_line;
}

bool has_left_border(const screen_rec& window) {
    return window.first_visible_column == 0 || window.cursor_column != window.first_visible_column;
}

bool has_right_border(const screen_rec& window) {
    return window.last_visible_column == window.columns - 1 || window.cursor_column != window.last_visible_column;
}

// The characters of the border on one line.
struct BorderLine {
    char left;
    char edge;  // 0 between the top and the bottom line
    char right;
};

BorderLine border_line(const LineCanvas& canvas) {
    const FrameGlyphs glyphs = border_glyphs(canvas.window.border_style());
    if (canvas.line == 0) return {glyphs.top_left, glyphs.top, glyphs.top_right};
    if (canvas.line == canvas.window.lines - 1) return {glyphs.bottom_left, glyphs.bottom, glyphs.bottom_right};
    return {glyphs.left, 0, glyphs.right};
}

DisplayAttribute border_attribute(const screen_rec& window) {
    return rt_border_attribute(window.style.bits(), window.window_attribute);
}

template <typename Visit>
void for_each_label_on_line(const LineCanvas& canvas, Visit visit) {
    const auto& labels = canvas.window.labels;
    auto label =
        std::partition_point(labels.begin(), labels.end(), [&](const auto& l) { return l->line < canvas.line; });
    for (; label != labels.end() && (*label)->line == canvas.line; ++label) {
        if (!(*label)->text.empty() && !tab_widget_hidden(**label)) visit(**label);
    }
}

void draw_title(const LineCanvas& canvas) {
    const screen_rec& window = canvas.window;
    if (window.has(ScreenFlag::submenu)) return;
    if (window.has(ScreenFlag::no_title) && !window.has(ScreenFlag::display_only)) return;

    const std::string title = win_build_title(window);
    const int room_start = window.first_visible_column +
                           (window.style.has(ScreenStyle::system_menu) ? static_cast<int>(system_menu_box.size()) : 1);
    const int centred = (room_start + window.last_visible_column - static_cast<int>(title.size())) / 2;
    canvas.narrowed(room_start, window.last_visible_column - 1)
        .put(std::max(centred, room_start), title, window.window_attribute);
}

void draw_border(const LineCanvas& canvas) {
    const screen_rec& window = canvas.window;
    const BorderLine border = border_line(canvas);
    const DisplayAttribute attribute = canvas.mapped(border_attribute(window), EmphasisUse::border);
    const LineCanvas left = canvas.narrowed(has_left_border(window) ? 0 : canvas.last + 1, canvas.last);
    const LineCanvas right = canvas.narrowed(has_right_border(window) ? 0 : canvas.last + 1, canvas.last);

    if (border.edge != 0) canvas.fill(canvas.first, canvas.last, border.edge, attribute);
    left.put(window.first_visible_column, border.left, attribute);
    right.put(window.last_visible_column, border.right, attribute);

    // A label on the screen's edge is part of the border, wherever the window is scrolled to.
    for_each_label_on_line(canvas, [&](const label_rec& label) {
        if (label.origin != LabelOrigin::screen) return;
        const DisplayAttribute own = canvas.mapped(label.attribute);
        if (label.column == 0) left.put(window.first_visible_column, label.text.front(), own);
        if (label.column + label.length() >= window.columns)
            right.put(window.last_visible_column, label.text.back(), own);
    });

    if (canvas.line != 0) return;
    draw_title(canvas);
    if (window.style.has(ScreenStyle::system_menu)) {
        canvas.narrowed(0, window.last_visible_column - 1)
            .put(window.first_visible_column, system_menu_box,
                 canvas.mapped(window.window_attribute, EmphasisUse::border));
    }
}

// Labels keep off the side borders unless the cursor is there.
LineCanvas room_for_labels(const LineCanvas& canvas) {
    const screen_rec& window = canvas.window;
    if (!has_border(window)) return canvas;
    const auto inset = [&window](int column) { return window.cursor_column == column ? 0 : 1; };
    return canvas.narrowed(window.first_visible_column + inset(window.first_visible_column),
                           window.last_visible_column - inset(window.last_visible_column));
}

// Fields and boxes may stand on the screen's own edge, but do not show through a border that cuts across them.
LineCanvas room_for_widgets(const LineCanvas& canvas) {
    const screen_rec& window = canvas.window;
    const LineCanvas inside = room_for_labels(canvas);
    return canvas.narrowed(window.first_visible_column == 0 ? 0 : inside.first,
                           window.last_visible_column == window.columns - 1 ? canvas.last : inside.last);
}

void draw_labels_under_fields(const LineCanvas& canvas) {
    for_each_label_on_line(canvas, [&](const label_rec& label) {
        if (label.origin == LabelOrigin::screen || label.origin == LabelOrigin::background) {
            canvas.put(label.column, label.text, canvas.mapped(label.attribute));
        }
    });
}

void draw_labels_over_fields(const LineCanvas& canvas) {
    for_each_label_on_line(canvas, [&](const label_rec& label) {
        if (label.origin == LabelOrigin::temporary) {
            canvas.put(label.column, label.text, canvas.mapped(label.attribute));
        } else if (label.origin == LabelOrigin::field_text) {
            canvas.recolour(label.column, label.column + label.length() - 1, canvas.mapped(label.attribute));
        }
    });
}

// The visible part of one axis of a screen.
struct VisibleRange {
    int first;
    int last;
    int extent;

    bool hides_start() const { return first > 0; }
    bool hides_end() const { return last < extent - 1; }
};

// The scroll mark at a position along the border; 0 for none.
char scroll_mark(VisibleRange range, Axis axis, int position) {
    if (!range.hides_start() && !range.hides_end()) return 0;
    const MoreGlyphs glyphs = more_glyphs(axis);
    const int span = range.last - range.first;

    if (option(SB_OPTIONS) == proportional_marks) {
        if (span <= 2) return position == range.first + 1 ? glyphs.both : 0;
        const auto scaled = [&](int cells) { return ((span - 1) * 2 * cells + range.extent) / (2 * range.extent); };
        const int start = range.first + scaled(range.first) + 1;
        const int end = std::min(start + std::max(scaled(span + 1) - 1, 1), range.last - 1);
        return position == end ? glyphs.end : position == start ? glyphs.start : 0;
    }
    if (option(SB_OPTIONS) != end_marks) return 0;
    if (position == range.first && range.hides_start()) return glyphs.start;
    return position == range.last - 1 && range.hides_end() ? glyphs.end : 0;
}

void draw_scroll_marks(const LineCanvas& canvas, int visible_line) {
    const screen_rec& window = canvas.window;
    const BorderLine border = border_line(canvas);
    // A mark gives way to whatever else was drawn on the border.
    const auto put_mark = [&](int column, char mark) {
        const char expected = column == window.last_visible_column    ? border.right
                              : column == window.first_visible_column ? border.left
                                                                      : border.edge;
        if (mark != 0 && canvas.shows(column) && canvas.character_at(column) == expected &&
            canvas.attribute_at(column) == border_attribute(window)) {
            canvas.put(column, mark, canvas.mapped(window.window_attribute));
        }
    };

    const VisibleRange columns{window.first_visible_column, window.last_visible_column, window.columns};
    for (int column = canvas.first; canvas.line == window.lines - 1 && column <= canvas.last; ++column) {
        put_mark(column, scroll_mark(columns, Axis::horizontal, column));
    }
    const VisibleRange lines{window.first_visible_line, window.last_visible_line, window.lines};
    put_mark(window.last_visible_column, scroll_mark(lines, Axis::vertical, visible_line));
}

}  // namespace

void draw_window(screen_rec& window, int display_line, int first, int last) {
    const CellRect area = win_display_area(window);
    if (display_line < area.top || display_line > area.bottom || last < area.left || first > area.right) return;

    if (has_border(window)) scr_update_cursor_position(window);
    const int visible_line = display_line - window.display_line_offset;
    const LineCanvas canvas{window, line_to_draw(window, visible_line),
                            std::max(first, area.left) - window.display_column_offset,
                            std::min(last, area.right) - window.display_column_offset, win_is_emphasized(window)};
    const LineCanvas widgets = room_for_widgets(canvas);

    canvas.fill(canvas.first, canvas.last, ' ', canvas.mapped(window.attribute));
    if (has_border(window)) draw_border(canvas);
    draw_boxes(widgets, BoxLayer::under_fields);
    draw_labels_under_fields(room_for_labels(canvas));
    draw_fields(widgets);
    if (has_border(window)) draw_scroll_marks(canvas, visible_line);
    draw_labels_over_fields(canvas);
    draw_boxes(widgets, BoxLayer::over_fields);
}

}  // namespace kov
