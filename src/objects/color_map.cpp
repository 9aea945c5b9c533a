#include "objects/color_map.h"

#include <algorithm>

#include "runtime/bytes.h"
#include "runtime/memory.h"
#include "runtime/qz/blocks.h"
#include "runtime/qz/search.h"
#include "runtime/qz/stream.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int colors_tag = 20;
constexpr int fonts_tag = 21;

ColorMap& installed_map() { return immortal<ColorMap>(); }

bool name_precedes(std::string_view one, std::string_view other) { return rt_compare_caseless(one, other) < 0; }

bool read_entries(int tag, std::string_view body, ColorMap& map) {
    ByteReader reader(body);
    while (tag == colors_tag && !reader.at_end()) {
        NamedColor& color = map.colors.emplace_back();
        color.attribute = reader.u16();
        color.name = reader.terminated();
        color.value = reader.terminated();
    }
    while (tag == fonts_tag && !reader.at_end()) {
        MappedFont& font = map.fonts.emplace_back();
        font.device = static_cast<DeviceClass>(reader.u8());
        font.name = reader.terminated();
        font.substitute = reader.terminated();
    }
    return reader.ok();
}

}  // namespace

std::optional<ColorMap> clr_read_color_map(KFILE& stream) {
    qz_ident_rec ident;
    if (qz_read_ident(stream, ident) != 0 || ident.kind != FileKind::color_map) return std::nullopt;
    ColorMap map;
    for (BlockHeader header; qz_read_block_header(stream, header) == 0;) {
        if (header.tag == qz_end_tag) return map;
        const std::optional<std::string> body = qz_read_block_body(stream, header);
        if (!body || !read_entries(header.tag, *body, map)) break;
    }
    return std::nullopt;
}

int clr_write_color_map(KFILE& stream, const ColorMap& map) {
    std::string colors;
    for (const NamedColor& color : map.colors) {
        append_u16(colors, color.attribute);
        append_terminated(colors, color.name);
        append_terminated(colors, color.value);
    }
    std::string fonts;
    for (const MappedFont& font : map.fonts) {
        append_u8(fonts, static_cast<std::uint8_t>(font.device));
        append_terminated(fonts, font.name);
        append_terminated(fonts, font.substitute);
    }
    qz_write_ident(stream, {.kind = FileKind::color_map});
    qz_write_block(stream, colors_tag, static_cast<std::uint32_t>(map.colors.size()), colors);
    qz_write_block(stream, fonts_tag, static_cast<std::uint32_t>(map.fonts.size()), fonts);
    return qz_write_end_block(stream);
}

void clr_install_color_map(ColorMap map) {
    std::ranges::stable_sort(map.colors, name_precedes, &NamedColor::name);
    installed_map() = std::move(map);
}

int clr_load_color_map(std::string_view file_name) {
    const Stream stream = qz_find_open(file_name, FileKind::color_map);
    std::optional<ColorMap> map = stream ? clr_read_color_map(*stream) : std::nullopt;
    if (!map) return -1;
    clr_install_color_map(std::move(*map));
    return 0;
}

const NamedColor* obj_color_name_lookup(std::string_view name) {
    const std::vector<NamedColor>& colors = installed_map().colors;
    const auto found = std::ranges::lower_bound(colors, name, name_precedes, &NamedColor::name);
    return found != colors.end() && equals_caseless(found->name, name) ? &*found : nullptr;
}

const MappedFont* obj_font_lookup(std::string_view name, DeviceClass device) {
    for (const MappedFont& font : installed_map().fonts) {
        if (font.device == device && equals_caseless(font.name, name)) return &font;
    }
    return nullptr;
}

int font_map_class_count(DeviceClass device) {
    return static_cast<int>(std::ranges::count_if(
        installed_map().fonts, [&](const MappedFont& font) { return obj_font_lookup(font.name, device) == &font; }));
}

}  // namespace kov
