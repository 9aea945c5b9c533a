#pragma once

#include <windows.h>

namespace kov {

// The frame's child in which screens open. It fills the frame until it is fitted to the bars. Null on failure.
HWND mw_create_mdi_client(HWND frame);

// Takes the client's wallpaper from the INI file.
void mw_load_client_wallpaper();

}  // namespace kov
