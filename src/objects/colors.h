// Colours of objects. A display attribute gives one of sixteen basic colours; a colour item overrides it with a
// colour text (a name or "r / g / b") or with a colour of the scheme.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "objects/display_attribute.h"

namespace kov {

struct element_rec;
struct object_rec;
struct screen_rec;

enum class ColorSide : std::uint8_t { foreground, background };

// How an object states one of its colours; the values of the colour type properties.
enum class ColorType : std::uint8_t {
    basic = 0,     // its display attribute
    extended = 1,  // a colour text
    scheme = 2,    // the scheme's colour for its kind of widget
};

struct ColorSpec {
    ColorType type = ColorType::basic;
    // Extended: the colour text. Scheme: the name of the scheme's entry, such as "push_button_bg".
    std::string text;
};

// An object without a colour item follows the scheme.
ColorSpec obj_widget_color_attr(const object_rec& object, ColorSide side);
// Stores the colour item without announcing it. False when the text is too long.
bool obj_store_color(object_rec& object, ColorSide side, ColorType type, std::string_view text = {});

// What a colour comes to.
struct ResolvedColor {
    enum class Kind : std::uint8_t {
        basic,      // the object's own display attribute counts
        text,       // `text` is for the window system to interpret
        system,     // `text` names a colour of the desktop: "window", "window_text", "button_face", "button_text"
        inherited,  // the container's background
    };
    Kind kind = Kind::basic;
    std::string text;
    // The nearest basic colour (colour bits and HILIGHT, as a foreground), for character displays; -1 when unknown.
    int basic = -1;
};

// Looks a colour up in the colour map, then in the built-in scheme.
ResolvedColor obj_resolve_color(const ColorSpec& color);

// The attribute an occurrence is shown in: its own, else its field's; an inherited background is the container's.
DisplayAttribute obj_field_display_attr(const element_rec& element);

// Gives the display attributes of the screen and its objects the basic colours that the colour map has for their
// colour items. Nothing is announced.
void obj_apply_screen_colors(screen_rec& screen);
void obj_apply_colors(object_rec& object);

// Reads a colour map file and installs its colours and fonts; 0, or -1 leaving the old map in place.
int clr_load_color_map(std::string_view file_name);

}  // namespace kov
