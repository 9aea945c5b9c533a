// The presentation settings that hold an object's geometry, and how the layout writes them.
#pragma once

#include "objects/presentation.h"
#include "px/geometry.h"

namespace kov {

struct px_form_rec;

// In grid units.
inline constexpr PerAxis<PxSetting> size_settings{PxSetting::width, PxSetting::height};
inline constexpr PerAxis<PxSetting> start_settings{PxSetting::start_column, PxSetting::start_row};
inline constexpr PerAxis<PxSetting> end_settings{PxSetting::end_column, PxSetting::end_row};
inline constexpr PerAxis<PxSetting> window_size_settings{PxSetting::window_width, PxSetting::window_height};
inline constexpr PerAxis<PxSetting> grid_cell_settings{PxSetting::grid_width, PxSetting::grid_height};

// In pixels. An end is the last pixel that belongs to the object.
inline constexpr PerAxis<PxSetting> pixel_size_settings{PxSetting::pixel_width, PxSetting::pixel_height};
inline constexpr PerAxis<PxSetting> pixel_start_settings{PxSetting::pixel_left, PxSetting::pixel_top};
inline constexpr PerAxis<PxSetting> pixel_end_settings{PxSetting::pixel_right, PxSetting::pixel_bottom};
inline constexpr PerAxis<PxSetting> pixel_cell_settings{PxSetting::cell_width, PxSetting::cell_height};
inline constexpr PerAxis<PxSetting> kept_image_settings{PxSetting::kept_image_width, PxSetting::kept_image_height};

// A change of a flag is announced under its number, like one of a text.
constexpr PxSetting as_setting(PxFlag flag) { return static_cast<PxSetting>(flag); }

// Read only when the user resizes the window.
constexpr bool px_is_resizing_setting(PxSetting setting) {
    return (setting >= PxSetting::min_width && setting <= PxSetting::max_height) ||
           setting == as_setting(PxFlag::auto_horizontal_resize) || setting == as_setting(PxFlag::auto_vertical_resize);
}

// Read only by the layout.
constexpr bool px_is_layout_setting(PxSetting setting) {
    return setting == PxSetting::horizontal_anchor || setting == PxSetting::vertical_anchor ||
           setting == as_setting(PxFlag::no_horizontal_adjust) || setting == as_setting(PxFlag::no_vertical_adjust) ||
           setting == as_setting(PxFlag::keep_image_size);
}

void px_store_pixels(object_rec& object, PxSetting setting, int pixels);
// Stores the pixels as grid units, unless the setting comes to as many already.
void px_store_grid_units(px_form_rec& form, object_rec& object, PxSetting setting, Axis axis, int pixels);

// Hands a setting that has changed to the object's record.
int px_apply_setting(PxSetting setting, object_rec& object);

}  // namespace kov
