/* A program whose window, told to save, first brings its display up to date as a screen manager does: it takes the
   messages that come for as long as any come, each round of them followed by an update that lasts a while, as on a
   loaded machine. Only then does it save, which takes a while too, and its title then says so. */
#include "../flushing_window.h"

#include <windows.h>

enum { update_ms = 15, save_ms = 300 };

static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == FLUSHING_WINDOW_SAVE) {
        BOOL took;
        do {
            Sleep(update_ms);
            took = FALSE;
            for (MSG taken; PeekMessageA(&taken, NULL, 0, 0, PM_REMOVE); took = TRUE) DispatchMessageA(&taken);
        } while (took);
        Sleep(save_ms);
        SetWindowTextA(window, FLUSHING_WINDOW_SAVED);
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, w, l);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR line, int show) {
    (void)previous;
    (void)line;
    const WNDCLASSA kind = {.lpfnWndProc = procedure, .hInstance = instance, .lpszClassName = FLUSHING_WINDOW_CLASS};
    RegisterClassA(&kind);
    const HWND window = CreateWindowA(FLUSHING_WINDOW_CLASS, "unsaved", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, NULL, NULL,
                                      kind.hInstance, NULL);
    ShowWindow(window, show);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
