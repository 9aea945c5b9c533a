#pragma once

#include <cstdint>
#include <string>

#include "objects/display_attribute.h"
#include "objects/object.h"

namespace kov {

enum class LabelOrigin : std::uint8_t {
    screen = 0,  // the only labels that are saved
    field_text = 3,
    background = 4,
    temporary = 5,  // not counted in the screen's extent
};

// A piece of fixed text.
struct label_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::label;
    explicit label_rec(screen_rec* screen = nullptr) : object_rec(object_kind, screen) {}

    int length() const { return static_cast<int>(text.size()); }

    LabelOrigin origin = LabelOrigin::screen;
    std::uint8_t line = 0;
    std::uint8_t column = 0;
    std::string text;  // at most 255 characters
    DisplayAttribute attribute = 0;
    // Never saved. Drawn without a background of its own, so that what lies under it shows: a report page's text
    // over the page's lines.
    bool transparent = false;
};

}  // namespace kov
