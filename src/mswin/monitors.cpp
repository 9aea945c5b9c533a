#include "mswin/monitors.h"

#include "mswin/context.h"
#include "mswin/screens/screen_window.h"
#include "runtime/boundary.h"
#include "runtime/os.h"

namespace kov {
namespace {

using PaintArea = std::function<void(HDC, const RECT&)>;

bool desktop_is_composed() {
    using Query = HRESULT WINAPI(BOOL*);
    static Query* const query = [] {
        HMODULE library = GetModuleHandleA("dwmapi");
        return library ? reinterpret_cast<Query*>(os::module_entry(library, "DwmIsCompositionEnabled")) : nullptr;
    }();
    BOOL enabled = FALSE;
    return query && SUCCEEDED(query(&enabled)) && enabled;
}

BOOL CALLBACK paint_monitor(HMONITOR, HDC dc, RECT* area, LPARAM paint_area) try {
    (*reinterpret_cast<const PaintArea*>(paint_area))(dc, *area);
    return TRUE;
}
KOV_BOUNDARY(0)

}  // namespace

void mw_count_monitors() { mw_context().set(ShellFlag::several_monitors, GetSystemMetrics(SM_CMONITORS) > 1); }

RECT mw_monitor_rect(HWND window) {
    MONITORINFO monitor{.cbSize = sizeof monitor};
    if (mw_context().has(ShellFlag::several_monitors)) {
        if (!window) window = mw_top_screen_window();
        if (!window) window = mw_context().frame_wnd;
        if (GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return monitor.rcMonitor;
    }
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void mw_paint_per_monitor(const PAINTSTRUCT& paint, const PaintArea& paint_area) {
    const ShellContext& context = mw_context();
    if (context.has(ShellFlag::several_monitors) && !context.has(ShellFlag::extended_display_bug) &&
        !desktop_is_composed()) {
        EnumDisplayMonitors(paint.hdc, &paint.rcPaint, paint_monitor, reinterpret_cast<LPARAM>(&paint_area));
    } else {
        paint_area(paint.hdc, paint.rcPaint);
    }
}

}  // namespace kov
