// Attributes as the grid keeps them: each distinct one once, with the font and the brush made for it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <kov/grid.h>

#include "kovgrid/gdi.h"

namespace kov::grid {

inline constexpr COLORREF black = 0;
inline constexpr COLORREF default_background = 0xE0E0E0;
inline constexpr int tenth_points_per_inch = 720;

// The font that an attribute describes, for a device of that many units to the inch.
Owned<HFONT> make_font(const kg_attr_rec& attr, int units_per_inch);

class Look {
public:
    Look(const kg_attr_rec& attr, int pixels_per_inch);

    // Its pointers are valid while the look is.
    kg_attr_rec attr() const;
    bool has(DWORD flags) const { return (attr_.flags & flags) != 0; }
    bool describes(const kg_attr_rec& attr) const;

    HFONT font() const { return attr_.font ? attr_.font : own_font_.get(); }
    HBRUSH brush() const { return brush_.get(); }

private:
    kg_attr_rec attr_;
    std::string face_name_;
    kg_cell_range join_{};
    Owned<HFONT> own_font_;
    Owned<HBRUSH> brush_;
};

using SharedLook = std::shared_ptr<Look>;

// A look lives for as long as a cell, or the grid as a default, holds it.
class kg_attr_pool_rec {
public:
    explicit kg_attr_pool_rec(HWND window) : pixels_per_inch_(GetDeviceCaps(WindowDc(window), LOGPIXELSY)) {}

    SharedLook intern(const kg_attr_rec& attr);
    // Changes a look for all who share it. The attribute may point into the look.
    void replace(Look& look, const kg_attr_rec& attr) const { look = Look(attr, pixels_per_inch_); }

private:
    int pixels_per_inch_;
    std::vector<std::weak_ptr<Look>> looks_;
};

}  // namespace kov::grid
