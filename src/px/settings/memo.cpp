#include "px/settings/memo.h"

#include <algorithm>
#include <array>

#include "fields/colon_expansion.h"
#include "objects/screen.h"
#include "px/settings/stored.h"
#include "px/setup.h"
#include "runtime/text.h"

namespace kov {
namespace {

struct StyleName {
    std::string_view name;
    LineStyle style;
};

constexpr StyleName style_names[] = {
    {"default", LineStyle::standard},
    {"etched in", LineStyle::etched_in},
    {"etched out", LineStyle::etched_out},
    {"single", LineStyle::single},
    {"dash", LineStyle::dash},
    {"dot", LineStyle::dot},
    {"dashdot", LineStyle::dash_dot},
    {"dashdotdot", LineStyle::dash_dot_dot},
    {"in", LineStyle::in},
    {"out", LineStyle::out},
    {"double", LineStyle::double_line},
    {"double dash", LineStyle::double_dash},
    {"raised", LineStyle::raised},
    {"sunken", LineStyle::sunken},
};

// Each reader leaves its target alone when the object does not have the setting. A setting that the list holds
// twice has its later text.
class SettingReader {
public:
    explicit SettingReader(const object_rec& object) : object_(object) {
        int place = 0;
        for (const item_rec item : object.items) {
            if (item.code != ItemCode::presentation || item.data.empty()) continue;
            latest_[item.byte(0)] = {item_rec{item.code, item.data.substr(1)}.text(), ++place};
            if (item.byte(0) == static_cast<std::uint8_t>(PxSetting::flag_bytes)) flag_bytes_ = item.data.substr(1);
        }
    }

    // Of the settings, the one that comes last in the list; the first when the list holds neither.
    PxSetting later(PxSetting one, PxSetting other) const {
        return latest_[static_cast<std::uint8_t>(other)].place > latest_[static_cast<std::uint8_t>(one)].place ? other
                                                                                                               : one;
    }

    std::string text(PxSetting setting) const {
        std::string raw(latest_[static_cast<std::uint8_t>(setting)].text);
        if (raw.find(':') == std::string::npos || !object_.owner) return raw;
        const CurrentScreenScope scope(*object_.owner);
        std::optional<std::string> expanded;
        ref_colon_expand(expanded, raw);
        return expanded && !expanded->empty() ? std::move(*expanded) : raw;
    }

    bool flag(PxFlag which) const {
        const auto number = static_cast<std::size_t>(which) - first_px_flag;
        const std::size_t byte = number / 8;
        return byte < flag_bytes_.size() && (static_cast<unsigned char>(flag_bytes_[byte]) >> (number % 8) & 1) != 0;
    }

    template <typename Value>
    void read(PxSetting setting, Value& value) const {
        if (const std::string stored = text(setting); !stored.empty()) parse(stored, value);
    }

    template <typename Pair>
    void read(PerAxis<PxSetting> settings, Pair& values) const {
        for (const Axis axis : both_axes) read(settings[axis], values[axis]);
    }

private:
    static void parse(std::string_view text, Measure& value) { value = px_parse_size(text); }
    static void parse(std::string_view text, float& value) { value = px_parse_size(text).value; }
    static void parse(std::string_view text, Shrinking& value) { value = static_cast<Shrinking>(text.front()); }
    static void parse(std::string_view text, LineStyle& value) { value = px_line_style_named(text); }
    static void parse(std::string_view text, int& value) {
        value = std::clamp(leading_integer(text), -max_pixels, max_pixels);
    }
    static void parse(std::string_view text, std::optional<int>& value) {
        parse(text, value.emplace());
        if (*value < 0) value.reset();
    }

    struct Stored {
        std::string_view text;
        int place = 0;  // in the list, from 1; 0 when the list does not hold it
    };

    const object_rec& object_;
    std::array<Stored, 256> latest_{};
    std::string_view flag_bytes_;  // of the last item that holds the flags, bit by bit
};

void read_texts(const SettingReader& reader, px_widget_memo_rec& memo) {
    memo.font = px_alias_lookup(reader.text(PxSetting::font), px_globals().font_aliases);
    memo.title = reader.text(PxSetting::popup_menu);
    memo.cursor = reader.text(PxSetting::cursor);
    memo.picture = reader.text(reader.later(PxSetting::active_picture, PxSetting::icon));
    memo.armed_picture = reader.text(PxSetting::armed_picture);
    memo.inactive_picture = reader.text(PxSetting::inactive_picture);
    memo.wallpaper = reader.text(PxSetting::wallpaper);
    memo.field_box_title = reader.text(PxSetting::field_box_title);
}

void read_geometry(const SettingReader& reader, px_widget_memo_rec& memo) {
    reader.read(size_settings, memo.size);
    reader.read(start_settings, memo.start);
    reader.read(end_settings, memo.end);
    reader.read(grid_cell_settings, memo.grid_cell);
    reader.read(window_size_settings, memo.window_size);
    reader.read({PxSetting::min_width, PxSetting::min_height}, memo.min_size);
    reader.read({PxSetting::max_width, PxSetting::max_height}, memo.max_size);
    reader.read({PxSetting::min_horizontal_space, PxSetting::min_vertical_space}, memo.min_space);
    reader.read({PxSetting::horizontal_region_margin, PxSetting::vertical_region_margin}, memo.region_margin);
    reader.read({PxSetting::horizontal_anchor, PxSetting::vertical_anchor}, memo.anchor);
    reader.read({PxSetting::horizontal_shrinking, PxSetting::vertical_shrinking}, memo.shrinking);
    reader.read({PxSetting::field_box_margin_x, PxSetting::field_box_margin_y}, memo.field_box_margin);
    reader.read(PxSetting::field_box_style, memo.field_box_style);
    reader.read(PxSetting::spacing, memo.spacing);
    reader.read(PxSetting::grid_row_height, memo.grid_row_height);
    reader.read(pixel_size_settings, memo.pixel_size);
    reader.read(pixel_start_settings, memo.pixel_start);
    reader.read(pixel_end_settings, memo.pixel_end);
    reader.read(pixel_cell_settings, memo.pixel_cell);
    reader.read(PxSetting::pixel_spacing, memo.pixel_spacing);
}

void read_flags(const SettingReader& reader, px_widget_memo_rec& memo) {
    memo.adjust = {!reader.flag(PxFlag::no_horizontal_adjust), !reader.flag(PxFlag::no_vertical_adjust)};
    memo.auto_resize = {reader.flag(PxFlag::auto_horizontal_resize), reader.flag(PxFlag::auto_vertical_resize)};
    memo.multiline_label = reader.flag(PxFlag::multiline_label);
    memo.no_container = reader.flag(PxFlag::no_container);
    memo.tile_wallpaper = reader.flag(PxFlag::tile_wallpaper);
    memo.field_box = reader.flag(PxFlag::field_box);
}

}  // namespace

LineStyle px_line_style_named(std::string_view name) {
    for (const StyleName& row : style_names) {
        if (equals_caseless(name, row.name)) return row.style;
    }
    return LineStyle::unknown;
}

px_widget_memo_rec px_read_memo(const object_rec& object) {
    px_widget_memo_rec memo;
    if (!object.items.has(ItemCode::presentation)) return memo;
    const SettingReader reader(object);
    read_texts(reader, memo);
    read_geometry(reader, memo);
    read_flags(reader, memo);
    return memo;
}

}  // namespace kov
