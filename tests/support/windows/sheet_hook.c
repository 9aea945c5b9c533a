/* A hook that a test sets on another program's thread, to see what one of its windows has drawn at each message the
   thread handles: the picture of the window as the thread itself reads it, what the window system may put on the
   display at any moment from then on, whether the drawings after it have come or not. A look is taken before each
   message sent to the thread goes to its window procedure, and as the thread takes each message from its queue; one
   alike to the look kept before it is not kept again. It also counts the paintings of the windows that the test names:
   the messages that have them paint on the display. */
#include "sheet_hook.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

static struct SheetLooks* shared;
static uint32_t* last; /* the pixels of the last look kept, within the shared memory */
static int32_t last_width;
static int32_t last_height;

static struct SheetLooks* shared_looks(void) {
    if (shared && shared->ended) {
        UnmapViewOfFile(shared);
        shared = NULL;
        last = NULL;
    }
    if (!shared) {
        char name[64];
        snprintf(name, sizeof name, SHEET_LOOKS_FORMAT, GetCurrentThreadId());
        const HANDLE memory = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
        if (!memory) return NULL;
        /* Kept until the test lets it go. */
        shared = (struct SheetLooks*)MapViewOfFile(memory, FILE_MAP_WRITE, 0, 0, 0);
        CloseHandle(memory);
    }
    return shared;
}

/* A sheet of the window's size, kept from look to look. */
static HDC sheet;
static HBITMAP sheet_bitmap;
static const uint32_t* sheet_bits;
static int32_t sheet_width;
static int32_t sheet_height;

static BOOL make_sheet(int32_t width, int32_t height) {
    if (sheet && sheet_width == width && sheet_height == height) return TRUE;
    if (sheet) {
        DeleteDC(sheet);
        DeleteObject(sheet_bitmap);
        sheet = NULL;
    }
    BITMAPINFO info = {{.biSize = sizeof(BITMAPINFOHEADER),
                        .biWidth = width,
                        .biHeight = -height,
                        .biPlanes = 1,
                        .biBitCount = 32,
                        .biCompression = BI_RGB}};
    void* bits = NULL;
    sheet_bitmap = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!sheet_bitmap) return FALSE;
    sheet = CreateCompatibleDC(NULL);
    SelectObject(sheet, sheet_bitmap);
    sheet_bits = bits;
    sheet_width = width;
    sheet_height = height;
    return TRUE;
}

/* The window's picture, as it stands in what the thread has drawn, on the sheet. */
static BOOL read_window(HWND window, int32_t width, int32_t height) {
    if (!make_sheet(width, height)) return FALSE;
    const HDC source = GetWindowDC(window);
    const BOOL read = BitBlt(sheet, 0, 0, width, height, source, 0, 0, SRCCOPY);
    ReleaseDC(window, source);
    GdiFlush();
    return read;
}

static void take_look(struct SheetLooks* looks, const struct SheetLook* at_message) {
    const HWND window = looks->display ? GetDesktopWindow() : (HWND)(UINT_PTR)looks->window;
    RECT outer;
    if (!IsWindow(window) || !GetWindowRect(window, &outer)) return;
    const int32_t width = outer.right - outer.left;
    const int32_t height = outer.bottom - outer.top;
    if (width <= 0 || height <= 0 || !read_window(window, width, height)) return;
    const size_t pixel_bytes = (size_t)width * (size_t)height * sizeof(uint32_t);
    if (last && last_width == width && last_height == height && memcmp(last, sheet_bits, pixel_bytes) == 0) return;
    const size_t bytes = sizeof(struct SheetLook) + pixel_bytes;
    if (sizeof *looks + looks->used + bytes > looks->size) {
        InterlockedIncrement((volatile LONG*)&looks->lost);
        return;
    }
    char* const at = (char*)(looks + 1) + looks->used;
    struct SheetLook header = *at_message;
    header.width = width;
    header.height = height;
    memcpy(at, &header, sizeof header);
    uint32_t* const pixels = (uint32_t*)(at + sizeof header);
    memcpy(pixels, sheet_bits, pixel_bytes);
    last = pixels;
    last_width = width;
    last_height = height;
    looks->used += (uint32_t)bytes;
    MemoryBarrier();
    InterlockedIncrement((volatile LONG*)&looks->count);
}

static void count_painting(struct SheetLooks* looks, UINT message, HWND to) {
    if (message != WM_PAINT && message != WM_NCPAINT) return;
    for (int window = 0; window < SHEET_COUNTED_WINDOWS && looks->counted[window]; ++window) {
        if (looks->counted[window] == (uint64_t)(UINT_PTR)to) InterlockedIncrement((volatile LONG*)&looks->paintings);
    }
}

/* The test reads the looks kept only while none is being taken. */
static void look(UINT message, BOOL sent, HWND to) {
    struct SheetLooks* looks = shared_looks();
    if (!looks) return;
    count_painting(looks, message, to);
    const struct SheetLook at_message = {0, 0, message, (uint32_t)sent, (uint64_t)(UINT_PTR)to};
    InterlockedExchange((volatile LONG*)&looks->busy, 1);
    if (looks->on) take_look(looks, &at_message);
    InterlockedExchange((volatile LONG*)&looks->busy, 0);
}

__declspec(dllexport) LRESULT CALLBACK sheet_sent(int code, WPARAM from_this_thread, LPARAM message) {
    if (code == HC_ACTION) {
        const CWPSTRUCT* sent = (const CWPSTRUCT*)message;
        look(sent->message, TRUE, sent->hwnd);
    }
    return CallNextHookEx(NULL, code, from_this_thread, message);
}

__declspec(dllexport) LRESULT CALLBACK sheet_taken(int code, WPARAM removal, LPARAM message) {
    if (code == HC_ACTION && removal == PM_REMOVE) {
        const MSG* taken = (const MSG*)message;
        look(taken->message, FALSE, taken->hwnd);
    }
    return CallNextHookEx(NULL, code, removal, message);
}
