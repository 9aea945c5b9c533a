// Colours of objects. A display attribute gives one of sixteen basic colours; a colour item overrides it with a
// colour text (a name or "r / g / b") or with a colour of the scheme.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "objects/color_map.h"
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

// The kinds of object that the scheme tells apart.
enum class SchemeClass : int {
    screen = 0x102,
    label = 0x202,
    text = 0x302,
    button = 0x402,
    dynamic_label = 0x502,
    list = 0x602,
    choice = 0x702,  // radio buttons and check boxes
    scale = 0x802,
    grid = 0x902,
    tab = 0xa02,
    box = 0xb02,
    line = 0x1302,
    report_box = 0x1502,
    report_label = 0x1702,
    report_field = 0x1902,
};

struct ColorSpec {
    ColorType type = ColorType::basic;
    // Extended: the colour text. Scheme: the name of the scheme's entry, such as "button_bg".
    std::string text;
};

// An object without a colour item follows the scheme for as long as its display attribute has the default colours.
// An occurrence's own attribute overrides whatever its field states.
ColorSpec obj_widget_color_attr(const object_rec& object, ColorSide side);
// Stores the colour item without announcing it. False when the text is too long.
bool obj_store_color(object_rec& object, ColorSide side, ColorType type, std::string_view text = {});

// What a colour comes to.
struct ResolvedColor {
    enum class Kind : std::uint8_t {
        basic,      // the object's own display attribute counts
        text,       // `text` is for the window system to interpret
        system,     // `text` names a colour of the desktop: "ButtonFace", "WindowText" and so on
        inherited,  // the container's background
    };
    Kind kind = Kind::basic;
    std::string text;
    // The nearest basic colour (colour bits and HILIGHT, as a foreground), for character displays; -1 when unknown.
    int basic = -1;
};

// Looks a colour up in the colour map, then in the built-in scheme.
ResolvedColor obj_resolve_color(const ColorSpec& color);

// The display attribute that a screen, field, label or box keeps (a field's is that of its first element); 0 for
// others.
DisplayAttribute obj_stored_attr(const object_rec& object);
// Gives it, for a field to every element, the bits of `mask` from `attribute`. Nothing is announced.
void obj_store_attr(object_rec& object, DisplayAttribute attribute, DisplayAttribute mask);

// BLACK to WHITE for "black" to "white", in any case; -1 for any other name.
int obj_basic_color_named(std::string_view name);

// The bits of a display attribute that make one side's basic colour, and that colour put there.
DisplayAttribute color_mask(ColorSide side);
DisplayAttribute color_bits(ColorSide side, int basic);

// The attribute an occurrence is shown in: its own, else its field's; an inherited background is the container's.
DisplayAttribute obj_field_display_attr(const element_rec& element);

// Gives the display attributes of the screen and its objects the basic colours that the colour map has for their
// colour items. Nothing is announced.
void obj_apply_screen_colors(screen_rec& screen);
void obj_apply_colors(object_rec& object);

}  // namespace kov
