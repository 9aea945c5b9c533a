/* A program that waits for input in the window system's own loops: its window has a scroll bar to drag and a frame
   with buttons to press, it asks whether a press on its client area begins a drag, and it shows a message box or asks
   for a file when told to. */
#include "../waiting_window.h"

#include <windows.h>

#include <commdlg.h>

static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_LBUTTONDOWN: {
            const POINT pressed = {(short)LOWORD(l), (short)HIWORD(l)};
            POINT on_screen = pressed;
            ClientToScreen(window, &on_screen);
            SetWindowTextA(window, DragDetect(window, on_screen) ? "dragged" : WAITING_WINDOW_CLICKED);
            return 0;
        }
        case WAITING_WINDOW_BOX: MessageBoxA(window, "Waiting for an answer.", "Box", MB_OK); return 0;
        case WAITING_WINDOW_OPEN: {
            char name[MAX_PATH] = "";
            OPENFILENAMEA open = {
                .lStructSize = sizeof open, .hwndOwner = window, .lpstrFile = name, .nMaxFile = MAX_PATH};
            GetOpenFileNameA(&open);
            return 0;
        }
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcA(window, message, w, l);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR line, int show) {
    (void)previous;
    (void)line;
    const WNDCLASSA kind = {.lpfnWndProc = procedure,
                            .hInstance = instance,
                            .hCursor = LoadCursor(NULL, IDC_ARROW),
                            .hbrBackground = (HBRUSH)(COLOR_WINDOW + 1),
                            .lpszClassName = WAITING_WINDOW_CLASS};
    RegisterClassA(&kind);
    const HWND window = CreateWindowA(WAITING_WINDOW_CLASS, "waiting", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 20, 20, 300,
                                      300, NULL, NULL, kind.hInstance, NULL);
    const SCROLLINFO scroll = {.cbSize = sizeof scroll, .fMask = SIF_RANGE | SIF_PAGE, .nMax = 99, .nPage = 50};
    SetScrollInfo(window, SB_VERT, &scroll, FALSE);
    ShowWindow(window, show);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
