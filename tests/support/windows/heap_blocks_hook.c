/* A hook that a test sets on another program's thread, to count the blocks that the program holds in the heap of the C
   run-time that it shares with this library: asked by the message that heap_blocks_hook.h names, it walks the heap and
   writes the count into the memory that the test has made, then sets the event. */
#include "heap_blocks_hook.h"

#include <windows.h>

#include <malloc.h>
#include <stdio.h>

static UINT question;

static unsigned long long busy_blocks(void) {
    const HANDLE heap = (HANDLE)_get_heap_handle();
    unsigned long long count = 0;
    if (!HeapLock(heap)) return 0;
    PROCESS_HEAP_ENTRY entry = {0};
    while (HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) ++count;
    }
    HeapUnlock(heap);
    return count;
}

static void answer(void) {
    char name[64];
    snprintf(name, sizeof name, HEAP_BLOCKS_COUNT_FORMAT, GetCurrentThreadId());
    const HANDLE shared = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
    if (!shared) return;
    unsigned long long* count = (unsigned long long*)MapViewOfFile(shared, FILE_MAP_WRITE, 0, 0, sizeof *count);
    if (count) {
        *count = busy_blocks();
        UnmapViewOfFile(count);
    }
    CloseHandle(shared);
    snprintf(name, sizeof name, HEAP_BLOCKS_EVENT_FORMAT, GetCurrentThreadId());
    const HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    if (event) {
        SetEvent(event);
        CloseHandle(event);
    }
}

/* The question reaches the program as WM_NULL. */
__declspec(dllexport) LRESULT CALLBACK heap_blocks_hook(int code, WPARAM removal, LPARAM message_address) {
    MSG* const message = (MSG*)message_address;
    if (code == HC_ACTION && removal == PM_REMOVE) {
        if (!question) question = RegisterWindowMessageA(HEAP_BLOCKS_QUESTION);
        if (message->message == question && !message->hwnd) {
            message->message = WM_NULL;
            answer();
        }
    }
    return CallNextHookEx(NULL, code, removal, message_address);
}
