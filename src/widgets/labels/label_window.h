// The windows of a screen's labels, and of the fields that look like them.
#pragma once

#include <windows.h>

#include <optional>

#include "mswin/window_records.h"
#include "px/geometry.h"

namespace kov {

struct picture_rec;
struct px_label_rec;

PixelSize wc_label_text_size(const px_label_rec& label);

// Answers WM_PAINT and WM_PRINTCLIENT with the picture, stretched over the window; nothing for other messages.
std::optional<LRESULT> wc_picture_message(const WindowMessage& event, const picture_rec& picture);
void wc_install_labels();
void wc_install_dynamic_labels();

}  // namespace kov
