// The presentation settings of one object, parsed. Every record of the interface keeps its object's.
#pragma once

#include <optional>
#include <string>

#include "px/geometry.h"
#include "px/settings/units.h"

namespace kov {

struct object_rec;

enum class LineStyle {
    none = 0,
    unknown = 10,
    standard = 11,
    etched_in = 12,
    etched_out = 13,
    single = 14,
    dash = 15,
    dot = 16,
    dash_dot = 17,
    dash_dot_dot = 18,
    in = 19,
    out = 20,
    double_line = 21,
    double_dash = 22,
    raised = 25,
    sunken = 26,
};

// Without regard to case.
LineStyle px_line_style_named(std::string_view name);

// What a container does about the room that its contents no longer need.
enum class Shrinking : char { prevent = 'P', decrease_size = 'D' };

struct px_widget_memo_rec {
    // Empty when unset.
    std::string font;  // with its alias resolved
    std::string title;
    std::string cursor;
    std::string picture;  // of a form: its icon
    std::string armed_picture;
    std::string inactive_picture;
    std::string wallpaper;

    PerAxis<Measure> size, start, end, grid_cell, window_size, min_size, max_size, min_space;
    PerAxis<Measure> region_margin{{0.5F, Unit::grid}, {0.5F, Unit::grid}};
    Measure spacing;
    Measure grid_row_height;
    PerAxis<float> anchor{0, 0.5F};  // 0 the leading edge, 1 the trailing one
    PerAxis<Shrinking> shrinking{Shrinking::decrease_size, Shrinking::decrease_size};

    // What the last layout left, in pixels of `pixel_cell`.
    PerAxis<std::optional<int>> pixel_size, pixel_start, pixel_end;
    std::optional<int> pixel_spacing;
    PixelSize pixel_cell{1, 1};

    PerAxis<bool> adjust{true, true};  // the layout may move it
    PerAxis<bool> auto_resize;
    bool multiline_label = false;
    bool no_container = false;
    bool tile_wallpaper = false;

    bool field_box = false;
    LineStyle field_box_style = LineStyle::none;
    std::string field_box_title;
    PerAxis<Measure> field_box_margin;
};

// Texts are colon-expanded on the object's screen.
px_widget_memo_rec px_read_memo(const object_rec& object);

}  // namespace kov
