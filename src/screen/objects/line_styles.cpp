#include "screen/objects/line_styles.h"

#include <cstddef>
#include <iterator>

#include "runtime/text.h"

namespace kov {
namespace {

// By code.
constexpr std::string_view style_names[] = {
    "Style 0",    "Style 1", "Style 2", "Style 3",   "Style 4",     "Style 5", "Style 6", "Style 7", "Style 8",
    "Style 9",    "None",    "Default", "Etched In", "Etched Out",  "Single",  "Dash",    "Dot",     "DashDot",
    "DashDotDot", "In",      "Out",     "Double",    "Double Dash", "",        "",        "Raised",  "Sunken"};
static_assert(std::size(style_names) == static_cast<std::size_t>(LineStyle::sunken) + 1);

}  // namespace

std::optional<LineStyle> scr_line_style_code(std::string_view name) {
    for (std::size_t code = 0; !name.empty() && code < std::size(style_names); ++code) {
        if (equals_caseless(name, style_names[code])) return static_cast<LineStyle>(code);
    }
    return std::nullopt;
}

std::string_view scr_line_style_name(LineStyle style) {
    const auto code = static_cast<std::size_t>(style);
    return code < std::size(style_names) ? style_names[code] : std::string_view();
}

}  // namespace kov
