// What a field covers on its screen together with everything that is drawn around it.
#include <algorithm>
#include <cstdlib>

#include <kov/options.h>

#include "menus/arrays/scroll_rec.h"
#include "menus/grids/grid_layout.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "screen/display/marks.h"
#include "screen/objects/scale.h"

namespace kov {
namespace {

// How far decorations reach beyond each side of an element.
struct Margins {
    int above = 0;
    int left = 0;
    int below = 0;
    int right = 0;
};

// The box goes round the whole array, so each element answers for the gaps next to it.
Margins border_margins(const element_rec& element) {
    Margins margins{1, 1, 1, 1};
    const field_rec& field = *element.field;
    if (field.element_count() < 2) return margins;

    const element_rec& second = field.elements[1];
    const int line_gap = std::max(0, std::abs(second.line - field.first().line) - 1);
    const int column_gap = std::max(0, std::abs(second.column - field.first().column) - field.length);
    const bool vertical = second.line != field.first().line;
    if (!element.is_first()) (vertical ? margins.above : margins.left) = vertical ? line_gap : column_gap;
    if (&element != &field.elements.back())
        (vertical ? margins.below : margins.right) = vertical ? line_gap : column_gap;
    return margins;
}

void add_indicator_margins(const element_rec& element, Margins& margins) {
    const field_rec& field = *element.field;
    const bool is_last = &element == &field.elements.back();
    const bool outside = option(IND_OPTIONS) != 0;

    if (field.scroll && field.scroll->flags.has(ScrollFlag::inside_bar)) {
        margins.right = 1;
    } else if (field.scroll && outside) {
        margins.above = element.is_first() ? 1 : 0;
        margins.below = is_last ? 1 : 0;
    }
    if (field.shift && (field.shift->flags & shift_rec::inside_bar) != 0) {
        if (is_last) margins.below = 1;
    } else if (field.shift && outside) {
        margins.left = margins.right = 1;
    }
}

Margins margins_of(const element_rec& element) {
    const field_rec& field = *element.field;
    if (field.items.has(ItemCode::border)) return border_margins(element);

    Margins margins;
    add_indicator_margins(element, margins);
    if (field.widget_kind == WidgetKind::option_menu || field.widget_kind == WidgetKind::combo_box) margins.right = 1;
    if (const auto choice = field.group ? scr_item_scan(field.group->items, ItemCode::group_choice) : std::nullopt) {
        margins.left = std::max<int>(margins.left, choice->byte(0));
    }
    return margins;
}

// A scale's value is written above its thumb, or to the left of it.
CellRect scale_extent(const element_rec& element) {
    field_rec& field = *element.field;
    const int label = std::max<int>(field.length, static_cast<int>(element.data.size()));
    if (field.widget_kind == WidgetKind::horizontal_scale) {
        return {element.line - 1, element.column - label / 2, element.line, element.column + field.length + label / 2};
    }
    return {element.line, element.column - label, element.line + scr_widget_scale_flag(field) - 1,
            element.column + field.length - 1};
}

}  // namespace

CellRect scr_element_extent(const element_rec& element) {
    const field_rec& field = *element.field;
    if (field.grid) return grid_cell_rect(element);

    const bool is_scale =
        field.widget_kind == WidgetKind::horizontal_scale || field.widget_kind == WidgetKind::vertical_scale;
    const CellRect own = is_scale
                             ? scale_extent(element)
                             : CellRect{element.line, element.column, element.line, element.column + field.length - 1};
    const Margins margins = margins_of(element);
    return {std::max(0, own.top - margins.above), std::max(0, own.left - margins.left), own.bottom + margins.below,
            own.right + margins.right};
}

CellRect scr_field_extent(const field_rec& field) {
    CellRect all = scr_element_extent(field.first());
    for (const element_rec& element : field.elements) {
        const CellRect one = scr_element_extent(element);
        all = {std::min(all.top, one.top), std::min(all.left, one.left), std::max(all.bottom, one.bottom),
               std::max(all.right, one.right)};
    }
    return all;
}

}  // namespace kov
