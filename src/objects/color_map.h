// The application's colour map: names for colours, the colours of the scheme, and the fonts that stand in for others
// on each class of device. docs/file-formats.md gives its file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "objects/display_attribute.h"

namespace kov {

struct KFILE;

struct NamedColor {
    std::string name;
    DisplayAttribute attribute = 0;  // the nearest basic colour, as a foreground
    std::string value;               // a colour text; empty: the basic colour is all there is
};

enum class DeviceClass : std::uint8_t { display = 0, printer = 1, postscript = 2, character = 3, pdf = 4, html = 5 };

struct MappedFont {
    DeviceClass device = DeviceClass::display;
    std::string name;
    std::string substitute;  // a face name; for PDF, a font file
};

struct ColorMap {
    std::vector<NamedColor> colors;
    std::vector<MappedFont> fonts;
};

// Nothing when the stream is no colour map, or a damaged one.
std::optional<ColorMap> clr_read_color_map(KFILE& stream);
// 0 or -1.
int clr_write_color_map(KFILE& stream, const ColorMap& map);

void clr_install_color_map(ColorMap map);
// Finds, reads and installs a colour map; 0, or -1 leaving the old one in place.
int clr_load_color_map(std::string_view file_name);

// Entries of the installed map, by name without regard to case; null when there is none.
const NamedColor* obj_color_name_lookup(std::string_view name);
const MappedFont* obj_font_lookup(std::string_view name, DeviceClass device);
int font_map_class_count(DeviceClass device);

}  // namespace kov
