#include <algorithm>
#include <string>

#include <kov/display_attributes.h>

#include "fields/text_edits.h"
#include "menus/tabs/tab.h"
#include "objects/application.h"
#include "objects/colors.h"
#include "runtime/setup/video.h"
#include "runtime/text.h"
#include "screen/cursor/field_search.h"
#include "screen/cursor/mnemonic.h"
#include "screen/cursor/shifting.h"
#include "screen/display/drawing.h"
#include "screen/display/glyphs.h"
#include "screen/display/highlights.h"
#include "screen/input/input_state.h"
#include "screen/objects/scale.h"

namespace kov {
namespace {

// What stands in front of the text of a radio button or a check box.
struct ButtonMarks {
    std::string_view off;
    std::string_view on;
};
constexpr ButtonMarks radio_marks{"( ) ", "(x) "};
constexpr ButtonMarks check_marks{"[ ] ", "[X] "};

bool is_blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::string concealed(const element_rec& element) {
    const bool right = element.bits.has(ElementBit::right_justified);
    const std::optional<item_rec> item = scr_item_scan(element.field->items, ItemCode::echo_character);
    const char echo = item && item->byte(0) != 0 ? static_cast<char>(item->byte(0)) : ' ';
    const std::string echoes(val_unjustify(element.data, right).size(), echo);
    return val_justify(echoes, static_cast<int>(element.data.size()), right);
}

// Answers the columns taken.
int draw_button_mark(const LineCanvas& canvas, const element_rec& element, DisplayAttribute attribute) {
    const WidgetKind kind = element.field->widget_kind;
    if (kind != WidgetKind::radio_button && kind != WidgetKind::check_box) return 0;

    const ButtonMarks marks = kind == WidgetKind::radio_button ? radio_marks : check_marks;
    const int width = static_cast<int>(marks.off.size());
    if (is_blank(element.data) && !canvas.window.has(ScreenFlag::display_only)) {
        canvas.fill(element.column, element.column + width - 1, ' ', attribute);
    } else {
        canvas.put(element.column, element.bits.has(ElementBit::selected) ? marks.on : marks.off, attribute);
    }
    return width;
}

// A member of a group with a choice item shows the group's selected or unselected marker in front of it. Every paint
// of the element applies it, so a screen needs no preparing for it.
void fld_group_apply_choice_texts(const LineCanvas& canvas, const element_rec& element) {
    const group_rec* group = element.field->group;
    if (!group || !group->flags.has(GroupFlag::has_choice_item) || is_blank(element.data)) return;
    if (const std::optional<item_rec> choice = scr_item_scan(group->items, ItemCode::group_choice)) {
        const bool selected = element.bits.has(ElementBit::selected);
        canvas.put(element.column - choice->byte(0),
                   selected ? video_setup().selected_marker : video_setup().unselected_marker,
                   canvas.mapped(choice->be16(1)));
    }
}

void emphasise_mnemonic(const LineCanvas& canvas, const element_rec& element, int text_column) {
    const int offset = scr_field_text_offset(element, element.data);
    const int column = text_column + offset - inp_shift_offset(*element.field);
    if (offset < 0 || !canvas.shows(column)) return;

    const DisplayAttribute attribute = canvas.attribute_at(column);
    if (element.bits.has(ElementBit::menu)) {
        const bool entered = canvas.window.entered.field_number == element.field_number;
        if (!entered) canvas.recolour(column, column, attribute | attribute_option(MB_ACCATT));
    } else if (!app_flag(AppFlag::kov5_no_accel_emph)) {
        const CurrentScreenScope scope(canvas.window);
        if (inp_can_enter(element, 0, {Search::through_labels, Search::any_card_tab})) {
            canvas.recolour(column, column, as_accelerator(attribute));
        }
    }
}

void draw_text_element(const LineCanvas& canvas, element_rec& element) {
    const field_rec& field = *element.field;
    const ElementLook look = element_look(element);
    const DisplayAttribute attribute = canvas.mapped(look.attribute);
    const int end = element.column + field.length;

    const int text_column = element.column + draw_button_mark(canvas, element, attribute);
    const LineCanvas text_area = canvas.narrowed(text_column, end - 1);
    text_area.put(text_column, look.text, attribute);
    emphasise_mnemonic(text_area, element, text_column);

    if (field.widget_kind == WidgetKind::plain) fld_group_apply_choice_texts(canvas, element);
    if (field.widget_kind == WidgetKind::option_menu || field.widget_kind == WidgetKind::combo_box) {
        canvas.put(end, video_setup().drop_down_marker, attribute);
    }
}

std::string scale_label(const element_rec& element) {
    const std::string_view text = trim(element.data);
    if (!text.empty()) return std::string(text);
    return scr_scale_value_to_text(scr_scale_value(element), scr_widget_scale_precision(*element.field));
}

DisplayAttribute scale_attribute(const LineCanvas& canvas, element_rec& element) {
    return canvas.mapped(scr_refresh_field(element) & ~DisplayAttribute{UNDERLN | BLANK});
}

void draw_horizontal_scale(const LineCanvas& canvas, element_rec& element) {
    if (canvas.line != element.line && canvas.line != element.line - 1) return;
    const DisplayAttribute attribute = scale_attribute(canvas, element);
    const int thumb = scr_scale_thumb_position(element);
    if (canvas.line != element.line) {
        const std::string label = scale_label(element);
        canvas.put(element.column + thumb - static_cast<int>(label.size()) / 2, label, attribute);
        return;
    }
    const BarGlyphs bar = bar_glyphs(Axis::horizontal);
    const int length = element.field->length;
    for (int cell = 0; cell < length; ++cell) {
        canvas.put(element.column + cell, bar_piece(bar, cell, length, cell == thumb), attribute);
    }
}

void draw_vertical_scale(const LineCanvas& canvas, element_rec& element) {
    const int cell = canvas.line - element.line;
    const int height = scr_widget_scale_flag(*element.field);
    if (cell < 0 || cell >= height) return;

    const DisplayAttribute attribute = scale_attribute(canvas, element);
    const bool is_thumb = cell == scr_scale_thumb_position(element);
    canvas.put(element.column, bar_piece(bar_glyphs(Axis::vertical), cell, height, is_thumb), attribute);
    if (is_thumb) {
        const std::string label = scale_label(element);
        canvas.put(element.column - static_cast<int>(label.size()), label, attribute);
    }
}

void draw_field_border(const LineCanvas& canvas, const field_rec& field) {
    const std::optional<item_rec> border = scr_item_scan(field.items, ItemCode::border);
    if (!border) return;
    const element_rec& last = field.elements.back();
    const CellRect rect{field.first().line - 1, field.first().column - 1, last.line + 1, last.column + field.length};
    const DisplayAttribute attribute = obj_field_display_attr(field.first()) & ~DisplayAttribute{UNDERLN | BLANK};
    draw_frame(canvas, rect, border->byte(0), attribute, false);
    draw_caption(canvas, rect, border->text(1), CaptionPlace::centre, canvas.mapped(attribute));
}

void draw_field(const LineCanvas& canvas, field_rec& field) {
    draw_field_border(canvas, field);
    if (!canvas.window.has(ScreenFlag::no_indicators)) draw_indicators(canvas, field);
    for (element_rec& element : field.elements) {
        if (field.widget_kind == WidgetKind::horizontal_scale) {
            draw_horizontal_scale(canvas, element);
        } else if (field.widget_kind == WidgetKind::vertical_scale) {
            draw_vertical_scale(canvas, element);
        } else if (element.line == canvas.line) {
            draw_text_element(canvas, element);
        }
    }
}

bool may_reach_line(const field_rec& field, int line) {
    const auto [top, bottom] = std::minmax(field.first().line, field.elements.back().line);
    return line >= top - 1 && (line <= bottom + 1 || field.widget_kind == WidgetKind::vertical_scale);
}

bool is_visible(const screen_rec& window, const field_rec& field) {
    if (tab_widget_hidden(field)) return false;
    if (window.has(ScreenFlag::display_only)) return true;
    return !field.is_hidden() && !(field.widget_kind == WidgetKind::tab_card && tab_card_is_disabled(field));
}

}  // namespace

ElementLook element_look(element_rec& element) {
    DisplayAttribute attribute = scr_refresh_field(element);
    if (!element.field->owner->has(ScreenFlag::display_only) && inp_field_entry_check(element)) {
        attribute = as_selected_text(attribute);
    }
    std::string text = (attribute & BLANK) != 0 ? concealed(element) : element.data;
    text.erase(0, static_cast<size_t>(inp_shift_offset(*element.field)));
    return {std::move(text), attribute & ~DisplayAttribute{BLANK}};
}

void draw_fields(const LineCanvas& canvas) {
    const screen_rec& window = canvas.window;
    field_rec* current = window.current_element ? window.current_element->field : nullptr;
    const auto is_drawn = [&](const field_rec& field) {
        return may_reach_line(field, canvas.line) && is_visible(window, field);
    };

    for (const element_rec* element : window.elements) {
        field_rec& field = *element->field;
        if (element->is_first() && &field != current && !field.grid && is_drawn(field)) draw_field(canvas, field);
    }
    if (!current || !is_drawn(*current)) return;
    if (!current->grid) {
        draw_field(canvas, *current);
    } else if (!current->grid->is_hidden()) {
        draw_grid(canvas, *current->grid);
    }
}

}  // namespace kov
