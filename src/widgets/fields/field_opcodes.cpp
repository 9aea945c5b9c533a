// Hands the opcodes of field windows to their controls.
#include "mswin/context.h"
#include "mswin/monitors.h"
#include "mswin/screens/screen_window.h"
#include "widgets/fields/control.h"
#include "widgets/fields/widget_hooks.h"

namespace kov {
namespace {

px_field_rec* field_of(px_field_rec& field) { return &field; }
px_field_rec* field_of(const FieldPoint& request) { return request.record; }
px_field_rec* field_of(const FieldSize& request) { return request.record; }
px_field_rec* field_of(const auto& request) { return request.field; }

// The handler that runs `work` on the control of a request's field, and answers px_no_object without one.
template <typename Data, auto work>
int on_control(int argument, Data& data) {
    wc_control_rec* control = wc_control_of(field_of(data));
    if (!control) return px_no_object;
    if constexpr (std::is_void_v<decltype(work(*control, argument, data))>) {
        work(*control, argument, data);
        return px_ok;
    } else {
        return work(*control, argument, data);
    }
}

template <auto work, typename Data>
void add(Opcode<Data> opcode) {
    mw_handlers().on<on_control<Data, work>>(opcode);
}

using Control = wc_control_rec;

void close(Control& control, int form_is_closing, px_field_rec&) {
    mw_screen_window_rec* form = mw_screen_window(control.form);
    if (form && form_is_closing) form->flags.set(ScreenWindowFlag::closing);
    wc_hooks.tooltip_remove(control);
    wc_hooks.field_window_closing(control, form_is_closing != 0);
    control.close();
}

int get_size(Control& control, int, FieldSize& request) {
    const std::optional<PixelSize> size = control.size();
    if (size) request.size = *size;
    return size ? px_ok : px_no_object;
}

int get_position(Control& control, int from_frame, FieldPoint& request) {
    const std::optional<PixelPoint> position = control.position();
    if (!position) return px_no_object;
    request.point = *position;
    if (from_frame) {
        POINT client_origin{};
        ClientToScreen(control.form_window(), &client_origin);
        const RECT frame = window_rect(control.form_window());
        request.point.x += client_origin.x - frame.left;
        request.point.y += client_origin.y - frame.top;
    }
    return px_ok;
}

int set_text(Control& control, int kind, const FieldText& change) {
    const bool whole = kind == resend_everything;
    const int result = !whole ? control.set_text(change) : (control.set_caption(), px_ok);
    wc_hooks.field_text_changed(control, whole ? 0 : change.occurrence);
    return result;
}

int set_first_column(Control& control, int column, px_field_rec&) {
    if (GetKeyState(VK_LBUTTON) < 0) return px_ok;
    if (!control.window) return px_no_object;
    return control.has_selection() ? px_ok : control.set_first_column(column);
}

void update(Control& control, int, px_field_rec&) {
    if (control.window) control.attach(false);
}

int show_if_allowed(Control& control, int, px_field_rec& field) {
    if (!control.window) return px_no_object;
    if (!px_field_window_suppressed(field)) ShowWindow(control.window, SW_SHOW);
    return px_ok;
}

void update_batch(Control& control, int begin, px_field_rec&) { control.update_batch(begin != 0); }

void clear_selection(Control& control, int, SelectionRequest& selection) {
    if (selection.flags.has(SelectionFlag::exists)) control.clear_selection();
}

int get_selection(SelectionRequest& selection) {
    const Control* control = wc_control_of(selection.field);
    return control && control->get_selection(selection);
}

void add_life_cycle() {
    HandlerTable& table = mw_handlers();
    table.on<[](px_field_rec& field) { wc_control_create(field); }>(PX_OP_FIELD_CREATE);
    table.on<[](px_field_rec& field) { field.wdata.reset(); }>(PX_OP_FIELD_FREE);
    add<[](Control& c, int, auto&) { c.open(); }>(PX_OP_FIELD_OPEN);
    add<close>(PX_OP_FIELD_CLOSE);
    add<update>(PX_OP_FIELD_UPDATE);
    add<update>(PX_OP_FIELD_UPDATE2);
    table.on<[] { return px_not_applicable; }>(PX_OP_FIELD_RESERVED_416);
    table.on<[] { return px_not_applicable; }>(PX_OP_FIELD_RESERVED_417);
    table.on<[](int kind) { return kind == static_cast<int>(px_widget_kind::multiline_text); }>(PX_OP_FIELD_KIND_IS_4);
}

void add_geometry() {
    add<get_size>(PX_OP_FIELD_GET_SIZE);
    add<get_position>(PX_OP_FIELD_GET_POS);
    add<[](Control& c, int, FieldPoint& request) { return c.move(request.point); }>(PX_OP_FIELD_MOVE);
    add<[](Control& c, int, const FieldResize& request) { return c.resize(request); }>(PX_OP_FIELD_RESIZE);
    add<[](Control& c, int hidden, auto&) { return c.show(hidden != 0); }>(PX_OP_FIELD_SHOW);
    add<show_if_allowed>(PX_OP_FIELD_SHOW_IF_ALLOWED);
    add<[](Control&, int, FieldSize& request) { request.size = {}; }>(PX_OP_GRAPH_SIZE);
}

void add_contents() {
    add<set_text>(PX_OP_FIELD_SET_TEXT);
    add<[](Control& c, int offset, auto&) { c.set_caption(offset); }>(PX_OP_FIELD_SET_LABEL);
    add<[](Control& c, int selected, auto& mark) { c.set_mark(mark.occurrence, selected != 0); }>(PX_OP_FIELD_SET_MARK);
    add<[](Control& c, int right, auto&) { c.align(right != 0); }>(PX_OP_FIELD_ALIGN);
    add<[](Control& c, int occurrence, auto&) { c.refresh(occurrence); }>(PX_OP_FIELD_REFRESH);
    add<[](Control& c, int is_default, auto&) { return c.show_default(is_default != 0); }>(PX_OP_WIDGET_DEFAULT_LOOK);
    add<[](Control& c, int enabled, auto&) { c.enable(enabled != 0); }>(PX_OP_CONTROL_ENABLE);
}

void add_scrolling() {
    add<[](Control& c, int count, auto& place) { c.insert_occurrences(count, place); }>(PX_OP_FIELD_INSERT_OCC);
    add<update_batch>(PX_OP_FIELD_UPDATE_BATCH);
    add<update_batch>(PX_OP_FIELD_INSERT_BATCH);
    add<[](Control& c, int, FieldRange& range) { return c.visible_range(range); }>(PX_OP_FIELD_VISIBLE_RANGE);
    add<[](Control& c, int, auto&) { return c.row_height(); }>(PX_OP_FIELD_METRIC);
    add<[](Control& c, int top, auto&) { c.scroll_to(top); }>(PX_OP_FIELD_SCROLL_TO);
    add<[](Control& c, int, auto&) { return c.keep_scroll(); }>(PX_OP_FIELD_KEEP_SCROLL);
    add<set_first_column>(PX_OP_FIELD_HPOS);
}

void add_selection() {
    mw_handlers().on<get_selection>(PX_OP_SEL_GET);
    add<[](Control& c, int, SelectionRequest& selection) { c.set_selection(selection); }>(PX_OP_SEL_SET);
    add<clear_selection>(PX_OP_SEL_CLEAR);
    add<[](Control& c, int, auto&) { c.select_all(); }>(PX_OP_SEL_ALL);
    mw_handlers().on<[](SelectionRequest& selection) { selection.text.reset(); }>(PX_OP_CLIP_FREE);
}

}  // namespace

void wc_install_field_windows() {
    add_life_cycle();
    add_geometry();
    add_contents();
    add_scrolling();
    add_selection();
}

}  // namespace kov
