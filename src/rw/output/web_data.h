// What a report object carries for browsers, PDF files and coloured print: colours, properties and scripts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kov/web.h>

namespace kov {

struct rw_colour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t set = 0;  // 1 when a colour was found

    bool operator==(const rw_colour&) const = default;
};

inline constexpr int rw_web_colours_code = 10;

// Owned by the object that carries it. Properties keep the order of a stack: the last pushed comes first.
struct rw_web_data_rec {
    std::vector<std::string> scripts;                     // in item order
    std::vector<std::pair<int, std::string>> properties;  // property id and text, last pushed last
    rw_colour foreground;
    rw_colour background;

    bool empty() const { return scripts.empty() && properties.empty() && !foreground.set && !background.set; }
};

// The colour of a display attribute's colour number (0 to 15). A colour-name row of the same name with a colour
// text changes it.
rw_colour rw_basic_colour(int number);
// The colour number of 16-bit display attribute bits, or -1 for none.
int rw_attribute_colour_number(uint32_t bits);
// "#RRGGBB" or "r / g / b"; none for anything else.
std::optional<rw_colour> rw_parse_colour_text(std::string_view text);
// The colour of a colour-name row of the application's colour map, or none.
std::optional<rw_colour> rw_colour_by_name(std::string_view name);

// Null-safe accessors.
const std::string* rw_web_property(const rw_web_data_rec* web, int property);
bool rw_web_has_properties(const rw_web_data_rec* web);

// The stored items, little-endian {code, length, bytes}: colours, then the properties from the top of the stack
// down, then the scripts. False when a text does not fit in its 16-bit length.
bool rw_web_data_encode(const rw_web_data_rec& web, std::string& out);
// Rebuilds the record from stored items; a damaged item ends the reading with none.
std::optional<rw_web_data_rec> rw_web_data_decode(std::string_view body);

}  // namespace kov

namespace kov {

struct object_rec;

// What the layout knows of a widget whose web data is built.
struct rw_web_widget {
    object_rec* widget = nullptr;
    // The display attribute of the field element the layout item shows; -1 for a widget that is no field.
    int32_t field_attribute = -1;
    // A box or line whose kind asks for its size: its extent in cells.
    bool sized_box = false;
    bool box = false;
    int32_t first_line = 0, last_line = 0, first_column = 0, last_column = 0;
};

// The colour of one side of a widget by its colour type; unset when it has none.
rw_colour rw_widget_colour(const rw_web_widget& widget, bool background);
// The web data of a layout item's widget, or none when it would be empty. Its JavaScript texts are the widget's.
std::unique_ptr<rw_web_data_rec> rw_web_data_widget(const rw_web_widget& widget);
// The web data of the page: the report screen's head markup, body attributes, load and unload handlers and
// JavaScript texts; none when it has none of them.
std::unique_ptr<rw_web_data_rec> rw_web_data_screen(object_rec& screen);

}  // namespace kov
