#include "px/fields/field_updates.h"

#include "fields/field_info.h"
#include "px/fields/array.h"
#include "px/fields/caret.h"
#include "px/fields/field_changes.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "px/layout/object_geometry.h"
#include "px/opcodes.h"
#include "px/widgets/grid.h"
#include "screen/cursor/mnemonic.h"

namespace kov {
namespace {

int shown_occurrence(const px_field_rec& record, int occurrence) {
    return occurrence != 0 ? occurrence : fld_occurrence_of_element(record.element());
}

void send_text(px_field_rec& record, int occurrence, const PendingText& change) {
    const std::string text = px_field_text_copy(record.element(), occurrence);
    int first = change.first;
    int last = std::min(change.last, static_cast<int>(text.size()) - 1);
    if (change.before && change.before->size() == text.size()) {
        // A masked text can change outside the range that was written, and only the difference is wanted anyway.
        const auto same = [&](int at) { return (*change.before)[std::size_t(at)] == text[std::size_t(at)]; };
        for (first = 0, last = static_cast<int>(text.size()) - 1; first <= last && same(first);) ++first;
        while (last > first && same(last)) --last;
    }
    if (first > last) {
        // The window shows what it did, though the data may have changed (a password of the same length): those who
        // watch the field's data must still hear of it.
        if (px_unshown_text_hook) px_unshown_text_hook(record.field());
        return;
    }
    const bool is_tab = record.field().widget_kind == WidgetKind::tab_card;
    px_send(PX_OP_FIELD_SET_TEXT, is_tab ? resend_everything : record.kind_code(),
            {&record, text, first, last, shown_occurrence(record, occurrence)});
}

void send_whole_text(px_field_rec& record, int occurrence) {
    send_text(record, occurrence, {.last = px_field_get_length(record.element()) - 1});
}

void send_selection(px_field_rec& record, int occurrence, const PendingSelection& change) {
    const bool selected = px_field_is_selected(record.element(), occurrence);
    if (selected == change.before && !change.forced) return;
    px_send(PX_OP_FIELD_SET_MARK, selected, {&record, shown_occurrence(record, occurrence)});
}

void refresh_colors(px_field_rec& record) {
    if (px_field_colors_refresh(record)) px_send(PX_OP_FIELD_REFRESH, 0, record);
}

void send_attribute(px_field_rec& record, int occurrence, const PendingAttribute& change) {
    const DisplayAttribute now = px_field_display_text(record.element(), occurrence).attribute;
    const DisplayAttribute difference = now ^ change.before;
    if ((now | change.before) & BLANK) send_whole_text(record, occurrence);
    if (record.kind == px_widget_kind::list_box && (difference & REVERSE)) {
        send_selection(record, occurrence, {.forced = true});
    }
    if (!record.array->is_grid_column()) return refresh_colors(record);
    if (difference != 0 || change.had_own) px_send(PX_OP_FIELD_REFRESH, occurrence, record);
}

void send_attribute_of_all(px_field_rec& record, const PendingAttribute& change) {
    if ((record.element().file_attribute ^ change.before) & BLANK) {
        for (int occurrence = 1; occurrence <= record.array->window_rows; ++occurrence)
            send_whole_text(record, occurrence);
    }
    refresh_colors(record);
}

void send_occurrence_changes(px_field_rec& record, const PendingFieldChanges& changes) {
    if (changes.texts.empty() && changes.selections.empty() && changes.attributes.empty() &&
        !changes.attribute_of_all) {
        return;
    }
    if (record.is_multi_occ()) px_send(PX_OP_FIELD_UPDATE_BATCH, true, record);
    for (const auto& [occurrence, change] : changes.texts) send_text(record, occurrence, change);
    for (const auto& [occurrence, change] : changes.selections) send_selection(record, occurrence, change);
    for (const auto& [occurrence, change] : changes.attributes) send_attribute(record, occurrence, change);
    if (changes.attribute_of_all) send_attribute_of_all(record, *changes.attribute_of_all);
    if (record.is_multi_occ()) px_send(PX_OP_FIELD_UPDATE_BATCH, false, record);
}

void send_list_rows(px_field_rec& record, const EditScript::Edit& edit) {
    if (edit.deleted > 0) px_send(PX_OP_FIELD_INSERT_OCC, -edit.deleted, {&record, edit.position});
    if (edit.inserted == 0) return;
    const int last = edit.position + edit.inserted - 1;
    px_send(PX_OP_FIELD_INSERT_BATCH, true, record);
    for (int occurrence = edit.position; occurrence <= last; ++occurrence) {
        px_send(PX_OP_FIELD_INSERT_OCC, 1, {&record, occurrence, px_field_text_copy(record.element(), occurrence)});
    }
    px_send(PX_OP_FIELD_INSERT_BATCH, false, record);
    if (record.kind == px_widget_kind::list_box) px_array_send_marks(record, edit.position, last);
}

// The members of a grid all announce the same rows; its first column speaks for them.
void send_rows(px_field_rec& record) {
    if (!record.pending) return;
    const EditScript rows = std::exchange(record.pending->rows, {});
    px_widget_rec* grid = px_grid_rec_of_member(*record.array);
    for (const EditScript::Edit& edit : rows.edits()) {
        if (!record.array->is_grid_column()) {
            send_list_rows(record, edit);
        } else if (grid && px_grid_member_column(record.field()) == 0) {
            if (edit.deleted > 0) px_grid_insert_rows(*grid, edit.position, -edit.deleted);
            if (edit.inserted > 0) px_grid_insert_rows(*grid, edit.position, edit.inserted);
        }
    }
}

void send_wrapped_text(px_field_rec& record, const EditScript& script) {
    for (const EditScript::Edit& edit : script.edits()) {
        const std::string text = px_field_value_text(record.element(), edit.position, edit.inserted);
        px_send(PX_OP_FIELD_REPLACE_TEXT, 0, {&record, text, edit.position, edit.position + edit.deleted});
    }
}

void send_top(px_field_rec& record, int top) {
    if (px_widget_rec* grid = px_grid_rec_of_member(*record.array)) px_send(PX_OP_GRID_SCROLL_TO, top - 1, grid);
    FieldRange range{&record};
    if (px_send(PX_OP_FIELD_VISIBLE_RANGE, 0, range) != px_ok) return;
    const bool in_view = top > range.top && top - 1 + record.field().element_count() <= range.top + range.count;
    if (!in_view) px_send(PX_OP_FIELD_SCROLL_TO, top - 1, record);
}

void send_size(px_field_rec& window, int old_length) {
    const std::optional<PixelSize> wanted = px_field_get_size(window);
    const int length = window.field().length;
    if (wanted != px_field_window_size(window) || (window.array->is_grid_column() && length != old_length)) {
        px_send(PX_OP_FIELD_RESIZE, 0, {&window, length, window.array->size});
    }
}

// What was noted on the field's first record for each of its windows.
void send_field_changes(px_field_rec& window, const PendingFieldChanges& changes) {
    const int length = px_field_get_length(window.element());
    if (changes.length_before_resize) send_size(window, *changes.length_before_resize);
    if (changes.length_before && *changes.length_before != length) px_send(PX_OP_FIELD_UPDATE, length, window);
    if (changes.hidden_before && *changes.hidden_before != window.field().is_hidden()) {
        px_send(PX_OP_FIELD_SHOW, px_field_window_suppressed(window), window);
        px_send(PX_OP_CONTROL_ENABLE, px_field_is_active(window.element()), window);
    }
    if (changes.right_aligned) px_send(PX_OP_FIELD_ALIGN, *changes.right_aligned, window);
}

void send_element_changes(px_field_rec& record, const PendingFieldChanges& changes) {
    element_rec& element = record.element();
    px_field_rec& first = record.array->first();
    if (changes.shift_offset) {
        if (first.kind == px_widget_kind::list_box) px_send(PX_OP_FIELD_HPOS, *changes.shift_offset, first);
        px_caret_note_scrolled(first);
    }
    if (changes.active_before) {
        px_send(PX_OP_WIDGET_DEFAULT_LOOK, px_field_is_default(element), record);
        const bool active = px_field_is_active(element);
        if (active != *changes.active_before) px_send(PX_OP_CONTROL_ENABLE, active, record);
    }
    if (changes.horizontal_bar) px_send(PX_OP_FIELD_RESERVED_416, *changes.horizontal_bar, record);
    if (changes.vertical_bar) px_send(PX_OP_FIELD_RESERVED_417, *changes.vertical_bar, record);
    if (changes.mnemonic) {
        px_send(PX_OP_FIELD_SET_LABEL, scr_field_text_offset(element, px_field_text_copy(element)), record);
    }
    if (changes.look) px_send(PX_OP_FIELD_UPDATE2, 1, record);
    if (changes.colors) px_send(PX_OP_FIELD_REFRESH, 0, record);
    if (changes.title) px_send(PX_OP_GRID_TITLE, 0, record);
    if (changes.everything) px_send(PX_OP_FIELD_SET_TEXT, resend_everything, {&record});
}

void send_changes(px_field_rec& record) {
    const std::unique_ptr<PendingFieldChanges> changes = std::move(record.pending);
    if (!changes) return;
    if (record.index == 0) {
        for (px_field_rec& window : record.array->windows()) {
            if (window.wdata) send_field_changes(window, *changes);
        }
    }
    send_element_changes(record, *changes);
    send_wrapped_text(record, changes->wrapped_text);
    send_occurrence_changes(record, *changes);
    if (changes->top_occurrence) send_top(record, *changes->top_occurrence);
}

}  // namespace

void px_field_apply_changes(px_form_rec& form) {
    if (form.has(FormFlag::applying_changes)) return;
    form.flags.set(FormFlag::applying_changes);
    while (!form.changed_arrays.empty()) {
        std::vector<px_array_rec*> arrays;
        form.changed_arrays.drain<field_rec>([&](field_rec& field) {
            if (px_array_rec* array = px_array_of(field)) arrays.push_back(array);
        });
        // Rows first: all else is noted in terms of the rows as they are in the end.
        for (px_array_rec* array : arrays) send_rows(array->first());
        for (px_array_rec* array : arrays) {
            for (px_field_rec& record : array->fields) send_changes(record);
        }
    }
    form.flags.clear(FormFlag::applying_changes);
}

}  // namespace kov
