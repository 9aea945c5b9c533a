#include "px/forms/form_window.h"

#include <algorithm>
#include <cstdint>

#include <kov/dialogs.h>

#include "menus/splitters/splitter.h"
#include "menus/splitters/splitter_hook.h"
#include "objects/fonts.h"
#include "px/fields/array.h"
#include "px/fields/caret.h"
#include "px/forms/sync.h"
#include "px/layout/form_layout.h"
#include "px/settings/stored.h"
#include "px/setup.h"
#include "px/widgets/label.h"
#include "px/widgets/widget.h"
#include "runtime/format.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

px_form_rec* make_form(screen_rec& screen) {
    px_globals_rec& globals = px_globals();
    const bool suppressed = std::exchange(globals.suppress_next_form, false);
    if (screen.has(ScreenFlag::report_default)) return nullptr;

    const auto form = std::make_shared<px_form_rec>();
    form->screen = &screen;
    form->flags.set(FormFlag::suppressed, suppressed);
    form->flags.set(FormFlag::centre, std::exchange(globals.centre_next_form, false));
    attr_get_or_add<FormLink>(screen).form = form;
    return form.get();
}

void destroy_child_windows(px_form_rec& form) {
    px_form_destroy_fields(form, true);
    px_form_destroy_labels(form, true);
    px_form_destroy_widgets(form, true);
}

// A window above a dialog is a dialog too.
void decide_stacking(px_form_rec& form) {
    screen_rec& screen = *form.screen;
    const px_form_rec* below = px_form_of_object(screen.below);
    if (below && !form.has(FormFlag::in_pane)) {
        const bool stacks_itself =
            px_globals().options.stack_windows && !form.has(FormFlag::suppressed) && !screen.has(ScreenFlag::sibling);
        if (px_form_is_stacked(*below) || stacks_itself) screen.flags.set(ScreenFlag::dialog);
    }
    if (px_form_is_stacked(form)) screen.flags.clear(ScreenFlag::sibling);
}

bool user_wants_new_grid() {
    return sm_message_box("Re-scale grid to match new font?", nullptr, SM_MB_YESNO | SM_MB_ICONQUESTION, nullptr) ==
           SM_IDYES;
}

// The cell is the font's, unless the screen has a grid of its own. Either is taken within the pixels of a window,
// which is also all that the layout scales by.
void measure_cell(px_form_rec& form, bool may_rescale) {
    FormSize font{&form};
    if (px_send(PX_OP_FORM_FONT_CELL, 0, font) != px_ok) return;
    form.cell = font.size;
    PixelSize cell = font.size;
    for (const Axis axis : both_axes) {
        if (const int stored = px_size_to_pixels(form, form.memo.grid_cell[axis], axis).value_or(0))
            cell[axis] = stored;
    }

    const bool report = px_is_report_screen(*form.screen);
    if (report && may_rescale && cell != font.size) {
        if (!form.has(FormFlag::cell_differs_from_font) || user_wants_new_grid()) cell = font.size;
        if (!form.screen) return;
    }
    form.flags.set(FormFlag::cell_differs_from_font, cell != font.size);
    for (const Axis axis : both_axes) {
        form.cell[axis] = std::clamp(cell[axis], 1, max_pixels);
        if (report) scr_px_flag_set(*form.screen, grid_cell_settings[axis], format_text("%dp", form.cell[axis]));
        px_store_pixels(*form.screen, pixel_cell_settings[axis], form.cell[axis]);
    }
    if (report) call_report_hook(ReportEvent::cell_size_changed, 0, form.screen);
}

void take_recorded_position(px_form_rec& form) {
    for (const Axis axis : both_axes)
        form.recorded_position[axis] = px_size_to_pixels(form, form.memo.start[axis], axis);
}

// A screen that was saved after a layout remembers its sizes, in grid units of the cell it had then. Whatever cell
// its file names, the size now is cut to what a window can have, as every size that a setting gives is.
void take_stored_sizes(px_form_rec& form) {
    form.base_cell = form.memo.pixel_cell;
    if (form.base_cell.width < 2 || form.base_cell.height < 2) form.base_cell = form.cell;
    for (const Axis axis : both_axes) {
        form.stored_size[axis] = px_size_to_pixels(form, form.memo.size[axis], axis).value_or(0);
        form.window_size[axis] = px_size_to_pixels(form, form.memo.window_size[axis], axis).value_or(0);
        if (form.screen->add_in_byte != layout_done) continue;
        const std::int64_t scaled = std::int64_t{form.stored_size[axis]} * form.base_cell[axis] / form.cell[axis];
        form.client_size[axis] = static_cast<int>(std::min<std::int64_t>(scaled, max_pixels));
    }
}

void create_contents(px_form_rec& form) {
    px_send(PX_OP_FORM_SUSPEND_DRAWING, true, form);
    px_form_create_widgets(form);
    px_form_create_labels(form);
    px_form_create_fields(form);
    call_splitter_hook(SplitterEvent::form_created, 0, *form.screen);
    px_form_layout(form);
    form.changes.clear({FormChange::layout, FormChange::wallpaper, FormChange::font, FormChange::widgets});
    px_send(PX_OP_FORM_SUSPEND_DRAWING, false, form);
    px_send(PX_OP_FORM_ORDER_WIDGETS, 0, form.screen);
}

// The flags that the window's style is made from. Two of them have no name among the settings yet.
constexpr PxSetting window_style_flags[] = {
    as_setting(PxFlag::no_close_item),
    as_setting(PxFlag::start_maximized),
    as_setting(PxFlag::no_maximize),
    as_setting(PxFlag::no_minimize),
    as_setting(PxFlag::no_move),
    PxSetting{140},
    PxSetting{141},
    as_setting(PxFlag::field_box),
};

Flags<FormChange> changes_for(PxSetting setting, bool takes_input) {
    const auto if_shown = [takes_input](FormChange change) { return takes_input ? change : Flags<FormChange>(); };
    switch (setting) {
        case PxSetting::icon: return if_shown(FormChange::icon);
        case PxSetting::tooltip: return FormChange::icon;
        case PxSetting::cursor: return if_shown(FormChange::cursor);
        case PxSetting::font: return {FormChange::font, FormChange::layout};
        case PxSetting::grid_width:
        case PxSetting::grid_height: return {FormChange::widgets, FormChange::layout};
        case PxSetting::start_column:
        case PxSetting::start_row: return FormChange::position;
        case PxSetting::wallpaper: return FormChange::wallpaper;
        case PxSetting::width:
        case PxSetting::height: return FormChange::layout;
        default: break;
    }
    if (setting >= PxSetting::min_horizontal_space && setting <= PxSetting::vertical_shrinking)
        return FormChange::layout;
    if (setting == as_setting(PxFlag::tile_wallpaper)) return FormChange::wallpaper;
    if (setting == as_setting(PxFlag::no_horizontal_adjust) || setting == as_setting(PxFlag::no_vertical_adjust)) {
        return FormChange::layout;
    }
    return std::ranges::find(window_style_flags, setting) != std::end(window_style_flags) ? if_shown(FormChange::style)
                                                                                          : Flags<FormChange>();
}

}  // namespace

bool px_is_report_screen(screen_rec& screen) {
    return call_report_hook(ReportEvent::is_report_screen, 0, &screen) != 0;
}

int px_form_open(screen_rec& screen) {
    px_form_rec* form = px_form_of_object(&screen);
    if (!form) form = make_form(screen);
    if (!form) return px_failed;
    form->last_handle = screen.handle;
    px_caret_note_form();
    if (!form->has(FormFlag::held_hidden)) {
        form->geometry = GeometryRequest{};
        px_form_registry_add(*form, FormRequest::geometry);
        px_form_registry_add(*form, FormRequest::create);
    }
    px_form_show(*form);
    return px_ok;
}

int px_form_close(bool hold, screen_rec& screen) {
    px_form_rec* form = px_form_of_object(&screen);
    if (!form) return px_no_object;
    px_caret_note_form();
    if (hold && form->has(FormFlag::has_window) && px_send(PX_OP_FORM_REFUSE_HOLD, 0, form) == 0) {
        form->flags.set(FormFlag::held_hidden);
        px_form_registry_remove(*form, FormRequest::show);
        px_form_registry_add(*form, FormRequest::hide);
        return px_ok;
    }

    destroy_child_windows(*form);
    if (form->has(FormFlag::has_window)) px_send(PX_OP_FORM_DETACH, 0, form);
    px_form_registry_add(*form, FormRequest::destroy);
    form->flags.set(FormFlag::closed);
    form->screen = nullptr;
    attr_remove<FormLink>(screen);
    return px_ok;
}

void px_form_show(px_form_rec& form) {
    px_form_registry_remove(form, FormRequest::hide);
    px_form_registry_add(form, FormRequest::show);
}

void px_form_hide(px_form_rec& form) {
    if (!px_globals().options.hide_forms) return;
    px_form_registry_remove(form, FormRequest::show);
    if (!form.has(FormFlag::loading)) px_form_registry_add(form, FormRequest::hide);
}

void px_form_apply_setting(px_form_rec& form, PxSetting setting) {
    if (!form.is_live()) return;
    form.memo = px_read_memo(*form.screen);
    const Flags<FormChange> changes = changes_for(setting, !px_screen_is_hidden(*form.screen));
    if (changes.has(FormChange::position)) take_recorded_position(form);
    for (const Axis axis : both_axes) {
        if (setting != size_settings[axis]) continue;
        form.stored_size[axis] = px_size_to_pixels(form, form.memo.size[axis], axis).value_or(0);
        form.client_size[axis] = form.stored_size[axis];
    }
    if (changes.has(FormChange::layout)) form.flags.clear(FormFlag::laid_out);
    px_form_changed(form, changes);
}

void px_form_create_window(px_form_rec& form) {
    if (form.has({FormFlag::has_window, FormFlag::closed})) return;
    screen_rec& screen = *form.screen;
    form.flags.set(FormFlag::in_pane, attr_find<pane_link_rec>(screen) != nullptr);
    scr_font_refresh(screen);
    form.memo = px_read_memo(screen);
    decide_stacking(form);
    if (px_send(PX_OP_FORM_CREATE, 0, form) != px_ok) return;

    measure_cell(form, false);
    take_stored_sizes(form);
    take_recorded_position(form);
    create_contents(form);
    form.flags.set(FormFlag::has_window);
    px_status_apply(form);
}

void px_form_destroy_window(px_form_rec& form) {
    if (form.has(FormFlag::has_window) || form.wdata) px_send(PX_OP_FORM_DESTROY, form.last_handle, form);
    form.flags.clear(FormFlag::has_window);
}

void px_form_rebuild_widgets(px_form_rec& form, bool font_changed) {
    screen_rec& screen = *form.screen;
    for (const auto& field : screen.fields) px_array_remove(true, *field);
    for (const auto& label : screen.labels) px_label_remove(true, *label);
    for (const auto& box : screen.boxes) px_widget_remove(true, *box);
    px_send(PX_OP_FORM_FONT, 0, form);
    const PixelSize old_cell = form.cell;
    measure_cell(form, font_changed);
    for (const Axis axis : both_axes) {
        int& size = form.window_size[axis];
        if (size != form.client_size[axis]) size = size * form.cell[axis] / old_cell[axis];
    }
    form.flags.clear(FormFlag::laid_out);
    form.changes.set(FormChange::layout);
    if (form.screen) px_send(PX_OP_FORM_LOOK_CHANGED, 0, form.screen);
}

}  // namespace kov
