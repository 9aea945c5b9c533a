#include "fields/indicators.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "menus/arrays/scroll_rec.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "screen/display/marks.h"

namespace kov {
namespace {

// The high bit says that there is a mark; the low one picks the glyph that points to more data.
constexpr std::uint8_t more_before = 0x11;
constexpr std::uint8_t more_after = 0x22;

constexpr int bar_ends = 2;

// Where the thumb stands on a bar of `cells` cells, counted from the bar's start, when `position` of `range` is shown.
std::uint8_t thumb_position(int position, int range, int cells) {
    const int track = cells - bar_ends;
    if (track < 1 || range < 1) return scroll_rec::no_thumb;
    return static_cast<std::uint8_t>(1 + std::int64_t{std::min(position, range)} * (track - 1) / range);
}

void mark_changed(field_rec& field, Flags<FieldChange> changes) {
    field.changes.set(changes);
    scr_list_for_redisplay(field);
}

void update_scroll_indicators(scroll_rec& scroll) {
    field_rec& field = *scroll.field;
    if (field.first().column != field.elements.back().column) scroll.flags.clear(ScrollFlag::inside_bar);
    const bool has_bar = scroll.flags.has(ScrollFlag::inside_bar);

    const std::uint8_t thumb =
        has_bar || field.grid ? thumb_position(scroll.first_shown - 1, scroll.item_count - scroll.rows(), scroll.rows())
                              : 0;
    if (std::exchange(scroll.thumb, thumb) != thumb) mark_changed(field, FieldChange::column_after);

    std::uint8_t bits = 0;
    if (!has_bar && !scroll.flags.has(ScrollFlag::no_marks) && option(IND_OPTIONS) != 0) {
        if (scroll.first_shown > 1) bits |= more_before;
        if (scroll.item_count > scroll.last_shown()) bits |= more_after;
    }
    scroll.marks.resize(field.length);
    if (scroll.marks.empty()) return;
    const auto mark = Flags<ScrollMark>::from_bits(bits);
    if (std::exchange(scroll.marks[scroll.marks.size() / 2], mark) != mark) {
        mark_changed(field, {FieldChange::line_above, FieldChange::last_line});
    }
}

std::uint8_t shift_indicator(const element_rec& element, std::size_t offset) {
    const std::size_t first = element.data.find_first_not_of(' ');
    if (first == std::string::npos || option(IND_OPTIONS) == 0) return 0;
    const bool after = element.data.find_last_not_of(' ') >= offset + element.field->length;
    return (first < offset ? more_before : 0) | (after ? more_after : 0);
}

}  // namespace

void fld_mark_redisplay(element_rec& element) {
    scr_mark_field_changed(element);
    scroll_rec* const start = element.field->scroll;
    for (scroll_rec* scroll = start; scroll; scroll = scroll->ring_next == start ? nullptr : scroll->ring_next) {
        update_scroll_indicators(*scroll);
    }
}

void fld_mark_array_redisplay(element_rec& element) {
    scr_mark_field_changed(element);
    if (element.field->scroll) update_scroll_indicators(*element.field->scroll);
}

void fld_update_shift_indicators(field_rec& field) {
    if (!field.shift) return;
    shift_rec& shift = *field.shift;
    shift.indicators.resize(field.elements.size());

    if ((shift.flags & shift_rec::inside_bar) != 0) {
        const std::uint8_t thumb = thumb_position(shift.offset, shift.full_length - field.length, field.length);
        if (std::exchange(shift.thumb, thumb) != thumb) mark_changed(field, FieldChange::last_line);
        return;
    }
    for (const element_rec& element : field.elements) {
        const std::uint8_t indicator = shift.increment != 0 ? shift_indicator(element, shift.offset) : 0;
        std::uint8_t& shown = shift.indicators[static_cast<std::size_t>(element.index())];
        if (std::exchange(shown, indicator) != indicator) mark_changed(field, FieldChange::columns_around);
    }
}

}  // namespace kov
