#include "runtime/setup/video.h"

#include <algorithm>

#include "runtime/memory.h"
#include "runtime/qz/record_file.h"

namespace kov {
namespace {

constexpr std::string_view plain_border = "+-+||+-+";
constexpr std::string_view plain_box = "++++++-+||+-+";
constexpr int largest_display = 255;
constexpr int smallest_display = 2;

using Video = video_setup_rec;

// Each `decode` takes the whole value and answers whether it suits the member.
bool decode(int& member, ByteReader& value) {
    member = value.u16();
    return member <= largest_display;
}

bool decode(uint16_t& member, ByteReader& value) {
    member = value.u16();
    return true;
}

bool decode(uint8_t& member, ByteReader& value) {
    const uint16_t number = value.u16();
    member = static_cast<uint8_t>(number);
    return number == member;
}

bool decode(bool& member, ByteReader& value) {
    member = value.u16() != 0;
    return true;
}

bool decode(DisplayCharacter& member, ByteReader& value) {
    constexpr int last_character_set = 15;
    return decode(member.character_set, value) && decode(member.display_byte, value) &&
           member.character_set <= last_character_set;
}

bool decode(AttributeMapping& member, ByteReader& value) {
    const AttributeMapping given{value.u16(), value.u16()};
    if (given.mask != 0 || given.value != 0) member = given;
    return true;
}

// Glyphs: as many as the default has.
bool decode(std::string& member, ByteReader& value) {
    member = value.bytes(member.size());
    return true;
}

template <typename Element, size_t size>
bool decode(std::array<Element, size>& member, ByteReader& value) {
    return std::ranges::all_of(member, [&](Element& element) { return decode(element, value); });
}

template <typename Table>
bool decode(std::optional<Table>& member, ByteReader& value) {
    return decode(member.emplace(), value);
}

template <auto member>
bool set_fixed(Video& video, std::string_view bytes) {
    if (bytes.empty()) return true;  // the default stays
    ByteReader value(bytes);
    return decode(video.*member, value) && value.ok() && value.at_end();
}

template <auto member>
bool set_text(Video& video, std::string_view bytes) {
    if (!bytes.empty()) video.*member = bytes;
    return bytes.find('\0') == std::string_view::npos;
}

struct Setting {
    std::string_view name;
    bool (*apply)(Video&, std::string_view);
};

constexpr Setting settings[] = {
    {"lines", set_fixed<&Video::lines>},
    {"columns", set_fixed<&Video::columns>},
    {"reserved_lines", set_fixed<&Video::reserved_lines>},
    {"status_line", set_fixed<&Video::status_line>},
    {"characters", set_fixed<&Video::characters>},
    {"character_set_attributes", set_fixed<&Video::character_set_attributes>},
    {"translation", set_fixed<&Video::translation>},
    {"key_timeout", set_fixed<&Video::key_timeout>},
    {"cursor_position_interval", set_fixed<&Video::cursor_position_interval>},
    {"attribute_mask", set_fixed<&Video::attribute_mask>},
    {"border_mask", set_fixed<&Video::border_mask>},
    {"emphasis", set_fixed<&Video::emphasis>},
    {"de_emphasis", set_fixed<&Video::de_emphasis>},
    {"borders", set_fixed<&Video::borders>},
    {"border_attributes", set_fixed<&Video::border_attributes>},
    {"wide_borders", set_fixed<&Video::wide_borders>},
    {"boxes", set_fixed<&Video::boxes>},
    {"box_attributes", set_fixed<&Video::box_attributes>},
    {"scroll_marks", set_fixed<&Video::scroll_marks>},
    {"bar_set", set_fixed<&Video::bar_set>},
    {"drop_down_marker", set_text<&Video::drop_down_marker>},
    {"selected_marker", set_text<&Video::selected_marker>},
    {"unselected_marker", set_text<&Video::unselected_marker>},
    {"bell", set_text<&Video::bell>},
    {"clear_screen", set_text<&Video::clear_screen>},
    {"can_write_last_cell", set_fixed<&Video::can_write_last_cell>},
    {"cursor_wraps", set_fixed<&Video::cursor_wraps>},
    {"keeps_character_set", set_fixed<&Video::keeps_character_set>},
    {"mouse", set_text<&Video::mouse>},
    {"soft_key_count", set_fixed<&Video::soft_key_count>},
    {"soft_key_width", set_fixed<&Video::soft_key_width>},
    {"soft_keys_shown", set_fixed<&Video::soft_keys_shown>},
};

}  // namespace

video_setup_rec::video_setup_rec() {
    borders.fill(std::string(plain_border));
    boxes.fill(std::string(plain_box));
}

video_setup_rec& video_setup() { return immortal<video_setup_rec>(); }

bool video_apply_setting(video_setup_rec& video, std::string_view name, std::string_view value) {
    const auto* const setting = std::ranges::find(settings, name, &Setting::name);
    return setting != std::end(settings) && setting->apply(video, value);
}

int video_file_read(KFILE& stream) {
    Video video;
    const bool sound = read_record_file(stream, FileKind::video, [&](ByteReader& record) {
        const std::string_view name = record.terminated();
        return video_apply_setting(video, name, record.bytes(record.u16()));
    });
    const int display_lines = video.lines - video.reserved_lines;
    if (!sound || display_lines < smallest_display || video.columns < smallest_display) return -1;
    if (video.status_line > video.lines) return -1;

    video.last_line = display_lines - 2;
    video.width = video.columns;
    video.extra_attribute_mask = loaded_extra_attributes;
    video_setup() = std::move(video);
    return 0;
}

}  // namespace kov
