// How the character display sets the active window off from the others (option EMPHASIS).
#pragma once

#include <cstdint>

namespace kov {

struct screen_rec;

void win_emphasis_on(screen_rec& window);
void win_emphasis_off(screen_rec& window);
// Emphasises `window` and, unless it is a submenu, takes the emphasis from `other`. Either may be null.
void win_emphasis_move(screen_rec* window, screen_rec* other);
bool win_is_emphasized(const screen_rec& window);
// Marks what a change of the window's emphasis or place changes: its current element, its shadow, the windows below.
void win_redisplay_emphasis(screen_rec& window);

// A shadow lies on this many columns right of a window, and on the line below it.
inline constexpr int shadow_width = 2;
bool win_casts_shadow(const screen_rec& window);

// What is being drawn, as the bits of EMPHASIS that apply to it.
enum class EmphasisUse { text = 1, shadow = 2, border = 5 };

uint32_t win_map_emphasis_attribute(uint32_t attribute, bool emphasized, EmphasisUse use);

}  // namespace kov
