// Building the web data of a report widget from its properties and colours.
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
    {PR_LABEL, PR_ACTIVE_PIXMAP, ""},
    {PR_HORIZ_ANCHOR, 0, "0"},
    {PR_VERTICAL_ANCHOR, 0, "1"},
};

std::string text_of(object_rec& object, int property) {
    return prop_fetch_str({obj_id_of(object), property}).value_or("");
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
    web->scripts = widget.scripts;
    if (web->empty()) return nullptr;
    return web;
}

}  // namespace kov
