#include "mswin/gdi/colors.h"

#include "mswin/context.h"
#include "px/forms/form.h"
#include "px/settings/colors.h"

namespace kov {
namespace {

constexpr std::pair<std::string_view, int> mw_system_color_names[] = {
    {"ScrollBars", COLOR_SCROLLBAR},
    {"Desktop", COLOR_BACKGROUND},
    {"ActiveTitleBar", COLOR_ACTIVECAPTION},
    {"InactiveTitleBar", COLOR_INACTIVECAPTION},
    {"MenuBar", COLOR_MENU},
    {"WindowBackground", COLOR_WINDOW},
    {"WindowFrame", COLOR_WINDOWFRAME},
    {"MenuText", COLOR_MENUTEXT},
    {"WindowText", COLOR_WINDOWTEXT},
    {"ActiveTitleBarText", COLOR_CAPTIONTEXT},
    {"ActiveBorder", COLOR_ACTIVEBORDER},
    {"InactiveBorder", COLOR_INACTIVEBORDER},
    {"ApplicationWorkspace", COLOR_APPWORKSPACE},
    {"Highlight", COLOR_HIGHLIGHT},
    {"HighlightedText", COLOR_HIGHLIGHTTEXT},
    {"ButtonFace", COLOR_BTNFACE},
    {"ButtonShadow", COLOR_BTNSHADOW},
    {"DisabledText", COLOR_GRAYTEXT},
    {"ButtonText", COLOR_BTNTEXT},
    {"InactiveTitleBarText", COLOR_INACTIVECAPTIONTEXT},
    {"ButtonHilight", COLOR_BTNHIGHLIGHT},

    // As the built-in colour scheme names them.
    {"window", COLOR_WINDOW},
    {"window_text", COLOR_WINDOWTEXT},
    {"button_face", COLOR_BTNFACE},
    {"button_text", COLOR_BTNTEXT},
};

HBRUSH or_null_brush(const Brush& brush) {
    return brush ? brush.get() : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

}  // namespace

std::optional<COLORREF> mw_sys_color_by_name(std::string_view name) {
    for (const auto& [color_name, index] : mw_system_color_names) {
        if (name == color_name) return GetSysColor(index);
    }
    return std::nullopt;
}

std::optional<COLORREF> mw_color_of_text(std::string_view text) {
    if (const std::optional<Rgb> color = mw_color_from_rgb_text(text)) return *color;
    return mw_sys_color_by_name(text);
}

std::optional<COLORREF> mw_color_resolve(const px_color_rec& colors, ColorSide side, px_form_rec& form) {
    if (side == ColorSide::foreground) return mw_color_of_text(colors.foreground);
    const std::optional<COLORREF> color = mw_color_of_text(colors.background);
    return color || !colors.inherits_background() ? color : mw_form_background_color(form);
}

COLORREF mw_form_background_color(px_form_rec& form) {
    if (!form.screen) return GetSysColor(COLOR_WINDOW);
    if (const std::optional<COLORREF> own = mw_color_of_text(px_form_colors(form).background)) return *own;
    const bool three_d = px_screen_three_d(*form.screen).value_or(mw_context().has(ShellFlag::screens_3d));
    return GetSysColor(three_d ? COLOR_BTNFACE : COLOR_WINDOW);
}

color_pair_rec::color_pair_rec(std::optional<COLORREF> color, Partner partner) {
    if (!color) return;
    entry_ = PaletteColor(*color, partner);
    solid_ = mw_palette_in_use() ? exact() : GetNearestColor(mw_display_ic(), *color);
    if (solid_ == CLR_INVALID) solid_ = exact();
    exact_brush_ = mw_brush_acquire(exact());
    solid_brush_ = mw_brush_acquire(solid_);
}

HBRUSH color_pair_rec::exact_brush() const { return or_null_brush(exact_brush_); }

HBRUSH color_pair_rec::solid_brush() const { return or_null_brush(solid_brush_); }

}  // namespace kov
