// The colours in which the window system paints forms, fields, labels and widgets.
#pragma once

#include <cstdint>
#include <string>

#include "objects/display_attribute.h"
#include "runtime/flags.h"

namespace kov {

struct object_rec;
struct px_field_rec;
struct px_form_rec;
struct px_label_rec;
struct px_widget_rec;

enum class ColorFlag : std::uint8_t {
    // The text names a colour of the desktop: "window", "window_text", "button_face" or "button_text".
    special_foreground = 0x1,
    special_background = 0x2,
    reverse = 0x4,
    // The object names the colour itself, rather than taking it from its display attribute.
    own_foreground = 0x40,
    own_background = 0x80,
    screen_background = 0x10,  // inherited; the background text is then the owner's, or empty for the form's default
    container_background = 0x20,
};

struct px_color_rec {
    bool inherits_background() const {
        return flags.has({ColorFlag::screen_background, ColorFlag::container_background});
    }

    std::string foreground;  // a name or "r / g / b"; empty leaves the choice to the window system
    std::string background;
    Flags<ColorFlag> flags;
    DisplayAttribute attribute = 0;
    int change_count = 0;
    int owner_count = 0;  // the change count of whatever the background is inherited from
};

// Worked out at first use, and then kept until they are refreshed.
const px_color_rec& px_form_colors(px_form_rec& form);
const px_color_rec& px_field_colors(px_field_rec& field);
const px_color_rec& px_label_colors(px_label_rec& label);
const px_color_rec& px_widget_colors(px_widget_rec& widget);

// True when the colours changed. Those that were never asked for stay so.
bool px_form_colors_refresh(px_form_rec& form);
bool px_field_colors_refresh(px_field_rec& field);
bool px_label_colors_refresh(px_label_rec& label);
bool px_widget_colors_refresh(px_widget_rec& widget);

// The basic colours of a bare attribute word.
px_color_rec px_attr_colors(DisplayAttribute attribute);

// Both have the form's objects repainted at the next synchronisation: those in colours of the desktop, after these
// have changed; those that inherit their background, after the form's has been made anew.
void px_colors_palette_changed(px_form_rec& form);
void px_colors_index_changed(px_form_rec& form);

}  // namespace kov
