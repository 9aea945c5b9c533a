// The table of widget classes, and the life of a control and its window.
#include "widgets/fields/control.h"

#include <map>

#include "mswin/context.h"
#include "mswin/gdi/fonts.h"
#include "mswin/gdi/text.h"
#include "mswin/host_codes.h"
#include "mswin/screens/screen_window.h"
#include "objects/application.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "px/input/queue.h"
#include "runtime/memory.h"
#include "runtime/text.h"
#include "screen/cursor/mnemonic.h"
#include "widgets/fields/placement.h"
#include "widgets/fields/subclass.h"
#include "widgets/fields/widget_hooks.h"

namespace kov {
namespace {

using enum px_widget_kind;
using ClassTable = std::map<px_widget_kind, ControlFactory>;

// Under thv420_widget_size a drop-down's window is this much lower than its field.
int drop_down_allowance(px_widget_kind kind) {
    return (kind == option_menu || kind == combo_box) && app_flag(AppFlag::thv420_widget_size) ? 2 : 0;
}

// A sunken edge takes the place of the flat border. Old list boxes keep the sizes they had.
void give_3d_border(px_widget_kind kind, WindowSpec& spec) {
    using enum AppFlag;
    int pad = 0;
    bool keep_border = false;
    if (kind == list_box) {
        const Flags<AppFlag> flags = application().flags;
        keep_border = !flags.has({kov70_w16_lb_height, kov70_w32_lb_height});
        const bool old_size = flags.has({kov6_adj_lb_width, kov70_adj_lb_width, kov4_big_listbox, thv420_widget_size});
        pad = !keep_border ? 2 : old_size ? 4 : 0;
    } else if (kind == multiline_text || kind == single_line_text || kind == activex) {
        pad = app_flag(thv420_widget_size) ? 2 : 0;
    } else {
        return;
    }
    if (!keep_border) spec.style &= ~WS_BORDER;
    spec.extended_style = WS_EX_CLIENTEDGE;
    spec.size.width += pad;
    spec.size.height += pad;
}

HWND create_window(wc_control_rec& control) {
    WindowSpec spec;
    spec.size = px_field_get_size(*control.field).value_or(PixelSize{});
    spec.size.height -= drop_down_allowance(control.field->kind);
    control.describe(spec);
    if (!spec.class_name) return nullptr;

    if (control.colors.transparent) spec.extended_style |= WS_EX_TRANSPARENT;
    if (control.has_3d_form() && (spec.style & WS_BORDER) != 0) give_3d_border(control.field->kind, spec);
    const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.element().field_number));
    return CreateWindowExA(spec.extended_style, spec.class_name, "", spec.style | WS_CHILD | WS_CLIPSIBLINGS, 0, 0,
                           spec.size.width, spec.size.height, control.form_window(), id, mw_context().instance,
                           spec.parameter.get());
}

}  // namespace

void wc_register_class(px_widget_kind kind, ControlFactory factory) { immortal<ClassTable>()[kind] = factory; }

wc_control_rec* wc_control_of(HWND window) {
    mw_window_rec* record = mw_window_identify(window);
    return record && record->field ? static_cast<wc_control_rec*>(record) : nullptr;
}

wc_control_rec& wc_control_create(px_field_rec& field) {
    const ControlFactory factory = immortal<ClassTable>()[field.kind];
    std::unique_ptr<wc_control_rec> made = factory ? factory() : std::make_unique<wc_control_rec>();
    wc_control_rec& control = *made;
    control.field = &field;
    control.form = &field.form();
    field.wdata = std::move(made);
    control.font = mw_object_font(field);
    if (!field.array->memo.picture.empty()) control.picture = mw_picture_load(field.array->memo.picture);
    control.load_colors();
    return control;
}

// A window that was never closed must not outlive its record.
wc_control_rec::~wc_control_rec() {
    if (wc_control_of(window) != this) return;
    mw_picture_detach_window(picture.get(), window);
    mw_window_prop_remove(window, WindowProperty::record);
    DestroyWindow(window);
}

HWND wc_control_rec::form_window() const {
    const mw_screen_window_rec* record = mw_screen_window(form);
    return record ? record->window : nullptr;
}

bool wc_control_rec::has_3d_form() const {
    const mw_screen_window_rec* record = mw_screen_window(form);
    return record && record->has(ScreenWindowFlag::three_d);
}

void wc_control_rec::load_colors() {
    const px_color_rec& wanted = px_field_colors(*field);
    const bool is_caption = field->kind == check_box || field->kind == static_text || field->kind == radio_button;
    colors.load(wanted, *form, is_caption && wc_caption_is_transparent(wanted, picture != nullptr), window);
}

std::optional<ControlColors> wc_control_rec::control_colors() const {
    const px_widget_kind kind = field->kind;
    return colors.for_painting(kind == multiline_text || kind == single_line_text || kind == grid_column ||
                               kind == combo_box);
}

void wc_control_rec::open() {
    window = create_window(*this);
    if (!window) return;
    mw_window_attach(window, *this);
    attach(true);
    wc_subclass_control(window, *this);
    if (!px_field_is_active(element())) enable(false);
    if (const int shift = px_elem_shift_offset(element()); shift != 0 && field->kind == list_box)
        set_first_column(shift);

    if (!px_screen_is_hidden(screen())) wc_hooks.tooltip_add(*this);
    if (field->array->flags.has(ArrayFlag::shown) && !px_field_window_suppressed(*field)) ShowWindow(window, SW_SHOW);
    px_send(MW_HOST_WIDGET_WINDOW_CREATED, 0, *this);
    wc_hooks.field_window_opened(*this);
}

void wc_control_rec::close() {
    if (!window) return;
    mw_picture_detach_window(picture.get(), window);
    DestroyWindow(window);
    window = nullptr;
}

std::optional<PixelSize> wc_control_rec::size() const {
    if (!window) return std::nullopt;
    const PixelSize outer = wc_window_get_size(window);
    return PixelSize{outer.width, outer.height + drop_down_allowance(field->kind)};
}

std::optional<PixelPoint> wc_control_rec::position() const {
    return window ? std::optional(wc_window_get_pos(window)) : std::nullopt;
}

int wc_control_rec::move(PixelPoint point) {
    if (!window) return px_no_object;
    wc_window_move(window, point);
    return px_ok;
}

int wc_control_rec::resize(const FieldResize&) {
    const std::optional<PixelSize> wanted = px_field_get_size(*field);
    if (!window || !wanted) return px_ok;
    wc_window_set_size(window, *wanted);
    if (field->is_multi_occ()) attach(false);
    return px_ok;
}

int wc_control_rec::show(bool hidden) {
    if (window) ShowWindow(window, hidden ? SW_HIDE : SW_SHOW);
    return px_ok;
}

PixelSize wc_control_rec::natural_size(int columns, int rows, const FontMetrics& metrics) {
    if (!picture) return {wc_cells_width(columns, metrics), rows * metrics.height};
    const SIZE picture_size = mw_picture_get_size(*picture);
    return {picture_size.cx, picture_size.cy};
}

int wc_control_rec::set_text(const FieldText&) {
    set_caption();
    return px_ok;
}

void wc_control_rec::set_caption(std::optional<int> mnemonic_offset) {
    if (!window) return;
    const std::string text = px_field_text_copy(element());
    if (!mnemonic_offset || *mnemonic_offset < mnemonic_absent)
        mnemonic_offset = scr_field_text_offset(element(), text);
    const std::string caption = mw_label_mnemonic(text, *mnemonic_offset);
    mw_window_set_text(window, px_field_is_right_aligned(element()) ? rt_skip_blanks(caption) : trim_trailing(caption));
    if (colors.transparent) wc_window_repaint(window);
}

void wc_control_rec::refresh(int) {
    load_colors();
    if (window) wc_window_repaint(window);
}

void wc_control_rec::enable(bool enabled) {
    if (window) EnableWindow(window, enabled);
}

void wc_control_rec::report_scrolled(int top) {
    px_pkt_scroll_field(screen(), element().field_number, top + 1, no_shift_offset);
}

// A field too narrow for the widest character still holds one of them beside the others.
int wc_cells_width(int columns, const FontMetrics& metrics) {
    const int plain = columns * metrics.average_width;
    return plain < metrics.widest ? plain - metrics.average_width + metrics.widest : plain;
}

void wc_control_set_font(const wc_control_rec& control, HWND window) {
    if (control.font.get() == GetStockObject(SYSTEM_FONT)) return;
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(control.font.get()), FALSE);
}

void mw_control_text_refresh(wc_control_rec& control, bool creating) {
    if (creating) wc_control_set_font(control, control.window);
    control.set_caption();
}

}  // namespace kov
