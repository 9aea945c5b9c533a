#include "widgets/fields/widget_colors.h"

#include "objects/application.h"
#include "objects/colors.h"
#include "px/settings/colors.h"
#include "widgets/fields/placement.h"

namespace kov {

void WidgetColors::load(const px_color_rec& colors, px_form_rec& form, bool is_transparent, HWND window) {
    transparent = is_transparent;
    background = transparent ? color_pair_rec() : color_pair_rec(mw_color_resolve(colors, ColorSide::background, form));
    foreground = color_pair_rec(mw_color_resolve(colors, ColorSide::foreground, form));
    if (window) wc_window_change_style(window, GWL_EXSTYLE, transparent ? WS_EX_TRANSPARENT : 0, WS_EX_TRANSPARENT);
}

ControlColors WidgetColors::for_painting(bool solid) const {
    ControlColors colors{nullptr, GetSysColor(COLOR_WINDOW),
                         foreground ? foreground.solid() : GetSysColor(COLOR_WINDOWTEXT)};
    if (background || transparent) colors.brush = solid ? background.solid_brush() : background.exact_brush();
    if (background) colors.background = solid ? background.solid() : background.exact();
    return colors;
}

bool wc_caption_is_transparent(const px_color_rec& colors, bool has_picture) {
    return has_picture || (app_flag(AppFlag::transparent_labels) && colors.inherits_background());
}

}  // namespace kov
