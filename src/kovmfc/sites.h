// The places where a toolbar can stand. A site value is a set of their bits.
#pragma once

#include <kov/properties.h>

namespace kov::mfc {

struct Site {
    int bit;
    int dock_bar_id;
};

// In the order in which the first site of a value is chosen, and in which the frame is laid out.
inline constexpr Site sites[] = {
    {PV_TOOLBAR_TOP, 0xE81B},   {PV_TOOLBAR_BOTTOM, 0xE81E}, {PV_TOOLBAR_LEFT, 0xE81C},
    {PV_TOOLBAR_RIGHT, 0xE81D}, {PV_TOOLBAR_FLOAT, 0xE81F},
};
inline constexpr Site floating_site = sites[4];

inline constexpr int horizontal_sides = PV_TOOLBAR_TOP | PV_TOOLBAR_BOTTOM;
inline constexpr int vertical_sides = PV_TOOLBAR_LEFT | PV_TOOLBAR_RIGHT;
inline constexpr int all_sides = horizontal_sides | vertical_sides;
inline constexpr int all_sites = all_sides | PV_TOOLBAR_FLOAT;

// 0 when the value has none.
constexpr int first_site(int value) {
    for (const Site& site : sites) {
        if (value & site.bit) return site.bit;
    }
    return 0;
}

// 0 for any other id.
constexpr int site_of_dock_bar(int id) {
    for (const Site& site : sites) {
        if (site.dock_bar_id == id) return site.bit;
    }
    return 0;
}

}  // namespace kov::mfc
