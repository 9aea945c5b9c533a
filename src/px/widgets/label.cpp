#include "px/widgets/label.h"

#include "fields/text_edits.h"
#include "px/forms/sync.h"
#include "px/settings/stored.h"
#include "px/setup.h"
#include "px/widgets/widget.h"

namespace kov {
namespace {

void compute_geometry(px_label_rec& record) {
    px_form_rec& form = *record.form;
    const px_widget_memo_rec& memo = record.memo;
    record.cells = {record.label->column, record.label->line};
    for (const Axis axis : both_axes) {
        const auto pixels = [&](Measure measure) { return px_size_to_pixels(form, measure, axis, {.label = &record}); };
        record.size[axis] = pixels(memo.size[axis]).value_or(0);
        record.position[axis] = pixels(memo.start[axis]).value_or(record.cells[axis] * form.cell[axis]);
        record.base.origin[axis] = memo.pixel_start[axis].value_or(record.position[axis]);
        record.base.size[axis] = memo.pixel_size[axis].value_or(record.size[axis]);
        record.base_sized[axis] = memo.pixel_size[axis] || record.size[axis] != 0;
    }
}

int px_label_create(px_form_rec& form, label_rec& label) {
    if (px_label_rec_of_object(label)) return px_ok;
    px_label_rec& record = attr_get_or_add<px_label_rec>(label);
    record.label = &label;
    record.form = &form;
    record.memo = px_read_memo(label);
    if (const int refusal = px_send(PX_OP_LABEL_CREATE_RECORD, 0, record)) return refusal;
    compute_geometry(record);
    const int result = px_send(PX_OP_LABEL_CREATE, 0, record);
    px_widget_card_changed(label);
    return result;
}

void px_label_destroy(label_rec& label, bool closing) {
    px_label_rec* record = px_label_rec_of_object(label);
    if (!record) return;
    px_send(PX_OP_LABEL_DESTROY, closing, record);
    px_send(PX_OP_LABEL_FREE, closing, record);
    attr_remove<px_label_rec>(label);
}

// A background rectangle belongs to the character display.
bool is_shown(const label_rec& label) { return label.origin != LabelOrigin::background; }

}  // namespace

std::string px_label_text(const label_rec& label) { return fld_translate_chars(label.text); }

PixelSize px_label_get_size(px_label_rec& label) {
    TextExtent extent{.label = &label, .size = label.size};
    const bool incomplete = label.size.width == 0 || label.size.height == 0;
    const bool measured = incomplete && scr_object_flag_item_set(*label.label) &&
                          px_send(PX_OP_TEXT_EXTENT, static_cast<int>(ExtentOf::label), extent) == px_ok;
    return measured ? extent.size : label.size;
}

void px_form_create_labels(px_form_rec& form) {
    for (const auto& label : form.screen->labels) {
        if (is_shown(*label)) px_label_create(form, *label);
    }
}

bool px_form_flush_labels(px_form_rec& form) {
    bool made = false;
    form.new_labels.drain<label_rec>(
        [&](label_rec& label) { made |= is_shown(label) && px_label_create(form, label) == px_ok; });
    return made;
}

void px_form_apply_labels(px_form_rec& form) {
    form.changed_labels.drain<label_rec>([](label_rec& label) {
        px_label_rec* record = px_label_rec_of_object(label);
        if (!record) return;
        // The window system takes new colours or a new text, but not both at once.
        const Flags<LabelChange> changes = record->changes;
        for (const Flags<LabelChange> part : {changes & LabelChange::colors, changes.without(LabelChange::colors)}) {
            record->changes = part;
            if (!part.empty()) px_send(PX_OP_LABEL_REFRESH, 0, record);
        }
        record->changes = {};
    });
}

void px_form_destroy_labels(px_form_rec& form, bool closing) {
    for (const auto& label : form.screen->labels) px_label_destroy(*label, closing);
}

int px_label_queue(label_rec& label) { return px_form_queue_new(label, &px_form_rec::new_labels); }

int px_label_remove(bool again, label_rec& label) {
    px_form_rec* form = px_form_of_object(&label);
    if (!form) return px_no_object;
    px_label_destroy(label, false);
    form->new_labels.remove(label);
    form->changed_labels.remove(label);
    return again ? px_label_queue(label) : px_ok;
}

int px_label_post_change(label_rec& label, Flags<LabelChange> changes) {
    px_label_rec* record = px_label_rec_of_object(label);
    if (!record) return px_form_of_object(&label) ? px_ok : px_no_object;
    if (changes == LabelChange::colors && !px_label_colors_refresh(*record)) return px_ok;
    record->changes.set(changes);
    record->form->changed_labels.add(label);
    px_form_changed(*record->form);
    if (changes.has(LabelChange::size)) px_form_relayout(*record->form);
    return px_ok;
}

void px_label_refresh_memo(px_label_rec& label) {
    label.memo = px_read_memo(*label.label);
    compute_geometry(label);
}

void px_label_apply_setting(px_label_rec& record, PxSetting setting) {
    label_rec& label = *record.label;
    const bool size = setting == size_settings[Axis::horizontal] || setting == size_settings[Axis::vertical];
    // A new size is measured when the label is refreshed; the layout hears of it only when the label grew.
    size ? px_form_changed(*record.form) : px_form_relayout(*record.form);
    px_label_refresh_memo(record);
    for (const Axis axis : both_axes) {
        if (setting == start_settings[axis]) {
            return px_store_pixels(label, pixel_start_settings[axis], record.base.origin[axis] = record.position[axis]);
        }
        if (setting != size_settings[axis]) continue;
        if (record.size[axis] != 0) {
            px_store_pixels(label, pixel_size_settings[axis], record.base.size[axis] = record.size[axis]);
            record.changes.set({LabelChange::text, LabelChange::size});
            record.form->changed_labels.add(label);
            return;
        }
        scr_px_flag_set(label, pixel_size_settings[axis], {});
    }
    if (!px_is_layout_setting(setting)) px_label_remove(true, label);
}

}  // namespace kov
