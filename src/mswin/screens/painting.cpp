#include "mswin/screens/painting.h"

#include "mswin/context.h"
#include "mswin/gdi/bitmaps.h"
#include "mswin/gdi/fonts.h"
#include "mswin/gdi/palette.h"
#include "mswin/host_codes.h"
#include "mswin/monitors.h"
#include "mswin/pictures/picture.h"
#include "mswin/shell_hooks.h"
#include "px/fields/field.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"

namespace kov {
namespace {

void paint_wallpaper(const mw_screen_window_rec& record, HDC dc) {
    POINT origin{};
    OffsetViewportOrgEx(dc, -record.scroll.x, -record.scroll.y, &origin);
    mw_bitmap_tile(record.wallpaper.get(), {record.scroll.x, record.scroll.y}, client_rect(record.window), dc,
                   record.has(ScreenWindowFlag::wallpaper_centred) ? Wallpaper::centred : Wallpaper::tiled);
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}

void mw_form_paint_part(mw_screen_window_rec& record, HDC dc) {
    if (IsIconic(record.window)) {
        DrawIcon(dc, 0, 0, record.icon.mw_window_icon());
        return;
    }
    const SelectedPalette palette(dc);
    if (record.wallpaper) paint_wallpaper(record, dc);
    mw_hooks.paint_graphs(record, dc);
}

bool is_drop_down(const px_field_rec& field) {
    return field.kind == px_widget_kind::option_menu || field.kind == px_widget_kind::combo_box;
}

bool fills_behind_text(const px_field_rec& field) {
    return field.kind == px_widget_kind::multiline_text || field.kind == px_widget_kind::single_line_text ||
           field.kind == px_widget_kind::grid_column || field.kind == px_widget_kind::combo_box;
}

}  // namespace

void mw_form_font(mw_screen_window_rec& record) {
    record.font = mw_font_named(record.form->memo.font);
    const FontMetrics metrics = mw_font_metrics(*record.form);
    record.font_cell = {metrics.average_width, metrics.height};
}

void mw_form_background(mw_screen_window_rec& record) {
    record.background = color_pair_rec(mw_form_background_color(*record.form), Partner::contrasting);
}

void mw_form_wallpaper(mw_screen_window_rec& record) {
    const px_widget_memo_rec& memo = record.form->memo;
    record.wallpaper = memo.wallpaper.empty() ? nullptr : mw_picture_to_bitmap(memo.wallpaper);
    record.flags.set(ScreenWindowFlag::wallpaper_centred, !memo.tile_wallpaper);
}

bool mw_form_wants_3d(const px_form_rec& form) {
    return px_screen_three_d(*form.screen).value_or(mw_context().has(ShellFlag::screens_3d));
}

void mw_form_paint(mw_screen_window_rec& record) {
    PAINTSTRUCT paint;
    BeginPaint(record.window, &paint);
    if (record.form->screen && !record.has(ScreenWindowFlag::closing)) {
        mw_paint_per_monitor(paint, [&](HDC dc, const RECT&) { mw_form_paint_part(record, dc); });
    }
    EndPaint(record.window, &paint);
}

void mw_form_erase_background(mw_screen_window_rec& record, HDC dc) {
    const bool is_covered = record.wallpaper && !record.has(ScreenWindowFlag::wallpaper_centred);
    if (is_covered || record.has(ScreenWindowFlag::closing)) return;

    const SelectedPalette palette(dc);
    // A dithered brush has a pattern, which moves with the contents.
    constexpr int pattern_size = 8;
    SetBrushOrgEx(dc, -record.scroll.x % pattern_size, -record.scroll.y % pattern_size, nullptr);
    const RECT area = client_rect(record.window);
    FillRect(dc, &area,
             IsIconic(record.window) ? GetSysColorBrush(COLOR_APPWORKSPACE)
             : record.background     ? record.background.exact_brush()
                                     : GetSysColorBrush(COLOR_WINDOW));
}

HBRUSH mw_control_colors(const mw_window_rec& control, HDC dc) {
    std::optional<ControlColors> colors = control.object() ? control.control_colors() : std::nullopt;
    if (!colors) return nullptr;
    // A drop-down that cannot be entered keeps its own background: grey text on the grey brush would not be read.
    if (control.field && is_drop_down(*control.field)) {
        if (!px_field_is_active(control.field->element())) colors->text = GetSysColor(COLOR_GRAYTEXT);
    } else if (px_send(MW_HOST_CONTROL_GREYED, 0, control) != 0) {
        colors->text = GetSysColor(COLOR_GRAYTEXT);
        colors->brush = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    }

    mw_palette_select(dc);
    SetTextColor(dc, colors->text);
    if (colors->brush) {
        SetBkMode(dc, control.field && fills_behind_text(*control.field) ? OPAQUE : TRANSPARENT);
        SetBkColor(dc, colors->background);
    }
    return colors->brush;
}

}  // namespace kov
