#include "mswin/dialogs/print_screen.h"

#include <cderr.h>
#include <commdlg.h>

#include <cstdint>
#include <optional>

#include <kov/common_dialogs.h>
#include <kov/status_line.h>

#include "mswin/context.h"
#include "mswin/gdi/bitmaps.h"
#include "mswin/gdi/modal_guard.h"
#include "mswin/window_records.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "screen/messages/message_display.h"

namespace kov {
namespace {

HWND window_to_print(int what) {
    if (what == SM_MW_PRINT_CLIENT) return mw_context().client_wnd;
    if (what == SM_MW_PRINT_FRAME) return mw_context().frame_wnd;
    return current_screen ? mw_object_window(*current_screen) : nullptr;
}

// On the display, because the device context of a window leaves out its children.
RECT display_area_of(HWND window, int what) {
    RECT area{};
    if (what == SM_MW_PRINT_WINDOW || what == SM_MW_PRINT_FRAME) {
        GetWindowRect(window, &area);
    } else {
        GetClientRect(window, &area);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    }
    return area;
}

LONG scaled(LONG value, LONG numerator, LONG denominator) {
    return denominator == 0 ? 0 : static_cast<LONG>(std::int64_t{value} * numerator / denominator);
}

SIZE capabilities(HDC dc, int horizontal, int vertical) {
    return {GetDeviceCaps(dc, horizontal), GetDeviceCaps(dc, vertical)};
}

// Null, after a message unless the user cancelled or there is no printer.
OwnedDc choose_printer(bool with_dialog) {
    PRINTDLGA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = mw_context().frame_wnd;
    dialog.Flags = PD_USEDEVMODECOPIESANDCOLLATE | PD_RETURNDC | PD_NOPAGENUMS;
    if (!with_dialog) dialog.Flags |= PD_RETURNDEFAULT | PD_NOSELECTION;
    dialog.nCopies = 1;

    const bool chosen = [&] {
        std::optional<ModalGuard> modal;  // the dialog holds the screens until it is answered
        if (with_dialog) {
            modal.emplace();
            // The window that asked owns it, and takes the input back as it ends.
            dialog.hwndOwner = modal->owner();
        }
        return PrintDlgA(&dialog) != 0;
    }();
    if (!chosen) {
        const DWORD error = CommDlgExtendedError();
        if (error != 0 && error != PDERR_NODEVICES && error != PDERR_NODEFAULTPRN) {
            msg_show(with_dialog ? "Unexpected error getting the printer."
                                 : "Unexpected error getting default printer.");
        }
        return nullptr;
    }
    GlobalFree(dialog.hDevMode);
    GlobalFree(dialog.hDevNames);
    return OwnedDc(dialog.hDC);
}

}  // namespace

SIZE mw_printed_size(SIZE picture, SIZE display_resolution, SIZE printer_resolution, SIZE page) {
    SIZE size{scaled(picture.cx, printer_resolution.cx, display_resolution.cx),
              scaled(picture.cy, printer_resolution.cy, display_resolution.cy)};
    if (size.cx > page.cx) size = {page.cx, scaled(size.cy, page.cx, size.cx)};
    if (size.cy > page.cy) size = {scaled(size.cx, page.cy, size.cy), page.cy};
    return size;
}

void mw_print_window_image(HDC printer, int what) {
    const HWND window = window_to_print(what);
    if (!window) return msg_show("Cannot get handle of screen.");
    const WindowDc display(nullptr);
    if (!display) return msg_show("Cannot get device context for screen.");
    const Bitmap bitmap = mw_capture_bitmap(display, display_area_of(window, what));
    if (!bitmap) return msg_show("Cannot create bitmap.");
    const std::optional<Dib> dib = mw_bitmap_to_dib(display, bitmap.get());
    if (!dib) return msg_show("Cannot create DIB.");

    const SIZE size =
        mw_printed_size({dib->width, dib->height}, capabilities(display, LOGPIXELSX, LOGPIXELSY),
                        capabilities(printer, LOGPIXELSX, LOGPIXELSY), capabilities(printer, HORZRES, VERTRES));
    mw_dib_draw(printer, {0, 0, size.cx, size.cy}, *dib);
}

}  // namespace kov

using namespace kov;

void sm_mw_PrintScreen(int what, int dialog) try {
    const OwnedDc printer = choose_printer(dialog != 0);
    if (!printer) return;

    const DOCINFOA document{sizeof document, "Thalven Screen Print", nullptr, nullptr, 0};
    if (StartDocA(printer.get(), &document) <= 0) return msg_show("Cannot start print job.");
    StartPage(printer.get());
    sm_flush();  // the print dialog has covered the windows
    mw_print_window_image(printer.get(), what);
    EndPage(printer.get());
    EndDoc(printer.get());
}
KOV_BOUNDARY_VOID
