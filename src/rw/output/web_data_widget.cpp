// Building the web data of a report widget from its properties and colours.
#include <algorithm>

#include "kov/properties.h"
#include "objects/colors.h"
#include "objects/ids.h"
#include "objects/properties.h"
#include "rw/output/web_data.h"

namespace kov {

namespace {

struct WebRow {
    int property;
    int condition;         // 0 for none: the row is taken only when this property is not empty either
    const char* standard;  // a text equal to it is left out
};

// The widget properties that web output reads, in order.
constexpr WebRow widget_rows[] = {
    {PR_LINK, 0, ""},
    {PR_IMAGE_MAP, PR_ACTIVE_PIXMAP, ""},
    {PR_LABEL, PR_ACTIVE_PIXMAP, ""},
    {PR_PREFIX_MARKUP, 0, ""},
    {PR_SUFFIX_MARKUP, 0, ""},
    {PR_ON_CLICK, 0, ""},
    {PR_ON_MOUSE_OVER, 0, ""},
    {PR_ATTRIBUTES, 0, ""},
    {PR_LINK_ATTRIBUTES, 0, ""},
    {PR_HORIZ_ANCHOR, 0, "0"},
    {PR_VERTICAL_ANCHOR, 0, "1"},
};

// Of the report screen, each taken when not empty.
constexpr int page_properties[] = {PR_HEAD_MARKUP, PR_BODY_ATTRIBUTES, PR_ON_LOAD, PR_ON_UNLOAD};

// The values of a property of several values (markup of several lines, scripts), in order; one for any other.
std::vector<std::string> values_of(object_rec& object, int property) {
    const ObjectId id = obj_id_of(object);
    std::vector<std::string> values;
    const int count = prop_num_items({id, property});
    for (int index = 1; index <= std::max(count, 1); ++index) {
        if (std::optional<std::string> value = prop_fetch_str({id, property, 0, index})) {
            values.push_back(std::move(*value));
        }
    }
    return values;
}

// Markup of several lines is one text, a line feed between the lines.
std::string text_of(object_rec& object, int property) {
    std::string text;
    for (const std::string& line : values_of(object, property)) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

std::vector<std::string> scripts_of(object_rec& object) {
    std::vector<std::string> scripts = values_of(object, PR_JAVASCRIPT);
    std::erase_if(scripts, [](const std::string& script) { return script.empty(); });
    return scripts;
}

rw_colour from_resolved(const ResolvedColor& resolved) {
    if (resolved.kind == ResolvedColor::Kind::text) {
        if (const std::optional<rw_colour> colour = rw_parse_colour_text(resolved.text)) return *colour;
        if (const std::optional<rw_colour> colour = rw_colour_by_name(resolved.text)) return *colour;
    }
    if (resolved.basic >= 0) return rw_basic_colour(rw_attribute_colour_number(static_cast<uint32_t>(resolved.basic)));
    return {};
}

}  // namespace

rw_colour rw_widget_colour(const rw_web_widget& widget, bool background) {
    object_rec& object = *widget.widget;
    const ObjectId id = obj_id_of(object);
    const int type = prop_fetch_int({id, background ? PR_BG_COLOR_TYPE : PR_FG_COLOR_TYPE});
    if (type == static_cast<int>(ColorType::basic)) {
        uint32_t bits = 0;
        if (widget.field_attribute >= 0) {
            bits = static_cast<uint32_t>(widget.field_attribute) & (background ? 0xC700u : 0x87u);
        } else {
            const int number = prop_fetch_int({id, background ? PR_BG_COLOR_NUM : PR_FG_COLOR_NUM});
            return number < 0 ? rw_colour{} : rw_basic_colour(number);
        }
        const int number = rw_attribute_colour_number(bits);
        return number < 0 ? rw_colour{} : rw_basic_colour(number);
    }
    if (type == static_cast<int>(ColorType::extended)) {
        // A name of the colour map, or a colour text written in its place.
        const std::string name = text_of(object, background ? PR_BG_COLOR_NAME : PR_FG_COLOR_NAME);
        if (const std::optional<rw_colour> colour = rw_colour_by_name(name)) return *colour;
        return rw_parse_colour_text(name).value_or(rw_colour{});
    }
    return from_resolved(
        obj_resolve_color(obj_widget_color_attr(object, background ? ColorSide::background : ColorSide::foreground)));
}

std::unique_ptr<rw_web_data_rec> rw_web_data_widget(const rw_web_widget& widget) {
    if (!widget.widget) return nullptr;
    auto web = std::make_unique<rw_web_data_rec>();
    object_rec& object = *widget.widget;
    for (const WebRow& row : widget_rows) {
        const std::string text = text_of(object, row.property);
        if (text.empty() || text == row.standard) continue;
        if (row.condition && text_of(object, row.condition).empty()) continue;
        web->properties.emplace_back(row.property, text);
    }
    if (!widget.box) {
        web->foreground = rw_widget_colour(widget, false);
        web->background = rw_widget_colour(widget, true);
    } else if (widget.sized_box) {
        web->properties.emplace_back(PR_WIDTH, std::to_string((widget.last_column - widget.first_column + 1) * 10));
        web->properties.emplace_back(PR_HEIGHT, std::to_string((widget.last_line - widget.first_line + 1) * 15));
        if (const std::string number = text_of(object, PR_BG_COLOR_NUM); !number.empty())
            web->properties.emplace_back(PR_BG_COLOR_NUM, number);
    }
    web->scripts = scripts_of(object);
    if (web->empty()) return nullptr;
    return web;
}

std::unique_ptr<rw_web_data_rec> rw_web_data_screen(object_rec& screen) {
    auto web = std::make_unique<rw_web_data_rec>();
    for (const int property : page_properties) {
        if (std::string text = text_of(screen, property); !text.empty()) web->properties.emplace_back(property, text);
    }
    web->scripts = scripts_of(screen);
    if (web->empty()) return nullptr;
    return web;
}

}  // namespace kov
