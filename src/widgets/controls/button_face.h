// The body of an owner-drawn button, in the system's visual style or the classic look, and in any colour.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "mswin/gdi/colors.h"

namespace kov {

struct ButtonState {
    bool is_default = false;
    bool disabled = false;
    bool pressed = false;
    bool hot = false;  // under the pointer
};

struct ButtonColors {
    // An empty pair gives the system's colours.
    explicit ButtonColors(const color_pair_rec& background);

    COLORREF face;
    COLORREF frame;
    COLORREF shadow;
    COLORREF highlight;
};

// Answers the rectangle that is left for the contents; nothing, and draws nothing, when the button has no theme.
std::optional<RECT> wc_draw_themed_button(HWND button, HDC dc, const RECT& area, ButtonState state, COLORREF face);

// Two lines on each side, one pixel inside `area`.
void wc_draw_classic_frame(HDC dc, const RECT& area, bool pressed, const ButtonColors& colors);

// Centres a caption, whose mnemonic is marked, in the selected font and colour. Answers the box round the text.
RECT wc_draw_button_caption(HDC dc, const RECT& area, const std::wstring& caption, bool disabled);

// Gives the pixels of a themed button the hue of another face colour, and keeps their shading.
class ThemeTint {
public:
    ThemeTint(COLORREF face, COLORREF theme_face, ButtonState state);
    COLORREF operator()(COLORREF pixel) const;

private:
    int luminance_for(int luminance) const;

    WORD hue_ = 0;
    WORD saturation_ = 0;
    int theme_luminance_ = 0;
    int delta_ = 0;       // of the face's luminance over the theme's
    bool alike_ = false;  // the theme's own hot and pressed hues show
    ButtonState state_;
};

}  // namespace kov
