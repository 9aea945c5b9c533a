#include "px/fields/field.h"

#include "fields/field_info.h"
#include "menus/arrays/scroll_rec.h"
#include "objects/presentation.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "px/opcodes.h"
#include "px/widgets/grid.h"
#include "screen/objects/object_state.h"
#include "screen/objects/scale.h"

namespace kov {
namespace {

FieldCells cells_of(px_field_rec& record) {
    field_rec& field = record.field();
    switch (field.widget_kind) {
        case WidgetKind::horizontal_scale: return {&record, 0, field.length};
        case WidgetKind::vertical_scale: return {&record, scr_widget_scale_flag(field), 0};
        default: break;
    }
    const int columns = field.shift ? field.length : fld_onscreen_length(field);
    return {&record, record.is_multi_occ() ? field.element_count() : 1, columns};
}

bool is_complete(PixelSize size) { return size.width != 0 && size.height != 0; }

void show_occurrences_from(px_array_rec& array, int top) {
    top = std::clamp(top, 0, std::max(fld_max_occurrences(*array.field) - array.field->element_count(), 0));
    for (px_field_rec& record : array.fields) {
        if (record.kind == px_widget_kind::none) continue;
        const int occurrence = top + record.index + 1;
        const std::string text = px_field_text_copy(record.element(), occurrence);
        px_send(PX_OP_FIELD_SET_TEXT, record.kind_code(),
                {&record, text, 0, static_cast<int>(text.size()) - 1, occurrence});
        if (record.kind == px_widget_kind::check_box || record.kind == px_widget_kind::radio_button ||
            record.kind == px_widget_kind::toggle_button) {
            px_send(PX_OP_FIELD_SET_MARK, px_field_is_selected(record.element(), occurrence), {&record, occurrence});
        }
    }
}

void scroll_windows(px_array_rec& array, int top) {
    if (!array.first().is_multi_occ()) return show_occurrences_from(array, top);
    px_widget_rec* grid = px_grid_rec_of_member(array);
    if (grid && px_grid_member_column(*array.field) == 0) px_send(PX_OP_GRID_SCROLL_TO, top, grid);
    px_send(PX_OP_FIELD_SCROLL_TO, top, array.first());
}

}  // namespace

px_field_rec* px_field_rec_of_field(const element_rec* element) {
    px_array_rec* array = element ? px_array_of(*element->field) : nullptr;
    if (!array || element->index() >= static_cast<int>(array->fields.size())) return nullptr;
    return &array->fields[static_cast<std::size_t>(element->index())];
}

px_widget_kind px_array_kind(const field_rec& field) {
    using enum px_widget_kind;
    if (field.grid) return grid_column;
    const bool drawn = scr_px_flag_value(field, PxFlag::owner_drawn);
    switch (field.widget_kind) {
        case WidgetKind::plain: return by_element;
        case WidgetKind::dynamic_label: return drawn ? drawn_static_text : static_text;
        case WidgetKind::single_line_text:
            return px_field_is_wordwrap(field.first()) ? multiline_text : single_line_text;
        case WidgetKind::multiline_text: return multiline_text;
        case WidgetKind::push_button: return drawn ? drawn_button : push_button;
        case WidgetKind::toggle_button: return drawn ? drawn_button : toggle_button;
        case WidgetKind::radio_button: return radio_button;
        case WidgetKind::check_box: return check_box;
        case WidgetKind::option_menu: return option_menu;
        case WidgetKind::list_box: return list_box;
        case WidgetKind::horizontal_scale:
        case WidgetKind::vertical_scale: return slider;
        case WidgetKind::combo_box: return combo_box;
        case WidgetKind::activex: return activex;
        default: return none;
    }
}

std::optional<PixelSize> px_field_get_size(px_field_rec& field) {
    PixelSize size = field.array->size;
    if (!is_complete(size) && scr_object_flag_item_set(field.field())) {
        TextExtent extent{.field = &field, .size = size};
        if (px_send(PX_OP_TEXT_EXTENT, static_cast<int>(ExtentOf::field), extent) == px_ok) return extent.size;
    }
    if (is_complete(size)) return size;

    FieldCells cells = cells_of(field);
    if (px_send(PX_OP_FIELD_DEFAULT_SIZE, field.kind_code(), cells) != px_ok) return std::nullopt;
    for (const Axis axis : both_axes) {
        if (size[axis] == 0) size[axis] = cells.size[axis];
    }
    return size;
}

bool px_field_window_suppressed(const px_field_rec& field) {
    if (px_screen_is_hidden(*field.field().owner)) return false;
    if (px_container_is_readonly(field.field())) return true;
    const bool has_mark = field.kind == px_widget_kind::check_box || field.kind == px_widget_kind::radio_button;
    return has_mark && (px_field_display_text(field.element()).attribute & BLANK);
}

bool px_widget_has_scrollbar(const px_field_rec& record, Axis axis) {
    const field_rec& field = record.field();
    if (axis == Axis::vertical) return field.scroll && field.scroll->flags.has(ScrollFlag::inside_bar);
    return !px_field_is_wordwrap(field.first()) && field.shift && (field.shift->flags & shift_rec::inside_bar);
}

void px_occ_set_scroll(px_field_rec& field, int top, int count) {
    field.array->top = top;
    field.array->count = count;
    field.array->flags.set(ArrayFlag::range_known);
}

void px_occ_clear_scroll(px_field_rec& field) { field.array->flags.clear(ArrayFlag::range_known); }

void px_occ_scroll_to(px_field_rec& field, int top) {
    scroll_rec* scroll = field.field().scroll;
    if (!scroll) return scroll_windows(*field.array, top);
    for (const scroll_rec* member : scrl_ring(*scroll)) {
        if (px_array_rec* array = px_array_of(*member->field)) scroll_windows(*array, top);
    }
}

}  // namespace kov
