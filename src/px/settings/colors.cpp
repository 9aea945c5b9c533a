#include "px/settings/colors.h"

#include "objects/colors.h"
#include "objects/containers.h"
#include "px/fields/field.h"
#include "px/fields/field_changes.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "px/opcodes.h"
#include "px/setup.h"
#include "px/widgets/label.h"
#include "px/widgets/widget.h"
#include "runtime/scope_guard.h"
#include "screen/dialogue/terminal_output.h"

namespace kov {
namespace {

using ColorKind = ResolvedColor::Kind;

// Colours of the desktop count as changed while this is on, although their names are the same.
bool desktop_colors_changed = false;

const std::string& basic_color(DisplayAttribute attribute, ColorSide side) {
    constexpr std::size_t bright_offset = 8;
    const DisplayAttribute bits = side == ColorSide::background ? attribute >> background_shift : attribute;
    return px_globals().base_colors[(bits & COLOR) + (bits & HILIGHT ? bright_offset : 0)];
}

// Takes the background of the box around the object, or of its form.
void inherit_background(const object_rec& object, px_color_rec& colors) {
    const box_rec* container = obj_container_of(object);
    px_widget_rec* widget = container ? px_widget_rec_of_object(*container) : nullptr;
    px_form_rec* form = px_form_of_object(&object);
    if (!widget && !form) return;

    const px_color_rec& owner = widget ? px_widget_colors(*widget) : px_form_colors(*form);
    colors.flags.set(widget ? ColorFlag::container_background : ColorFlag::screen_background);
    colors.flags.set(ColorFlag::special_background, owner.flags.has(ColorFlag::special_background));
    colors.background = owner.background;
    colors.owner_count = owner.change_count;
}

ResolvedColor resolve(const object_rec& object, ColorSide side) {
    return obj_resolve_color(obj_widget_color_attr(object, side));
}

px_color_rec work_out(const object_rec& object, DisplayAttribute attribute) {
    const ResolvedColor foreground = resolve(object, ColorSide::foreground);
    ResolvedColor background = resolve(object, ColorSide::background);
    if (background.kind == ColorKind::basic && (attribute & B_CONTAINER)) background.kind = ColorKind::inherited;
    const bool all_basic = foreground.kind == ColorKind::basic && background.kind == ColorKind::basic;

    px_color_rec colors = px_attr_colors(all_basic ? scr_map_attr(attribute) : attribute);
    colors.attribute = attribute;
    colors.flags.set(ColorFlag::reverse, attribute & REVERSE);
    if (foreground.kind != ColorKind::basic) colors.foreground = foreground.text;
    if (background.kind != ColorKind::basic) colors.background = background.text;
    colors.flags.set(ColorFlag::special_foreground, foreground.kind == ColorKind::system);
    colors.flags.set(ColorFlag::special_background, background.kind == ColorKind::system);
    const bool reversed = (attribute & REVERSE) && !all_basic;
    colors.flags.set(reversed ? ColorFlag::own_background : ColorFlag::own_foreground,
                     foreground.kind == ColorKind::text);
    colors.flags.set(reversed ? ColorFlag::own_foreground : ColorFlag::own_background,
                     background.kind == ColorKind::text);
    if (background.kind == ColorKind::inherited && object.kind != ObjectKind::screen) {
        inherit_background(object, colors);
    }
    if ((attribute & REVERSE) && !all_basic) std::swap(colors.foreground, colors.background);
    return colors;
}

px_color_rec fresh_colors(const px_form_rec& form) {
    if (!form.screen) return {};
    return work_out(*form.screen, form.screen->attribute & B_BACKATT);
}

px_color_rec fresh_colors(const px_field_rec& field) {
    const element_rec& element = field.element();
    const bool for_all_rows = field.is_multi_occ();
    const DisplayAttribute attribute =
        for_all_rows && element.own_attribute ? element.file_attribute : px_field_display_text(element).attribute;
    // An attribute given to one occurrence overrides the colours of its field.
    px_color_rec colors = element.own_attribute && !for_all_rows && !(element.own_attribute & B_CONTAINER)
                              ? px_attr_colors(scr_map_attr(attribute))
                              : work_out(field.field(), attribute);
    if (attribute & BLANK) colors.foreground = colors.background;
    return colors;
}

px_color_rec fresh_colors(const px_label_rec& label) {
    px_color_rec colors = work_out(*label.label, label.label->attribute);
    if (label.label->attribute & BLANK) colors.foreground = colors.background;
    return colors;
}

px_color_rec fresh_colors(const px_widget_rec& widget) { return work_out(*widget.widget, widget.widget->attribute); }

template <typename Record>
const px_color_rec& cached_colors(Record& record) {
    if (!record.colors) record.colors = fresh_colors(record);
    return *record.colors;
}

bool names_no_color(const std::string& text) {
    return !text.empty() && px_send(PX_OP_COLOR_TEXT_VALID, 0, text.c_str()) == 0;
}

template <typename Record>
bool refresh(Record& record) {
    if (!record.colors) return false;
    px_color_rec& old = *record.colors;
    px_color_rec fresh = fresh_colors(record);
    const bool follows_desktop = fresh.flags.has({ColorFlag::special_foreground, ColorFlag::special_background});
    const bool same = fresh.flags == old.flags && fresh.owner_count == old.owner_count &&
                      fresh.foreground == old.foreground && fresh.background == old.background;
    if (same && desktop_colors_changed && !follows_desktop &&
        (names_no_color(old.foreground) || names_no_color(old.background))) {
        // The window system paints such a text in a colour of its own choice, which may have changed with the
        // palette: it is to look again, though the object's colours are the same.
        ++old.change_count;
        return false;
    }
    if (same && !(desktop_colors_changed && follows_desktop)) return false;
    fresh.change_count = old.change_count + 1;
    record.colors = std::move(fresh);
    return true;
}

// Boxes first, because what lies in them inherits their background.
void refresh_objects(const screen_rec& screen) {
    for (const auto& box : screen.boxes) px_widget_post_change(*box, WidgetChange::colors);
    for (const auto& label : screen.labels) px_label_post_change(*label, LabelChange::colors);
    for (const auto& field : screen.fields) px_field_colors_changed(*field);
}

}  // namespace

const px_color_rec& px_form_colors(px_form_rec& form) { return cached_colors(form); }
const px_color_rec& px_field_colors(px_field_rec& field) { return cached_colors(field); }
const px_color_rec& px_label_colors(px_label_rec& label) { return cached_colors(label); }
const px_color_rec& px_widget_colors(px_widget_rec& widget) { return cached_colors(widget); }

bool px_form_colors_refresh(px_form_rec& form) { return refresh(form); }
bool px_field_colors_refresh(px_field_rec& field) { return refresh(field); }
bool px_label_colors_refresh(px_label_rec& label) { return refresh(label); }
bool px_widget_colors_refresh(px_widget_rec& widget) { return refresh(widget); }

px_color_rec px_attr_colors(DisplayAttribute attribute) {
    return {.foreground = basic_color(attribute, ColorSide::foreground),
            .background = basic_color(attribute, ColorSide::background),
            .attribute = attribute};
}

void px_colors_palette_changed(px_form_rec& form) {
    if (!form.screen) return;
    const ScopedValue changed(desktop_colors_changed, true);
    px_form_colors_refresh(form);
    refresh_objects(*form.screen);
}

void px_colors_index_changed(px_form_rec& form) {
    if (!form.screen) return;
    if (form.colors) ++form.colors->change_count;
    refresh_objects(*form.screen);
}

}  // namespace kov
