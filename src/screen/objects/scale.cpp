#include "screen/objects/scale.h"

#include <algorithm>
#include <cstdlib>

#include <kov/fields.h>

#include "fields/field_info.h"
#include "fields/globals.h"
#include "objects/screen.h"
#include "runtime/bytes.h"
#include "runtime/display_hook.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "screen/display/marks.h"

namespace kov {
namespace {

constexpr std::size_t scale_item_size = 10;
constexpr int default_maximum = 100;
// The two ends, and the cells of the minimum and the maximum.
constexpr int fixed_track_cells = 4;
constexpr int editing_without_running = 0x8;  // in the editor's test mode

int valid_precision(int precision) { return std::clamp(precision, 0, max_scale_precision); }

int32_t saturated(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, -max_scale_value, max_scale_value));
}

int64_t power_of_ten(int exponent) { return exponent == 0 ? 1 : 10 * power_of_ten(exponent - 1); }

bool is_vertical(const field_rec& field) { return field.widget_kind == WidgetKind::vertical_scale; }

int track_length(field_rec& field) { return is_vertical(field) ? scr_widget_scale_flag(field) : field.length; }

int32_t within_range(field_rec& field, int64_t value) {
    return static_cast<int32_t>(
        std::max<int64_t>(std::min<int64_t>(value, scr_scale_maximum(field)), scr_scale_minimum(field)));
}

// Counted from the minimum's end of the track.
int thumb_cell(int64_t value, int64_t minimum, int64_t maximum, int track) {
    if (value == minimum) return 1;
    if (value == maximum) return track - 2;
    const int64_t between = (value - (minimum + 1)) * (track - fixed_track_cells) / (maximum - minimum - 1);
    return static_cast<int>(std::min<int64_t>(between + 2, track - 3));
}

}  // namespace

ScaleItem scr_widget_scale_item(field_rec& field) {
    const std::optional<item_rec> stored = scr_item_scan(field.items, ItemCode::scale);
    if (!stored) return {.height = is_vertical(field) ? 1 : 0};

    ByteReader reader(stored->data);
    ScaleItem item{{reader.u32(), reader.u32()}, valid_precision(reader.u8()), reader.u8()};
    if (stored->data.size() <= scale_item_size || field.owner->has(ScreenFlag::display_only) ||
        (editor_test_mode & editing_without_running)) {
        return item;
    }
    item.precision = valid_precision(leading_integer(stored->text(scale_item_size)));
    scr_widget_set_scale_item(field, item);
    scr_widget_apply_scale(field);
    field.changes.set(FieldChange::all_elements);
    scr_list_for_redisplay(field);
    return item;
}

void scr_widget_set_scale_item(field_rec& field, const ScaleItem& item) {
    std::string data;
    for (const uint32_t word : item.words) append_u32(data, word);
    append_u8(data, valid_precision(item.precision));
    append_u8(data, item.height);
    scr_item_set(field.items, ItemCode::scale, data);
}

int scr_widget_scale_precision(field_rec& field) { return scr_widget_scale_item(field).precision; }

int scr_widget_scale_flag(field_rec& field) {
    return is_vertical(field) ? std::max(scr_widget_scale_item(field).height, 1) : 1;
}

int32_t scr_scale_minimum(field_rec& field) {
    const int precision = scr_widget_scale_precision(field);
    return scr_scale_text_to_value(field.items.text(ItemCode::minimum), precision);
}

int32_t scr_scale_maximum(field_rec& field) {
    const int precision = scr_widget_scale_precision(field);
    if (!field.items.has(ItemCode::maximum)) return saturated(default_maximum * power_of_ten(precision));
    return scr_scale_text_to_value(field.items.text(ItemCode::maximum), precision);
}

int32_t scr_scale_step(field_rec& field) {
    // A range from the lowest to the highest value is twice what 32 bits hold.
    const int64_t range = int64_t{scr_scale_maximum(field)} - scr_scale_minimum(field);
    const int track = track_length(field);
    if (track <= fixed_track_cells) return saturated(range);
    return saturated(std::max<int64_t>((range - 1) / (track - fixed_track_cells), 1));
}

int scr_scale_value_width(field_rec& field) {
    const int precision = scr_widget_scale_precision(field);
    return static_cast<int>(std::max(scr_scale_value_to_text(scr_scale_minimum(field), precision).size(),
                                     scr_scale_value_to_text(scr_scale_maximum(field), precision).size()));
}

void scr_widget_apply_scale(field_rec& field) {
    // A horizontal scale's length is also that of its track, which must not shrink to the width of a value.
    const int width = scr_scale_value_width(field);
    if (is_vertical(field) ? width != field.length : width > field.length) fld_fset_field(field, FD_LENG, width);
}

int32_t scr_scale_value(const element_rec& element) {
    field_rec& field = *element.field;
    const int precision = scr_widget_scale_precision(field);
    if (trim(element.data).empty()) return scr_scale_minimum(field);
    return within_range(field, scr_scale_text_to_value(element.data, precision));
}

void scr_scale_set_value(element_rec& element, int64_t value) {
    field_rec& field = *element.field;
    send_notice(PX_EV_FIELD_TEXT, 0, {.element = &element});
    element.data = scr_scale_value_to_text(within_range(field, value), scr_widget_scale_precision(field));
    element.data.resize(field.data_length(), ' ');
    element.bits.set(ElementBit::modified);
    element.bits.clear(ElementBit::validated);
    scr_mark_field_changed(element);
}

int scr_scale_thumb_position(const element_rec& element) {
    field_rec& field = *element.field;
    const int64_t value = scr_scale_value(element);
    const int64_t minimum = scr_scale_minimum(field);
    const int64_t maximum = scr_scale_maximum(field);
    const int track = track_length(field);

    if (value != minimum && value != maximum) {
        if (track <= 2) return 0;
        if (track <= fixed_track_cells || maximum - minimum <= 1) return 1;
    }
    const int cell = std::max(std::min(thumb_cell(value, minimum, maximum, track), track - 1), 0);
    return is_vertical(field) ? track - cell - 1 : cell;
}

int32_t scr_scale_text_to_value(std::string_view text, int precision) {
    precision = valid_precision(precision);
    text = rt_skip_blanks(text);
    const int sign = text.starts_with('-') ? -1 : 1;
    if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);

    const auto take_digit = [&text] {
        if (text.empty() || !is_digit(text.front())) return -1;
        const int digit = text.front() - '0';
        text.remove_prefix(1);
        return digit;
    };
    int64_t value = 0;
    for (int digit = take_digit(); digit >= 0; digit = take_digit()) value = saturated(value * 10 + digit);
    if (text.starts_with(rt_decimal_char())) text.remove_prefix(1);
    for (int place = 0; place < precision; ++place) value = value * 10 + std::max(take_digit(), 0);
    return saturated(sign * value);
}

std::string scr_scale_value_to_text(int32_t value, int precision) {
    const auto places = static_cast<std::size_t>(valid_precision(precision));
    std::string text = std::to_string(std::llabs(value));
    if (places > 0) {
        if (text.size() <= places) text.insert(0, places + 1 - text.size(), '0');
        text.insert(text.size() - places, 1, rt_decimal_char());
    }
    return value < 0 ? '-' + text : text;
}

}  // namespace kov
