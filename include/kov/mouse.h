/* The mouse, and moving and sizing windows from the keyboard. */
#pragma once

#include <kov/api.h>

/* Binds the mouse driver that the video setup names. Returns 0, -1 when there is none, or the driver's refusal. */
KOV_API int sm_mouse_init(void);
/* Sets the pixels per line and per column of the pointer. Returns 0, or -1 when either is not positive. */
KOV_API int sm_mouse_divisors(int lines, int columns);

/* Answers MOUSE_LINE, MOUSE_COLM, MOUSE_SHIFT or MOUSE_BUTTONS for the last mouse key; -1 for any other code. */
KOV_API int sm_ms_inquire(int code);
/* The name of the screen that the last mouse key was on, in a scratch buffer; null when it was on none. */
KOV_API const char* sm_mus_form(void);

enum {
#define KOV_CONSTANT(name, value) name = (value),
#include <kov/mouse.def>
#undef KOV_CONSTANT
};

/* Lets the user move, resize and scroll the top window on a character display. Returns 0, or -1 when refused. */
KOV_API int sm_winsize(void);
