#include "kovchart/devices/image_map.h"

#include <cmath>

namespace kov::chart {
namespace {

std::string escaped(std::string_view text) {
    constexpr std::string_view special = "&<>\"";
    std::string result;
    for (const char c : text) {
        result += special.find(c) == std::string_view::npos ? std::string(1, c) : "&#" + std::to_string(c) + ";";
    }
    return result;
}

}  // namespace

std::string image_map(std::string_view name, std::span<const Region> regions) {
    std::string map = "<map name=\"" + escaped(name) + "\">\n";
    for (const Region& region : regions) {
        map += "<area shape=\"poly\" coords=\"";
        for (const Point point : region.outline) {
            map += std::to_string(std::lround(point.x)) + ',' + std::to_string(std::lround(point.y)) + ',';
        }
        map.back() = '"';
        map += " title=\"" + escaped(region.title) + "\">\n";
    }
    return map + "</map>\n";
}

}  // namespace kov::chart
