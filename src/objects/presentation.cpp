#include "objects/presentation.h"

#include <algorithm>
#include <span>
#include <string>

#include "objects/object.h"
#include "runtime/messages.h"

namespace kov {
namespace {

using enum PxSetting;

constexpr std::size_t flag_byte_count = 4;

constexpr PxSetting numeric_settings[] = {
    grid_width,
    grid_height,
    height,
    width,
    start_column,
    start_row,
    spacing,
    horizontal_anchor,
    vertical_anchor,
    window_width,
    window_height,
    end_row,
    end_column,
    min_horizontal_space,
    min_vertical_space,
    horizontal_region_margin,
    vertical_region_margin,
    min_width,
    min_height,
    max_width,
    max_height,
    grid_row_height,
};

constexpr PxSetting screen_layout_settings[] = {height, width, window_height, window_width, cell_height, cell_width};
constexpr PxSetting widget_layout_settings[] = {
    start_row, start_column, end_row,      end_column,  pixel_height, pixel_width,
    pixel_top, pixel_left,   pixel_bottom, pixel_right, text_extent,
};

constexpr std::uint8_t sub_code(PxSetting setting) { return static_cast<std::uint8_t>(setting); }
constexpr std::size_t byte_of(PxFlag flag) { return (static_cast<std::size_t>(flag) - first_px_flag) / 8; }
constexpr int bit_of(PxFlag flag) { return 1 << (static_cast<int>(flag) % 8); }

// Always four bytes, whatever a file held.
std::string stored_flags(const object_rec& object) {
    const auto item = scr_item_get_sub(object.items, ItemCode::presentation, sub_code(flag_bytes));
    std::string bytes(item ? item->data : std::string_view());
    bytes.resize(flag_byte_count);
    return bytes;
}

bool is_flag(PxFlag flag) { return byte_of(flag) < flag_byte_count; }

}  // namespace

std::string_view scr_px_flag_get(const object_rec& object, PxSetting setting) {
    const auto item = scr_item_get_sub(object.items, ItemCode::presentation, sub_code(setting));
    return item ? item->text() : std::string_view();
}

bool scr_px_flag_value(const object_rec& object, PxFlag flag) {
    return is_flag(flag) && (stored_flags(object)[byte_of(flag)] & bit_of(flag)) != 0;
}

bool scr_px_flag_set(object_rec& object, PxSetting setting, std::string_view text) {
    if (text.empty()) {
        scr_item_set_sub(object.items, ItemCode::presentation, sub_code(setting), std::nullopt);
        return true;
    }
    std::string value(text);
    if (std::ranges::count(numeric_settings, setting) != 0) {
        if (const auto at = value.find(rt_decimal_char()); at != std::string::npos) value[at] = '.';
    }
    return value == scr_px_flag_get(object, setting) ||
           object.items.set_sub_text(ItemCode::presentation, sub_code(setting), value);
}

bool scr_px_flag_set(object_rec& object, PxFlag flag, bool on) {
    // A file may hold flags of another length. They are not ours to guess at, nor to overwrite.
    const auto stored = scr_item_get_sub(object.items, ItemCode::presentation, sub_code(flag_bytes));
    if (!is_flag(flag) || (stored && stored->data.size() != flag_byte_count)) return false;
    if (scr_px_flag_value(object, flag) == on) return true;
    std::string bytes = stored_flags(object);
    bytes[byte_of(flag)] = static_cast<char>(bytes[byte_of(flag)] ^ bit_of(flag));
    if (bytes.find_first_not_of('\0') == std::string::npos) {
        scr_item_set_sub(object.items, ItemCode::presentation, sub_code(flag_bytes), std::nullopt);
    } else {
        return scr_item_set_sub(object.items, ItemCode::presentation, sub_code(flag_bytes), bytes);
    }
    return true;
}

bool scr_px_flag_pair_set(const object_rec& object) {
    return scr_px_flag_value(object, PxFlag::auto_horizontal_resize) ||
           scr_px_flag_value(object, PxFlag::auto_vertical_resize);
}

void scr_px_addin_cleanup(object_rec& object) {
    using Settings = std::span<const PxSetting>;
    const bool is_screen = object.kind == ObjectKind::screen;
    for (const PxSetting setting : is_screen ? Settings(screen_layout_settings) : Settings(widget_layout_settings)) {
        scr_px_flag_set(object, setting, {});
    }
}

bool scr_object_flag_item_set(const object_rec& object) {
    return (object.kind == ObjectKind::field || object.kind == ObjectKind::label) &&
           object.items.text(ItemCode::size_to_contents) == "1";
}

}  // namespace kov
