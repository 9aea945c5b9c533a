#include "px/layout/form_size.h"

#include <kov/presentation.h>

#include "px/fields/field.h"
#include "px/forms/form_window.h"
#include "px/forms/sync.h"
#include "px/forms/window_geometry.h"
#include "px/layout/auto_resize.h"
#include "px/layout/object_geometry.h"
#include "px/settings/stored.h"
#include "px/widgets/widget.h"
#include "runtime/boundary.h"

namespace kov {
namespace {

void window_size_changed(px_form_rec& form) {
    form.changes.set(FormChange::window_size);
    px_form_registry_add(form, FormRequest::geometry);
}

// A maximised window takes a size asked of it only as the one it is restored to: it goes on showing what it has, and
// a later change is measured from that.
void record_window_size(px_form_rec& form, PixelSize requested) {
    const std::optional<PixelSize> shown = px_ask_size(PX_OP_FORM_GET_CLIENT_SIZE, form);
    form.window_size = shown && shown->width > 0 && shown->height > 0 ? *shown : requested;
}

void request_callback(px_form_rec& form, void (*callback)(px_form_rec&)) {
    if (std::ranges::find(form.callbacks, callback) == form.callbacks.end()) form.callbacks.push_back(callback);
    px_form_registry_add(form, FormRequest::callback);
}

void px_form_shrink_to_contents(px_form_rec& form) {
    const PixelSize size = px_form_content_extent(form).value_or(form.client_size);
    if (px_ask_size(PX_OP_FORM_GET_SIZE, form) != size) px_form_set_client_size(form, size);
    if (px_ask_size(PX_OP_FORM_GET_CLIENT_SIZE, form) != size) px_form_set_window_size(form, size);
    px_form_flush_window_size(form);
}

// The objects may reach less far than they did: the contents become what they reach, so that scroll bars show only
// while something lies beyond the window. The window keeps its size.
void px_form_fit_contents_now(px_form_rec& form) {
    const std::optional<PixelSize> extent = px_form_content_extent(form);
    if (!extent || px_ask_size(PX_OP_FORM_GET_SIZE, form) == *extent) return;
    px_form_set_client_size(form, *extent);
    px_form_flush_window_size(form);
}

void px_form_apply_requested_size(px_form_rec& form) {
    FormSize request{&form, px_ask_size(PX_OP_FORM_GET_CLIENT_SIZE, form).value_or(form.window_size)};
    for (const Axis axis : both_axes) {
        const Measure measure = px_parse_size(std::exchange(form.requested_size[axis], {}));
        if (const int pixels = px_size_to_pixels(form, measure, axis).value_or(0)) request.size[axis] = pixels;
    }
    // As if the user had done it, so that the objects that follow the window do. Where they can give way far enough
    // for the contents to fit the size asked for, the window needs no room for scroll bars: with it, the window would
    // come out larger than asked, and the objects would take that room once the contents fitted.
    const PixelSize smallest = px_form_smallest_contents(form);
    const bool fits = smallest.width <= request.size.width && smallest.height <= request.size.height;
    px_send(PX_OP_FORM_RESIZE, px_resize_by_user | (fits ? px_resize_with_bars : 0), request);
    record_window_size(form, request.size);
    px_form_changed(form, FormChange::layout);
}

// The screen has gained or lost lines and columns at its far edges.
void follow_screen_size(px_form_rec& form, const FormSizeChange& change) {
    if (!form.is_live() || form.has(FormFlag::updating)) return;
    const PixelSize grown{change.new_columns - change.old_columns, change.new_lines - change.old_lines};
    for (const Axis axis : both_axes) {
        form.client_size[axis] = std::max(form.client_size[axis] + grown[axis] * form.cell[axis], 1);
        if (grown[axis] != 0) form.window_size[axis] = 0;
    }
    px_form_changed(form, FormChange::layout);
}

}  // namespace

void px_form_set_client_size(px_form_rec& form, PixelSize contents) {
    form.client_size = contents;
    for (const Axis axis : both_axes)
        px_store_grid_units(form, *form.screen, size_settings[axis], axis, contents[axis]);
    FormSize request{&form, contents};
    px_send(PX_OP_FORM_CONTENTS_SETTLED, false, form);
    px_send(PX_OP_FORM_SET_SIZE, 0, request);
    px_send(PX_OP_FORM_CONTENTS_SETTLED, true, form);
    window_size_changed(form);
}

void px_form_set_window_size(px_form_rec& form, PixelSize size, bool with_bars) {
    const bool fixed = px_form_is_fixed(form);
    FormSize request{&form, fixed ? px_ask_size(PX_OP_FORM_GET_SIZE, form).value_or(size) : size};
    form.window_size = request.size;
    for (const Axis axis : both_axes) {
        px_store_grid_units(form, *form.screen, window_size_settings[axis], axis, request.size[axis]);
    }
    if (px_ask_size(PX_OP_FORM_GET_CLIENT_SIZE, form) != request.size) {
        px_send(PX_OP_FORM_RESIZE, with_bars ? px_resize_with_bars : 0, request);
        record_window_size(form, request.size);
    }
    if (!fixed) window_size_changed(form);
}

void px_form_flush_window_size(px_form_rec& form) {
    if (!form.changes.has(FormChange::window_size)) return;
    form.changes.clear(FormChange::window_size);
    px_send(PX_OP_FORM_SCROLLBARS, 0, form);
}

void px_form_fit_bars(px_form_rec& form) {
    if (!form.screen) return;
    for (const auto& box : form.screen->boxes) {
        px_widget_rec* bar = box->has(BoxFlag::full_width) ? px_widget_rec_of_object(*box) : nullptr;
        const std::optional<WidgetGeometry> now = bar ? px_widget_geometry(*bar) : std::nullopt;
        if (!now) continue;
        WidgetGeometry wanted{bar, {{0, now->rect.origin.y}, {form.client_size.width, form.cell.height}}};
        if (wanted.rect == now->rect) continue;
        bar->rect = bar->base = wanted.rect;
        px_send(PX_OP_WIDGET_SET_RECT, bar->type_code(), wanted);
        for (const Axis axis : both_axes) {
            px_store_pixels(*box, pixel_start_settings[axis], bar->rect.origin[axis]);
            px_store_pixels(*box, pixel_end_settings[axis], bar->rect.end(axis) - 1);
            px_store_grid_units(form, *box, start_settings[axis], axis, bar->rect.origin[axis]);
            px_store_grid_units(form, *box, end_settings[axis], axis, bar->rect.end(axis));
        }
    }
}

std::optional<PixelSize> px_form_content_extent(px_form_rec& form) {
    if (!form.is_live()) return std::nullopt;
    PixelSize extent{1, 1};
    const auto reach = [&](object_rec& object, PixelSize frame = {}, bool any_width = false) {
        const std::optional<PixelRect> rect = px_object_bounds(object);
        if (!rect) return;
        if (!any_width) extent.width = std::max(extent.width, rect->end(Axis::horizontal) + frame.width);
        extent.height = std::max(extent.height, rect->end(Axis::vertical) + frame.height);
    };
    for (const auto& field : form.screen->fields) {
        // A field that never shows takes no room, as in the layout pass; its windows may still have been made.
        if (field->hidden == HiddenState::always_hidden) continue;
        const px_array_rec* array = px_array_of(*field);
        if (px_array_takes_room(array)) reach(*field, array->field_box ? array->field_box->margins : PixelSize{});
    }
    for (const auto& label : form.screen->labels) reach(*label);
    for (const auto& box : form.screen->boxes) reach(*box, {}, box->has(BoxFlag::full_width));
    return extent;
}

void px_form_fit_contents(px_form_rec& form) { request_callback(form, px_form_fit_contents_now); }

int px_form_request_size(int by_measures, const FormSizeChange& change) {
    px_form_rec* form = px_form_of_object(change.screen);
    if (!form) return px_no_object;
    if (!by_measures) {
        follow_screen_size(*form, change);
        return px_ok;
    }
    if (!change.width.empty()) form->requested_size.horizontal = change.width;
    if (!change.height.empty()) form->requested_size.vertical = change.height;
    request_callback(*form, px_form_apply_requested_size);
    return px_ok;
}

int px_form_min_cells(FormCells& request) {
    px_form_rec* form = px_form_of_object(request.screen);
    const std::optional<PixelSize> extent = form ? px_form_content_extent(*form) : std::nullopt;
    if (!extent) return px_no_object;
    request.columns = std::max(request.columns, (extent->width - 1) / form->cell.width + 1);
    request.lines = std::max(request.lines, (extent->height - 1) / form->cell.height + 1);
    return px_ok;
}

}  // namespace kov

int sm_win_shrink() try {
    using namespace kov;
    if (px_form_rec* form = px_form_of_object(current_screen)) request_callback(*form, px_form_shrink_to_contents);
    return 0;
}
KOV_BOUNDARY(-1)
