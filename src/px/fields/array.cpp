#include "px/fields/array.h"

#include "fields/field_info.h"
#include "fields/reference.h"
#include "fields/selection_groups.h"
#include "objects/colors.h"
#include "px/fields/caret.h"
#include "px/fields/field_changes.h"
#include "px/fields/field_data.h"
#include "px/forms/sync.h"
#include "px/layout/object_geometry.h"
#include "px/layout/reposition.h"
#include "px/opcodes.h"
#include "px/settings/stored.h"
#include "px/widgets/chart.h"
#include "px/widgets/widget.h"

namespace kov {
namespace {

// A field that is of no widget type looks like what it does.
px_widget_kind kind_of_plain_element(const element_rec& element) {
    using enum px_widget_kind;
    const px_widget_kind no_window = px_screen_is_hidden(*element.field->owner) ? static_text : none;
    if (px_field_is_wordwrap(element)) return multiline_text;
    const bool menu = element.bits.has(ElementBit::menu);
    const bool enterable = px_field_can_enter(element, menu);
    if (menu) return enterable ? push_button : no_window;
    if (element.field->group) {
        if (ref_get_text(ref_from_element(element)).empty()) return no_window;
        if (fld_is_radio_member(element)) return radio_button;
        return fld_is_check_member(element) ? check_box : toggle_button;
    }
    if (enterable) return single_line_text;
    if (obj_field_display_attr(element) & BLANK) return no_window;
    return element.bits.protection().has(Protection::clearing) ? static_text : single_line_text;
}

void release_record(px_field_rec& record) {
    record.pending.reset();
    if (record.wdata) px_send(PX_OP_FIELD_FREE, 0, record);
    record.wdata.reset();
    record.kind = px_widget_kind::none;
}

void create_window(px_field_rec& record) {
    const px_widget_kind kind = record.array->kind;
    record.kind = kind == px_widget_kind::by_element ? kind_of_plain_element(record.element()) : kind;
    if (record.is_multi_occ() && record.index > 0) record.kind = px_widget_kind::none;
    if (record.kind == px_widget_kind::none) return;
    if (px_send(PX_OP_FIELD_CREATE, 0, record) != px_ok ||
        px_send(PX_OP_FIELD_OPEN, record.kind_code(), record) != px_ok) {
        return release_record(record);
    }
    if (!record.is_multi_occ()) return;
    if (const int top = fld_occurrence_of_element(record.element()) - 1) px_send(PX_OP_FIELD_SCROLL_TO, top, record);
    if (record.kind == px_widget_kind::list_box) px_array_send_marks(record, 1, px_field_occ_in_use(record.field()));
}

bool create_field_box(px_array_rec& array) {
    array.field_box = std::make_unique<px_field_box_rec>();
    px_field_box_rec& box = *array.field_box;
    box.owner = &array;
    box.style = array.memo.field_box_style;
    box.title = array.memo.field_box_title;
    for (const Axis axis : both_axes) {
        box.margins[axis] =
            px_size_to_pixels(*array.form, array.memo.field_box_margin[axis], axis, {&array}).value_or(0);
    }
    if (px_send(PX_OP_FIELD_BOX_CREATE, 0, box) != px_ok) array.field_box.reset();
    return array.field_box != nullptr;
}

int spacing_of(px_array_rec& array) {
    const field_rec& field = *array.field;
    if (field.element_count() < 2) return 0;
    const Axis axis = px_array_axis(field);
    if (const auto stored = px_size_to_pixels(*array.form, array.memo.spacing, axis, {&array})) return *stored;
    const int cells = axis == Axis::vertical ? field.elements[1].line - field.elements[0].line - 1
                                             : field.elements[1].column - field.elements[0].column - field.length;
    if (cells <= 0) return 0;
    return px_size_to_pixels(*array.form, {static_cast<float>(cells), Unit::characters}, axis, {&array}).value_or(0);
}

void compute_geometry(px_array_rec& array) {
    const field_rec& field = *array.field;
    const px_widget_memo_rec& memo = array.memo;
    px_form_rec& form = *array.form;
    array.cells = {field.first().column, field.first().line};
    for (const Axis axis : both_axes) {
        const std::optional<int> start = px_size_to_pixels(form, memo.start[axis], axis, {&array});
        if (start && !memo.pixel_start[axis]) array.flags.set(ArrayFlag::placed_by_setting);
        array.size[axis] = px_size_to_pixels(form, memo.size[axis], axis, {&array}).value_or(0);
        array.position[axis] = start.value_or(array.cells[axis] * form.cell[axis]);
        array.base.origin[axis] = memo.pixel_start[axis].value_or(array.position[axis]);
        array.base.size[axis] = memo.pixel_size[axis].value_or(array.size[axis]);
    }
    array.spacing = spacing_of(array);
    array.base_spacing = memo.pixel_spacing.value_or(array.spacing);
    const int shown_length = std::max<int>(field.length, 1);
    array.label_lines = memo.multiline_label ? (field.data_length() + shown_length - 1) / shown_length : 0;
}

int px_array_create(px_form_rec& form, field_rec& field, bool with_form) {
    if (px_array_of(field)) return px_ok;
    px_array_rec& array = attr_get_or_add<px_array_rec>(field);
    if (auto kept = form.remade_rows_held_back.extract(&field)) array.rows_held_back = kept.mapped();
    array.field = &field;
    array.form = &form;
    array.flags.set(ArrayFlag::shown, with_form);
    array.memo = px_read_memo(field);
    array.kind = px_array_kind(field);
    array.window_rows = px_field_occ_in_use(field);
    array.fields.resize(field.elements.size());
    for (int index = 0; px_field_rec & record : array.fields) {
        record.array = &array;
        record.index = index++;
    }
    // A tab card has no window, but the window system keeps its tab.
    if (field.widget_kind == WidgetKind::tab_card && px_send(PX_OP_FIELD_CREATE, 0, array.first()) == px_ok)
        px_send(PX_OP_FIELD_OPEN, array.first().kind_code(), array.first());
    if (array.kind == px_widget_kind::none) return px_ok;
    if (const int refusal = px_send(PX_OP_ARRAY_CREATE, 0, array)) {
        attr_remove<px_array_rec>(field);
        return refusal;
    }

    compute_geometry(array);
    for (px_field_rec& record : array.fields) create_window(record);
    if (array.memo.field_box) create_field_box(array);
    px_chart_field_changed(field);
    px_caret_request_update();
    px_widget_card_changed(field);
    return px_ok;
}

void px_array_destroy(field_rec& field, bool closing) {
    px_array_rec* array = px_array_of(field);
    if (!array) return;
    if (!closing) px_chart_field_changed(field);
    if (array->field_box) px_send(PX_OP_FIELD_BOX_FREE, closing, array->field_box.get());
    for (px_field_rec& record : array->fields) {
        if (record.kind != px_widget_kind::none) px_send(PX_OP_FIELD_CLOSE, closing, record);
        release_record(record);
    }
    if (array->kind != px_widget_kind::none) px_send(PX_OP_ARRAY_FREE, 0, array);
    attr_remove<px_array_rec>(field);
}

// The pixels that one row or one column of the field takes; 0 when that is unknown.
int pitch_of(px_array_rec& array, Axis axis) {
    px_field_rec& first = array.first();
    if (axis == Axis::horizontal)
        return px_size_to_pixels(*array.form, {1, Unit::characters}, axis, {&array}).value_or(0);
    if (first.is_multi_occ()) return px_send(PX_OP_FIELD_METRIC, first.kind_code(), first);
    const std::optional<PixelSize> size = px_field_window_size(first);
    return size ? size->height + array.spacing : 0;
}

}  // namespace

void px_form_create_fields(px_form_rec& form) {
    for (const element_rec* element : form.screen->elements) {
        if (element->is_first()) px_array_create(form, *element->field, true);
    }
}

bool px_form_flush_arrays(px_form_rec& form) {
    std::vector<field_rec*> fields;
    form.new_arrays.drain<field_rec>([&](field_rec& field) { fields.push_back(&field); });
    // In field order, as when the form was made: a grid takes its columns from left to right.
    std::sort(fields.begin(), fields.end(),
              [](const field_rec* a, const field_rec* b) { return a->number() < b->number(); });
    bool takes_room = false;
    for (field_rec* field : fields) {
        if (px_array_create(form, *field, false) != px_ok) continue;
        form.unshown_arrays.add(*field);
        takes_room |= !field->grid;
    }
    return takes_room;
}

void px_form_show_new_arrays(px_form_rec& form) {
    form.unshown_arrays.drain<field_rec>([](field_rec& field) {
        px_array_rec* array = px_array_of(field);
        if (!array) return;
        array->flags.set(ArrayFlag::shown);
        for (px_field_rec& record : array->windows()) {
            if (record.wdata) px_send(PX_OP_FIELD_SHOW_IF_ALLOWED, 0, record);
        }
    });
}

void px_form_destroy_fields(px_form_rec& form, bool closing) {
    for (const auto& field : form.screen->fields) px_array_destroy(*field, closing);
}

void px_array_refresh_memo(px_array_rec& array) {
    array.memo = px_read_memo(*array.field);
    compute_geometry(array);
}

void px_array_apply_setting(px_array_rec& array, PxSetting setting) {
    field_rec& field = *array.field;
    if (array.is_grid_column()) {
        array.memo = px_read_memo(field);
        if (setting == PxSetting::active_picture) px_field_note_everything(field);
        return;
    }
    px_array_refresh_memo(array);
    if (setting == PxSetting::width || setting == PxSetting::height) {
        px_field_note_geometry(field);
    } else if (setting == PxSetting::start_column || setting == PxSetting::start_row) {
        const Axis axis = setting == PxSetting::start_column ? Axis::horizontal : Axis::vertical;
        px_store_pixels(field, pixel_start_settings[axis], array.base.origin[axis] = array.position[axis]);
    } else if (setting == PxSetting::spacing) {
        px_store_pixels(field, PxSetting::pixel_spacing, array.base_spacing = array.spacing);
        px_array_align_spacing(field);
    } else if (px_is_resizing_setting(setting) || setting == as_setting(PxFlag::control_status_text)) {
        return;
    } else if (!px_is_layout_setting(setting)) {
        px_array_remove(true, field);
        return;
    }
    px_form_relayout(*array.form);
}

int px_array_queue(field_rec& field) { return px_form_queue_new(field, &px_form_rec::new_arrays); }

int px_array_remove(bool again, field_rec& field) {
    px_form_rec* form = px_form_of_object(&field);
    if (!form) return px_no_object;
    const px_array_rec* array = px_array_of(field);
    // Windows made again show the data as it is then, and what the old ones had still to show goes with them.
    if (again && array && px_unshown_text_hook) px_unshown_text_hook(field);
    px_form_keep_rows_held_back(*form, field, array ? &array->rows_held_back : nullptr, again);
    px_array_destroy(field, false);
    form->new_arrays.remove(field);
    form->unshown_arrays.remove(field);
    return again ? px_array_queue(field) : px_ok;
}

int px_array_fit(Axis axis, int count, field_rec& field) {
    px_array_rec* array = px_array_of(field);
    if (!array || array->first().kind == px_widget_kind::none) return count;
    const px_widget_kind kind = array->first().kind;
    if (axis == Axis::vertical && (kind == px_widget_kind::option_menu || kind == px_widget_kind::combo_box)) return 0;
    const int pitch = pitch_of(*array, axis);
    return pitch > 0 ? std::min(count, count * array->form->cell[axis] / pitch) : count;
}

bool px_array_occ_shown(px_array_rec& array, int occurrence) {
    if (array.is_grid_column()) {
        const int top = fld_occurrence_of_element(array.field->first()) - 1;
        // The window may show a part of one more row.
        if (occurrence >= top && occurrence <= top + array.field->element_count()) return true;
        // The grid's window may still show rows that the elements have scrolled away from, until it scrolls to
        // where they went: a row that changes meanwhile must be painted anew there.
        FieldRange range{&array.first()};
        return px_send(PX_OP_FIELD_VISIBLE_RANGE, 0, range) == px_ok && occurrence >= range.top &&
               occurrence < range.top + range.count;
    }
    if (!array.flags.has(ArrayFlag::range_known)) {
        px_occ_set_scroll(array.first(), -1, 0);
        px_send(PX_OP_FIELD_KEEP_SCROLL, array.first().kind_code(), array.first());
    }
    return array.top < 0 || (occurrence >= array.top && occurrence < array.top + array.count);
}

void px_array_send_marks(px_field_rec& list, int first, int last) {
    px_send(PX_OP_FIELD_UPDATE_BATCH, true, list);
    for (int occurrence = first; occurrence <= last; ++occurrence) {
        if (px_field_is_selected(list.element(), occurrence)) px_send(PX_OP_FIELD_SET_MARK, true, {&list, occurrence});
    }
    px_send(PX_OP_FIELD_UPDATE_BATCH, false, list);
}

}  // namespace kov
