#include "px/forms/show_area.h"

#include "px/fields/field.h"
#include "px/forms/window_geometry.h"
#include "px/layout/object_geometry.h"
#include "screen/cursor/current_field.h"

namespace kov {
namespace {

std::optional<ScreenHandle> screen_to_show;

// Where the bare cursor stood when the step was armed: a cursor in no field is followed only once it has moved, so a
// menu command that moves nothing leaves the window where the user scrolled it. Of several keys read before the step
// runs, the first tells: the cursor may have moved before the last.
struct BareCursor {
    ScreenHandle screen;
    int line = 0;
    int column = 0;
    bool operator==(const BareCursor&) const = default;
};
std::optional<BareCursor> cursor_at_arm;

std::optional<BareCursor> bare_cursor(const screen_rec& screen) {
    if (screen.current_element) return std::nullopt;
    return BareCursor{screen.handle, screen.cursor_line, screen.cursor_column};
}

PixelRect cursor_rect(px_form_rec& form) {
    screen_rec& screen = *form.screen;
    if (px_field_rec* field = px_field_rec_of_field(screen.current_element)) {
        if (field->array->is_grid_column()) {
            FieldRect cell{&field->array->first()};
            if (px_send(PX_OP_GRID_CELL_RECT, 0, cell) == px_ok && cell.rect.size.width > 0) return cell.rect;
        }
        if (const auto rect = px_field_rect(field->array->first().is_multi_occ() ? field->array->first() : *field)) {
            return *rect;
        }
    }
    scr_update_cursor_position(screen);
    return {{screen.cursor_column * form.cell.width, screen.cursor_line * form.cell.height}, form.cell};
}

// The least that a view must move along an axis to show a rectangle: its start, when it cannot show it all.
int shift_to_show(const PixelRect& view, const PixelRect& rect, Axis axis) {
    const int to_start = rect.origin[axis] - view.origin[axis];
    return to_start < 0 ? to_start : std::clamp(rect.end(axis) - view.end(axis), 0, to_start);
}

// The view is what shows of the contents, without the scroll bars' room: a row under a bar is out of sight.
void scroll_into_view(px_form_rec& form, const PixelRect& rect) {
    const std::optional<PixelSize> client = px_ask_size(PX_OP_FORM_GET_CLIENT_SIZE, form, px_client_shown);
    if (!client) return;
    const PixelRect view{px_form_scroll_position(form), *client};
    FormPoint scroll{&form};
    for (const Axis axis : both_axes) scroll.point[axis] = view.origin[axis] + shift_to_show(view, rect, axis);
    if (scroll.point != view.origin) px_send(PX_OP_FORM_SCROLL_TO, 0, scroll);
}

void move_into_view(px_form_rec& form, PixelRect rect) {
    const std::optional<PixelRect> area = px_form_parent_area(form);
    const std::optional<PixelPoint> client = px_ask_point(PX_OP_FORM_GET_POS, form, 0);
    const std::optional<PixelPoint> corner = px_ask_point(PX_OP_FORM_GET_POS, form, 1);
    if (!area || !client || !corner) return;
    FormPoint target{&form};
    for (const Axis axis : both_axes) {
        rect.origin[axis] += (*client)[axis];
        target.point[axis] = (*corner)[axis] - shift_to_show(*area, rect, axis);
    }
    if (target.point != *corner) px_send(PX_OP_FORM_MOVE, 0, target);
}

}  // namespace

void px_show_area_arm() {
    if (!current_screen) return;
    if (!screen_to_show) cursor_at_arm = bare_cursor(*current_screen);
    screen_to_show = current_screen->handle;
}

void px_show_area_request(const screen_rec& screen) {
    if (screen_to_show) screen_to_show = screen.handle;
}

void px_show_area_cancel(const screen_rec& screen) {
    if (screen_to_show == screen.handle) screen_to_show.reset();
}

void px_show_area_sync() {
    if (!screen_to_show) return;
    const std::optional<BareCursor> armed = std::exchange(cursor_at_arm, std::nullopt);
    px_form_rec* form = px_form_of_object(find_screen(*std::exchange(screen_to_show, std::nullopt)));
    if (!form || !form->is_live() || px_screen_is_hidden(*form->screen)) return;
    if (armed && armed == bare_cursor(*form->screen)) return;
    if (px_form_is_fixed(*form)) {
        move_into_view(*form, cursor_rect(*form));
    } else {
        scroll_into_view(*form, cursor_rect(*form));
    }
}

}  // namespace kov
