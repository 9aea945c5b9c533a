// The windows of a screen's labels, and of the fields that look like them.
#pragma once

#include <windows.h>

#include "px/geometry.h"

namespace kov {

struct picture_rec;
struct px_label_rec;

PixelSize wc_label_text_size(const px_label_rec& label);

// Answers a WM_PAINT with the picture, stretched over the window.
void wc_paint_picture(HWND window, const picture_rec& picture);
void wc_install_labels();
void wc_install_dynamic_labels();

}  // namespace kov
