/* The mouse, and moving and sizing windows from the keyboard. */
#pragma once

#include <kov/api.h>

/* A mouse driver is a function of the kind KOV_HOOK_MOUSE_DRIVER. It answers 0 to requests it does not know. */
typedef int (*kov_mouse_driver)(int request, void* argument);

enum kov_mouse_request {
    KOV_MOUSE_START = 0, /* const char*: the rest of the video file's mouse entry. Answers 0 when it runs */
    KOV_MOUSE_STOP = 1,
    KOV_MOUSE_SUSPEND = 2,
    KOV_MOUSE_RESUME = 3,
    KOV_MOUSE_CAPABILITIES = 4,
    KOV_MOUSE_REPORT_PREFIX = 5, /* const char**: receives the bytes that start a report among the keys */
    KOV_MOUSE_SHOW = 6,
    KOV_MOUSE_HIDE = 7,
    KOV_MOUSE_LIMIT = 8, /* int[4]: top, left, bottom and right of the pixels that the pointer must keep out of */
    KOV_MOUSE_END_LIMIT = 9,
    KOV_MOUSE_POLL = 10, /* answers MOUS for an event, or -1 when events arrive as keys */
    KOV_MOUSE_TAKE_EVENT = 11,
    KOV_MOUSE_STATE = 12, /* struct kov_mouse_state* */
    KOV_MOUSE_RESET = 17
};

enum kov_mouse_capability {
    KOV_MOUSE_SHOWS_POINTER = 0x1,
    KOV_MOUSE_REPORTS_AS_KEYS = 0x2,
    KOV_MOUSE_NAMES_WINDOW = 0x4,
    KOV_MOUSE_NAMES_ELEMENT = 0x8
};

struct kov_mouse_state {
    int y; /* pixels on the display; see sm_mouse_divisors */
    int x;
    unsigned char buttons[3];   /* left, middle, right: down */
    unsigned char modifiers[3]; /* Shift, Ctrl, Alt */
    void* window;               /* the screen record under the pointer, or null */
    void* element;              /* the element record under the pointer, or null */
    /* A window system's controls need not show what the element does, nor in cells. When these are not 0, they
       name the occurrence and the character of its whole text that were hit, counted from 1. */
    int occurrence;
    int character;
    unsigned time; /* milliseconds; 0 when the driver has no clock */
};

/* Binds the mouse driver that the video setup names. Returns 0, -1 when there is none, or the driver's refusal. */
KOV_API int sm_mouse_init(void);
/* Sets the pixels per line and per column of the pointer. Returns 0, or -1 when either is not positive. */
KOV_API int sm_mouse_divisors(int lines, int columns);

/* Answers MOUSE_LINE, MOUSE_COLM, MOUSE_SHIFT or MOUSE_BUTTONS for the last mouse key; -1 for any other code. */
KOV_API int sm_ms_inquire(int code);

enum {
#define KOV_CONSTANT(name, value) name = (value),
#include <kov/mouse.def>
#undef KOV_CONSTANT
};

/* Lets the user move, resize and scroll the top window on a character display. Returns 0, or -1 when refused. */
KOV_API int sm_winsize(void);
