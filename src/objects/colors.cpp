#include "objects/colors.h"

#include "objects/containers.h"
#include "objects/report_hook.h"
#include "objects/screen.h"
#include "runtime/text.h"

namespace kov {
namespace {

using Kind = ResolvedColor::Kind;

constexpr DisplayAttribute foreground_mask = COLOR | HILIGHT;
constexpr DisplayAttribute background_mask = B_COLOR | B_HILIGHT;

// The desktop colours that each class has unless the colour map says otherwise. No background: the container's.
struct SchemeEntry {
    SchemeClass scheme_class;
    std::string_view name;
    std::string_view foreground;
    std::string_view background;
};

constexpr SchemeEntry scheme[] = {
    {SchemeClass::screen, "screen", "WindowText", "ButtonFace"},
    {SchemeClass::label, "label", "WindowText", ""},
    {SchemeClass::text, "text", "WindowText", "WindowBackground"},
    {SchemeClass::button, "button", "ButtonText", "ButtonFace"},
    {SchemeClass::dynamic_label, "dynamic_label", "WindowText", ""},
    {SchemeClass::list, "list", "WindowText", "WindowBackground"},
    {SchemeClass::choice, "choice", "WindowText", ""},
    {SchemeClass::scale, "scale", "WindowText", ""},
    {SchemeClass::grid, "grid", "WindowText", "WindowBackground"},
    {SchemeClass::tab, "tab", "ButtonText", "ButtonFace"},
    {SchemeClass::box, "box", "WindowText", ""},
    {SchemeClass::line, "line", "WindowText", ""},
    {SchemeClass::report_box, "report_box", "WindowText", ""},
    {SchemeClass::report_label, "report_label", "WindowText", ""},
    {SchemeClass::report_field, "report_field", "WindowText", ""},
};

constexpr std::string_view basic_color_names[] = {"black", "blue",    "green",  "cyan",
                                                  "red",   "magenta", "yellow", "white"};

ItemCode item_code(ColorSide side) {
    return side == ColorSide::foreground ? ItemCode::foreground_color : ItemCode::background_color;
}

std::string entry_name(const SchemeEntry& entry, ColorSide side) {
    return std::string(entry.name) + (side == ColorSide::foreground ? "_fg" : "_bg");
}

SchemeClass class_of(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::dynamic_label: return SchemeClass::dynamic_label;
        case WidgetKind::push_button:
        case WidgetKind::toggle_button: return SchemeClass::button;
        case WidgetKind::radio_button:
        case WidgetKind::check_box: return SchemeClass::choice;
        case WidgetKind::option_menu:
        case WidgetKind::list_box: return SchemeClass::list;
        case WidgetKind::horizontal_scale:
        case WidgetKind::vertical_scale: return SchemeClass::scale;
        case WidgetKind::tab_card: return SchemeClass::tab;
        default: return SchemeClass::text;
    }
}

SchemeClass class_of(const object_rec& object) {
    if (const auto* field = object_cast<field_rec>(&object)) return class_of(field->widget_kind);
    const auto* box = object_cast<box_rec>(&object);
    if (!box) return object.kind == ObjectKind::screen ? SchemeClass::screen : SchemeClass::label;
    if (box->has(BoxFlag::grid)) return SchemeClass::grid;
    if (box->has(BoxFlag::tab_control)) return SchemeClass::tab;
    return box->has({BoxFlag::box, BoxFlag::chart}) ? SchemeClass::box : SchemeClass::line;
}

ColorSpec scheme_color(const object_rec& object, ColorSide side) {
    SchemeClass wanted = class_of(object);
    if (const int answer =
            call_report_hook(ReportEvent::scheme_class, static_cast<int>(wanted), const_cast<object_rec*>(&object))) {
        wanted = static_cast<SchemeClass>(answer);
    }
    for (const SchemeEntry& entry : scheme) {
        if (entry.scheme_class == wanted) return {ColorType::scheme, entry_name(entry, side)};
    }
    return {};
}

// White or black on no background in particular is what an object has when nobody chose its colours.
bool has_default_color(DisplayAttribute attribute, ColorSide side) {
    if ((attribute & background_mask) != 0) return false;
    const DisplayAttribute foreground = attribute & foreground_mask;
    return side == ColorSide::background || foreground == WHITE || foreground == BLACK;
}

ResolvedColor resolve_in_scheme(std::string_view name) {
    for (const SchemeEntry& entry : scheme) {
        if (!name.starts_with(entry.name)) continue;
        if (name == entry_name(entry, ColorSide::foreground)) return {Kind::system, std::string(entry.foreground)};
        if (name != entry_name(entry, ColorSide::background)) continue;
        return {entry.background.empty() ? Kind::inherited : Kind::system, std::string(entry.background)};
    }
    return {};
}

DisplayAttribute container_background(const object_rec& object) {
    for (const box_rec* box = obj_container_of(object); box; box = obj_container_of(*box)) {
        if ((box->attribute & B_CONTAINER) == 0) return box->attribute & background_mask;
    }
    return object.owner ? object.owner->attribute & background_mask : 0;
}

}  // namespace

int obj_basic_color_named(std::string_view name) {
    for (int color = BLACK; color <= WHITE; ++color) {
        if (equals_caseless(name, basic_color_names[color])) return color;
    }
    return -1;
}

DisplayAttribute color_mask(ColorSide side) {
    return side == ColorSide::foreground ? foreground_mask : DisplayAttribute{B_BACKATT};
}

DisplayAttribute color_bits(ColorSide side, int basic) {
    return (basic & foreground_mask) << (side == ColorSide::foreground ? 0 : background_shift);
}

DisplayAttribute obj_stored_attr(const object_rec& object) {
    if (const auto* field = object_cast<field_rec>(&object)) return field->first().file_attribute;
    if (const auto* label = object_cast<label_rec>(&object)) return label->attribute;
    if (const auto* box = object_cast<box_rec>(&object)) return box->attribute;
    if (const auto* screen = object_cast<screen_rec>(&object)) return screen->attribute;
    return 0;
}

void obj_store_attr(object_rec& object, DisplayAttribute attribute, DisplayAttribute mask) {
    const auto change = [&](DisplayAttribute& stored) { stored = (stored & ~mask) | (attribute & mask); };
    if (auto* label = object_cast<label_rec>(&object)) change(label->attribute);
    if (auto* box = object_cast<box_rec>(&object)) change(box->attribute);
    if (auto* screen = object_cast<screen_rec>(&object)) change(screen->attribute);
    if (auto* field = object_cast<field_rec>(&object)) {
        for (element_rec& element : field->elements) {
            change(element.file_attribute);
            element.bits.clear(ElementBit::attribute_computed);
        }
    }
}

ColorSpec obj_widget_color_attr(const object_rec& object, ColorSide side) {
    const auto item = scr_item_scan(object.items, item_code(side));
    if (!item) return has_default_color(obj_stored_attr(object), side) ? scheme_color(object, side) : ColorSpec{};
    const auto type = static_cast<ColorType>(item->byte(0));
    if (type == ColorType::basic) return {};
    if (type == ColorType::extended) return {type, std::string(item->text(1))};
    return scheme_color(object, side);
}

bool obj_store_color(object_rec& object, ColorSide side, ColorType type, std::string_view text) {
    std::string data(1, static_cast<char>(type));
    if (type == ColorType::extended) data.append(text).push_back('\0');
    return scr_item_set(object.items, item_code(side), data);
}

ResolvedColor obj_resolve_color(const ColorSpec& color) {
    if (color.type == ColorType::basic || color.text.empty()) return {};
    if (const NamedColor* named = obj_color_name_lookup(color.text)) {
        const int basic = static_cast<int>(named->attribute & foreground_mask);
        return {named->value.empty() ? Kind::basic : Kind::text, named->value, basic};
    }
    if (color.type == ColorType::scheme) return resolve_in_scheme(color.text);
    return {Kind::text, color.text, obj_basic_color_named(color.text)};
}

DisplayAttribute obj_field_display_attr(const element_rec& element) {
    const DisplayAttribute attribute = element.own_attribute != 0 ? element.own_attribute : element.file_attribute;
    if ((attribute & B_CONTAINER) == 0) return attribute;
    return (attribute & ~background_mask) | container_background(*element.field);
}

void obj_apply_colors(object_rec& object) {
    for (const ColorSide side : {ColorSide::foreground, ColorSide::background}) {
        // Without an item it is the attribute that decides the colour, so it must stay as it is.
        if (!object.items.has(item_code(side))) continue;
        const ResolvedColor color = obj_resolve_color(obj_widget_color_attr(object, side));
        if (color.basic >= 0) obj_store_attr(object, color_bits(side, color.basic), color_mask(side));
        if (color.kind == Kind::inherited) obj_store_attr(object, B_CONTAINER, color_mask(side));
    }
}

void obj_apply_screen_colors(screen_rec& screen) {
    obj_walk_screen(screen, [](object_rec& object) {
        obj_apply_colors(object);
        return 0;
    });
}

}  // namespace kov
