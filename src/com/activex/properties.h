// The "ax_" properties of ActiveX control widgets: each property of the control, by its own name after "ax_",
// stored with the widget as a presentation item and kept in step with the live control.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "objects/object.h"

namespace kov {

inline constexpr int first_ax_property = 10240;
inline constexpr int max_ax_properties = 1024;

// Names (compared without case) get ids in the order they come, from first_ax_property; the 1025th and later get
// none. Answers the id, or 0.
int ax_property_register(std::string_view name);
// The id of an "ax_" name, registering the name when it is new; 0 for any other name.
int ax_property_id(std::string_view name);
// Registers the names of an object's stored properties, as a screen that has just been read does.
void ax_property_register_object(const object_rec& object);

enum class AxValueType : std::uint8_t { text = 0, integer = 1, boolean = 2, color = 3, date = 4 };

// One stored property: "(int)Width=120", "(color)BackColor=255", "Caption=Hello".
struct AxPropertyItem {
    AxValueType type = AxValueType::text;
    std::string name;
    std::string value;
};
// Nothing when the text has no "=".
std::optional<AxPropertyItem> ax_property_parse_item(std::string_view text);
// The stored text, the value cut so that the whole stays within 251 characters.
std::string ax_property_make_item(const AxPropertyItem& item);

// "#RRGGBB", "&Hdigits", "r/g/b" or decimal, as the decimal colour value (red in the low byte).
std::string ax_color_from_text(std::string_view text);
// "r/g/b" for a colour, "&H80000005 Window" for a system colour, else "&H" and eight digits.
std::string ax_color_to_text(std::uint32_t value);

// Set by the ActiveX host: whether the widget has a live control that requests can reach.
inline bool (*ax_has_control_hook)(const object_rec& widget) = nullptr;

// Installs the dynamic property rows and the item count of "ax_" ids.
void ax_properties_install();

}  // namespace kov
