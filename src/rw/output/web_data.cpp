#include "rw/output/web_data.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>

#include "objects/color_map.h"
#include "rw/metafile/metafile_format.h"

namespace kov {

namespace {

struct BasicColour {
    const char* name;
    rw_colour colour;
};

std::array<BasicColour, 16>& basic_table() {
    static std::array<BasicColour, 16> table{{
        {"black", {0x00, 0x00, 0x00, 1}},
        {"blue", {0x00, 0x00, 0xA8, 1}},
        {"green", {0x00, 0xA8, 0x00, 1}},
        {"cyan", {0x00, 0xA8, 0xA8, 1}},
        {"red", {0xA8, 0x00, 0x00, 1}},
        {"magenta", {0xA8, 0x00, 0xA8, 1}},
        {"yellow", {0xA8, 0x54, 0x00, 1}},
        {"white", {0xA8, 0xA8, 0xA8, 1}},
        {"hi_black", {0x54, 0x54, 0x54, 1}},
        {"hi_blue", {0x54, 0x54, 0xFF, 1}},
        {"hi_green", {0x54, 0xFF, 0x54, 1}},
        {"hi_cyan", {0x54, 0xFF, 0xFF, 1}},
        {"hi_red", {0xFF, 0x54, 0x54, 1}},
        {"hi_magenta", {0xFF, 0x54, 0xFF, 1}},
        {"hi_yellow", {0xFF, 0xFF, 0x54, 1}},
        {"hi_white", {0xFF, 0xFF, 0xFF, 1}},
    }};
    return table;
}

}  // namespace

rw_colour rw_basic_colour(int number) {
    if (number < 0 || number > 15) return {};
    const BasicColour& basic = basic_table()[static_cast<size_t>(number)];
    if (const NamedColor* row = obj_color_name_lookup(basic.name); row && !row->value.empty()) {
        if (const std::optional<rw_colour> colour = rw_parse_colour_text(row->value)) return *colour;
    }
    return basic.colour;
}

std::optional<rw_colour> rw_colour_by_name(std::string_view name) {
    const NamedColor* row = obj_color_name_lookup(name);
    if (!row) return std::nullopt;
    for (size_t i = 0; i < basic_table().size(); ++i) {
        const std::string_view basic = basic_table()[i].name;
        if (basic.size() == name.size() && std::equal(basic.begin(), basic.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return rw_basic_colour(static_cast<int>(i));
    }
    if (!row->value.empty()) return rw_parse_colour_text(row->value);
    const int number = rw_attribute_colour_number(row->attribute);
    if (number < 0) return std::nullopt;
    return rw_basic_colour(number);
}

int rw_attribute_colour_number(uint32_t bits) {
    if (bits & 0x4000) return -1;
    if (bits & 0x8700) return ((bits & 0x8000) ? 8 : 0) + static_cast<int>((bits >> 8) & 7);
    return ((bits & 0x80) ? 8 : 0) + static_cast<int>(bits & 7);
}

std::optional<rw_colour> rw_parse_colour_text(std::string_view text) {
    const std::string copy(text);
    unsigned red = 0, green = 0, blue = 0;
    if (!copy.empty() && copy[0] == '#') {
        if (copy.size() < 2 || !std::isxdigit(static_cast<unsigned char>(copy[1]))) return std::nullopt;
        unsigned long value = std::strtoul(copy.c_str() + 1, nullptr, 16);
        return rw_colour{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                         static_cast<uint8_t>(value), 1};
    }
    if (std::sscanf(copy.c_str(), "%u / %u / %u", &red, &green, &blue) == 3)
        return rw_colour{static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue), 1};
    return std::nullopt;
}

const std::string* rw_web_property(const rw_web_data_rec* web, int property) {
    if (!web) return nullptr;
    for (auto it = web->properties.rbegin(); it != web->properties.rend(); ++it) {
        if (it->first == property) return &it->second;
    }
    return nullptr;
}

bool rw_web_has_properties(const rw_web_data_rec* web) { return web && !web->properties.empty(); }

bool rw_web_data_encode(const rw_web_data_rec& web, std::string& out) {
    const auto item = [&](int code, std::string_view bytes) {
        if (bytes.size() > static_cast<size_t>(rw_metafile_max_length)) return false;
        put_le16(out, code);
        put_le16(out, static_cast<int32_t>(bytes.size()));
        out.append(bytes);
        return true;
    };
    if (web.foreground.set || web.background.set) {
        const rw_colour& f = web.foreground;
        const rw_colour& b = web.background;
        const char colours[8] = {static_cast<char>(f.red),  static_cast<char>(f.green), static_cast<char>(f.blue),
                                 static_cast<char>(f.set),  static_cast<char>(b.red),   static_cast<char>(b.green),
                                 static_cast<char>(b.blue), static_cast<char>(b.set)};
        item(rw_web_colours_code, std::string_view(colours, 8));
    }
    for (auto it = web.properties.rbegin(); it != web.properties.rend(); ++it) {
        if (!item(it->first, it->second)) return false;
    }
    for (const std::string& script : web.scripts) {
        if (!item(PR_JAVASCRIPT, script)) return false;
    }
    return true;
}

std::optional<rw_web_data_rec> rw_web_data_decode(std::string_view body) {
    rw_web_data_rec web;
    LeCursor cursor(body);
    while (!cursor.at_end()) {
        const int code = cursor.u16();
        const int32_t length = cursor.i16();
        if (length < 0) return std::nullopt;
        const std::string_view bytes = cursor.bytes(static_cast<size_t>(length));
        if (!cursor.ok()) return std::nullopt;
        if (code == rw_web_colours_code && bytes.size() == 8) {
            const auto byte = [&](int i) { return static_cast<uint8_t>(bytes[static_cast<size_t>(i)]); };
            web.foreground = {byte(0), byte(1), byte(2), byte(3)};
            web.background = {byte(4), byte(5), byte(6), byte(7)};
        } else if (code == PR_JAVASCRIPT) {
            web.scripts.emplace_back(bytes);
        } else {
            web.properties.emplace_back(code, std::string(bytes));
        }
    }
    return web;
}

}  // namespace kov
