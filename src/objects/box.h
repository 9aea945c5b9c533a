#pragma once

#include <cstdint>

#include "objects/display_attribute.h"
#include "objects/object.h"
#include "runtime/flags.h"

namespace kov {

// With neither `vertical_line` nor `box` the object is a horizontal line.
enum class BoxFlag : std::uint32_t {
    generated = 0x1,  // never saved; also transparent
    caption_left = 0x2,
    caption_right = 0x4,
    vertical_line = 0x8,
    box = 0x10,
    full_width = 0x20,  // a layout area whose right edge follows the screen's
    grid = 0x40,
    chart = 0x80,
    tab_control = 0x100,
};

// A box, line, layout area, grid frame, chart or tab control. The corners are inclusive.
struct box_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::box;
    explicit box_rec(screen_rec* screen = nullptr) : object_rec(object_kind, screen) {}

    bool has(Flags<BoxFlag> any) const { return flags.has(any); }
    bool is_hidden() const { return hidden != HiddenState::shown; }
    int height() const { return bottom - top + 1; }
    int width() const { return right - left + 1; }
    bool contains(int line, int column) const {
        return top <= line && line <= bottom && left <= column && column <= right;
    }

    Flags<BoxFlag> flags;
    HiddenState hidden = HiddenState::shown;
    std::uint8_t line_style = 1;
    std::uint8_t top = 0;
    std::uint8_t left = 0;
    std::uint8_t bottom = 0;
    std::uint8_t right = 0;
    DisplayAttribute attribute = 0;
};

}  // namespace kov
