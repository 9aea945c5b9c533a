/* A hook that a test sets on another program's thread, to learn from the thread itself when it has nothing left to
   do. Asked by the message that quiet_hook.h names, posted to the thread, it starts a timer of its own. The window
   system hands out a timer's message only when the queue holds nothing else: no message sent or posted, no input, no
   window to paint. Once two of its ticks come in a row with nothing else taken between them and the queue holds nothing
   but timers, the thread has handled all it had and gone once more round its loop, doing what it does as it goes idle,
   without finding more: the hook then sets the event named after the thread, which the test waits on. It also counts
   the messages other than timers' that the thread takes, for the test to see whether it took any between two looks. */
#include "quiet_hook.h"

#include <windows.h>

#include <stdio.h>

/* Undocumented: the timer that blinks the caret. */
enum { system_timer_message = 0x118 };
enum { tick_ms = USER_TIMER_MINIMUM, quiet_ticks_wanted = 2 };

static UINT question;
static UINT_PTR timer;
static int quiet_ticks;
static volatile LONG* taken;

static void answer(void) {
    char name[64];
    snprintf(name, sizeof name, QUIET_EVENT_FORMAT, GetCurrentThreadId());
    const HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    if (event) {
        SetEvent(event);
        CloseHandle(event);
    }
}

static void tick(void) {
    const DWORD waiting = HIWORD(GetQueueStatus(QS_ALLINPUT)) & ~QS_TIMER;
    quiet_ticks = waiting ? 0 : quiet_ticks + 1;
    if (quiet_ticks < quiet_ticks_wanted) return;
    KillTimer(NULL, timer);
    timer = 0;
    /* Under Wine what the thread has drawn reaches the display as it waits, however briefly. */
    MsgWaitForMultipleObjects(0, NULL, FALSE, 0, QS_ALLINPUT);
    answer();
}

static BOOL is_timer(UINT message) { return message == WM_TIMER || message == system_timer_message; }

/* The count that the test shares, once it has made it. */
static void count_taken(void) {
    if (!taken) {
        char name[64];
        snprintf(name, sizeof name, TAKEN_COUNT_FORMAT, GetCurrentThreadId());
        const HANDLE shared = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
        if (!shared) return;
        /* Kept for as long as the library stays loaded. */
        taken = (volatile LONG*)MapViewOfFile(shared, FILE_MAP_WRITE, 0, 0, sizeof *taken);
        CloseHandle(shared);
        if (!taken) return;
    }
    InterlockedIncrement(taken);
}

/* Only messages taken off the queue count; the question and the ticks reach the program as WM_NULL. */
__declspec(dllexport) LRESULT CALLBACK quiet_hook(int code, WPARAM removal, LPARAM message_address) {
    MSG* const message = (MSG*)message_address;
    if (code == HC_ACTION && removal == PM_REMOVE) {
        if (!is_timer(message->message)) count_taken();
        if (!question) question = RegisterWindowMessageA(QUIET_QUESTION);
        if (message->message == question && !message->hwnd) {
            message->message = WM_NULL;
            quiet_ticks = 0;
            if (!timer) timer = SetTimer(NULL, 0, tick_ms, NULL);
        } else if (timer && message->message == WM_TIMER && !message->hwnd && message->wParam == timer) {
            message->message = WM_NULL;
            tick();
        } else if (!is_timer(message->message)) {
            quiet_ticks = 0;
        }
    }
    return CallNextHookEx(NULL, code, removal, message_address);
}
