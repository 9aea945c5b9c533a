#pragma once

#include <windows.h>

#include <string_view>

#include "mswin/gdi/handles.h"

namespace kov {

// An icon resource of the program or of a loaded library, else an icon file. Null when there is none.
Icon mw_icon_by_name(std::string_view name);
// The first image of a file or library member, found with or without the extension ".ico".
Icon mw_icon_file_load(std::string_view name);

// The icon of a screen's window. It must outlive the window.
class FormIcon {
public:
    // Gives the window a standard icon ("IDI_WARNING") or a named one, in both sizes. A name that gives nothing keeps
    // the previous icon; an empty one goes back to the standard application icon.
    void mw_form_icon(HWND window, std::string_view name);
    // Whether the window has been given its icons.
    bool mw_form_icon_given(HWND window) const { return window && window == window_; }
    // What a minimised window draws; the standard application icon until there is another.
    HICON mw_window_icon() const;

private:
    Icon icon_;
    Icon small_;
    Icon big_;
    HWND window_ = nullptr;
};

}  // namespace kov
