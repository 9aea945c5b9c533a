#include "objects/color_map.h"

#include <algorithm>

#include "kovpack/compilers.h"
#include "objects/colors.h"
#include "runtime/qz/stream.h"

namespace kov::pack {
namespace {

// By DeviceClass.
constexpr std::string_view device_names[] = {"display", "printer", "postscript", "character", "pdf", "html"};

NamedColor read_color(const Value& entry) {
    NamedColor color{entry.key(), WHITE, {}};
    if (entry.type() == Value::Type::text) {
        color.value = entry.c_text();
        return color;
    }
    entry.allow_only({"value", "basic", "bright"});
    if (const Value* value = entry.find("value")) color.value = value->c_text();
    const Value& basic = entry.require("basic");
    const int number = obj_basic_color_named(basic.text());
    if (number < 0) basic.fail("is no basic colour");
    const Value* bright = entry.find("bright");
    color.attribute = static_cast<DisplayAttribute>(number | (bright && bright->boolean() ? HILIGHT : 0));
    return color;
}

void read_fonts(const Value& device, ColorMap& map) {
    const auto* name = std::ranges::find(device_names, device.key());
    if (name == std::end(device_names)) device.fail("is no class of device");
    for (const Value& font : device.members()) {
        map.fonts.push_back({static_cast<DeviceClass>(name - device_names), font.key(), font.c_text()});
    }
}

}  // namespace

std::string compile_color_map(const Source& source) {
    const Value root = parse_toml(source);
    root.allow_only({"colors", "fonts"});
    ColorMap map;
    if (const Value* colors = root.find("colors")) {
        for (const Value& entry : colors->members()) map.colors.push_back(read_color(entry));
    }
    if (const Value* fonts = root.find("fonts")) {
        for (const Value& device : fonts->members()) read_fonts(device, map);
    }
    const Stream stream = qz_mem_create();
    clr_write_color_map(*stream, map);
    return qz_contents(*stream).value();
}

}  // namespace kov::pack
