// The names of the styles in which boxes and lines are drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kov {

// The values below `none` are the box sets of the character display, "Style 0" to "Style 9"; the others are a window
// system's.
enum class LineStyle : std::uint8_t {
    first_character_style = 0,
    plain_character_style = 1,
    none = 10,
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

// Case does not count.
std::optional<LineStyle> scr_line_style_code(std::string_view name);
// Empty for a code without a name.
std::string_view scr_line_style_name(LineStyle style);

}  // namespace kov
