#pragma once

#include "mswin/gdi/colors.h"
#include "mswin/window_records.h"

namespace kov {

// The colours of a field's control or of a label.
struct WidgetColors {
    // A transparent control has no background. `window`, if there is one yet, gets or loses WS_EX_TRANSPARENT.
    void load(const px_color_rec& colors, px_form_rec& form, bool is_transparent, HWND window);

    // Text is edited on a solid colour, since a dithered one would differ from the text's own background.
    ControlColors for_painting(bool solid) const;

    color_pair_rec foreground;
    color_pair_rec background;
    bool transparent = false;
};

// Whether a caption lets what is behind it show.
bool wc_caption_is_transparent(const px_color_rec& colors, bool has_picture);

}  // namespace kov
