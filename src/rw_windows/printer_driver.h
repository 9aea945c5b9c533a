// The output drivers that draw with the window system's graphics: the printer ("windows", "default") and the
// clipboard, which puts each page on it as a metafile picture.
#pragma once

namespace kov {

struct rw_device_rec;

// Besides the ordinary operations, -1 shows the print or printer set-up dialog, -2 releases the printer settings of
// an rw_print_request_rec and -3 replaces them by a copy of their own (1, or 0 with none when memory runs out).
int rw_windows_printer_driver(rw_device_rec* device, int operation, void* argument);
int rw_windows_clipboard_driver(rw_device_rec* device, int operation, void* argument);

inline constexpr int rw_printer_dialog_operation = -1;
inline constexpr int rw_printer_release_operation = -2;
inline constexpr int rw_printer_copy_operation = -3;

}  // namespace kov
