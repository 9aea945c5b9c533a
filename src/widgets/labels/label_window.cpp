#include "widgets/labels/label_window.h"

#include <algorithm>
#include <string>

#include <kov/properties.h>

#include "menus/tabs/tab.h"
#include "mswin/boundary.h"
#include "mswin/context.h"
#include "mswin/gdi/fonts.h"
#include "mswin/gdi/handles.h"
#include "mswin/gdi/palette.h"
#include "mswin/gdi/text.h"
#include "mswin/host_codes.h"
#include "mswin/monitors.h"
#include "mswin/pictures/picture.h"
#include "mswin/screens/screen_window.h"
#include "objects/presentation.h"
#include "px/forms/form.h"
#include "px/opcodes.h"
#include "px/widgets/label.h"
#include "runtime/boundary.h"
#include "runtime/text.h"
#include "widgets/fields/placement.h"
#include "widgets/fields/subclass.h"
#include "widgets/fields/widget_colors.h"
#include "widgets/fields/widget_hooks.h"
#include "widgets/labels/static_caption.h"

namespace kov {
namespace {

void print_picture(HWND window, HDC dc, const picture_rec& picture) {
    const SelectedPalette palette(dc);
    mw_picture_draw_in_window(dc, window, picture);
}

void paint_picture(HWND window, const picture_rec& picture) {
    PAINTSTRUCT paint;
    if (!BeginPaint(window, &paint)) return;
    mw_paint_per_monitor(paint, [&](HDC dc, const RECT&) { print_picture(window, dc, picture); });
    EndPaint(window, &paint);
}

struct wc_label_rec : mw_window_rec {
    ~wc_label_rec() override { close(false); }
    std::optional<ControlColors> control_colors() const override { return colors.for_painting(false); }
    bool prints_as_it_paints() const override { return true; }

    void load_colors() {
        const px_color_rec& wanted = px_label_colors(*label);
        const bool transparent = label->label->transparent || wc_caption_is_transparent(wanted, picture != nullptr);
        colors.load(wanted, *form, transparent, window);
    }

    // With `keep`, the window is left to go with its screen's.
    void close(bool keep) {
        if (!window) return;
        wc_hooks.tooltip_remove(*this);
        mw_window_prop_remove(window, WindowProperty::record);
        mw_picture_detach_window(picture.get(), window);
        if (!keep) DestroyWindow(window);
        window = nullptr;
    }

    Font font;
    Picture picture;
    WidgetColors colors;
};

// Null unless the label has its window.
wc_label_rec* open_record(const px_label_rec* label) {
    auto* record = window_data<wc_label_rec>(label);
    return record && record->window ? record : nullptr;
}

std::string text_of(const px_label_rec& label) {
    const std::string text = px_label_text(*label.label);
    return scr_object_flag_item_set(*label.label) ? std::string(trim_trailing(text)) : text;
}

PixelSize size_of(const wc_label_rec& record) {
    PixelSize size = px_label_get_size(*record.label);
    // A picture's label is as large as the picture. Its text, which is not shown, is not measured: the viewer names
    // each page's pictures by files of new names, which would each be kept as a caption's width.
    PixelSize natural{};
    if (record.picture) {
        const SIZE picture = mw_picture_get_size(*record.picture);
        natural = {picture.cx, picture.cy};
    } else {
        natural = wc_label_text_size(*record.label);
    }
    for (const Axis axis : both_axes) {
        if (size[axis] == 0) size[axis] = natural[axis];
    }
    return size;
}

DWORD text_style(const px_label_rec& label) {
    const DWORD outline = px_screen_is_hidden(*label.label->owner) ? WS_BORDER : 0;
    switch (leading_integer(label.label->items.text(ItemCode::justification))) {
        case PV_CENTER: return SS_NOPREFIX | outline | SS_CENTER;
        case PV_RIGHT: return SS_NOPREFIX | outline | SS_RIGHT;
        default: return SS_NOPREFIX | outline | SS_LEFTNOWORDWRAP;
    }
}

LRESULT CALLBACK label_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary([&]() -> LRESULT {
        const WindowMessage event{window, message, wparam, lparam};
        auto* record = static_cast<wc_label_rec*>(mw_window_identify(window));
        if (record && message == WM_NCHITTEST) return HTCLIENT;
        if (record && message == WM_NOTIFY && wc_hooks.tooltip_get_text(event)) return 1;
        if (!record) return wc_call_previous(event);
        wc_hooks.tooltip_relay(*record, event);
        if (record->picture) {
            if (const std::optional<LRESULT> answer = wc_picture_message(event, *record->picture)) return *answer;
            return wc_call_previous(event);
        }
        if (const std::optional<LRESULT> answer = wc_static_caption_message(event)) return *answer;
        return wc_call_previous(event);
    });
}
KOV_BOUNDARY(0)

void create_record(px_label_rec& label) {
    auto record = std::make_unique<wc_label_rec>();
    record->label = &label;
    record->form = label.form;
    record->font = mw_object_font(label);
    if (!label.memo.picture.empty()) record->picture = mw_picture_load(label.memo.picture);
    record->load_colors();
    label.wdata = std::move(record);
}

int create_window(px_label_rec& label) {
    auto* record = window_data<wc_label_rec>(&label);
    const mw_screen_window_rec* form = mw_screen_window(label.form);
    if (!record || !form) return px_no_object;
    const PixelSize size = size_of(*record);
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (record->picture ? 0 : text_style(label));
    const HWND window = CreateWindowExA(record->colors.transparent ? WS_EX_TRANSPARENT : 0, "static", "", style, 0, 0,
                                        size.width, size.height, form->window, nullptr, mw_context().instance, nullptr);
    if (!window) return px_cannot_create;
    record->window = window;
    wc_subclass_window(window, *record, label_procedure);
    if (!px_screen_is_hidden(*label.label->owner)) wc_hooks.tooltip_add(*record);
    if (record->picture) {
        mw_picture_attach_window(record->picture.get(), window);
    } else {
        mw_window_set_text(window, text_of(label));
        SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(record->font.get()), FALSE);
    }
    px_send(MW_HOST_LABEL_WINDOW_CREATED, 0, *record);
    return px_ok;
}

void destroy_window(int keep, px_label_rec& label) {
    if (wc_label_rec* record = open_record(&label)) record->close(keep != 0);
}

void show(const wc_label_rec& record) {
    if (!tab_widget_on_disabled_card(*record.label->label)) ShowWindow(record.window, SW_SHOW);
}

int get_size(LabelSize& request) {
    const wc_label_rec* record = open_record(request.record);
    if (!record) return px_no_object;
    request.size = wc_window_get_size(record->window);
    return px_ok;
}

int get_position(LabelPoint& request) {
    const wc_label_rec* record = open_record(request.record);
    if (!record) return px_no_object;
    if (!mw_screen_window(record->form)->has(ScreenWindowFlag::kept_inactive)) show(*record);
    request.point = wc_window_get_pos(record->window);
    return px_ok;
}

int move(LabelPoint& request) {
    const wc_label_rec* record = open_record(request.record);
    if (!record) return px_no_object;
    wc_window_move(record->window, request.point);
    show(*record);
    return px_ok;
}

int refresh(px_label_rec& label) {
    wc_label_rec* record = open_record(&label);
    if (!record) return px_no_object;
    if (label.changes.has(LabelChange::colors)) record->load_colors();
    if (label.changes.has(LabelChange::text) && !record->picture) mw_window_set_text(record->window, text_of(label));
    if (label.changes.has({LabelChange::text, LabelChange::size})) wc_window_set_size(record->window, size_of(*record));
    wc_window_repaint(record->window);
    return px_ok;
}

}  // namespace

PixelSize wc_label_text_size(const px_label_rec& label) {
    const Font font = mw_object_font(label);
    const std::string text = text_of(label);
    SIZE extent = mw_text_extent(mw_context().display_ic, text, {font.get()});
    extent.cx = wc_text_label_width(font.get(), text, extent.cx);
    // This face draws its underline below the character cell.
    LOGFONTA description{};
    GetObjectA(font.get(), sizeof description, &description);
    const bool needs_more = description.lfUnderline && equals_caseless(description.lfFaceName, "Courier New");
    return {extent.cx, std::max<int>(extent.cy, font.metrics().height) + (needs_more ? 1 : 0)};
}

std::optional<LRESULT> wc_picture_message(const WindowMessage& event, const picture_rec& picture) {
    switch (event.message) {
        case WM_PAINT: paint_picture(event.window, picture); return 0;
        case WM_PRINTCLIENT: print_picture(event.window, reinterpret_cast<HDC>(event.wparam), picture); return 0;
        default: return std::nullopt;
    }
}

void wc_install_labels() {
    HandlerTable& table = mw_handlers();
    table.on<create_record>(PX_OP_LABEL_CREATE_RECORD);
    table.on<create_window>(PX_OP_LABEL_CREATE);
    table.on<destroy_window>(PX_OP_LABEL_DESTROY);
    table.on<[](px_label_rec& label) { label.wdata.reset(); }>(PX_OP_LABEL_FREE);
    table.on<get_size>(PX_OP_LABEL_GET_SIZE);
    table.on<get_position>(PX_OP_LABEL_GET_POS);
    table.on<move>(PX_OP_LABEL_MOVE);
    table.on<refresh>(PX_OP_LABEL_REFRESH);
}

}  // namespace kov
