#include "px/fields/field_changes.h"

#include "fields/field_info.h"
#include "menus/arrays/scroll_rec.h"
#include "px/fields/array.h"
#include "px/fields/caret.h"
#include "px/fields/field_data.h"
#include "px/forms/sync.h"
#include "px/opcodes.h"
#include "px/widgets/chart.h"
#include "px/widgets/grid.h"
#include "screen/help/zoom.h"

namespace kov {
namespace {

bool in_scroll_batch = false;
bool in_count_batch = false;

bool rows_are_moving() { return in_scroll_batch || in_count_batch; }

PendingFieldChanges& pending(px_field_rec& record) {
    if (!record.pending) {
        record.pending = std::make_unique<PendingFieldChanges>();
        record.form().changed_arrays.add(record.field());
        px_form_changed(record.form());
    }
    return *record.pending;
}

// Lets `note` record something for an element, or for the field's first.
template <typename Note>
int with_record(const element_rec& element, Note note) {
    px_field_rec* record = px_field_rec_of_field(&element);
    if (!record) return px_no_object;
    note(pending(*record));
    return px_ok;
}

template <typename Value>
void keep_first(std::optional<Value>& slot, Value value) {
    if (!slot) slot = value;
}

// A tab card has no window of its own: its text is that of a tab.
bool is_tab(const px_field_rec& record) { return record.field().widget_kind == WidgetKind::tab_card; }

// The record whose window shows the element; `result` says why when there is none.
px_field_rec* window_record(const element_rec& element, int& result) {
    px_field_rec* record = px_field_rec_of_field(&element);
    result = px_no_object;
    if (!record) return nullptr;
    px_field_rec& first = record->array->first();
    result = first.wdata || is_tab(first) ? px_ok : px_window_not_made;
    if (first.is_multi_occ()) record = &first;
    return result == px_ok && (record->wdata || is_tab(*record)) ? record : nullptr;
}

// Inserted rows are sent whole.
bool is_new_row(const px_field_rec& record, int occurrence) {
    return record.pending && record.pending->rows.is_inserted(occurrence);
}

bool needs_row(px_field_rec& record, int occurrence) {
    return occurrence <= record.array->window_rows && !is_new_row(record, occurrence) &&
           px_array_occ_shown(*record.array, occurrence - 1);
}

void note_text(px_field_rec& record, int occurrence, int first, int last, bool forced) {
    const element_rec& element = record.element();
    if (first < 0 || last < 0) {
        first = 0;
        last = px_field_get_length(element) - 1;
    }
    const auto [entry, is_new] = pending(record).texts.try_emplace(occurrence, PendingText{{}, first, last});
    PendingText& text = entry->second;
    text.first = std::min(text.first, first);
    text.last = std::max(text.last, last);
    if (forced) {
        text.before.reset();
    } else if (is_new) {
        text.before = px_field_text_copy(element, occurrence);
    }
}

int note_text_in_window(int occurrence, const TextChange& change) {
    const element_rec& element = *change.element;
    int result = px_ok;
    px_field_rec* record = window_record(element, result);
    if (!record) return result;
    if (!record->is_multi_occ()) {
        if (occurrence == 0) note_text(*record, 0, change.from, change.to, false);
    } else if (occurrence != 0) {
        if (in_scroll_batch || scrl_occurrence_to_row(occurrence, element) != 0) return px_ok;
        // A zoom window may hold a newer text than the item does.
        const bool zoomed = element.field->owner->has(ScreenFlag::zoom_open);
        if (needs_row(*record, occurrence)) note_text(*record, occurrence, change.from, change.to, zoomed);
    } else if (!rows_are_moving()) {
        occurrence = fld_occurrence_of_element(element);
        if (needs_row(*record, occurrence)) note_text(*record, occurrence, change.from, change.to, false);
    }
    return px_ok;
}

template <typename Value>
void move_rows(std::map<int, Value>& rows, int position, int deleted, int inserted) {
    rows.erase(rows.lower_bound(position), rows.lower_bound(position + deleted));
    std::map<int, Value> moved;
    for (auto row = rows.lower_bound(position); row != rows.end();) {
        auto node = rows.extract(row++);
        node.key() += inserted - deleted;
        moved.insert(moved.end(), std::move(node));
    }
    rows.merge(moved);
}

void replace_rows(px_field_rec& record, int position, int deleted, int inserted) {
    if (deleted == 0 && inserted == 0) return;
    PendingFieldChanges& changes = pending(record);
    changes.rows.replace(position, deleted, inserted);
    move_rows(changes.texts, position, deleted, inserted);
    move_rows(changes.selections, position, deleted, inserted);
    move_rows(changes.attributes, position, deleted, inserted);
    record.array->window_rows += inserted - deleted;
}

px_field_rec* row_window(const element_rec& element, int& result) {
    px_field_rec* record = window_record(element, result);
    return record && record->is_multi_occ() && !px_field_is_wordwrap(element) ? record : nullptr;
}

}  // namespace

void px_field_scroll_batch(bool on) { in_scroll_batch = on; }
void px_field_count_batch(bool on) { in_count_batch = on; }

int px_field_note_text(int occurrence, const TextChange& change) {
    element_rec& element = *change.element;
    if (!px_field_rec_of_field(&element) || px_field_is_wordwrap(element)) return px_no_object;
    px_chart_field_changed(*element.field);
    if (occurrence != 0 && px_unshown_text_hook) px_unshown_text_hook(*element.field);
    field_rec& zoomed = fld_mirror_field(*element.field);
    if (&zoomed != element.field) {
        const int shown = occurrence != 0 ? occurrence : fld_occurrence_of_element(element);
        note_text_in_window(shown, {&zoomed.first(), change.from, change.to});
    }
    px_caret_note_text(element);
    return note_text_in_window(occurrence, change);
}

int px_field_note_wrapped_text(const WrapTextChange& change) {
    if (change.start == change.end && change.inserted == 0) return px_ok;
    int result = px_ok;
    px_field_rec* record = window_record(*change.element, result);
    if (!record || !record->is_multi_occ()) return result;
    pending(*record).wrapped_text.replace(change.start, change.end - change.start, change.inserted);
    px_chart_field_changed(record->field());
    return px_ok;
}

int px_field_note_count(int count, element_rec& element) {
    int result = px_ok;
    px_chart_field_changed(*element.field);
    if (px_field_rec* record = row_window(element, result)) {
        const int rows = record->array->window_rows;
        replace_rows(*record, std::min(count, rows) + 1, std::max(rows - count, 0), std::max(count - rows, 0));
    }
    return result;
}

// The window keeps its number of rows: as many leave or enter at its end.
int px_field_note_rows(int count, const ElementValue& where) {
    int result = px_ok;
    px_chart_field_changed(*where.element->field);
    px_field_rec* record = row_window(*where.element, result);
    if (!record) return result;
    const int rows = record->array->window_rows;
    const int moved = std::clamp(std::abs(count), 0, std::max(rows - where.value + 1, 0));
    if (count > 0) {
        replace_rows(*record, rows - moved + 1, moved, 0);
        replace_rows(*record, where.value, 0, moved);
    } else {
        replace_rows(*record, where.value, moved, 0);
        replace_rows(*record, rows - moved + 1, 0, moved);
    }
    return px_ok;
}

int px_field_note_selection(const StateChange& change) {
    int result = px_ok;
    px_field_rec* record = window_record(*change.element, result);
    if (!record) return result;
    int occurrence = 0;
    if (record->is_multi_occ()) {
        occurrence = change.occurrence != 0 ? change.occurrence : fld_occurrence_of_element(*change.element);
        const bool wanted = record->array->is_grid_column() || needs_row(*record, occurrence);
        if (rows_are_moving() || !wanted) return px_ok;
    } else if (change.occurrence != 0) {
        record = px_field_rec_of_field(fld_shown_element(record->field(), change.occurrence));
        if (!record) return px_ok;
    }
    pending(*record).selections.try_emplace(occurrence, PendingSelection{change.was_set});
    return px_ok;
}

int px_field_note_attribute(int occurrence, const AttributeChange& change) {
    const element_rec& element = *change.element;
    int result = px_ok;
    px_field_rec* record = window_record(element, result);
    if (!record) return result;
    const PendingAttribute before{static_cast<DisplayAttribute>(change.old_attribute), element.own_attribute != 0};
    if (!record->is_multi_occ()) {
        if (occurrence != 0) record = px_field_rec_of_field(fld_shown_element(record->field(), occurrence));
        if (record) pending(*record).attributes.try_emplace(0, before);
    } else if (rows_are_moving()) {
        return px_ok;
    } else if (!change.occurrence_only && element.is_first()) {
        keep_first(pending(*record).attribute_of_all, before);
    } else if (change.occurrence_only || record->array->is_grid_column()) {
        if (occurrence == 0) occurrence = fld_occurrence_of_element(element);
        if (needs_row(*record, occurrence)) pending(*record).attributes.try_emplace(occurrence, before);
    }
    return px_ok;
}

int px_field_note_state(element_rec& element) {
    return with_record(element, [&](auto& changes) { keep_first(changes.active_before, px_field_is_active(element)); });
}

int px_field_note_offset(const ElementValue& change) {
    return with_record(*change.element, [&](auto& changes) { changes.shift_offset = change.value; });
}

int px_field_note_top(const ElementValue& change) {
    int result = px_ok;
    px_field_rec* record = window_record(*change.element, result);
    if (!record || !record->is_multi_occ()) return result;
    if (record->array->is_grid_column() && px_grid_member_column(record->field()) != 0) return px_ok;
    pending(*record).top_occurrence = change.value;
    px_caret_note_scrolled(*record);
    return px_ok;
}

int px_field_note_mnemonic(element_rec& element) {
    return with_record(element, [](auto& changes) { changes.mnemonic = true; });
}

int px_field_note_look(element_rec& element) {
    if (px_unshown_text_hook && element.field) px_unshown_text_hook(*element.field);
    return with_record(element, [](auto& changes) { changes.look = true; });
}

int px_field_note_geometry(field_rec& field) {
    if (px_form_rec* form = px_form_of_object(&field)) px_form_relayout(*form);
    return with_record(field.first(),
                       [&](auto& changes) { keep_first<int>(changes.length_before_resize, field.length); });
}

int px_field_note_length(int old_length, field_rec& field) {
    px_field_note_geometry(field);
    if (field.widget_kind == WidgetKind::horizontal_scale || field.widget_kind == WidgetKind::vertical_scale)
        return px_ok;
    return with_record(field.first(), [&](auto& changes) {
        changes.length_before_resize = old_length;
        keep_first(changes.length_before, old_length);
    });
}

int px_field_note_scroll_bar(Axis axis, bool on, field_rec& field) {
    px_array_rec* array = px_array_of(field);
    if (!array) return px_no_object;
    if (px_send(PX_OP_FIELD_RESERVED_41C, array->first().kind_code()) == 0) return px_array_remove(true, field);
    PendingFieldChanges& changes = pending(array->first());
    (axis == Axis::horizontal ? changes.horizontal_bar : changes.vertical_bar) = on;
    return px_ok;
}

int px_field_note_hidden(bool was_hidden, field_rec& field) {
    return with_record(field.first(), [&](auto& changes) { keep_first(changes.hidden_before, was_hidden); });
}

int px_field_note_alignment(bool right, field_rec& field) {
    return with_record(field.first(), [&](auto& changes) { changes.right_aligned = right; });
}

int px_field_note_title(field_rec& field) {
    return with_record(field.first(), [](auto& changes) { changes.title = true; });
}

int px_field_note_everything(field_rec& field) {
    return with_record(field.first(), [](auto& changes) { changes.everything = true; });
}

void px_field_colors_changed(field_rec& field) {
    px_array_rec* array = px_array_of(field);
    if (!array) return;
    for (px_field_rec& record : array->windows()) {
        if (px_field_colors_refresh(record)) pending(record).colors = true;
    }
}

void px_field_force_text(px_field_rec& field, int occurrence) {
    px_field_rec& first = field.array->first();
    if (!first.is_multi_occ()) return note_text(field, 0, -1, -1, true);
    note_text(first, occurrence != 0 ? occurrence : fld_occurrence_of_element(field.element()), -1, -1, true);
}

void px_field_force_select(px_field_rec& field, int occurrence) {
    px_field_rec& first = field.array->first();
    if (first.is_multi_occ() && occurrence < 1) return;
    px_field_rec& record = first.is_multi_occ() ? first : field;
    pending(record).selections[first.is_multi_occ() ? occurrence : 0].forced = true;
}

}  // namespace kov
