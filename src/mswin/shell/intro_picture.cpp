#include "mswin/shell/intro_picture.h"

#include <utility>

#include <kov/mswin.h>

#include "mswin/boundary.h"
#include "mswin/context.h"
#include "mswin/gdi/palette.h"
#include "mswin/monitors.h"
#include "mswin/pictures/picture.h"
#include "px/opcodes.h"
#include "runtime/boundary.h"

namespace kov {
namespace {

constexpr const char* intro_class = "Logo";

// The window's use of it.
picture_rec* intro_image = nullptr;

void paint(HWND window) {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    {
        const SelectedPalette palette(paint.hdc);
        mw_picture_draw_in_window(paint.hdc, window, *intro_image);
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK intro_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary([&]() -> LRESULT {
        if (message == WM_PAINT && intro_image) {
            paint(window);
            return 0;
        }
        if (message == WM_DESTROY) {
            mw_context().intro_wnd = nullptr;
            mw_picture_release(std::exchange(intro_image, nullptr), window);
        }
        return DefWindowProcA(window, message, wparam, lparam);
    });
}
KOV_BOUNDARY(0)

}  // namespace

void mw_show_intro_picture() {
    ShellContext& context = mw_context();
    std::string name;
    px_send(PX_OP_INTRO_PICTURE, 0, name);
    Picture picture = name.empty() ? nullptr : mw_picture_load(name);
    if (!picture) return;

    const WNDCLASSA description{.style = CS_HREDRAW | CS_VREDRAW,
                                .lpfnWndProc = intro_procedure,
                                .hInstance = context.instance,
                                .lpszClassName = intro_class};
    RegisterClassA(&description);
    const SIZE size = mw_picture_get_size(*picture);
    const int width = size.cx + 2 * GetSystemMetrics(SM_CXBORDER);
    const int height = size.cy + 2 * GetSystemMetrics(SM_CYBORDER);
    const POINT corner = centred_in(mw_monitor_rect(context.frame_wnd), width, height);
    context.intro_wnd = CreateWindowExA(WS_EX_TOPMOST, intro_class, "", WS_POPUP | WS_BORDER, corner.x, corner.y, width,
                                        height, nullptr, nullptr, context.instance, nullptr);
    if (!context.intro_wnd) return;

    intro_image = picture.release();
    mw_picture_attach_window(intro_image, context.intro_wnd);
    ShowWindow(context.intro_wnd, SW_SHOWNOACTIVATE);
    UpdateWindow(context.intro_wnd);
}

}  // namespace kov

void sm_mw_DismissIntroPixmap() try {
    if (HWND window = kov::mw_context().intro_wnd) DestroyWindow(window);
}
KOV_BOUNDARY_VOID
