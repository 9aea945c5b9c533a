#include "screen/display/emphasis.h"

#include <kov/options.h>

#include "menus/menu/character_menus.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/setup/video.h"
#include "screen/display/marks.h"

namespace kov {
namespace {

// The bits of option EMPHASIS.
constexpr int dim_others = 1;
constexpr int shadow = 2;
constexpr int bright_border = 4;

constexpr uint32_t attribute_bits = 0xffff;

int emphasis_in_force() { return menu_char_is_open() ? 0 : option(EMPHASIS); }

uint32_t apply(AttributeMapping mapping, uint32_t attribute) { return (attribute & mapping.mask) | mapping.value; }

}  // namespace

void win_emphasis_on(screen_rec& window) {
    window.flags.set(ScreenFlag::emphasis);
    win_redisplay_emphasis(window);
}

void win_emphasis_off(screen_rec& window) {
    window.flags.clear(ScreenFlag::emphasis);
    win_redisplay_emphasis(window);
}

void win_emphasis_move(screen_rec* window, screen_rec* other) {
    if (window) win_emphasis_on(*window);
    if (other && other != window && !(window && window->has(ScreenFlag::submenu))) win_emphasis_off(*other);
}

bool win_is_emphasized(const screen_rec& window) {
    const screen_rec* above = window.above;
    return window.has(ScreenFlag::emphasis) || !above || (!above->above && above->has(ScreenFlag::submenu));
}

bool win_casts_shadow(const screen_rec& window) { return option(EMPHASIS) == shadow && win_is_emphasized(window); }

void win_redisplay_emphasis(screen_rec& window) {
    const int emphasis = emphasis_in_force();
    if (emphasis == 0) return;

    if (window.current_element) scr_mark_field_changed(*window.current_element);
    if ((emphasis & bright_border) != 0) window.flags.set(ScreenFlag::redraw_all);

    const int surroundings = emphasis & ~bright_border;
    if (surroundings == dim_others) {
        for (screen_rec* below = window.below; below; below = below->below) below->flags.set(ScreenFlag::redraw_all);
    } else if (surroundings != 0) {
        const CellRect area = win_display_area(window);
        scr_mark_display_rect_dirty(area.top + 1, area.right + 1, area.bottom, area.right + shadow_width);
        scr_mark_display_dirty(area.bottom + 1, area.left + shadow_width, area.right - area.left + 1);
    }
}

uint32_t win_map_emphasis_attribute(uint32_t attribute, bool emphasized, EmphasisUse use) {
    const int applies = emphasis_in_force() & static_cast<int>(use);
    if (!emphasized && (applies & ~bright_border) != 0) return apply(video_setup().de_emphasis, attribute);
    if (emphasized && (applies & bright_border) != 0) return apply(video_setup().emphasis, attribute);
    return attribute & attribute_bits;
}

}  // namespace kov
