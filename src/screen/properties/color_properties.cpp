// Colours, video attributes and fonts.
#include "fields/field_info.h"
#include "fields/reference.h"
#include "objects/colors.h"
#include "objects/fonts.h"
#include "objects/walks.h"
#include "screen/properties/redisplay.h"
#include "screen/properties/rows.h"

namespace kov::base_properties {
namespace {

constexpr DisplayAttribute whole_attribute = 0xffff;
constexpr double tenths_per_point = 10;

bool addresses_occurrence(const Request& request) {
    return request.item != 0 && request.object->kind == ObjectKind::field;
}

DisplayAttribute attribute_of(const Request& request) {
    if (!addresses_occurrence(request)) return obj_stored_attr(*request.object);
    const reference_rec reference = *ref_from_field(field_of(request), request.item);
    const DisplayAttribute own = ref_fetch(reference).own_attribute;
    return own != 0 ? own : reference.element()->file_attribute;
}

// What is set on a whole field also reaches the occurrences that have attributes of their own.
void change_own_attributes(const field_rec& field, DisplayAttribute attribute, DisplayAttribute mask) {
    reference_rec reference = ref_from_element(field.first());
    for (int occurrence = 1; occurrence <= stored_occurrences(field); ++occurrence) {
        ref_seek_occurrence(reference, occurrence);
        if (ref_fetch(reference).own_attribute != 0) fld_set_occurrence_attr(reference, attribute, mask);
    }
}

int change_attribute(const Request& request, DisplayAttribute attribute, DisplayAttribute mask) {
    if ((attribute & ~mask) != 0) return PR_E_VALUE;
    if (addresses_occurrence(request)) {
        const DisplayAttribute changed = (attribute_of(request) & ~mask) | attribute;
        return accepted(fld_set_occurrence_attr(*ref_from_field(field_of(request), request.item), changed) == 0);
    }
    object_rec& object = *request.object;
    obj_colors_changing(object);
    obj_store_attr(object, attribute, mask);
    if (object.kind == ObjectKind::field) change_own_attributes(field_of(request), attribute, mask);
    obj_colors_changed(object);
    return 0;
}

int get_attribute_bit(Request& request) {
    return answer(request, attribute_of(request) & argument_of<DisplayAttribute>(request));
}

int set_attribute_bit(Request& request) {
    const auto bit = argument_of<DisplayAttribute>(request);
    return change_attribute(request, request.value.integer != 0 ? bit : 0, bit);
}

int set_color_number(Request& request) {
    const auto side = argument_of<ColorSide>(request);
    auto bits = static_cast<DisplayAttribute>(request.value.integer);
    // A background may also be given by a foreground's name.
    if ((bits & ~color_mask(ColorSide::foreground)) == 0) bits = color_bits(side, request.value.integer);
    if ((bits & ~color_mask(side)) != 0) return PR_E_VALUE;
    if (!addresses_occurrence(request)) obj_store_color(*request.object, side, ColorType::basic);
    return change_attribute(request, bits, color_mask(side));
}

ColorSpec color_of(const Request& request) {
    return obj_widget_color_attr(*request.object, argument_of<ColorSide>(request));
}

int change_color(const Request& request, ColorType type, std::string_view name) {
    object_rec& object = *request.object;
    obj_colors_changing(object);
    if (!obj_store_color(object, argument_of<ColorSide>(request), type, name)) return PR_E_VALUE;
    obj_apply_colors(object);
    obj_colors_changed(object);
    return 0;
}

int get_color_type(Request& request) { return answer(request, with(color_of(request).type)); }

int set_color_type(Request& request) {
    if (!value_between(request, PV_BASIC, PV_SCHEME)) return PR_E_VALUE;
    return change_color(request, static_cast<ColorType>(request.value.integer), {});
}

int get_color_name(Request& request) {
    const ColorSpec color = color_of(request);
    return answer(request, color.type == ColorType::extended ? color.text : std::string());
}

int set_color_name(Request& request) {
    const std::string& name = request.value.text;
    return change_color(request, name.empty() ? ColorType::scheme : ColorType::extended, name);
}

int get_color_number(Request& request) {
    return answer(request, attribute_of(request) & color_mask(argument_of<ColorSide>(request)));
}

int show_font(object_rec& object) {
    const std::string old_text(scr_px_flag_get(object, PxSetting::font));
    scr_font_apply(object);
    if (scr_px_flag_get(object, PxSetting::font) != old_text) obj_show_setting(object, PxSetting::font);
    return 0;
}

int change_font(const Request& request, const screen_font_rec& font) {
    if (!scr_font_store(*request.object, font)) return PR_E_VALUE;
    scr_font_apply(*request.object);
    obj_show_setting(*request.object, PxSetting::font);
    if (request.object->kind == ObjectKind::screen) obj_walk_widgets(screen_of(request), show_font);
    return 0;
}

template <auto member>
int get_font_part(Request& request) {
    return answer(request, scr_font_of(*request.object).*member);
}

template <bool screen_font_rec::*style>
int set_font_style(Request& request) {
    screen_font_rec font = scr_font_of(*request.object);
    font.*style = request.value.integer != 0;
    return change_font(request, font);
}

int set_font_name(Request& request) {
    screen_font_rec font = scr_font_of(*request.object);
    font.face = request.value.text;
    return change_font(request, font);
}

int get_point_size(Request& request) {
    request.value.real = scr_font_of(*request.object).size / tenths_per_point;
    return 0;
}

int set_point_size(Request& request) {
    const double tenths = request.value.real * tenths_per_point + 0.5;
    if (!(tenths >= 0 && tenths <= UINT16_MAX)) return PR_E_VALUE;
    screen_font_rec font = scr_font_of(*request.object);
    font.size = static_cast<int>(tenths);
    return change_font(request, font);
}

constexpr PropRow attribute_row(int property, int bit) {
    return {property, yes_no, get_attribute_bit, set_attribute_bit, bit, PropFlag::per_item};
}

constexpr Flags<PropFlag> color_number_flags = {PropFlag::per_item, PropFlag::always_set};

constexpr PropRow rows[] = {
    {PR_FG_COLOR_TYPE, integer, get_color_type, set_color_type, with(ColorSide::foreground)},
    {PR_FG_COLOR_NAME, text, get_color_name, set_color_name, with(ColorSide::foreground)},
    {PR_FG_COLOR_NUM, integer, get_color_number, set_color_number, with(ColorSide::foreground), color_number_flags},
    {PR_BG_COLOR_TYPE, integer, get_color_type, set_color_type, with(ColorSide::background)},
    {PR_BG_COLOR_NAME, text, get_color_name, set_color_name, with(ColorSide::background)},
    {PR_BG_COLOR_NUM, integer, get_color_number, set_color_number, with(ColorSide::background), color_number_flags},
    {PR_ATTRIB, integer, get_attribute_bit,
     [](Request& r) { return change_attribute(r, r.value.integer, whole_attribute); }, whole_attribute,
     PropFlag::per_item},
    attribute_row(PR_BLINK, BLINK),
    attribute_row(PR_REVERSE, REVERSE),
    attribute_row(PR_DIM, DIM),

    {PR_FONT_NAME, text, get_font_part<&screen_font_rec::face>, set_font_name},
    {PR_POINT_SIZE, real, get_point_size, set_point_size},
    {PR_BOLD, yes_no, get_font_part<&screen_font_rec::bold>, set_font_style<&screen_font_rec::bold>},
    {PR_ITALIC, yes_no, get_font_part<&screen_font_rec::italic>, set_font_style<&screen_font_rec::italic>},
    {PR_UNDERLINED, yes_no, get_font_part<&screen_font_rec::underline>, set_font_style<&screen_font_rec::underline>},
    {PR_GUI_FONT, text, [](Request& r) { return answer(r, scr_px_flag_get(*r.object, PxSetting::font)); },
     [](Request& r) { return change_font(r, scr_font_parse(r.value.text)); }},
};

constexpr PropRow field_rows[] = {attribute_row(PR_PASSWORD_FIELD, BLANK)};

}  // namespace

void register_color_properties() {
    register_rows({ObjectKind::screen, ObjectKind::field, ObjectKind::label, ObjectKind::box}, rows);
    register_rows({ObjectKind::field}, field_rows);
}

}  // namespace kov::base_properties
