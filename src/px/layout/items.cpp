#include "px/layout/items.h"

#include <cmath>

#include "menus/grids/grid.h"
#include "menus/tabs/tab.h"
#include "objects/application.h"
#include "objects/containers.h"
#include "px/fields/array.h"
#include "px/forms/form.h"
#include "px/layout/object_geometry.h"
#include "px/settings/stored.h"
#include "px/widgets/label.h"
#include "px/widgets/widget.h"

namespace kov {
namespace {

using Item = px_layout_item_rec;

PixelRect cells_of(const object_rec& object) {
    const ObjectExtent extent = obj_extent(object);
    return {{extent.left, extent.top}, {extent.right - extent.left + 1, extent.bottom - extent.top + 1}};
}

class Collector {
public:
    Collector(px_form_rec& form, LayoutMode mode)
        : form_(form), mode_(mode), cell_(mode.repeat ? form.base_cell : form.cell) {}

    std::vector<Item> collect() {
        const screen_rec& screen = *form_.screen;
        for (const element_rec* element : screen.elements) {
            px_array_rec* array = element->is_first() ? px_array_of(*element->field) : nullptr;
            if (px_array_takes_room(array)) add_field(*array);
        }
        for (const auto& label : screen.labels) {
            if (px_label_rec* record = px_label_rec_of_object(*label)) add_label(*record);
        }
        for (const auto& box : screen.boxes) {
            if (px_widget_rec* record = px_widget_rec_of_object(*box)) add_widget(*record);
        }
        const application_rec& settings = application();
        px_layout_anchor_heuristic(items_, cell_,
                                   {settings.horizontal_anchor_override, settings.vertical_anchor_override});
        return std::move(items_);
    }

private:
    // Fields and widgets that were laid out have a size above 0.
    static PerAxis<bool> sized_above_zero(const PixelRect& base) { return {base.size.width > 0, base.size.height > 0}; }

    // An object that has never been laid out has no old size but that of its cells: its `base` has no size along an
    // axis where `sized` is false.
    Item item_of(LayoutKind kind, object_rec& object, const px_widget_memo_rec& memo, const PixelRect& base,
                 PerAxis<bool> sized) const {
        Item item{.kind = kind, .object = &object, .card = tab_get_card_of_widget(object)};
        const PixelRect cells = cells_of(object);
        for (const Axis axis : both_axes) {
            item[axis].start = mode_.repeat ? base.origin[axis] : cells.origin[axis] * cell_[axis];
            item[axis].span = mode_.repeat && sized[axis] ? base.size[axis] : cells.size[axis] * cell_[axis];
            item[axis].anchor = static_cast<int>(std::lround(2 * std::clamp(memo.anchor[axis], 0.0F, 1.0F)));
            if (mode_.cells) item[axis].size = cells.size[axis];
            if (mode_.cells && scr_px_flag_value(object, PxFlag::keep_image_size)) {
                item[axis].size = std::max<std::int64_t>((item[axis].span + cell_[axis] / 2) / cell_[axis], 1);
            }
        }
        return item;
    }

    void set_pixel_size(Item& item, std::optional<PixelSize> size) const {
        if (mode_.cells || !size) return;
        for (const Axis axis : both_axes) item[axis].size = (*size)[axis];
    }

    static PixelSize size_of_all(px_array_rec& array, PixelSize one, int spacing) {
        const int windows = static_cast<int>(array.windows().size());
        int& along = one[px_array_axis(*array.field)];
        if (along > 0) along = along * windows + spacing * (windows - 1);
        return one;
    }

    void add_field(px_array_rec& array) {
        const PixelRect base{array.base.origin, size_of_all(array, array.base.size, array.base_spacing)};
        Item item = item_of(LayoutKind::field, *array.field, array.memo, base, sized_above_zero(base));
        item.excluded = array.field->hidden == HiddenState::always_hidden;
        if (const auto size = px_array_element_size(array))
            set_pixel_size(item, size_of_all(array, *size, array.spacing));
        items_.push_back(item);
    }

    void add_label(px_label_rec& label) {
        Item item = item_of(LayoutKind::label, *label.label, label.memo, label.base, label.base_sized);
        set_pixel_size(item, px_label_window_size(label));
        items_.push_back(item);
    }

    static LayoutKind kind_of(const px_widget_rec& widget) {
        switch (widget.type) {
            case GraphType::horizontal_line: return LayoutKind::horizontal_line;
            case GraphType::vertical_line: return LayoutKind::vertical_line;
            case GraphType::box:
                // A box no taller than its screen line is drawn as a rule, and holds its line as a rule does.
                if (widget.widget->height() <= 1) return LayoutKind::horizontal_line;
                if (widget.widget->width() <= 1) return LayoutKind::vertical_line;
                [[fallthrough]];
            case GraphType::tab_control: return widget.memo.no_container ? LayoutKind::widget : LayoutKind::container;
            default: return LayoutKind::widget;
        }
    }

    // A line that meets another is drawn from the middle of its first or its last cell.
    void trim_line(Item& item, px_widget_rec& line) const {
        const std::string_view trim = scr_px_flag_get(*line.widget, PxSetting::trim_ends);
        if (mode_.repeat || trim.empty() || trim.front() == 'N') return;
        const Axis axis = line.type == GraphType::horizontal_line ? Axis::horizontal : Axis::vertical;
        const int spare = cell_[axis] - px_line_thickness(line);
        if (trim.front() == '1' || trim.front() == 'B') item[axis].start += spare / 2;
        item[axis].span -= trim.front() == 'B' ? spare : spare / 2;
        item[axis].size = item[axis].span;
    }

    std::optional<PixelSize> natural_size(px_widget_rec& widget, const Item& item) const {
        if (widget.type == GraphType::grid) {
            const std::optional<WidgetGeometry> geometry = px_widget_geometry(widget);
            return geometry ? std::optional(geometry->rect.size) : std::nullopt;
        }
        PixelSize size = widget.rect.size;
        for (const Axis axis : both_axes) {
            if (item.runs_along(across(axis))) size[axis] = px_line_thickness(widget);
        }
        return size;
    }

    void add_widget(px_widget_rec& widget) {
        Item item = item_of(kind_of(widget), *widget.widget, widget.memo, widget.base, sized_above_zero(widget.base));
        item.excluded =
            widget.widget->hidden == HiddenState::always_hidden && app_flag(AppFlag::hidden_always_no_repos);
        set_pixel_size(item, natural_size(widget, item));
        if (mode_.cells && widget.type != GraphType::grid) {
            for (const Axis axis : both_axes) item[axis].size = std::max(widget.rect.size[axis] / form_.cell[axis], 1);
        }
        if (widget.is_line()) trim_line(item, widget);
        if (widget.type == GraphType::box && item.kind == LayoutKind::widget) return px_layout_split_box(item, widget);
        items_.push_back(item);
    }

    void px_layout_split_box(const Item& box, px_widget_rec& widget) {
        const std::optional<WidgetGeometry> geometry =
            app_flag(AppFlag::thv420_widget_size) ? std::nullopt : px_widget_geometry(widget);
        for (const Axis axis : {Axis::vertical, Axis::horizontal}) {
            for (const BoxEdge which : {BoxEdge::first, BoxEdge::second}) {
                const bool first = which == BoxEdge::first;
                Item edge = box;
                edge.kind = axis == Axis::vertical ? LayoutKind::horizontal_line : LayoutKind::vertical_line;
                edge.edge = which;
                edge[across(axis)].anchor = anchor_centre;
                const int thickness = geometry ? (first ? geometry->leading_margins : geometry->trailing_margins)[axis]
                                               : px_line_thickness(widget);
                edge[axis] = {.start = first ? box[axis].start : box[axis].start + box[axis].span - cell_[axis],
                              .span = cell_[axis],
                              .size = mode_.cells ? 1 : std::max(thickness, 1),
                              .anchor = first ? anchor_leading : anchor_trailing};
                items_.push_back(edge);
            }
        }
    }

    px_form_rec& form_;
    LayoutMode mode_;
    PixelSize cell_;
    std::vector<Item> items_;
};

// Drops the settings that place an object along an axis, unless the application has just put it into the new cell.
void forget_position(object_rec& object, Axis axis, int pixels, int cell) {
    if (pixels / cell == cells_of(object).origin[axis]) return;
    for (const auto& settings : {start_settings, pixel_start_settings, end_settings, pixel_end_settings}) {
        scr_px_flag_set(object, settings[axis], {});
    }
}

template <typename Record>
bool follow_origin(Record& record, object_rec& object, PixelPoint old_cells, PixelPoint position) {
    const PixelPoint cells = cells_of(object).origin;
    for (const Axis axis : both_axes) {
        if (cells[axis] != old_cells[axis]) forget_position(object, axis, position[axis], record.form->cell[axis]);
    }
    return cells != old_cells;
}

void follow_box(px_widget_rec& widget) {
    box_rec& box = *widget.widget;
    const PixelRect cells = cells_of(box);
    if (cells == widget.cells) return;
    follow_origin(widget, box, widget.cells.origin, widget.rect.origin);
    for (const Axis axis : both_axes) {
        if (cells.size[axis] == widget.cells.size[axis]) continue;
        scr_px_flag_set(box, end_settings[axis], {});
        scr_px_flag_set(box, pixel_end_settings[axis], {});
    }
    px_widget_refresh_memo(widget);
}

}  // namespace

std::vector<Item> px_layout_items(px_form_rec& form, LayoutMode mode) { return Collector(form, mode).collect(); }

Item px_layout_join_box(std::span<const Item> edges) {
    Item box = edges.front();
    box.kind = LayoutKind::widget;
    box.edge = BoxEdge::none;
    for (const Axis axis : both_axes) {
        const std::span<const Item> ends = axis == Axis::vertical ? edges.first(2) : edges.last(2);
        box[axis] = ends[0][axis];
        box[axis].span = ends[1][axis].start + ends[1][axis].span - box[axis].start;
        box[axis].size = ends[1][axis].position + ends[1][axis].size - box[axis].position;
    }
    return box;
}

void px_layout_follow_cells(px_form_rec& form) {
    for (const auto& field : form.screen->fields) {
        px_array_rec* array = px_array_of(*field);
        if (px_array_takes_room(array) && follow_origin(*array, *field, array->cells, array->position)) {
            px_array_refresh_memo(*array);
        }
    }
    for (const auto& label : form.screen->labels) {
        px_label_rec* record = px_label_rec_of_object(*label);
        if (record && follow_origin(*record, *label, record->cells, record->position)) px_label_refresh_memo(*record);
    }
    for (const auto& box : form.screen->boxes) {
        if (px_widget_rec* record = px_widget_rec_of_object(*box)) follow_box(*record);
    }
}

}  // namespace kov
