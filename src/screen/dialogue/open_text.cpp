#include "screen/dialogue/open_text.h"

#include <algorithm>
#include <climits>

#include <kov/screens.h>

#include "fields/scanning.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/text.h"
#include "screen/display/display.h"
#include "screen/windows/open_options.h"

namespace kov {
namespace {

constexpr size_t position_count = 6;

std::vector<PositionValue> take_positions(std::string_view& text) {
    text = rt_skip_blanks(text);
    std::vector<PositionValue> positions = ref_scan_position_list(text, position_count);
    text = rt_skip_blanks(text);
    return positions;
}

// From 0. A signed value counts from the current screen's origin.
int resolve_coordinate(PositionValue position, int origin, int display_extent) {
    const int value = std::min(position.value, max_screen_size);
    if (position.direction == 0) return std::max(value - 1, 0);
    return std::clamp(value * position.direction + origin, 0, display_hook ? INT_MAX : display_extent - 1);
}

int resolve_extent(PositionValue position) {
    return position.direction < 0 ? 0 : std::min(position.value, max_screen_size);
}

// Nothing unless both the line and the column are given.
std::optional<Viewport> resolve_geometry(std::vector<PositionValue> positions) {
    if (positions.size() < 2) return std::nullopt;
    positions.resize(position_count);
    const int line_origin = current_screen ? current_screen->display_line_offset : 0;
    const int column_origin = current_screen ? current_screen->display_column_offset : 0;
    return Viewport{.line = resolve_coordinate(positions[0], line_origin, display_state.usable_lines),
                    .column = resolve_coordinate(positions[1], column_origin, display_state.columns),
                    .lines = resolve_extent(positions[2]),
                    .columns = resolve_extent(positions[3]),
                    .line_offset = resolve_extent(positions[4]),
                    .column_offset = resolve_extent(positions[5])};
}

int open_screen(const std::string& name, OpenAs mode, const std::optional<Viewport>& geometry) {
    if (mode == OpenAs::base_form) return sm_r_form(name.c_str());
    return geometry ? sm_r_window(name.c_str(), geometry->line, geometry->column) : sm_r_at_cur(name.c_str());
}

}  // namespace

std::string_view win_open_text_name(std::string_view open_text) {
    take_positions(open_text);
    return trim_trailing(open_text);
}

int win_open_from_text(std::string_view open_text, OpenAs mode) {
    const std::optional<Viewport> geometry = resolve_geometry(take_positions(open_text));
    const std::string name(trim_trailing(open_text));
    if (name.empty()) return -1;

    if (geometry) win_open_options.geometry = geometry;
    const int result = open_screen(name, mode, geometry);
    if (result != 0) {
        win_open_options.sibling = false;
        win_open_options.geometry.reset();
    }
    return result;
}

}  // namespace kov
