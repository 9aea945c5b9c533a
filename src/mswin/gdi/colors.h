// From the colour texts of the presentation interface to colour values and brushes.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

#include "mswin/gdi/gdi_cache.h"
#include "mswin/gdi/palette.h"
#include "objects/colors.h"
#include "pictures/color_model.h"

namespace kov {

struct px_color_rec;
struct px_form_rec;

// All of these answer plain RGB values. mw_color_from_rgb_text and mw_color_contrast are in color_model.h.

// "ButtonFace", "WindowText" and so on.
std::optional<COLORREF> mw_sys_color_by_name(std::string_view name);
// An RGB text or the name of a system colour.
std::optional<COLORREF> mw_color_of_text(std::string_view text);

// One side of an object's colours; nothing when it leaves the choice to its control. A background that is inherited
// from a form without a colour of its own is that form's default.
std::optional<COLORREF> mw_color_resolve(const px_color_rec& colors, ColorSide side, px_form_rec& form);
// The form's own background, else the button face with the 3-D look and the window colour without.
COLORREF mw_form_background_color(px_form_rec& form);

// A colour ready to paint with: exactly (the brush may be dithered) and as the nearest solid colour. While there is an
// application palette both are one entry of it, which is held for as long as the pair lives. Empty means no colour.
class color_pair_rec {
public:
    color_pair_rec() = default;
    explicit color_pair_rec(std::optional<COLORREF> color, Partner partner = Partner::none);

    explicit operator bool() const { return static_cast<bool>(exact_brush_); }

    COLORREF exact() const { return entry_.value(); }
    COLORREF solid() const { return solid_; }
    // The stock NULL_BRUSH for an empty pair.
    HBRUSH exact_brush() const;
    HBRUSH solid_brush() const;

private:
    PaletteColor entry_;
    COLORREF solid_ = 0;
    Brush exact_brush_;
    Brush solid_brush_;
};

}  // namespace kov
