#pragma once

#include <windows.h>

namespace kov {

// Stands in front of the grid's own window procedure.
LRESULT CALLBACK wc_grid_subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace kov
