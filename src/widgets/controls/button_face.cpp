#include "widgets/controls/button_face.h"

#include <shlwapi.h>
#include <uxtheme.h>
#include <vsstyle.h>

#include <algorithm>
#include <utility>

#include "mswin/gdi/bitmaps.h"
#include "mswin/gdi/text.h"
#include "mswin/monitors.h"
#include "widgets/look_3d.h"

namespace kov {
namespace {

using Theme = std::unique_ptr<std::remove_pointer_t<HTHEME>, HandleDeleter<CloseThemeData>>;

constexpr int full_luminance = 240;

int theme_state(ButtonState state) {
    if (state.pressed || (state.hot && !state.disabled)) return PBS_PRESSED;
    if (state.disabled) return PBS_DISABLED;
    return state.is_default ? PBS_DEFAULTED : PBS_NORMAL;
}

void tint(Dib& picture, const RECT& area, const ThemeTint& tinted) {
    constexpr int pixel_bytes = Dib::true_color_bits / 8;
    COLORREF last = CLR_INVALID;  // most neighbours are equal
    COLORREF color = 0;
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, picture.height); ++y) {
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, picture.width); ++x) {
            auto& pixel = *reinterpret_cast<RGBTRIPLE*>(picture.row(y).data() + x * pixel_bytes);
            const COLORREF plain = RGB(pixel.rgbtRed, pixel.rgbtGreen, pixel.rgbtBlue);
            if (plain != std::exchange(last, plain)) color = tinted(plain);
            pixel = {GetBValue(color), GetGValue(color), GetRValue(color)};
        }
    }
}

void draw_edges(HDC dc, const RECT& area, COLORREF top_left, COLORREF bottom_right) {
    SetBkColor(dc, top_left);
    mw_fill_rect_bkcolor(dc, {area.left, area.top, area.right, area.top + 1});
    mw_fill_rect_bkcolor(dc, {area.left, area.top, area.left + 1, area.bottom});
    SetBkColor(dc, bottom_right);
    mw_fill_rect_bkcolor(dc, {area.left, area.bottom - 1, area.right, area.bottom});
    mw_fill_rect_bkcolor(dc, {area.right - 1, area.top, area.right, area.bottom});
}

COLORREF shade_of(const color_pair_rec& background, Shade shade) {
    const COLORREF color = mw_color_contrast(mw_color_to_palette(background.exact()), shade);
    return PALETTERGB(GetRValue(color), GetGValue(color), GetBValue(color));
}

}  // namespace

ButtonColors::ButtonColors(const color_pair_rec& background)
    : face(background ? background.exact() : wc3d_color(Color3d::face)),
      frame(wc3d_color(Color3d::frame)),
      shadow(background ? shade_of(background, Shade::darker) : wc3d_color(Color3d::shadow)),
      highlight(background ? shade_of(background, Shade::lighter) : wc3d_color(Color3d::highlight)) {}

ThemeTint::ThemeTint(COLORREF face, COLORREF theme_face, ButtonState state) : state_(state) {
    WORD luminance = 0, theme_hue = 0, theme_luminance = 0, theme_saturation = 0;
    ColorRGBToHLS(face, &hue_, &luminance, &saturation_);
    ColorRGBToHLS(theme_face, &theme_hue, &theme_luminance, &theme_saturation);
    theme_luminance_ = std::max<int>(theme_luminance, 1);
    delta_ = luminance - theme_luminance;
    alike_ = (state.hot || state.pressed) && hue_ == theme_hue && saturation_ == theme_saturation;
}

int ThemeTint::luminance_for(int luminance) const {
    luminance += delta_ >= 0 ? (theme_luminance_ - luminance) * (delta_ / theme_luminance_)
                             : luminance * delta_ / (alike_ ? full_luminance : theme_luminance_);
    luminance = std::clamp(luminance, 0, full_luminance);

    // How far a luminance moves shrinks as it nears `limit`.
    const auto pull = [&](double limit) { return (limit - luminance) * (0.95 - luminance * 0.95 / limit); };
    constexpr int hot_limit = 280, most_hot_gain = 60, darkest_pressed = 10;
    if (state_.hot)
        return std::min({static_cast<int>(luminance + pull(hot_limit)), luminance + most_hot_gain, full_luminance});
    if (!state_.pressed) return luminance;
    const double pressed = luminance <= full_luminance / 2 ? luminance * 0.8 : luminance - pull(full_luminance);
    return std::max(static_cast<int>(pressed), darkest_pressed);
}

COLORREF ThemeTint::operator()(COLORREF pixel) const {
    constexpr int unnoticeable = 5;
    if (state_.pressed && alike_ && std::abs(delta_) < unnoticeable) return pixel;
    WORD hue = 0, luminance = 0, saturation = 0;
    ColorRGBToHLS(pixel, &hue, &luminance, &saturation);
    return ColorHLSToRGB(alike_ ? hue : hue_, static_cast<WORD>(luminance_for(luminance)),
                         alike_ ? saturation : saturation_);
}

std::optional<RECT> wc_draw_themed_button(HWND button, HDC dc, const RECT& area, ButtonState state, COLORREF face) {
    const Theme theme(OpenThemeData(button, L"Button"));
    if (!theme) return std::nullopt;
    const int look = theme_state(state);
    RECT content = area;
    GetThemeBackgroundContentRect(theme.get(), dc, BP_PUSHBUTTON, look, &area, &content);

    const OwnedDc memory(CreateCompatibleDC(dc));
    const Bitmap bitmap(CreateCompatibleBitmap(dc, area.right, area.bottom));
    if (!memory || !bitmap) return content;
    {
        const SelectedObject target(memory.get(), bitmap.get());
        if (IsThemeBackgroundPartiallyTransparent(theme.get(), BP_PUSHBUTTON, look))
            DrawThemeParentBackground(button, memory.get(), nullptr);
        DrawThemeBackground(theme.get(), memory.get(), BP_PUSHBUTTON, look, &area, nullptr);
    }
    std::optional<Dib> picture = mw_bitmap_to_dib(dc, bitmap.get());
    if (!picture) return content;
    RECT tinted = content;
    InflateRect(&tinted, 1, 1);
    if (picture->bit_count == Dib::true_color_bits)
        tint(*picture, tinted, ThemeTint(face, GetThemeSysColor(theme.get(), COLOR_BTNFACE), state));
    mw_dib_draw(dc, {0, 0, area.right, area.bottom}, *picture);
    return content;
}

void wc_draw_classic_frame(HDC dc, const RECT& area, bool pressed, const ButtonColors& colors) {
    RECT line = area;
    InflateRect(&line, -1, -1);
    draw_edges(dc, line, pressed ? colors.frame : colors.highlight, pressed ? colors.highlight : colors.frame);
    InflateRect(&line, -1, -1);
    draw_edges(dc, line, pressed ? colors.shadow : colors.face, pressed ? colors.face : colors.shadow);
}

RECT wc_draw_button_caption(HDC dc, const RECT& area, const std::wstring& caption, bool disabled) {
    const int length = static_cast<int>(caption.size());
    RECT extent{};
    DrawTextW(dc, caption.c_str(), length, &extent, DT_SINGLELINE | DT_CALCRECT);
    const POINT at = centred_in(area, extent.right, extent.bottom);
    if (disabled) {
        DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(caption.c_str()), caption.size(), at.x, at.y,
                   extent.right, extent.bottom, DSS_DISABLED | DST_PREFIXTEXT);
    } else {
        RECT line = area;
        DrawTextW(dc, caption.c_str(), length, &line, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    const LONG top = std::max(at.y, area.top);
    RECT box{at.x - 1, top - 1, at.x + extent.right + 2, top + extent.bottom + 2};
    IntersectRect(&box, &box, &area);
    return box;
}

}  // namespace kov
