/* How a test has the hook in sheet_hook.c keep what a window of another program's thread has drawn, as the thread
   goes from one message to the next, and how it reads what was kept. Read by C and C++. */
#pragma once

#include <stdint.h>

/* The hook's procedures, exported by its library: one for messages sent to the thread, one for messages it takes. */
#define SHEET_SENT_PROCEDURE "sheet_sent"
#define SHEET_TAKEN_PROCEDURE "sheet_taken"
/* How many windows the hook counts the paintings of. */
#define SHEET_COUNTED_WINDOWS 8
/* The memory that the test makes and the hook writes in: a SheetLooks, with the thread's id. */
#define SHEET_LOOKS_FORMAT "kovrun test: sheet looks %lu"

/* Kept at the start of that memory; the looks follow it, each a SheetLook and its pixels (0x00RRGGBB, rows from the
   top). The hook keeps a look only where it differs from the one kept before it. */
struct SheetLook {
    int32_t width;
    int32_t height;
    uint32_t message; /* the message at which it was taken */
    uint32_t sent;    /* whether that message was sent, not taken from the queue */
    uint64_t to;      /* the window that the message was for */
};
struct SheetLooks {
    uint64_t window;        /* whose picture is kept, as the test gives it; the test sets it */
    uint32_t display;       /* whether the display's whole picture is kept in place of the window's; the test sets it */
    uint32_t size;          /* of the whole memory, in bytes; the test sets it */
    volatile int32_t on;    /* set by the test while looks are to be kept */
    volatile int32_t count; /* of looks kept */
    volatile int32_t lost;  /* of looks that had no room left */
    volatile uint32_t used; /* bytes of looks kept after this record */
    volatile int32_t busy;  /* set by the hook while it takes a look */
    volatile int32_t ended; /* set by the test as it lets the memory go, for the hook to let it go too */
    /* The windows whose paintings are counted, as the test gives them (none is 0); the test sets them. */
    uint64_t counted[SHEET_COUNTED_WINDOWS];
    volatile int32_t paintings; /* WM_PAINT and WM_NCPAINT messages that they have been handed */
};
