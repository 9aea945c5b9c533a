#include "px/settings/stored.h"

#include "px/fields/array.h"
#include "px/forms/form_window.h"
#include "px/opcodes.h"
#include "px/widgets/label.h"
#include "px/widgets/widget.h"
#include "runtime/format.h"

namespace kov {
namespace {

void apply_field_setting(PxSetting setting, field_rec& field) {
    px_array_rec* array = px_array_of(field);
    if (!array) return;
    if (setting == PxSetting::start_column || setting == PxSetting::start_row || setting == PxSetting::spacing) {
        field.owner->flags.set(ScreenFlag::needs_regrid);
    }
    px_array_apply_setting(*array, setting);
}

}  // namespace

void px_store_pixels(object_rec& object, PxSetting setting, int pixels) {
    scr_px_flag_set(object, setting, std::to_string(pixels));
}

void px_store_grid_units(px_form_rec& form, object_rec& object, PxSetting setting, Axis axis, int pixels) {
    if (px_size_to_pixels(form, px_parse_size(scr_px_flag_get(object, setting)), axis) == pixels) return;
    scr_px_flag_set(object, setting, format_text("%.2f", static_cast<double>(pixels) / form.cell[axis]));
}

int px_apply_setting(PxSetting setting, object_rec& object) {
    if (setting == PxSetting::tooltip && px_send(PX_OP_TOOLTIP_ADD, 0, object) != px_not_applicable) return px_ok;

    if (object.kind == ObjectKind::screen) {
        if (px_form_rec* form = px_form_of_object(&object)) px_form_apply_setting(*form, setting);
    } else if (field_rec* field = object_cast<field_rec>(&object)) {
        apply_field_setting(setting, *field);
    } else if (const label_rec* label = object_cast<label_rec>(&object)) {
        if (px_label_rec* record = px_label_rec_of_object(*label)) px_label_apply_setting(*record, setting);
    } else if (const box_rec* box = object_cast<box_rec>(&object)) {
        if (px_widget_rec* record = px_widget_rec_of_object(*box)) px_widget_apply_setting(*record, setting);
    }
    return px_ok;
}

}  // namespace kov
