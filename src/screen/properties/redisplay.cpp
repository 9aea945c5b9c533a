#include "screen/properties/redisplay.h"

#include "objects/colors.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/display/marks.h"
#include "screen/objects/boxes.h"

namespace kov {

void obj_mark_dirty(object_rec& object) {
    if (!object.owner) return;
    if (auto* field = object_cast<field_rec>(&object)) {
        scr_mark_object_dirty(*field);
        for (element_rec& element : field->elements) scr_mark_field_changed(element);
    } else if (const auto* label = object_cast<label_rec>(&object)) {
        scr_mark_dirty(*label->owner, label->line, label->column, label->length());
    } else if (const auto* box = object_cast<box_rec>(&object)) {
        scr_box_redraw(*box);
    } else if (!display_hook) {
        object.owner->flags.set(ScreenFlag::redraw_all);
    }
}

void obj_show_anew(object_rec& object) {
    constexpr int create_again = 1;
    obj_mark_dirty(object);
    if (auto* field = object_cast<field_rec>(&object)) send_notice(PX_EV_ARRAY_RECREATE, 0, field);
    if (auto* label = object_cast<label_rec>(&object)) send_notice(PX_EV_LABEL_DESTROY, create_again, label);
    if (auto* box = object_cast<box_rec>(&object)) send_notice(PX_EV_WIDGET_DESTROY, create_again, box);
    if (auto* screen = object_cast<screen_rec>(&object)) send_notice(PX_EV_FORM_STYLE, 0, screen);
}

void obj_show_setting(object_rec& object, int setting) {
    if (auto* screen = object_cast<screen_rec>(&object)) {
        send_notice(PX_EV_SETTING, setting, screen);
    } else {
        send_notice(PX_EV_OBJECT_SETTING, setting, &object);
    }
}

void obj_colors_changing(object_rec& object) {
    auto* field = object_cast<field_rec>(&object);
    if (!field) return;
    for (element_rec& element : field->elements) {
        const auto old_attribute = static_cast<int>(obj_field_display_attr(element));
        send_notice(PX_EV_FIELD_DISPLAY_ATTR, 0, {.element = &element, .old_attribute = old_attribute});
    }
}

void obj_colors_changed(object_rec& object) {
    obj_mark_dirty(object);
    if (auto* label = object_cast<label_rec>(&object)) send_notice(PX_EV_LABEL_COLORS, 0, label);
    if (auto* box = object_cast<box_rec>(&object)) send_notice(PX_EV_WIDGET_CONTENTS, 0, box);
    if (auto* screen = object_cast<screen_rec>(&object)) send_notice(PX_EV_FORM_COLORS, 0, screen);
}

}  // namespace kov
