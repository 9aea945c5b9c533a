// The marks and bars that show that a field can be shifted or scrolled.
#include <kov/display_attributes.h>

#include "fields/indicators.h"
#include "menus/arrays/scroll_rec.h"
#include "objects/application.h"
#include "objects/colors.h"
#include "screen/cursor/shifting.h"
#include "screen/display/drawing.h"
#include "screen/display/glyphs.h"

namespace kov {
namespace {

DisplayAttribute indicator_attribute(const LineCanvas& canvas, const field_rec& field) {
    if (!app_flag(AppFlag::kov5_ind_attr)) {
        return canvas.mapped(obj_field_display_attr(field.first()) & ~DisplayAttribute{BLANK | UNDERLN});
    }
    const DisplayAttribute background = canvas.window.attribute & B_COLOR;
    const bool light = background == B_CYAN || background == B_YELLOW || background == B_WHITE;
    return canvas.mapped(background | (light ? BLACK : WHITE));
}

// A blank glyph leaves whatever is there.
void put_mark(const LineCanvas& canvas, int column, char glyph, DisplayAttribute attribute) {
    if (glyph != ' ') canvas.put(column, glyph, attribute);
}

char start_mark(uint8_t state, const MoreGlyphs& glyphs) {
    return (state & mark_at_start) == 0 ? ' ' : (state & more_at_start) != 0 ? glyphs.start : glyphs.neither;
}

char end_mark(uint8_t state, const MoreGlyphs& glyphs) {
    return (state & mark_at_end) == 0 ? ' ' : (state & more_at_end) != 0 ? glyphs.end : glyphs.neither;
}

void draw_shift_bar(const LineCanvas& canvas, const field_rec& field, DisplayAttribute attribute) {
    const element_rec& last = field.elements.back();
    if (canvas.line != last.line + 1) return;
    const BarGlyphs bar = bar_glyphs(Axis::horizontal);
    for (int cell = 0; cell < field.length; ++cell) {
        canvas.put(last.column + cell, bar_piece(bar, cell, field.length, cell == field.shift->thumb), attribute);
    }
}

void draw_shift_marks(const LineCanvas& canvas, const field_rec& field, DisplayAttribute attribute) {
    const MoreGlyphs glyphs = more_glyphs(Axis::horizontal);
    const std::vector<uint8_t>& states = field.shift->indicators;
    for (size_t index = 0; index < std::min(states.size(), field.elements.size()); ++index) {
        const element_rec& element = field.elements[index];
        if (element.line != canvas.line) continue;
        put_mark(canvas, element.column - 1, start_mark(states[index], glyphs), attribute);
        put_mark(canvas, element.column + field.length, end_mark(states[index], glyphs), attribute);
    }
}

void draw_scroll_bar(const LineCanvas& canvas, const field_rec& field, DisplayAttribute attribute) {
    for (const element_rec& element : field.elements) {
        if (element.line != canvas.line) continue;
        canvas.put(element.column + field.length, scroll_bar_piece(*field.scroll, element.index()), attribute);
    }
}

void draw_scroll_marks(const LineCanvas& canvas, const field_rec& field, DisplayAttribute attribute) {
    const MoreGlyphs glyphs = more_glyphs(Axis::vertical);
    const element_rec& first = field.first();
    const element_rec& last = field.elements.back();
    int offset = 0;
    for (const Flags<ScrollMark> mark : field.scroll->marks) {
        if (canvas.line == first.line - 1)
            put_mark(canvas, first.column + offset, start_mark(mark.bits(), glyphs), attribute);
        if (canvas.line == last.line + 1)
            put_mark(canvas, last.column + offset, end_mark(mark.bits(), glyphs), attribute);
        ++offset;
    }
}

}  // namespace

char scroll_bar_piece(const scroll_rec& scroll, int row) {
    const bool is_thumb = scroll.thumb == scroll_rec::no_thumb || row == scroll.thumb;
    return bar_piece(bar_glyphs(Axis::vertical), row, scroll.rows(), is_thumb);
}

void draw_indicators(const LineCanvas& canvas, const field_rec& field) {
    const bool shifts = inp_is_shiftable(field);
    const bool scrolls =
        field.scroll && field.widget_kind != WidgetKind::option_menu && field.widget_kind != WidgetKind::combo_box;
    if (!shifts && !scrolls) return;

    const DisplayAttribute attribute = indicator_attribute(canvas, field);
    const bool shift_bar = shifts && (field.shift->flags & shift_rec::inside_bar) != 0;
    const bool scroll_bar = scrolls && field.scroll->flags.has(ScrollFlag::inside_bar);
    if (shift_bar) draw_shift_bar(canvas, field, attribute);
    if (scroll_bar) draw_scroll_bar(canvas, field, attribute);

    // The marks of one direction would stand where the bar of the other does.
    if (shift_bar || scroll_bar || field.items.has(ItemCode::border)) return;
    if (shifts) draw_shift_marks(canvas, field, attribute);
    if (scrolls) draw_scroll_marks(canvas, field, attribute);
}

}  // namespace kov
