#include "px/widgets/widget.h"

#include <kov/properties.h>

#include "fields/text_edits.h"
#include "menus/grids/grid.h"
#include "menus/tabs/tab.h"
#include "px/fields/array.h"
#include "px/forms/sync.h"
#include "px/layout/object_geometry.h"
#include "px/settings/stored.h"
#include "px/setup.h"
#include "px/widgets/chart.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int no_row_height = 9999;
int default_row_height = no_row_height;

bool is_shown(const box_rec& box) { return !box.has(BoxFlag::generated); }

LineStyle style_of(const box_rec& box) {
    const LineStyle style = px_line_style_named(box.items.text(ItemCode::line_style));
    return style == LineStyle::unknown ? LineStyle::standard : style;
}

int extent_along(px_widget_rec& record, Axis axis) {
    px_form_rec& form = *record.form;
    const GraphType crossing_line = axis == Axis::horizontal ? GraphType::vertical_line : GraphType::horizontal_line;
    if (record.type == crossing_line) return px_line_thickness(record);
    if (record.type == GraphType::grid) return px_size_to_pixels(form, record.memo.size[axis], axis).value_or(0);
    if (const auto end = px_size_to_pixels(form, record.memo.end[axis], axis)) {
        return std::max(*end - record.rect.origin[axis], 1);
    }
    return record.cells.size[axis] * form.cell[axis];
}

void compute_geometry(px_widget_rec& record) {
    px_form_rec& form = *record.form;
    const px_widget_memo_rec& memo = record.memo;
    const box_rec& box = *record.widget;
    record.cells = {{box.left, box.top}, {box.width(), box.height()}};
    for (const Axis axis : both_axes) {
        const int cell_start = record.cells.origin[axis] * form.cell[axis];
        record.rect.origin[axis] = px_size_to_pixels(form, memo.start[axis], axis).value_or(cell_start);
        record.rect.size[axis] = extent_along(record, axis);
        record.base.origin[axis] = memo.pixel_start[axis].value_or(record.rect.origin[axis]);
        const std::optional<int> stored_end = record.type == GraphType::grid ? std::nullopt : memo.pixel_end[axis];
        record.base.size[axis] = stored_end ? *stored_end - record.base.origin[axis] + 1
                                            : memo.pixel_size[axis].value_or(record.rect.size[axis]);
    }
    record.grid_row_height = px_size_to_pixels(form, memo.grid_row_height, Axis::vertical);
    if (!record.grid_row_height && default_row_height != no_row_height) record.grid_row_height = default_row_height;
}

int px_widget_create(px_form_rec& form, box_rec& box) {
    px_widget_rec& record = attr_get_or_add<px_widget_rec>(box);
    if (auto kept = form.remade_rows_held_back.extract(&box)) record.rows_held_back = kept.mapped();
    record.widget = &box;
    record.form = &form;
    record.type = px_graph_type(box);
    record.style = style_of(box);
    px_widget_refresh_memo(record);
    return px_send(PX_OP_WIDGET_CREATE, record.type_code(), record);
}

void px_widget_realize(px_widget_rec& record) {
    const int result = record.type == GraphType::chart ? px_chart_realize(record)
                                                       : px_send(PX_OP_WIDGET_OPEN, record.type_code(), record);
    if (result == px_ok) px_widget_card_changed(*record.widget);
}

// Boxes are realized first, so that everything else lies above them.
bool create_all(px_form_rec& form, const std::vector<box_rec*>& boxes) {
    std::vector<px_widget_rec*> made;
    for (box_rec* box : boxes) {
        if (!is_shown(*box) || px_widget_rec_of_object(*box)) continue;
        if (px_widget_create(form, *box) == px_ok) made.push_back(px_widget_rec_of_object(*box));
    }
    std::stable_partition(made.begin(), made.end(), [](const px_widget_rec* w) { return w->type == GraphType::box; });
    for (px_widget_rec* record : made) px_widget_realize(*record);
    return !made.empty();
}

void px_widget_destroy(box_rec& box, bool closing) {
    px_widget_rec* record = px_widget_rec_of_object(box);
    if (!record) return;
    px_send(PX_OP_WIDGET_CLOSE, closing, record);
    px_send(PX_OP_WIDGET_FREE, 0, record);
    attr_remove<px_widget_rec>(box);
}

void apply_changes(px_widget_rec& record) {
    px_send(PX_OP_WIDGET_REFRESH, 0, record);
    const Flags<WidgetChange> changes = std::exchange(record.changes, {});
    if (record.type != GraphType::chart) return;
    if (changes.has(WidgetChange::chart_data)) {
        px_chart_mark_redraw(record);
    } else if (changes.has({WidgetChange::chart_redraw, WidgetChange::visibility})) {
        px_chart_redraw(record);
    }
}

// The application has placed an edge itself: the layout is to take it as it is, and push nothing aside.
void keep_geometry(px_widget_rec& record, Axis axis, PxSetting setting) {
    box_rec& box = *record.widget;
    if (setting == start_settings[axis]) {
        px_store_pixels(box, pixel_start_settings[axis], record.base.origin[axis] = record.rect.origin[axis]);
    }
    record.base.size[axis] = record.rect.size[axis];
    if (record.type == GraphType::grid) {
        px_store_pixels(box, pixel_size_settings[axis], record.rect.size[axis]);
        px_widget_post_change(box, WidgetChange::grid_size);
    } else {
        px_store_pixels(box, pixel_end_settings[axis], record.rect.end(axis) - 1);
    }
}

}  // namespace

GraphType px_graph_type(const box_rec& box) {
    if (box.has(BoxFlag::tab_control)) return GraphType::tab_control;
    if (box.has(BoxFlag::chart)) return GraphType::chart;
    if (box.has(BoxFlag::grid)) return GraphType::grid;
    if (box.has(BoxFlag::full_width)) return GraphType::bar;
    if (box.has(BoxFlag::box)) return GraphType::box;
    return box.has(BoxFlag::vertical_line) ? GraphType::vertical_line : GraphType::horizontal_line;
}

bool px_widget_suppressed(const px_widget_rec& widget) {
    const box_rec& box = *widget.widget;
    return (box.is_hidden() || tab_widget_on_disabled_card(box)) && !px_screen_is_hidden(*box.owner);
}

std::string px_graph_get_title(const box_rec& box) { return fld_translate_chars(box.items.text(ItemCode::caption)); }

TitlePlace px_graph_title_position(const box_rec& box) {
    switch (leading_integer(box.items.text(ItemCode::justification))) {
        case PV_CENTER: return TitlePlace::centre;
        case PV_RIGHT: return TitlePlace::right;
        default: return TitlePlace::left;
    }
}

int px_widget_post_change(box_rec& box, WidgetChange change) {
    px_form_rec* form = px_form_of_object(&box);
    if (!form) return px_no_object;
    px_widget_rec* record = px_widget_rec_of_object(box);
    if (!record) return px_ok;

    const bool has_title = record->type == GraphType::box || record->type == GraphType::bar;
    const Flags<WidgetChange> title_changes{WidgetChange::title, WidgetChange::title_place, WidgetChange::title_look};
    if (title_changes.has(change) && !has_title) return px_no_object;
    if (change == WidgetChange::window_order && !form->is_live()) return px_ok;
    if (change == WidgetChange::colors) {
        if (!px_widget_colors_refresh(*record)) return px_ok;
        if (record->type == GraphType::chart) change = WidgetChange::chart_data;
    }
    if (change == WidgetChange::style) record->style = style_of(box);
    record->changes.set(change);
    form->changed_widgets.add(box);
    px_form_changed(*form);
    return px_ok;
}

void px_widget_card_changed(const object_rec& object) {
    const tab_card_link_rec* link = tab_get_card_link(object);
    if (link && link->card && link->card->control) {
        px_widget_post_change(*link->card->control->box, WidgetChange::window_order);
    }
}

int px_grid_default_row_height(int height) {
    if (height >= 0) default_row_height = height;
    return default_row_height;
}

void px_form_create_widgets(px_form_rec& form) {
    std::vector<box_rec*> boxes;
    for (const auto& box : form.screen->boxes) boxes.push_back(box.get());
    create_all(form, boxes);
}

bool px_form_flush_widgets(px_form_rec& form) {
    std::vector<box_rec*> boxes;
    form.new_widgets.drain<box_rec>([&](box_rec& box) { boxes.push_back(&box); });
    return create_all(form, boxes);
}

void px_form_apply_widgets(px_form_rec& form) {
    form.changed_widgets.drain<box_rec>([](box_rec& box) {
        px_widget_rec* record = px_widget_rec_of_object(box);
        if (record && !record->changes.empty()) apply_changes(*record);
    });
}

void px_form_destroy_widgets(px_form_rec& form, bool closing) {
    for (const auto& box : form.screen->boxes) px_widget_destroy(*box, closing);
}

int px_widget_queue(box_rec& box) { return px_form_queue_new(box, &px_form_rec::new_widgets); }

int px_widget_remove(bool again, box_rec& box) {
    px_form_rec* form = px_form_of_object(&box);
    if (!form) return px_no_object;
    if (again) {
        for (field_rec* member : grid_members(box)) px_array_remove(true, *member);
    }
    const px_widget_rec* record = px_widget_rec_of_object(box);
    px_form_keep_rows_held_back(*form, box, record ? &record->rows_held_back : nullptr, again);
    px_widget_destroy(box, false);
    form->new_widgets.remove(box);
    form->changed_widgets.remove(box);
    return again ? px_widget_queue(box) : px_ok;
}

void px_widget_refresh_memo(px_widget_rec& widget) {
    widget.memo = px_read_memo(*widget.widget);
    compute_geometry(widget);
}

void px_widget_apply_setting(px_widget_rec& record, PxSetting setting) {
    box_rec& box = *record.widget;
    if (record.type == GraphType::chart && setting == PxSetting::font) return;
    px_widget_refresh_memo(record);
    if (px_is_resizing_setting(setting) || setting == PxSetting::trim_ends) return;
    if (setting == PxSetting::grid_layout) {
        px_widget_post_change(box, WidgetChange::chart_data);
        return;
    }
    px_form_relayout(*record.form);
    for (const Axis axis : both_axes) {
        if (setting == start_settings[axis] || setting == end_settings[axis] || setting == size_settings[axis]) {
            return keep_geometry(record, axis, setting);
        }
    }
    if (setting == PxSetting::grid_rows || setting == PxSetting::grid_columns) {
        px_widget_post_change(box,
                              setting == PxSetting::grid_rows ? WidgetChange::grid_rows : WidgetChange::grid_columns);
    } else if (!px_is_layout_setting(setting)) {
        px_widget_remove(true, box);
    }
}

}  // namespace kov
