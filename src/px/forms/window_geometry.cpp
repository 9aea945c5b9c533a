#include "px/forms/window_geometry.h"

#include <kov/keys.h>

#include "px/forms/show_area.h"
#include "px/forms/sync.h"
#include "px/input/queue.h"
#include "px/layout/auto_resize.h"
#include "px/layout/form_size.h"
#include "runtime/format.h"
#include "screen/windows/viewport.h"

namespace kov {
namespace {

constexpr int outer_corner = 1;
constexpr int least_visible_pixels = 100;

// A viewport's numbers by axis, in cells.
PixelPoint place_of(const Viewport& viewport) { return {viewport.column, viewport.line}; }
PixelSize extent_of(const Viewport& viewport) { return {viewport.columns, viewport.lines}; }
PixelPoint offset_of(const Viewport& viewport) { return {viewport.column_offset, viewport.line_offset}; }

// Changes the screen's viewport without the change coming back as a request. A cursor that the change moves into
// view is in its new field at once, but the input loop leaves and enters fields only once it has read input: an
// empty key wakes it, so that a list row that the cursor lands on becomes the current row with everything its entry
// shows now, not only by its colours until the next key. The loop then leaves the field that it entered last, without
// its check, and enters the one that the cursor is in by then, however many changes came before it read the key.
void set_viewport_quietly(px_form_rec& form, const Viewport& viewport) {
    const bool was_updating = form.has(FormFlag::updating);
    const element_rec* const cursor = form.screen == current_screen ? current_screen->current_element : nullptr;
    form.flags.set(FormFlag::updating);
    win_set_viewport(*form.screen, viewport);
    form.flags.set(FormFlag::updating, was_updating);
    if (!cursor || form.screen != current_screen) return;
    if (const element_rec* moved = current_screen->current_element; moved && moved != cursor) px_inq_put(PX_KEY_NULL);
}

void apply_requested_viewport(px_form_rec& form) {
    const WindowViewport viewport = *std::exchange(form.requested_viewport, std::nullopt);
    FormPoint origin{&form, {viewport.x, viewport.y}};
    px_send(PX_OP_FORM_MOVE, 0, origin);
    // The size was read from a window, with its scroll bars' room: the window takes it back as it was.
    if (viewport.width > 0 && viewport.height > 0)
        px_form_set_window_size(form, {viewport.width, viewport.height}, true);
    px_form_flush_window_size(form);
    FormPoint scroll{&form, {-viewport.scroll_x, -viewport.scroll_y}};
    px_send(PX_OP_FORM_SCROLL_TO, 0, scroll);
}

bool visible_cells_changed(const GeometryRequest& request, const Viewport& viewport) {
    if (!request.existed || !request.old_area) return false;
    const ScreenArea& old = *request.old_area;
    return extent_of(viewport) != PixelSize{old.last_column - old.first_column + 1, old.last_line - old.first_line + 1};
}

// Sizes the client area, and answers the outer size that the window has then.
PixelSize size_window(px_form_rec& form, const GeometryRequest& request, const std::optional<PixelRect>& area) {
    const Viewport viewport = win_viewport_of(*form.screen);
    const PixelSize screen_cells{form.screen->columns, form.screen->lines};
    const PixelSize outer = px_ask_size(PX_OP_FORM_GET_OUTER_SIZE, form).value_or(PixelSize{});
    const PixelSize client = px_ask_size(PX_OP_FORM_GET_CLIENT_SIZE, form).value_or(outer);
    const PixelSize contents = px_ask_size(PX_OP_FORM_GET_SIZE, form).value_or(client);

    PixelSize wanted = client;
    for (const Axis axis : both_axes) {
        const int visible = extent_of(viewport)[axis];
        if (visible_cells_changed(request, viewport)) {
            wanted[axis] =
                visible >= screen_cells[axis] ? contents[axis] : std::min(visible * form.cell[axis], contents[axis]);
        }
        if (area && !request.existed && !px_form_is_fixed(form)) {
            wanted[axis] = std::max(1, std::min(wanted[axis], area->size[axis] - (outer[axis] - client[axis])));
        }
    }
    if (wanted == client) return outer;
    px_form_set_window_size(form, wanted);
    return px_ask_size(PX_OP_FORM_GET_OUTER_SIZE, form).value_or(outer);
}

int keep_in_area(int position, int size, int area_start, int area_size, const GeometryRequest& request) {
    if (request.centre) position = area_start + (area_size - size) / 2;
    const int inside = request.existed ? std::min(size, least_visible_pixels) : size;
    return std::max(area_start, std::min(position, area_start + area_size - inside));
}

void move_window(px_form_rec& form, const GeometryRequest& request, PixelSize outer,
                 const std::optional<PixelRect>& area) {
    PixelPoint origin;
    px_send(PX_OP_FORM_ORIGIN_ZERO, 0, origin);
    const PixelPoint cells = place_of(win_viewport_of(*form.screen));
    FormPoint target{&form};
    PixelPoint wanted;
    for (const Axis axis : both_axes) {
        wanted[axis] = origin[axis] + cells[axis] * form.cell[axis];
        const std::optional<int> recorded = std::exchange(form.recorded_position[axis], std::nullopt);
        if (recorded) form.flags.clear(FormFlag::centre);
        target.point[axis] = recorded.value_or(wanted[axis]);
        if (!area) continue;
        target.point[axis] =
            keep_in_area(target.point[axis], outer[axis], area->origin[axis], area->size[axis], request);
    }
    px_send(PX_OP_FORM_MOVE, 0, target);
    if (target.point != wanted) px_form_moved(form);
}

void scroll_to_viewport(px_form_rec& form) {
    FormPoint scroll{&form};
    if (!px_form_is_fixed(form)) {
        const PixelPoint cells = offset_of(win_viewport_of(*form.screen));
        for (const Axis axis : both_axes) scroll.point[axis] = std::max(cells[axis] - 1, 0) * form.cell[axis];
    }
    px_form_flush_window_size(form);
    if (scroll.point != px_form_scroll_position(form)) px_send(PX_OP_FORM_SCROLL_TO, 0, scroll);
}

int scaled_cells(int cells, int new_pixels, int old_pixels) {
    if (old_pixels <= 0) return cells;
    return std::clamp(cells * new_pixels / old_pixels, 1, std::max(cells, 1));
}

}  // namespace

std::optional<PixelSize> px_ask_size(Opcode<FormSize> opcode, px_form_rec& form, int argument) {
    FormSize request{&form};
    if (px_send(opcode, argument, request) != px_ok) return std::nullopt;
    return request.size;
}

std::optional<PixelPoint> px_ask_point(Opcode<FormPoint> opcode, px_form_rec& form, int argument) {
    FormPoint request{&form};
    if (px_send(opcode, argument, request) != px_ok) return std::nullopt;
    return request.point;
}

PixelPoint px_form_scroll_position(px_form_rec& form) {
    const PixelPoint negated = px_ask_point(PX_OP_FORM_GET_SCROLL, form).value_or(PixelPoint{});
    return {-negated.x, -negated.y};
}

std::optional<PixelRect> px_form_parent_area(const px_form_rec& form) {
    PixelRect area;
    px_send(PX_OP_FORM_AREA, !px_form_can_resize(form), area);
    if (area.size.width <= 0 || area.size.height <= 0) return std::nullopt;
    return area;
}

bool px_form_is_fixed(const px_form_rec& form) {
    return px_form_is_stacked(form) && px_send(PX_OP_STACKED_DIALOG_QUERY) == 0;
}

int px_form_request_geometry(const ScreenArea& old_area) {
    px_form_rec* form = px_form_of_object(old_area.screen);
    if (!form) return px_no_object;
    if (form->has(FormFlag::updating)) return px_ok;
    // The window still shows what the first of several requests describes as old.
    if (!form->geometry) form->geometry = {old_area, form->is_live() && !px_screen_is_hidden(*form->screen)};
    px_form_registry_add(*form, FormRequest::geometry);
    px_show_area_cancel(*form->screen);
    return px_ok;
}

int px_form_get_viewport(WindowViewport& viewport) {
    px_form_rec* form = px_form_of_object(viewport.screen);
    if (!form || !form->is_live()) return px_cannot_answer;
    const auto origin = px_ask_point(PX_OP_FORM_GET_POS, *form, outer_corner);
    const auto size = px_ask_size(PX_OP_FORM_GET_CLIENT_SIZE, *form);
    const auto scroll = px_ask_point(PX_OP_FORM_GET_SCROLL, *form);
    const PixelRect rect{origin.value_or(PixelPoint{}), size.value_or(PixelSize{1, 1})};
    const PixelPoint offset = scroll.value_or(PixelPoint{});
    viewport = {viewport.screen, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, offset.x, offset.y};
    return origin && size && scroll ? px_ok : px_cannot_answer;
}

int px_form_set_viewport(const WindowViewport& viewport) {
    px_form_rec* form = px_form_of_object(viewport.screen);
    if (!form) return px_no_object;
    form->requested_viewport = viewport;
    // A window whose cells stay as they are asks for no geometry of its own, yet its pixels are to change.
    if (!form->geometry) {
        form->geometry = GeometryRequest{std::nullopt, form->is_live()};
        px_form_registry_add(*form, FormRequest::geometry);
    }
    // The window shows what is asked, not what holds the cursor.
    if (form->screen) px_show_area_cancel(*form->screen);
    return px_ok;
}

int px_form_position_text(int which, FormPositionText& request) {
    const px_form_rec* waiting = px_form_of_object(request.screen);
    if (waiting && !waiting->is_live()) px_flush_display();
    px_form_rec* form = px_form_of_object(request.screen);
    const auto origin = form && form->is_live() ? px_ask_point(PX_OP_FORM_GET_POS, *form, outer_corner) : std::nullopt;
    if (!origin) return px_no_window;
    const Axis axis = which == form_position_column ? Axis::horizontal : Axis::vertical;
    request.text = format_text("%.2f", static_cast<double>((*origin)[axis]) / form->cell[axis]);
    return px_ok;
}

void px_form_apply_geometry(px_form_rec& form) {
    const std::optional<GeometryRequest> request = std::exchange(form.geometry, std::nullopt);
    if (!request || form.has(FormFlag::in_pane)) return px_form_flush_window_size(form);
    if (form.requested_viewport) return apply_requested_viewport(form);

    const std::optional<PixelRect> area = px_form_parent_area(form);
    const PixelSize outer = size_window(form, *request, area);
    if (form.is_live()) move_window(form, *request, outer, area);
    if (form.is_live()) scroll_to_viewport(form);
}

void px_form_move_to_recorded_position(px_form_rec& form) {
    FormPoint target{&form, px_ask_point(PX_OP_FORM_GET_POS, form, outer_corner).value_or(PixelPoint{})};
    for (const Axis axis : both_axes) {
        target.point[axis] = std::exchange(form.recorded_position[axis], std::nullopt).value_or(target.point[axis]);
    }
    px_send(PX_OP_FORM_MOVE, 0, target);
}

void px_form_moved(px_form_rec& form) {
    if (!form.screen) return;
    const std::optional<PixelPoint> corner = px_ask_point(PX_OP_FORM_GET_POS, form, outer_corner);
    if (!corner || (form.screen->style.has(ScreenStyle::border) && px_send(PX_OP_FORM_SUPPORTED) == 0)) return;
    PixelPoint origin;
    px_send(PX_OP_FORM_ORIGIN_ZERO, 0, origin);
    const auto cells = [&](Axis axis) { return std::max((*corner)[axis] - origin[axis], 0) / form.cell[axis]; };
    screen_rec& screen = *form.screen;
    screen.display_column_offset = static_cast<std::int16_t>(cells(Axis::horizontal) - screen.first_visible_column);
    screen.display_line_offset = static_cast<std::int16_t>(cells(Axis::vertical) - screen.first_visible_line);
}

void px_form_resized(px_form_rec& form) {
    if (!form.is_live()) return;
    const std::optional<PixelSize> size = px_ask_size(PX_OP_FORM_GET_CLIENT_SIZE, form);
    if (!size) return;
    const PixelSize contents = px_ask_size(PX_OP_FORM_GET_SIZE, form).value_or(PixelSize{});
    const PixelSize old_size = form.window_size;
    const bool objects_follow = px_form_auto_resize(form, std::exchange(form.window_size, *size), *size);
    px_form_changed(form, {FormChange::layout, FormChange::window_size});

    Viewport viewport = win_viewport_of(*form.screen);
    const ScreenSize shown{viewport.lines, viewport.columns};
    viewport.lines = objects_follow ? 0 : scaled_cells(form.screen->lines, size->height, contents.height);
    viewport.columns = objects_follow ? 0 : scaled_cells(form.screen->columns, size->width, contents.width);
    set_viewport_quietly(form, viewport);
    px_form_moved(form);
    px_form_registry_add(form, FormRequest::geometry);
    // The screen's own size stays; a screen that lays itself out for its window hears of the change when the user's
    // input is next read, out of the window system's handling of it.
    if (old_size != *size && scr_hears_window_size(*form.screen)) {
        const Viewport now = win_viewport_of(*form.screen);
        px_pkt_window_size(*form.screen, shown, {now.lines, now.columns});
    }
}

void px_form_scrolled(px_form_rec& form, Axis axis, int offset, int extent) {
    if (!form.is_live()) return;
    Viewport viewport = win_viewport_of(*form.screen);
    const bool horizontal = axis == Axis::horizontal;
    const int cells = offset / form.cell[axis];
    (horizontal ? viewport.column_offset : viewport.line_offset) = cells > 0 ? cells + 1 : 0;
    (horizontal ? viewport.columns : viewport.lines) = std::max(extent / form.cell[axis], 1);
    set_viewport_quietly(form, viewport);
}

}  // namespace kov
