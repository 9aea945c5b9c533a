// One tooltip control serves every window of every screen, and asks for a text only when it is about to show it.
#pragma once

#include <windows.h>

#include <optional>

#include "mswin/window_records.h"

namespace kov {

// Whose tooltip applies at a point of a window.
struct TooltipTarget {
    object_rec* object = nullptr;
    int occurrence = 0;
    std::optional<RECT> area;  // outside which another text applies; by default the client area
};

// Registers the record's window with its inner windows, once. List boxes, multi-line texts and the windows of widgets
// relay their mouse messages, and so do screens, labels and fields; all must pass WM_NOTIFY to mw_tooltip_get_text.
void mw_tooltip_add_window(mw_window_rec& record);
void mw_tooltip_remove_window(mw_window_rec& record);
// Any message may be passed.
void mw_tooltip_relay_mouse(const WindowMessage& event);
// True when the WM_NOTIFY was a request for a text.
bool mw_tooltip_get_text(const WindowMessage& event);

void wc_install_tooltips();

}  // namespace kov
