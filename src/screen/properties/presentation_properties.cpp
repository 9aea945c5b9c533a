// The properties that are presentation settings. Their ids follow from the settings' numbers.
#include "menus/arrays/value_arrays.h"
#include "menus/menu/manager.h"
#include "runtime/display_hook.h"
#include "screen/properties/object_operations.h"
#include "screen/properties/redisplay.h"
#include "screen/properties/rows.h"

namespace kov::base_properties {
namespace {

constexpr int setting_id_base = 3072;

int get_setting(Request& request) {
    return answer(request, scr_px_flag_get(*request.object, argument_of<PxSetting>(request)));
}

int set_setting(Request& request) {
    if (!scr_px_flag_set(*request.object, argument_of<PxSetting>(request), request.value.text)) return PR_E_VALUE;
    obj_show_setting(*request.object, argument_of<int>(request));
    return 0;
}

int get_flag(Request& request) {
    return answer(request, scr_px_flag_value(*request.object, argument_of<PxFlag>(request)));
}

int set_flag(Request& request) {
    scr_px_flag_set(*request.object, argument_of<PxFlag>(request), request.value.integer != 0);
    obj_show_setting(*request.object, argument_of<int>(request));
    return 0;
}

constexpr PropRow setting_row(int property, PropHandler get = get_setting) {
    const int number = property - setting_id_base;
    if (number >= first_px_flag) return {property, yes_no, get_flag, set_flag, number};
    return {property, text, get, set_setting, number};
}

constexpr PropRow style_row(int property) {
    PropRow row = setting_row(property);
    row.set = then<set_flag, obj_show_anew>;
    return row;
}

void forget_popup_menu(object_rec& object) {
    if (auto* screen = object_cast<screen_rec>(&object)) menu_remove_screen_popup(*screen);
}

// Where an open window stands is for the window system to say.
int get_window_position(Request& request) {
    if (!display_hook) return get_setting(request);
    FormPositionText position{.screen = &screen_of(request), .text = {}};
    const int axis = request.property == PR_GUI_START_COLUMN ? form_position_column : 0;
    return send_notice(PX_EV_FORM_POS_TEXT, axis, position) < 0 ? PR_E_NO_WINDOW : answer(request, position.text);
}

int get_tooltip(Request& request) { return answer(request, obj_tooltip_text(*request.object, request.item)); }

int set_tooltip(Request& request) {
    auto* field = request.item != 0 ? object_cast<field_rec>(request.object) : nullptr;
    const int result =
        field ? accepted(attr_set_item_source_text(*field, PR_TOOLTIP_TEXT, request.item, request.value.text))
              : prop_item_set(request);
    if (result == 0) obj_show_setting(*request.object, PxSetting::tooltip);
    return result;
}

constexpr PropRow shared_rows[] = {
    setting_row(PR_GUI_HEIGHT),
    setting_row(PR_GUI_WIDTH),
    {PR_POPUP_MENU, text, get_setting, then<set_setting, forget_popup_menu>, with(PxSetting::popup_menu)},
    setting_row(PR_HORIZ_MIN_SIZE),
    setting_row(PR_VERT_MIN_SIZE),
    setting_row(PR_HORIZ_MAX_SIZE),
    setting_row(PR_VERT_MAX_SIZE),
    {PR_TOOLTIP_TEXT, text, get_tooltip, set_tooltip, with(ItemCode::tooltip), PropFlag::per_item},
};

constexpr PropRow region_rows[] = {
    setting_row(PR_MIN_HORIZ_SPACE),    setting_row(PR_MIN_VERT_SPACE),  setting_row(PR_HORIZ_REGION_MARGIN),
    setting_row(PR_VERT_REGION_MARGIN), setting_row(PR_HORIZ_SHRINKING), setting_row(PR_VERT_SHRINKING),
};

constexpr PropRow screen_rows[] = {
    setting_row(PR_GUI_START_COLUMN, get_window_position),
    setting_row(PR_GUI_START_ROW, get_window_position),
    setting_row(PR_ICON),
    setting_row(PR_POINTER),
    setting_row(PR_GRID_WIDTH),
    setting_row(PR_GRID_HEIGHT),
    setting_row(PR_WINDOW_WIDTH),
    setting_row(PR_WINDOW_HEIGHT),
    setting_row(PR_WALLPAPER_PIXMAP),
    setting_row(PR_TILE_WALLPAPER),
    style_row(PR_NO_CLOSE_ITEM),
    style_row(PR_START_MINIMIZED),
    style_row(PR_START_MAXIMIZED),
    style_row(PR_NO_MOVE),
    style_row(PR_TOPMOST),
    style_row(PR_TOP_LEVEL),
    style_row(PR_OWNED_BY_FRAME),
    style_row(PR_NO_MINIMIZE),
    style_row(PR_NO_MAXIMIZE),
};

constexpr PropRow widget_rows[] = {
    setting_row(PR_GUI_START_COLUMN),  setting_row(PR_GUI_START_ROW),    setting_row(PR_HORIZ_ANCHOR),
    setting_row(PR_VERTICAL_ANCHOR),   setting_row(PR_NO_HORIZ_ADJUST),  setting_row(PR_NO_VERT_ADJUST),
    setting_row(PR_AUTO_HORIZ_RESIZE), setting_row(PR_AUTO_VERT_RESIZE), setting_row(PR_ACTIVE_PIXMAP),
    setting_row(PR_KEEP_IMAGE_SIZE),
};

constexpr PropRow field_rows[] = {
    setting_row(PR_GUI_SPACING),         setting_row(PR_ARMED_PIXMAP),
    setting_row(PR_INACTIVE_PIXMAP),     setting_row(PR_FRAME),
    setting_row(PR_FRAME_STYLE),         setting_row(PR_FRAME_TITLE),
    setting_row(PR_FRAME_HORIZ_MARGIN),  setting_row(PR_FRAME_VERT_MARGIN),
    setting_row(PR_MULTILINE_LABEL),     setting_row(PR_OWNER_DRAWN),
    setting_row(PR_CONTROL_STATUS_TEXT), setting_row(PR_NO_PROPERTY_BAG),
};

constexpr PropRow box_rows[] = {
    setting_row(PR_GUI_END_ROW),     setting_row(PR_GUI_END_COLUMN), setting_row(PR_TRIM_ENDS),
    setting_row(PR_GRID_ROW_HEIGHT), setting_row(PR_NO_CONTAINER),
};

constexpr PropRow splitter_rows[] = {setting_row(PR_FIXED_SPLITTER)};

}  // namespace

void register_presentation_properties() {
    using enum ObjectKind;
    register_rows({screen, field, label, box}, shared_rows);
    register_rows({screen, box}, region_rows);
    register_rows({screen}, screen_rows);
    register_rows({field, label, box}, widget_rows);
    register_rows({field}, field_rows);
    register_rows({box}, box_rows);
    register_rows({splitter}, splitter_rows);
}

}  // namespace kov::base_properties
