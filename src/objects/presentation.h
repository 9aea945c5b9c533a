// The settings of an object that only the presentation interface interprets. They are stored in its item list.
#pragma once

#include <cstdint>
#include <string_view>

namespace kov {

struct object_rec;

// Text settings. A measure is a number with an optional unit; pixel values are kept by the layout.
enum class PxSetting : std::uint8_t {
    flag_bytes = 1,  // holds the PxFlag bits
    icon = 3,
    font = 4,
    cursor = 7,
    grid_width = 9,
    grid_height = 10,
    popup_menu = 12,  // the widget memo's "title"
    height = 13,
    width = 14,
    start_column = 15,
    start_row = 16,
    spacing = 17,
    horizontal_anchor = 18,
    vertical_anchor = 19,
    field_box_style = 20,
    field_box_title = 21,
    field_box_margin_x = 22,
    field_box_margin_y = 23,
    window_width = 24,
    window_height = 25,
    active_picture = 28,
    armed_picture = 29,
    inactive_picture = 36,
    end_row = 37,
    end_column = 38,
    pixel_width = 39,
    pixel_height = 40,
    pixel_left = 41,
    pixel_top = 42,
    pixel_spacing = 43,
    cell_width = 44,
    cell_height = 45,
    pixel_bottom = 46,
    pixel_right = 47,
    min_horizontal_space = 48,
    min_vertical_space = 49,
    horizontal_region_margin = 50,
    vertical_region_margin = 51,
    horizontal_shrinking = 52,
    vertical_shrinking = 53,
    grid_rows = 54,     // 54, 55 and 58 are only announced, never stored
    grid_columns = 55,  // the grid's width
    grid_layout = 58,
    wallpaper = 59,
    min_width = 62,
    min_height = 63,
    max_width = 64,
    max_height = 65,
    tooltip = 66,  // only announced: see obj_tooltip_text
    trim_ends = 67,
    kept_image_width = 68,
    kept_image_height = 69,
    activex_class_id = 72,         // of an ActiveX control, with or without braces
    activex_properties = 74,       // an ActiveX control's stored properties, one item each; the "ax_" names reach these
    activex_more_properties = 73,  // stored properties that only the control's own loading reads
    activex_last_properties = 77,
    text_extent = 75,
    grid_row_height = 76,
};

enum class PxFlag : std::uint8_t {
    fixed_splitter = 129,  // its bars cannot be dragged
    no_close_item = 130,
    control_status_text = 131,  // an ActiveX control may set its widget's status text
    start_minimized = 132,
    start_maximized = 133,
    no_maximize = 134,
    no_property_bag = 135,
    no_minimize = 136,
    no_move = 137,
    topmost = 142,
    top_level = 143,  // a window of its own, outside the frame
    multiline_label = 144,
    no_horizontal_adjust = 145,
    no_vertical_adjust = 146,
    field_box = 147,
    owned_by_frame = 148,
    owner_drawn = 152,
    no_container = 153,  // a box that does not take its contents along in the layout
    tile_wallpaper = 156,
    auto_horizontal_resize = 157,
    auto_vertical_resize = 158,
    keep_image_size = 159,
};

inline constexpr int first_px_flag = 128;

// The setting's text, empty when unset; valid until the object's items change.
std::string_view scr_px_flag_get(const object_rec& object, PxSetting setting);
bool scr_px_flag_value(const object_rec& object, PxFlag flag);

// These store without announcing. An empty text removes the setting; numbers are stored with a decimal point
// whatever the decimal character. False when the text is too long.
bool scr_px_flag_set(object_rec& object, PxSetting setting, std::string_view text);
// False, changing nothing, for a flag beyond the last or when the stored flags are damaged.
bool scr_px_flag_set(object_rec& object, PxFlag flag, bool on);

// Whether the object follows its window's size in either direction.
bool scr_px_flag_pair_set(const object_rec& object);

// Removes the sizes and positions that a screen with the add-in byte must not keep.
void scr_px_addin_cleanup(object_rec& object);

// The grow-to-fit mark of fields and labels.
bool scr_object_flag_item_set(const object_rec& object);

}  // namespace kov
